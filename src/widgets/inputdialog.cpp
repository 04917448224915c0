#include "inputdialog.h"

#include <QtWidgets/QApplication>

namespace {

InputDialog::Answerer& inputDialogAnswerer()
{
    static InputDialog::Answerer answerer;
    return answerer;
}

} // namespace

InputDialog::InputDialog(QWidget* parent)
    : QInputDialog(parent)
{
}

int InputDialog::exec()
{
    Answerer& answerer = inputDialogAnswerer();
    if (!answerer)
        return QInputDialog::exec();
    // done() records the result and emits the dialog's own signals as a
    // click on OK or Cancel would.
    done(answerer(*this) ? QDialog::Accepted : QDialog::Rejected);
    return result();
}

void InputDialog::setAnswerer(Answerer answerer)
{
    inputDialogAnswerer() = std::move(answerer);
}

bool InputDialog::hasAnswerer()
{
    return static_cast<bool>(inputDialogAnswerer());
}

void InputDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The host's own x() and y(): its place within its parent, or its frame
    // position on the screen when it is a window.
    QWidget* host = parentWidget() ? parentWidget() : QApplication::activeWindow();
    if (!host || host == this)
        return;
    move(host->x() + (host->width() - width()) / 2, host->y() + (host->height() - height()) / 2);
}
