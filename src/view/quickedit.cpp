#include "quickedit.h"

#include <QtGui/QKeyEvent>

QuickEdit::QuickEdit(QWidget* parent) : QLineEdit(parent) { }

void QuickEdit::keyPressEvent(QKeyEvent* e)
{
    if (e->nativeVirtualKey() == ime_processing_virtual_key) {
        e->accept();
        return;
    }
    const Qt::KeyboardModifiers modifiers = e->modifiers();
    const int key = e->key();
    // Enter, Return, Up and Down belong to the grid's moves; the line edit
    // has no use for them.
    if ((key == Qt::Key_Enter && (modifiers == Qt::NoModifier || modifiers == Qt::KeypadModifier))
        || (key == Qt::Key_Return && modifiers == Qt::NoModifier) || key == Qt::Key_Up || key == Qt::Key_Down) {
        e->ignore();
        return;
    }
    typing = true;
    emit unicodeTypingSignal(true);
    QLineEdit::keyPressEvent(e);
}

void QuickEdit::keyReleaseEvent(QKeyEvent* e)
{
    typing = false;
    emit unicodeTypingSignal(false);
    QLineEdit::keyReleaseEvent(e);
}
