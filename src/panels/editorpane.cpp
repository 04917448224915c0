#include "editorpane.h"

#include <QtGui/QKeyEvent>

EditorPane::EditorPane(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

bool EditorPane::event(QEvent* event)
{
    if (event->type() != QEvent::KeyPress || consume_navigation_keys)
        return QPlainTextEdit::event(event);

    auto* key_event = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key_event->modifiers();
    switch (key_event->key()) {
    case Qt::Key_Tab:
        if (modifiers == Qt::NoModifier) {
            // Accepted: an ignored key goes on to the parent widgets, whose
            // focus traversal would move the focus on from the table that
            // has just taken it back.
            key_event->accept();
            emit editingFinishedSignal();
            emit nextColumnWithColumnResetSignal();
            return true;
        }
        if (modifiers == Qt::ControlModifier) {
            key_event->accept();
            insertPlainText(QStringLiteral("\t"));
            return true;
        }
        break;
    case Qt::Key_Backtab:
        key_event->accept();
        emit editingFinishedSignal();
        emit previousColumnWithColumnResetSignal();
        return true;
    default:
        break;
    }
    return QPlainTextEdit::event(event);
}

void EditorPane::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const int key = event->key();

    if (key == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        event->accept();
        emit editingFinishedSignal();
        return;
    }

    if (!consume_navigation_keys && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        // The keypad flag alone still counts as a plain Enter.
        const bool plain = modifiers == Qt::NoModifier || (key == Qt::Key_Enter && modifiers == Qt::KeypadModifier);
        if (plain) {
            event->accept();
            emit editingFinishedSignal();
            emit nextRowWithColumnResetSignal();
            return;
        }
        if (key == Qt::Key_Enter || modifiers == Qt::ControlModifier) {
            // The base handler would ignore a modified Enter; an unmodified
            // one gives the line break the user asked for.
            event->accept();
            QKeyEvent plain_enter(QEvent::KeyPress, Qt::Key_Enter, Qt::NoModifier, QStringLiteral("\r"));
            QPlainTextEdit::keyPressEvent(&plain_enter);
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void EditorPane::focusInEvent(QFocusEvent* event)
{
    switch (event->reason()) {
    case Qt::BacktabFocusReason:
        // Shift+Tab from the table steps back out of an edit, not into one.
        emit editingFinishedSignal();
        return;
    case Qt::MouseFocusReason:
        emit EditorPaneFocusInSignal();
        break;
    default:
        break;
    }
    QPlainTextEdit::focusInEvent(event);
}

void EditorPane::focusOutEvent(QFocusEvent* event)
{
    if (event->reason() == Qt::MouseFocusReason)
        emit editingFinishedSignal();
    QPlainTextEdit::focusOutEvent(event);
}
