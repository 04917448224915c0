// Keys of a grid: typing starts an edit, arrows move the main cell, Tab and
// Enter make the column-reset moves, and the focus gate.

#include "abstracttableview.h"

#include <algorithm>
#include <iterator>

#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>

#include "headerrowsmodel.h"
#include "quickedit.h"
#include "tabledelegate.h"
#include "tablemodel.h"

namespace {

struct KeyCodeRange {
    int first;
    int last;
};

// The keys from Qt::Key_Escape on that never type a character: navigation,
// modifiers, function keys, media and device keys, input-method and dead
// keys. Sorted; the codes in the gaps between them still type.
constexpr KeyCodeRange non_typing_keys[] = {
    {0x01000000, 0x01000026}, // Escape .. ScrollLock
    {0x01000030, 0x01000059}, // F1 .. F35, Super, Menu, Hyper, Help, Direction_L
    {0x01000060, 0x01000064}, // Direction_R, Back, Forward, Stop, Refresh
    {0x01000070, 0x01000077}, // volume, bass and treble
    {0x01000080, 0x01000086}, // media
    {0x01000090, 0x01000094}, // home page, favourites, search, standby, open URL
    {0x010000A0, 0x010000E1}, // launch and other application and device keys
    {0x010000E3, 0x0100011E}, {0x01000120, 0x01000124}, {0x01001103, 0x01001103}, // AltGr
    {0x01001120, 0x0100113F}, // multi-key, code input, candidates, Asian input methods
    {0x0100117E, 0x0100117E}, // Mode_switch
    {0x01001250, 0x01001262}, // dead keys
    {0x0100FFFF, 0x01010002}, // MediaLast, Select, Yes, No
    {0x01020001, 0x01020006}, // Cancel, Printer, Execute, Sleep, Play, Zoom
    {0x0102000A, 0x0102000A}, // Exit
    {0x01100000, 0x01100009}, // telephone keys
    {0x01100020, 0x01100021}, // Camera, CameraFocus
    {0x01FFFFFF, 0x01FFFFFF}, // Key_unknown
};

bool isArrowKey(int key)
{
    return key >= Qt::Key_Left && key <= Qt::Key_Down;
}

} // namespace

bool AbstractTableView::isTypingKey(int key)
{
    if (key < Qt::Key_Escape)
        return true;
    // The first range whose end is at or past the key is the only one that
    // can hold it.
    auto const it = std::lower_bound(std::begin(non_typing_keys), std::end(non_typing_keys), key,
                                     [](KeyCodeRange const& range, int code) { return range.last < code; });
    return it == std::end(non_typing_keys) || key < it->first;
}

TableModel* AbstractTableView::tableModel() const
{
    return tableBehind(model());
}

QModelIndex AbstractTableView::cellIndex(int row, int col) const
{
    QAbstractItemModel* const shown = model();
    return shown ? shown->index(row, col) : QModelIndex();
}

bool AbstractTableView::isEditorPaneTakingNavigationKeys() const
{
    return edit_in_progress && (context & Context::EDITOR_PANE) != Context::NONE
        && let_editor_pane_consume_navigation_keystrokes;
}

bool AbstractTableView::event(QEvent* e)
{
    // Tab and Backtab never reach keyPressEvent: the widget's own event
    // handling would move the focus to the next widget first.
    if (e->type() == QEvent::KeyPress && !loading) {
        auto* ke = static_cast<QKeyEvent*>(e);
        bool const tab = ke->key() == Qt::Key_Tab && ke->modifiers() == Qt::NoModifier;
        bool const backtab = ke->key() == Qt::Key_Backtab;
        if (tab || backtab) {
            if (isEditorPaneTakingNavigationKeys()) {
                e->ignore();
                return false;
            }
            if (tab)
                nextColumnWithColumnReset();
            else
                previousColumnWithColumnReset();
            return true;
        }
    }
    return QTableView::event(e);
}

void AbstractTableView::keyPressEvent(QKeyEvent* e)
{
    if (isMiddleButtonDragActive()) {
        middleButtonKeyPress(e);
        return;
    }
    TableModel const* table_model = tableModel();
    if ((table_model && table_model->isMousePressed()) || loading || middle_button_key_pressed) {
        e->accept();
        return;
    }

    int const key = e->key();
    const Qt::KeyboardModifiers modifiers = e->modifiers();
    bool const plain = modifiers == Qt::NoModifier;
    bool const keypad = modifiers == Qt::KeypadModifier;

    if ((key == Qt::Key_Enter && (plain || keypad)) || (key == Qt::Key_Return && plain)) {
        if (isEditorPaneTakingNavigationKeys())
            e->ignore();
        else
            nextRowWithColumnReset();
        return;
    }

    if (isArrowKey(key) && (plain || keypad)) {
        if (edit_in_progress) {
            e->ignore();
            return;
        }
        if (plain) {
            switch (key) {
            case Qt::Key_Left:
                moveSelectionRelative(0, -1);
                break;
            case Qt::Key_Right:
                moveSelectionRelative(0, 1);
                break;
            case Qt::Key_Up:
                moveSelectionRelative(-1, 0);
                break;
            default:
                moveSelectionRelative(1, 0);
                break;
            }
        } else {
            // Keypad arrows (Num Lock off) scroll and leave the main cell.
            switch (key) {
            case Qt::Key_Left:
                emit scrollSignal(Direction::LEFT, false);
                break;
            case Qt::Key_Right:
                emit scrollSignal(Direction::RIGHT, false);
                break;
            case Qt::Key_Up:
                emit scrollSignal(Direction::UP, false);
                break;
            default:
                emit scrollSignal(Direction::DOWN, false);
                break;
            }
        }
        return;
    }

    if (isTypingKey(key) && (plain || keypad || modifiers == Qt::ShiftModifier)
        && e->nativeVirtualKey() != ime_processing_virtual_key) {
        emit startEditingSignal(true, e);
        return;
    }

    // Alt with a digit types characters on some keyboard layouts.
    if (key >= Qt::Key_0 && key <= Qt::Key_9 && modifiers.testFlag(Qt::AltModifier)) {
        auto const* editor = qobject_cast<QuickEdit const*>(cell_editor.data());
        if (!(editor && editor->isTyping()))
            emit startEditingSignal(true, e);
        return;
    }

    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return;

    // A Ctrl or Alt key that no command's shortcut took belongs to the
    // widgets around the grid.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier)) {
        e->ignore();
        return;
    }

    QAbstractItemView::keyPressEvent(e);
}

void AbstractTableView::keyReleaseEvent(QKeyEvent* e)
{
    if (isMiddleButtonDragActive() && middleButtonKeyRelease(e))
        return;
    if (middle_button_key_pressed && e->isAutoRepeat()) {
        e->ignore();
        return;
    }
    middle_button_key_pressed = false;
    middle_button_keys.clear();
    QTableView::keyReleaseEvent(e);
}

void AbstractTableView::focusInEvent(QFocusEvent* e)
{
    // Qt gives the focus back with this reason when windows and popups come
    // and go; only the main window's own announced hand-over counts.
    if (e->reason() == Qt::OtherFocusReason && !accept_other_reason_focus)
        return;
    accept_other_reason_focus = false;
    QTableView::focusInEvent(e);
    // The item view turns input methods off while Qt's current index is
    // unset or not editable; this grid keeps its selection in the model and
    // decides itself what a composition does, so they stay on.
    setAttribute(Qt::WA_InputMethodEnabled);
}

void AbstractTableView::currentChanged(QModelIndex const& current, QModelIndex const& previous)
{
    QTableView::currentChanged(current, previous);
    setAttribute(Qt::WA_InputMethodEnabled);
}

void AbstractTableView::nextColumnWithColumnReset()
{
    TableModel* table_model = tableModel();
    if (!table_model)
        return;
    if (column_reset_start_column == -1)
        column_reset_start_column = table_model->mainCell.col;
    moveSelectionRelative(0, 1);
    table_model->enforceTableSize();
}

void AbstractTableView::previousColumnWithColumnReset()
{
    TableModel* table_model = tableModel();
    if (!table_model)
        return;
    moveSelectionRelative(0, -1);
    table_model->enforceTableSize();
}

void AbstractTableView::nextRowWithColumnReset()
{
    TableModel* table_model = tableModel();
    if (!table_model)
        return;
    if (column_reset_start_column >= 0) {
        int const back = column_reset_start_column - table_model->mainCell.col;
        column_reset_start_column = -1;
        moveSelectionRelative(1, back);
    } else {
        moveSelectionRelative(1, 0);
    }
    table_model->enforceTableSize();
}

void AbstractTableView::editMainCellAppend()
{
    TableModel const* table_model = tableModel();
    if (!table_model)
        return;
    // The editor then opens with the cursor after the text instead of the
    // text selected.
    if (auto* delegate = qobject_cast<TableDelegate*>(itemDelegate()))
        delegate->setKeepSelection(false);
    Range const& main_cell = table_model->mainCell;
    const QString text =
        table_model->data(table_model->index(main_cell.row, main_cell.col), Qt::DisplayRole).toString();
    emit startEditingSignal(text.isEmpty());
}

bool AbstractTableView::editOnAnyKeyPressed(QModelIndex const& index, QKeyEvent* ke)
{
    return QAbstractItemView::edit(index, QAbstractItemView::AnyKeyPressed, ke);
}

void AbstractTableView::closeEditorPublic(QWidget* editor)
{
    if (editor)
        closeEditor(editor, QAbstractItemDelegate::NoHint);
}
