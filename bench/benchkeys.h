#pragma once

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>

namespace Bench {

// One key press and release with the text it types, sent straight to the
// widget as a user's keystroke would arrive.
inline void sendKey(QWidget* widget, int key, QString const& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

} // namespace Bench
