/*
 * Turns an Escape press, or a mouse release over the progress dialog's Cancel button, into a call
 * of a stored function. The filter sits on the application object from constructor to destructor,
 * so eventFilter() sees an event before its receiver does, and what it swallows goes no further.
 */
#include "progresscancelfilter.h"

#include <utility>

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QProgressDialog>
#include <QtWidgets/QPushButton>

ProgressCancelFilter::ProgressCancelFilter(std::function<void()> cancel, QProgressDialog* dialog)
    : m_cancel(std::move(cancel))
    , m_dialog(dialog)
{
    qApp->installEventFilter(this);
}

ProgressCancelFilter::~ProgressCancelFilter()
{
    qApp->removeEventFilter(this);
}

void ProgressCancelFilter::setDialog(QProgressDialog* dialog)
{
    m_dialog = dialog;
}

bool ProgressCancelFilter::eventFilter(QObject* watched, QEvent* event)
{
    QEvent::Type const type = event->type();
    // Before the key comes the question whether a shortcut takes it (the
    // dialog's own Escape would, and the hold would keep that back).
    if ((type == QEvent::KeyPress || type == QEvent::ShortcutOverride)
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // One press can come through as both event types, so the function must bear repeated
        // calls.
        m_cancel();
        event->accept();
        return true;
    }
    bool const mouse =
        type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick;
    // Matching the dialog's window catches the mouse before Qt hands it to a widget. The button
    // thus gets no click of its own, and the release is tested here instead.
    if (mouse && m_dialog && watched == m_dialog->windowHandle()) {
        QPoint const at = static_cast<QMouseEvent*>(event)->position().toPoint();
        QWidget const* target = m_dialog->childAt(at);
        auto const* cancel = m_dialog->findChild<QPushButton*>();
        if (type == QEvent::MouseButtonRelease && cancel && cancel->isVisible()
            && (target == cancel || (target && cancel->isAncestorOf(target))))
            m_cancel();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
