/*
 * Runs a step and turns a failed allocation into a message box and a false result; other
 * exceptions pass through to the caller.
 */
#include "memorymessage.h"

#include <new>
#include <stdexcept>

#include <QtCore/QString>

#include "msgbox.h"
#include "theme.h"

namespace MemoryMessage {

namespace {

QString why()
{
    return QStringLiteral("the step needs more memory than the system can give the program");
}

} // namespace

QString text(QString const& action)
{
    // Both values go in with one arg() call, so a "%2" inside action stays as written.
    return QStringLiteral("Not enough memory to %1: %2.\n\nNothing was changed.").arg(action, why());
}

QString reason()
{
    return QStringLiteral("not enough memory: %1").arg(why());
}

void show(QWidget* parent, Theme const& theme, QString const& action)
{
    MsgBox box(parent);
    box.setTheme(theme);
    // Must come before setText(), which reads the format to decide how to treat tags.
    box.setTextFormat(Qt::PlainText);
    box.setText(text(action));
    box.addButton(QMessageBox::Ok);
    // Styles only the buttons already added.
    box.conditionButtons();
    box.exec();
}

bool runUnlessOutOfMemory(QWidget* parent, Theme const& theme, QString const& action, std::function<void()> const& step)
{
    try {
        step();
        return true;
    } catch (std::bad_alloc const&) {
    } catch (std::length_error const&) {
    }
    // What the step built is gone with its frames: the message has room.
    show(parent, theme, action);
    return false;
}

} // namespace MemoryMessage
