// In-cell editing: starting an edit in the cell editor or the editor pane,
// showing the typed text in the table while it is typed, and ending the edit
// with one undo command.

#include "tableview.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QtCore/QScopeGuard>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableWidget>

#include "frozentableview.h"
#include "headerview.h"
#include "indexlist.h"
#include "msgbox.h"
#include "quickedit.h"
#include "setmodeldatacommand.h"
#include "storedcell.h"
#include "tabledelegate.h"
#include "tablemodel.h"

namespace {

bool hasContext(Context context, Context bit)
{
    return (context & bit) != Context::NONE;
}

quint64 cellKey(int row, int col)
{
    return (quint64(quint32(row)) << 32) | quint32(col);
}

// Whether the range's exclusions cut the cell out of it.
bool isExcluded(Range const& range, int row, int col)
{
    switch (range.type) {
    case RangeType::ROW:
        return listHas(range.excluded_cols, col);
    case RangeType::COLUMN:
        return listHas(range.excluded_rows, row);
    case RangeType::TABLE: {
        const std::size_t n = std::min(range.excluded_rows.size(), range.excluded_cols.size());
        for (std::size_t i = 0; i < n; ++i) {
            int const excluded_row = range.excluded_rows[i];
            int const excluded_col = range.excluded_cols[i];
            if ((excluded_row == row || excluded_row == -1) && (excluded_col == col || excluded_col == -1))
                return true;
        }
        return false;
    }
    default:
        return false;
    }
}

// Whether a block's exclusions cut out the whole column.
bool isWholeColumnExcluded(Range const& range, int col)
{
    const std::size_t n = std::min(range.excluded_rows.size(), range.excluded_cols.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (range.excluded_rows[i] == -1 && range.excluded_cols[i] == col)
            return true;
    }
    return false;
}

// Gives the range's write stores the final text of the edit. Without
// exclusions the fill value alone covers every cell of a line or block: a
// whole column then carries one value, not one per cell. A range with
// exclusions gets its values laid out like its old values, a cell cut out
// keeping its old value, so that writing the range leaves that cell as it was.
void setWriteStores(Range& range, QVariant const& text)
{
    range.value = text;
    bool const has_exclusions = !range.excluded_rows.empty() || !range.excluded_cols.empty();
    if (!has_exclusions) {
        range.values.clear();
        range.values_2d.clear();
        return;
    }
    switch (range.type) {
    case RangeType::ROW:
    case RangeType::COLUMN: {
        range.values.assign(range.prev_values.size(), text);
        bool const is_row = range.type == RangeType::ROW;
        int const start = is_row ? range.col : range.row;
        for (std::size_t i = 0; i < range.values.size(); ++i) {
            int const position = start + int(i);
            if (isExcluded(range, is_row ? range.row : position, is_row ? position : range.col))
                range.values[i] = range.prev_values[i];
        }
        break;
    }
    case RangeType::TABLE:
        range.values_2d.clear();
        range.values_2d.reserve(range.prev_values_2d.size());
        for (std::size_t i = 0; i < range.prev_values_2d.size(); ++i) {
            std::vector<QVariant> const& old_line = range.prev_values_2d[i];
            std::vector<QVariant>& line = range.values_2d.emplace_back(old_line.size(), text);
            for (std::size_t j = 0; j < line.size(); ++j) {
                if (isExcluded(range, range.row + int(i), range.col + int(j)))
                    line[j] = old_line[j];
            }
        }
        break;
    default:
        break;
    }
}

// Whether writing the range's first value store would change what its second
// store recorded: a text the cell already reads as changes nothing, even for
// a cell kept with its bytes. Lines and blocks whose values are left empty
// write their fill value into every cell the old values cover.
bool rangeHasValueChange(Range const& range)
{
    auto differs = [&range](std::vector<QVariant> const& old_values) {
        return std::any_of(old_values.begin(), old_values.end(), [&range](const QVariant& old_value) {
            return !StoredCells::sameText(old_value, range.value);
        });
    };
    auto listsDiffer = [](std::vector<QVariant> const& a, std::vector<QVariant> const& b) {
        return a.size() != b.size() || !std::equal(a.begin(), a.end(), b.begin(), StoredCells::sameText);
    };
    switch (range.type) {
    case RangeType::CELL:
        return !StoredCells::sameText(range.value, range.prev_value);
    case RangeType::ROW:
    case RangeType::COLUMN:
        if (range.values.empty())
            return differs(range.prev_values);
        return listsDiffer(range.values, range.prev_values);
    case RangeType::TABLE:
        if (range.values_2d.empty())
            return std::any_of(range.prev_values_2d.begin(), range.prev_values_2d.end(), differs);
        return range.values_2d.size() != range.prev_values_2d.size()
            || !std::equal(range.values_2d.begin(), range.values_2d.end(), range.prev_values_2d.begin(),
                           [&](auto const& a, auto const& b) { return !listsDiffer(a, b); });
    case RangeType::INVALID:
        return false;
    }
    return false;
}

// The sorted, distinct indexes of a header's sections that cover the pixel
// span [0, length), plus the first `frozen` sections that a strip shows.
std::vector<int> shownSections(QHeaderView const* header, int length, int count, int frozen)
{
    std::vector<int> sections;
    if (count <= 0)
        return sections;
    int first = header->logicalIndexAt(0);
    int last = header->logicalIndexAt(std::max(0, length - 1));
    if (first < 0)
        first = 0;
    if (last < 0)
        last = count - 1;
    for (int i = 0; i < std::min(frozen, count); ++i)
        sections.push_back(i);
    for (int i = first; i <= last && i < count; ++i)
        sections.push_back(i);
    std::sort(sections.begin(), sections.end());
    sections.erase(std::unique(sections.begin(), sections.end()), sections.end());
    return sections;
}

// The part of `sections` that lies in [first, last].
std::pair<std::vector<int>::const_iterator, std::vector<int>::const_iterator>
sectionsWithin(std::vector<int> const& sections, int first, int last)
{
    return {std::lower_bound(sections.begin(), sections.end(), first),
            std::upper_bound(sections.begin(), sections.end(), last)};
}

} // namespace

// ---- Starting -------------------------------------------------------------------------

void TableView::startEditing(bool blank, bool move_cursor_to_end)
{
    if (!table_model || hasContext(context, Context::READ_ONLY))
        return;
    // A new start would take the typed text for the old values.
    if (edit_in_progress)
        stopEditing(true);

    bool use_editor_pane = hasContext(context, Context::EDITOR_PANE);
    const QModelIndex main_index = table_model->index(table_model->mainCell.row, table_model->mainCell.col);
    if (main_index.isValid() && use_editor_pane
        && main_index.data(Qt::EditRole).toString().size() > max_cell_editor_length)
        large_cell_edit = true;
    if (!resolveEditPathForLargeMainCell(use_editor_pane))
        return;

    scrollToMainCell(true, true);
    deselectAllButTheMainCell();

    captureEditedCells(true);

    text_edited = false;
    edit_in_progress = true;
    emit addContextSignal(Context::CELL_EDITING);

    if (use_editor_pane) {
        emit startOffCellEditSignal(blank, large_cell_edit ? false : move_cursor_to_end);
        return;
    }

    TableDelegate* delegate = getCurrentlyEditedDelegate();
    AbstractTableView* view = getCurrentlyEditedView();
    if (!delegate || !view) {
        cancelEditingIfEditorWasNotCreated();
        return;
    }
    view->setFocus(Qt::OtherFocusReason);
    delegate->setKeepSelection(blank);
    cell_editor = nullptr;
    delegate->setEchoSuppressed(true);
    view->edit(view->cellIndex(main_index.row(), main_index.column()));
    delegate->setEchoSuppressed(false);
    delegate->setKeepSelection(true);
    cancelEditingIfEditorWasNotCreated();
}

void TableView::startEditing(bool blank, QKeyEvent* ke)
{
    if (!table_model || !ke || hasContext(context, Context::READ_ONLY))
        return;
    if (edit_in_progress)
        stopEditing(true);

    bool use_editor_pane = hasContext(context, Context::EDITOR_PANE);
    const QModelIndex main_index = table_model->index(table_model->mainCell.row, table_model->mainCell.col);
    bool large = false;
    if (!use_editor_pane && main_index.isValid())
        large = main_index.data(Qt::EditRole).toString().size() > max_cell_editor_length;

    // A typed character replaces a large cell without loading it into the
    // editor, so nothing needs asking.
    bool blank_start = false;
    if (large
        && (ke->nativeVirtualKey() == ime_processing_virtual_key || ke->key() == Qt::Key_unknown
            || !ke->text().isEmpty())) {
        blank_start = true;
    } else if (!resolveEditPathForLargeMainCell(use_editor_pane)) {
        return;
    }

    emit addContextSignal(Context::CELL_EDITING);
    scrollToMainCell(true, true);

    // The selection is kept: the typed text goes into every selected cell.
    captureEditedCells(false);

    text_edited = false;
    edit_in_progress = true;

    if (use_editor_pane) {
        if (large_cell_edit)
            emit startOffCellEditSignal(blank, false);
        else
            emit startOffCellEditSignal(blank, ke);
        onCellTextEdited(ke->text());
        return;
    }

    TableDelegate* delegate = getCurrentlyEditedDelegate();
    AbstractTableView* view = getCurrentlyEditedView();
    if (!delegate || !view) {
        cancelEditingIfEditorWasNotCreated();
        return;
    }
    view->setFocus(Qt::OtherFocusReason);
    delegate->setBlankStart(blank_start);
    delegate->setKeepSelection(blank);
    cell_editor = nullptr;
    delegate->setEchoSuppressed(true);
    const QModelIndex view_index = view->cellIndex(main_index.row(), main_index.column());
    if (ke->key() == Qt::Key_unknown || ke->nativeVirtualKey() == ime_processing_virtual_key)
        view->edit(view_index);
    else
        view->editOnAnyKeyPressed(view_index, ke);
    delegate->setEchoSuppressed(false);
    delegate->setKeepSelection(true);
    // Meant for the editor just made; none may have been.
    delegate->setBlankStart(false);
    cancelEditingIfEditorWasNotCreated();
}

// The item view's own edit of one index, without its warning when no editor
// opens: an edit that went to the pane opens none, and a start that made no
// editor is undone by cancelEditingIfEditorWasNotCreated.
void TableView::edit(QModelIndex const& index)
{
    edit(index, AllEditTriggers, nullptr);
}

void TableView::captureEditedCells(bool main_cell_text)
{
    edited_cells = table_model->selection;
    edit_main_cell = table_model->mainCell;
    // The old values of the edited cells are read when the edit ends, once:
    // a whole selected column is not read at the first key.
    table_model->populateCellDataValues(edit_main_cell, main_cell_text, true);
    typing_appended_rows = 0;
    typing_appended_cols = 0;
    previewed_cells.clear();
}

void TableView::readOldValuesOfEditedCells()
{
    table_model->populateCellDataValues(edited_cells, false, true);
    if (previewed_cells.empty())
        return;
    // The cells on screen hold the typed text by now; their old values were
    // kept when it was first written.
    for (Range& range : edited_cells) {
        if (range.type == RangeType::CELL) {
            auto const found = previewed_cells.find(cellKey(range.row, range.col));
            if (found != previewed_cells.end())
                range.prev_value = found->second;
            continue;
        }
        for (auto const& [key, old_value] : previewed_cells) {
            int const row = int(key >> 32);
            int const col = int(key & 0xffffffffu);
            switch (range.type) {
            case RangeType::ROW:
                if (row == range.row && col >= range.col && std::size_t(col - range.col) < range.prev_values.size())
                    range.prev_values[std::size_t(col - range.col)] = old_value;
                break;
            case RangeType::COLUMN:
                if (col == range.col && row >= range.row && std::size_t(row - range.row) < range.prev_values.size())
                    range.prev_values[std::size_t(row - range.row)] = old_value;
                break;
            case RangeType::TABLE: {
                if (row < range.row || col < range.col)
                    break;
                const std::size_t i = std::size_t(row - range.row);
                const std::size_t j = std::size_t(col - range.col);
                if (i < range.prev_values_2d.size() && j < range.prev_values_2d[i].size())
                    range.prev_values_2d[i][j] = old_value;
                break;
            }
            default:
                break;
            }
        }
    }
}

bool TableView::edit(QModelIndex const& index, EditTrigger trigger, QEvent* event)
{
    if (hasContext(context, Context::CELL_EDITING))
        return QTableView::edit(index, trigger, event);
    bool use_editor_pane = hasContext(context, Context::EDITOR_PANE);
    if (!resolveEditPathForLargeMainCell(use_editor_pane))
        return false;
    if (!use_editor_pane)
        return QTableView::edit(index, trigger, event);
    if (!index.isValid())
        return false;
    startEditing(index.data(Qt::EditRole).toString().isEmpty(), true);
    return false;
}

bool TableView::resolveEditPathForLargeMainCell(bool& use_editor_pane)
{
    if (use_editor_pane)
        return true;
    if (large_cell_prompt_open)
        return false;
    if (!table_model)
        return true;
    const QModelIndex main_index = table_model->index(table_model->mainCell.row, table_model->mainCell.col);
    if (!main_index.isValid() || main_index.data(Qt::EditRole).toString().size() <= max_cell_editor_length)
        return true;

    MsgBox box;
    box.setTheme(theme);
    box.setText(QStringLiteral("This is a large cell which can only be edited in the editor pane.\n"
                               "Would you like to open the editor pane?"));
    QPushButton* open = box.addButton(QStringLiteral("&Open"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Do&n't Open"), QMessageBox::RejectRole);
    box.conditionButtons();
    box.setDefaultButton(open);
    large_cell_prompt_open = true;
    box.exec();
    large_cell_prompt_open = false;
    if (box.clickedButton() != open)
        return false;

    emit showEditorPaneSignal(true, false);
    large_cell_edit = true;
    use_editor_pane = true;
    return true;
}

void TableView::onCellEditorCreated(QWidget* editor)
{
    cell_editor = editor;
}

void TableView::cancelEditingIfEditorWasNotCreated()
{
    if (cell_editor)
        return;
    edit_in_progress = false;
    text_edited = false;
    edit_main_cell = Range();
    edited_cells.clear();
    previewed_cells.clear();
    emit removeContextSignal(Context::CELL_EDITING);
}

// ---- Which grid edits -------------------------------------------------------------

AbstractTableView* TableView::getCurrentlyEditedView()
{
    bool const in_rows = freeze_header_rows && edit_main_cell.row < num_header_rows;
    bool const in_cols = freeze_header_cols && edit_main_cell.col < num_header_cols;
    if (in_rows && in_cols)
        return frozen_corner_table;
    if (in_rows)
        return frozen_rows_table;
    if (in_cols)
        return frozen_cols_table;
    return this;
}

TableDelegate* TableView::getCurrentlyEditedDelegate() const
{
    bool const in_rows = freeze_header_rows && edit_main_cell.row < num_header_rows;
    bool const in_cols = freeze_header_cols && edit_main_cell.col < num_header_cols;
    if (in_rows && in_cols)
        return frozen_corner_delegate;
    if (in_rows)
        return frozen_rows_delegate;
    if (in_cols)
        return frozen_cols_delegate;
    return item_delegate;
}

// ---- Typing ---------------------------------------------------------------------------

void TableView::onCellTextEdited(QString text)
{
    if (!table_model)
        return;
    text_edited = true;
    emit mainCellLengthChangedSignal(int(text.size()));

    bool const pane_edits = !cell_editor;
    const QPoint scroll_before(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // The editor covers the main cell; the pane covers nothing.
    previewEditedCells(text, !pane_edits);

    if (auto_fit_col_width)
        fitEditedColumnsWhileTyping(text);
    edit_main_cell.value = text;

    if (auto_fit_col_width && !pane_edits && edit_main_cell.isValid()) {
        int const col = edit_main_cell.col;
        int const right_edge = horizontalHeader()->sectionPosition(col) + columnWidth(col);
        if (right_edge > horizontalScrollBar()->value() + viewport()->width())
            reopenEditorAfterScroll();
    }
    // Cells that came into view show the typed text too.
    if (QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()) != scroll_before)
        previewEditedCells(text, !pane_edits);
}

void TableView::previewEditedCells(QString const& text, bool skip_main_cell)
{
    int const rows = table_model->rowCount();
    int const cols = table_model->columnCount();
    const std::vector<int> shown_rows =
        shownSections(verticalHeader(), viewport()->height(), rows, freeze_header_rows ? num_header_rows : 0);
    const std::vector<int> shown_cols =
        shownSections(horizontalHeader(), viewport()->width(), cols, freeze_header_cols ? num_header_cols : 0);
    const QVariant value(text);
    // Counted here rather than taken as the counts at the edit's start: a
    // command run meanwhile (a redo, a job that ended) may have changed them.
    int const raw_rows = table_model->rowCountRaw();
    int const raw_cols = table_model->columnCountRaw();

    // The cells are gathered first, and what each held before the edit is
    // read before any is written: a cell past the end of its row is kept
    // with the length the row had, not the length the writes of the cells
    // before it in the row gave it.
    std::vector<std::pair<int, int>> cells;
    auto write = [&](Range const& range, int row, int col) {
        if (skip_main_cell && row == edit_main_cell.row && col == edit_main_cell.col)
            return;
        if (isExcluded(range, row, col))
            return;
        if (table_model->index(row, col).isValid())
            cells.emplace_back(row, col);
    };

    for (Range const& range : edited_cells) {
        if (range.type == RangeType::INVALID)
            continue;
        // A selection may hold many single cells: each is looked up, never
        // the whole screen per cell.
        if (range.type == RangeType::CELL) {
            if (std::binary_search(shown_rows.begin(), shown_rows.end(), range.row)
                && std::binary_search(shown_cols.begin(), shown_cols.end(), range.col))
                write(range, range.row, range.col);
            continue;
        }
        int const last_row = range.type == RangeType::ROW ? range.row : lastRowIn(range, rows);
        int const last_col = range.type == RangeType::COLUMN ? range.col : lastColIn(range, cols);
        auto const [row_begin, row_end] = sectionsWithin(shown_rows, range.row, last_row);
        auto const [col_begin, col_end] = sectionsWithin(shown_cols, range.col, last_col);
        for (auto row = row_begin; row != row_end; ++row) {
            for (auto col = col_begin; col != col_end; ++col)
                write(range, *row, *col);
        }
    }
    // The first write keeps what the cell held before the edit, with its
    // bytes where its text would not give them back.
    for (auto const& [row, col] : cells) {
        if (!previewed_cells.contains(cellKey(row, col)))
            previewed_cells.emplace(cellKey(row, col), table_model->tableData.getStoredValueModel(row, col));
    }
    for (auto const& [row, col] : cells)
        table_model->setData(table_model->index(row, col), value, Qt::EditRole);
    typing_appended_rows += std::max(table_model->rowCountRaw() - raw_rows, 0);
    typing_appended_cols += std::max(table_model->columnCountRaw() - raw_cols, 0);
}

void TableView::restorePreviewedCells(bool keep_display)
{
    if (!table_model)
        return;
    for (auto const& [key, old_value] : previewed_cells) {
        const QModelIndex cell = table_model->index(int(key >> 32), int(key & 0xffffffffu));
        if (cell.isValid())
            table_model->setData(cell, old_value, Qt::EditRole);
    }
    // In whatever order the cells were written back, a cell that lay past
    // the end of its row gives the row its length again once all are.
    for (auto const& [key, old_value] : previewed_cells) {
        const QModelIndex cell = table_model->index(int(key >> 32), int(key & 0xffffffffu));
        if (cell.isValid() && StoredCells::isPastRowEnd(old_value))
            table_model->tableData.setStoredValueModel(cell.row(), cell.column(), old_value);
    }
    previewed_cells.clear();
    // The appended lines are empty again unless something else wrote there
    // meanwhile: only the empty ones at the table's end go.
    int const rows = std::min(typing_appended_rows, table_model->tableData.numEmptyRowsRawAtEnd(false));
    int const cols = std::min(typing_appended_cols, table_model->tableData.numEmptyColsRawAtEnd(false));
    typing_appended_rows = 0;
    typing_appended_cols = 0;
    if (rows <= 0 && cols <= 0)
        return;
    if (rows > 0)
        table_model->unstoreLinesAtEndRaw(Qt::Vertical, rows);
    if (cols > 0)
        table_model->unstoreLinesAtEndRaw(Qt::Horizontal, cols);
    if (!keep_display)
        table_model->enforceTableSize();
    table_model->onTableSizeChanged();
}

void TableView::fitEditedColumnsWhileTyping(QString const& text)
{
    // Measured on a hidden one-cell table, never over the column's cells.
    ensureMeasuringTables();
    one_cell_item->setText(text);
    one_cell_table->resizeColumnToContents(0);
    int const width = one_cell_table->columnWidth(0);
    auto widen = [&](int col) {
        if (width > columnWidth(col)) {
            setColumnWidth(col, width);
            enforceMaximumColumnWidth(col);
        }
    };

    int const cols = table_model->columnCount();
    for (Range const& range : edited_cells) {
        switch (range.type) {
        case RangeType::CELL:
        case RangeType::COLUMN:
            if (range.col >= 0 && range.col < cols)
                widen(range.col);
            break;
        case RangeType::ROW:
        case RangeType::TABLE: {
            int const last_col = lastColIn(range, cols);
            for (int col = std::max(0, range.col); col <= last_col; ++col) {
                bool const excluded = range.type == RangeType::ROW ? listHas(range.excluded_cols, col)
                                                                   : isWholeColumnExcluded(range, col);
                if (!excluded)
                    widen(col);
            }
            break;
        }
        case RangeType::INVALID:
            break;
        }
    }
}

// Auto-fit widened the main cell's column past the viewport: the grid
// scrolls and the editor is made again at the cell's new place. The
// delegate's closeEditor is cut meanwhile, so closing the old editor does not
// end the edit.
void TableView::reopenEditorAfterScroll()
{
    TableDelegate* delegate = getCurrentlyEditedDelegate();
    AbstractTableView* view = getCurrentlyEditedView();
    auto* old_editor = qobject_cast<QLineEdit*>(cell_editor.data());
    if (!delegate || !view || !old_editor)
        return;

    disconnect(delegate, SIGNAL(closeEditor(QWidget*)), this, SLOT(onCellEditingFinished()));
    disconnect(delegate, SIGNAL(closeEditor(QWidget*)), this, SLOT(onEditorClosed()));
    saved_cursor_position = old_editor->cursorPosition();
    const QString text = old_editor->text();
    delegate->setEchoSuppressed(true);

    scrollToMainCell(true, true);
    view->setFocus(Qt::OtherFocusReason);
    const QModelIndex main_index = view->cellIndex(edit_main_cell.row, edit_main_cell.col);
    // The focus change closes the old editor only where the window is
    // active; otherwise it is closed here.
    if (QWidget* still_open = view->indexWidget(main_index))
        view->closeEditorPublic(still_open);
    view->edit(main_index);

    if (auto* new_editor = qobject_cast<QLineEdit*>(cell_editor.data())) {
        new_editor->setText(text);
        new_editor->setCursorPosition(saved_cursor_position);
    }
    delegate->setEchoSuppressed(false);
    wire(delegate, SIGNAL(closeEditor(QWidget*)), this, SLOT(onCellEditingFinished()));
    wire(delegate, SIGNAL(closeEditor(QWidget*)), this, SLOT(onEditorClosed()));
}

// ---- Finishing ------------------------------------------------------------------------

void TableView::stopEditing(bool make_undo_command)
{
    bool const was_editing = edit_in_progress;
    edit_in_progress = false;
    if (!hasContext(context, Context::CELL_EDITING))
        return;

    if (was_editing) {
        if (edited_cells.empty() && !edit_main_cell.isValid()) {
            emit removeContextSignal(Context::CELL_EDITING);
            return;
        }
        if (QWidget* editor = cell_editor.data()) {
            // Only the grid whose viewport holds the editor may close it.
            for (AbstractTableView* view : std::initializer_list<AbstractTableView*> {
                     this, frozen_rows_table, frozen_cols_table, frozen_corner_table}) {
                if (view && editor->parentWidget() == view->viewport())
                    view->closeEditorPublic(editor);
            }
        }
        setFocus(Qt::OtherFocusReason);
        if (make_undo_command) {
            onCellEditingFinished();
        } else {
            // No command records the edit, so the table keeps none of it.
            restorePreviewedCells();
            resetEditState();
        }
    }
    emit removeContextSignal(Context::CELL_EDITING);
}

void TableView::commitEditInProgress()
{
    if (!edit_in_progress && !hasContext(context, Context::CELL_EDITING))
        return;
    stopEditing(true);
}

bool TableView::hasUncommittedEdit() const
{
    if (!edit_in_progress || !text_edited || !edit_main_cell.isValid())
        return false;
    bool const main_cell_only = edited_cells.size() == 1 && edited_cells.front().type == RangeType::CELL;
    return !main_cell_only || !StoredCells::sameText(edit_main_cell.value, edit_main_cell.prev_value);
}

void TableView::setEditorKeptOpenOnFocusLoss(bool keep)
{
    for (TableDelegate* delegate :
         {item_delegate, frozen_rows_delegate, frozen_cols_delegate, frozen_corner_delegate}) {
        if (delegate)
            delegate->setKeptOpenOnFocusLoss(keep);
    }
}

void TableView::onCellEditingFinished()
{
    if (edited_cells.empty() && !edit_main_cell.isValid()) {
        cell_editor = nullptr;
        text_edited = false;
        return;
    }
    if (!text_edited || !table_model) {
        resetEditState();
        return;
    }

    const QVariant final_text = edit_main_cell.value;
    if (table_model->numSelectedCells() >= many_cells_threshold && writeEditToManyCells(final_text.toString()))
        return;
    readOldValuesOfEditedCells();
    bool changed = false;
    for (Range& range : edited_cells) {
        setWriteStores(range, final_text);
        changed = changed || rangeHasValueChange(range);
    }

    // The rows and columns where the edited ranges start, each once, for
    // the fitting below: the ranges and their values go to the command.
    std::vector<int> fit_rows;
    std::vector<int> fit_cols;
    for (Range const& range : edited_cells) {
        if (range.type == RangeType::INVALID)
            continue;
        fit_rows.push_back(range.row);
        fit_cols.push_back(range.col);
    }
    for (std::vector<int>* lines : {&fit_rows, &fit_cols}) {
        std::sort(lines->begin(), lines->end());
        lines->erase(std::unique(lines->begin(), lines->end()), lines->end());
    }

    if (changed) {
        // The typed text so far reached only the cells on screen; the command
        // writes the whole edit once.
        auto* command = new SetModelDataCommand(table_model, std::move(edited_cells), true, false);
        command->setRawCountsAtEditStart(table_model->rowCountRaw() - typing_appended_rows,
                                         table_model->columnCountRaw() - typing_appended_cols);
        previewed_cells.clear();
        pushUndoCommand(command);
    } else {
        restorePreviewedCells();
    }

    emit addContextSignal(Context::TABLE_FOCUSED);
    cell_editor = nullptr;

    if (auto_fit_row_height) {
        for (int row : fit_rows) {
            int const height = calculateAutoFitRowHeight(row);
            if (height > 0)
                setRowHeight(row, height);
            enforceMinimumRowHeight(row);
            enforceMaximumRowHeight(row);
        }
    }
    if (auto_fit_col_width) {
        for (int col : fit_cols) {
            resizeColumnToContents(col, 50);
            enforceMaximumColumnWidth(col);
        }
    }
    resetEditState();
}

bool TableView::writeEditToManyCells(QString const& text)
{
    // The typed text went into the cells on screen as it was typed: they
    // take their own texts back, and the lines that typing appended go, so
    // that the step starts from the table as it was. The display stays as
    // the user typed into it: the text goes into every selected cell it
    // shows, in the empty lines after the data too, as cell by cell.
    const RangeVector cells = edited_cells;
    restorePreviewedCells(true);
    // A text that every cell holds already is no step, as it is none cell
    // by cell: the steps undone stay there to be redone.
    if (!rewriteManyCells(cells, CellRewrite::oneText(text), StoredTextCells::Reach::Displayed, false,
                          RewriteStep::unlessUnchanged())) {
        // Back to the cell-by-cell step, which writes the text anew into
        // the same display.
        return false;
    }
    // A text the cells held already pushed no step to fit the display.
    table_model->enforceTableSize();
    emit addContextSignal(Context::TABLE_FOCUSED);
    cell_editor = nullptr;
    resetEditState();
    return true;
}

void TableView::resetEditState()
{
    edit_main_cell = Range();
    edited_cells.clear();
    previewed_cells.clear();
    cell_editor = nullptr;
    text_edited = false;
    typing_appended_rows = 0;
    typing_appended_cols = 0;
}

// ---- Pending selection corner -------------------------------------------------------

void TableView::onNewPendingSelectionCorner(Range range)
{
    // A strip shows that cell already.
    if (freeze_header_rows && range.row < num_header_rows)
        return;
    if (freeze_header_cols && range.col < num_header_cols)
        return;
    scrollToCell(range.row, range.col, true, false, Axis::BOTH);
}
