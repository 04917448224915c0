#include "tableundocommand.h"

#include <algorithm>

#include "tablemodel.h"

TableUndoCommand::TableUndoCommand(TableModel* model, QUndoCommand* parent)
    : TableUndoCommand(model, true, parent)
{
}

TableUndoCommand::TableUndoCommand(TableModel* model, RangeVector cells, bool select, QUndoCommand* parent, int)
    : QUndoCommand(parent)
    , model(model)
    , cells(std::move(cells))
    , select(select)
{
    retainModelRowSortData();
    retainModelColSortData();
}

TableUndoCommand::TableUndoCommand(TableModel* model, bool select, QUndoCommand* parent)
    : TableUndoCommand(model, RangeVector(), select, parent, 0)
{
    if (select)
        setSelectionCells(model->selection);
}

TableUndoCommand::TableUndoCommand(TableModel* model, RangeVector cells, bool select, QUndoCommand* parent)
    : TableUndoCommand(model, std::move(cells), select, parent, 0)
{
    if (select)
        setSelectionCells(this->cells);
}

TableUndoCommand::TableUndoCommand(TableModel* model, RangeVector cells, RangeVector undo_cells, bool select,
                                   QUndoCommand* parent)
    : TableUndoCommand(model, std::move(cells), select, parent, 0)
{
    if (select)
        setSelectionCells(this->cells, undo_cells);
}

TableUndoCommand::~TableUndoCommand() = default;

namespace {

// A selection needs the places only: the values an edit carries would
// otherwise be kept twice more, and again in the model's selection.
RangeVector placesOnly(RangeVector const& cells)
{
    RangeVector out;
    out.reserve(cells.size());
    for (Range const& cell : cells) {
        Range& place = out.emplace_back();
        place.type = cell.type;
        place.index_type = cell.index_type;
        place.row = cell.row;
        place.col = cell.col;
        place.end_row = cell.end_row;
        place.end_col = cell.end_col;
        place.has_main_cell = cell.has_main_cell;
        place.main_cell_index = cell.main_cell_index;
        place.main_cell_row = cell.main_cell_row;
        place.main_cell_col = cell.main_cell_col;
        place.excluded_rows = cell.excluded_rows;
        place.excluded_cols = cell.excluded_cols;
    }
    out.last_row = cells.last_row;
    out.last_col = cells.last_col;
    return out;
}

} // namespace

void TableUndoCommand::setSelectionCells(RangeVector const& cells)
{
    redoSelection = model->getModelRange(placesOnly(cells));
    undoSelection = redoSelection;
}

void TableUndoCommand::setSelectionCells(RangeVector const& redo_cells, RangeVector const& undo_cells)
{
    redoSelection = model->getModelRange(placesOnly(redo_cells));
    undoSelection = model->getModelRange(placesOnly(undo_cells));
}

void TableUndoCommand::retainModelRowSortData()
{
    retainedRowSortData = model->row_sort_data;
}

void TableUndoCommand::retainModelColSortData()
{
    retainedColSortData = model->col_sort_data;
}

void TableUndoCommand::clearModelRowSortData()
{
    model->row_sort_data = {SortType::NONE, Axis::HORIZONTAL, -1};
}

void TableUndoCommand::clearModelColSortData()
{
    model->col_sort_data = {SortType::NONE, Axis::VERTICAL, -1};
}

void TableUndoCommand::restoreRowSortDataToModel()
{
    model->row_sort_data = retainedRowSortData;
    emit model->refreshHeadersSignal();
}

void TableUndoCommand::restoreColSortDataToModel()
{
    model->col_sort_data = retainedColSortData;
    emit model->refreshHeadersSignal();
}

bool TableUndoCommand::isModelRowSortDataValid() const
{
    return model->row_sort_data.index >= 0;
}

bool TableUndoCommand::isModelColSortDataValid() const
{
    return model->col_sort_data.index >= 0;
}

void TableUndoCommand::fitDisplay()
{
    model->enforceTableSize();
    // The fit keeps the display's size where concealed lines lower the
    // count of the lines a selected cell asks for, and looks at the main
    // cell only when the size changes: a main cell the step left on a line
    // past the display (a copy of a line past the data, a cell moved on, a
    // cell selected again by an undo) moves to its last line and becomes
    // the whole selection, as when the size changes.
    model->cutSelectionToDisplay();
}

void TableUndoCommand::finishRedo(bool enforce_table_size)
{
    if (enforce_table_size)
        fitDisplay();
    clearModelRowSortData();
    clearModelColSortData();
    emit model->updateFindReplaceMatchesSignal();
    model->saveAfterEdit();
}

void TableUndoCommand::recordAppendedLines(int rows_before, int cols_before)
{
    appendedRows = std::max(model->rowCountRaw() - rows_before, 0);
    appendedCols = std::max(model->columnCountRaw() - cols_before, 0);
}

void TableUndoCommand::removeAppendedLines()
{
    if (appendedRows <= 0 && appendedCols <= 0)
        return;
    // The appended lines are the last stored ones, and empty again: they
    // stop being stored and are shown as the empty lines after the table
    // they were. Removed as lines of the table, they would take a filter or
    // a hidden line among them along, and move those after them back.
    if (appendedRows > 0)
        model->unstoreLinesAtEndRaw(Qt::Vertical, appendedRows);
    if (appendedCols > 0)
        model->unstoreLinesAtEndRaw(Qt::Horizontal, appendedCols);
    model->onTableSizeChanged();
}

void TableUndoCommand::endTakeBack(bool undoing, int rows_before, int cols_before)
{
    if (undoing) {
        model->enforceTableSize();
        recordAppendedLines(rows_before, cols_before);
        clearModelRowSortData();
        clearModelColSortData();
        return;
    }
    recordAppendedLines(rows_before, cols_before);
    removeAppendedLines();
    appendedRows = 0;
    appendedCols = 0;
    model->enforceTableSize();
}

void TableUndoCommand::finishUndo(bool enforce_table_size)
{
    if (enforce_table_size)
        fitDisplay();
    restoreRowSortDataToModel();
    restoreColSortDataToModel();
    emit model->updateFindReplaceMatchesSignal();
    model->saveAfterEdit();
}
