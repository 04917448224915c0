#include "tabledelegate.h"

#include <QtGui/QKeyEvent>

#include "quickedit.h"

TableDelegate::TableDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

QWidget* TableDelegate::createEditor(QWidget* parent, QStyleOptionViewItem const& option,
                                     QModelIndex const& index) const
{
    auto* editor = new QuickEdit(parent);
    editor->setEditorColors(editor_background_color, editor_text_color);

    QFont editor_font = font;
    if ((highlight_header_rows && index.row() < num_header_rows)
        || (highlight_header_cols && index.column() < num_header_cols))
        editor_font.setWeight(QFont::Bold);
    editor->setFont(editor_font);

    editor->setKeepSelection(keep_selection);
    editor->setGeometry(option.rect);

    // The view needs the editor before it is filled: filling may report text.
    auto* self = const_cast<TableDelegate*>(this);
    emit self->editorCreatedSignal(editor);
    connect(editor, &QLineEdit::textEdited, self, &TableDelegate::onTextEdited);
    connect(editor, &QLineEdit::editingFinished, self, &TableDelegate::cemEditorDestroyed);
    return editor;
}

void TableDelegate::setEditorData(QWidget* editor, QModelIndex const& index) const
{
    auto* line_edit = qobject_cast<QuickEdit*>(editor);
    if (!line_edit)
        return;
    QString text;
    if (blank_start)
        blank_start = false;
    else
        text = index.data(Qt::EditRole).toString();
    line_edit->setText(text);
    if (!echo_suppressed)
        emit const_cast<TableDelegate*>(this)->textEditedSignal(text);
}

// The model is written by the view: live while the user types, and then once
// by the edit's undo command.
void TableDelegate::setModelData(QWidget*, QAbstractItemModel*, QModelIndex const&) const
{
}

void TableDelegate::updateEditorGeometry(QWidget* editor, QStyleOptionViewItem const& option, QModelIndex const&) const
{
    editor->setGeometry(option.rect);
}

void TableDelegate::initStyleOption(QStyleOptionViewItem* option, QModelIndex const& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->state &= ~QStyle::State_HasFocus;
}

bool TableDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto const* ke = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = ke->modifiers();
        // The edit stops, with its undo command, before the selection moves.
        switch (ke->key()) {
        case Qt::Key_Tab:
            if (modifiers != Qt::NoModifier)
                break;
            emit stopEditingSignal();
            emit nextColumnWithColumnResetSignal();
            return true;
        case Qt::Key_Backtab:
            emit stopEditingSignal();
            emit previousColumnWithColumnResetSignal();
            return true;
        case Qt::Key_Enter:
            emit stopEditingSignal();
            emit nextRowWithColumnResetSignal();
            return true;
        case Qt::Key_Return:
            if (modifiers != Qt::NoModifier)
                break;
            emit stopEditingSignal();
            emit nextRowWithColumnResetSignal();
            return true;
        case Qt::Key_Escape:
            // Ends the edit like the others and keeps the typed text.
            emit stopEditingSignal();
            return true;
        default:
            break;
        }
    }
    // The editor still hears of the focus change; only the delegate's own
    // ending of the edit is left out.
    if (kept_open_on_focus_loss && (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide))
        return false;
    return QStyledItemDelegate::eventFilter(object, event);
}

void TableDelegate::onTextEdited(QString text)
{
    if (qobject_cast<QuickEdit*>(sender()))
        emit textEditedSignal(text);
}

void TableDelegate::cemEditorDestroyed()
{
}

void TableDelegate::commitAndCloseEditor()
{
    auto* editor = qobject_cast<QuickEdit*>(sender());
    if (!editor)
        return;
    emit commitData(editor);
    emit closeEditor(editor);
}
