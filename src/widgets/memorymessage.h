#pragma once

#include <functional>

class QString;
class QWidget;
class Theme;

// The message that ends a step of a user action which the program cannot be
// given the memory for: one text for every window that refuses such a step,
// and the way each of them shows it and catches the failure. GUI thread.
namespace MemoryMessage {

// "Not enough memory to <action>: …", saying that nothing was changed.
QString text(QString const& action);
// The same in a few words, for a list of what failed and why ("not enough
// memory: …").
QString reason();
// Tells the user in a themed message box with one OK button.
void show(QWidget* parent, Theme const& theme, QString const& action);
// Runs step, the part of a user action that builds values in proportion to
// the table: when the system refuses it memory (std::bad_alloc, or
// std::length_error where a size overflows), what it built goes with its
// frames, the user is told with action named, and false comes back. The step
// must change nothing the user sees before its last large allocation, or set
// it right itself.
bool runUnlessOutOfMemory(QWidget* parent, Theme const& theme, QString const& action,
                          std::function<void()> const& step);

} // namespace MemoryMessage
