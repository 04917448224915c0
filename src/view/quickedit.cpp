#include "quickedit.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QFocusEvent>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>

QuickEdit::QuickEdit(QWidget* parent)
    : QLineEdit(parent)
{
}

void QuickEdit::setEditorColors(QColor background, QColor text)
{
    setStyleSheet(QStringLiteral("QLineEdit {background: %1;\n").arg(background.name())
                  + QStringLiteral("color: %1;}\n").arg(text.name()));
}

void QuickEdit::mousePressEvent(QMouseEvent* e)
{
    right_press = e->button() == Qt::RightButton;
    QLineEdit::mousePressEvent(e);
}

void QuickEdit::mouseDoubleClickEvent(QMouseEvent* e)
{
    QLineEdit::mouseDoubleClickEvent(e);
}

void QuickEdit::keyPressEvent(QKeyEvent* e)
{
    if (e->nativeVirtualKey() == ime_processing_virtual_key) {
        e->accept();
        return;
    }
    const Qt::KeyboardModifiers modifiers = e->modifiers();
    int const key = e->key();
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

void QuickEdit::focusInEvent(QFocusEvent* e)
{
    if (!keep_selection && !right_press) {
        deselect();
        end(false);
        // The line edit selects all of its text when it gains the focus by
        // some reasons; a Right-arrow afterwards leaves just the cursor after
        // the text.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        keyPressEvent(&press);
        QKeyEvent release(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        keyReleaseEvent(&release);
    }
    QLineEdit::focusInEvent(e);
}

void QuickEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
}

void QuickEdit::closeEvent(QCloseEvent* e)
{
    // Closing between a key's press and its release would lose the key's text.
    if (typing)
        e->ignore();
    else
        e->accept();
}

void QuickEdit::inputMethodEvent(QInputMethodEvent* e)
{
    bool const was_composing = composing;
    QLineEdit::inputMethodEvent(e);
    QString const& preedit = e->preeditString();
    composing = !preedit.isEmpty();
    if (composing) {
        // The table shows the composition while it is typed.
        QString shown = text();
        shown.insert(cursorPosition(), preedit);
        emit textEdited(shown);
    } else if (was_composing && e->commitString().isEmpty()) {
        // A cancelled composition: the table goes back to the editor's text.
        emit textEdited(text());
    }
}
