#include "duplicatecellcontentscommand.h"

#include "tablemodel.h"

namespace {

bool alongRows(Direction direction)
{
    return direction == Direction::LEFT || direction == Direction::RIGHT;
}

// Toward row or column 0.
bool backward(Direction direction)
{
    return direction == Direction::UP || direction == Direction::LEFT;
}

// The full stored text of a model cell, empty past the table: never the
// shortened text the grid shows for a long cell.
QVariant storedValue(TableModel* model, int row, int col)
{
    Range cell(row, col, RangeIndexType::MODEL);
    model->populateCellDataValues(cell, false, true);
    return cell.prev_value;
}

} // namespace

DuplicateCellContentsCommand::DuplicateCellContentsCommand(TableModel* model, RangeVector cells, Direction direction,
                                                           bool select, QUndoCommand* parent)
    : TableUndoCommand(model, std::move(cells), select, parent)
    , direction(direction)
{
    bool const rows = alongRows(direction);
    bool const back = backward(direction);
    RangeVector ranges = this->cells;
    std::vector<RangeVector> groups;
    if (rows)
        model->getCellArrayByRows(groups, ranges, true, true);
    else
        model->getCellArrayByCols(groups, ranges, true, true);

    // Every value is read here, before anything is written, so each
    // destination receives what its source held before the command.
    auto moved = [&](Range cell) {
        int& position = rows ? cell.col : cell.row;
        position += back ? -1 : 1;
        cell.prev_value = storedValue(model, cell.row, cell.col);
        cell.has_main_cell = false;
        targetCells.push_back(std::move(cell));
    };
    auto unmoved = [&](Range cell) {
        // Writing it changes nothing; it makes the targets cover the whole
        // filled run, and with it the lines to fit.
        cell.prev_value = cell.value;
        cell.has_main_cell = false;
        targetCells.push_back(std::move(cell));
    };
    for (RangeVector const& group : groups) {
        if (group.empty())
            continue;
        if (back) {
            for (Range const& cell : group) {
                if ((rows ? cell.col : cell.row) > 0)
                    moved(cell);
            }
            unmoved(group.back());
        } else {
            for (auto it = group.rbegin(); it != group.rend(); ++it)
                moved(*it);
            unmoved(group.front());
        }
    }
    if (rows)
        model->getOrderedSetOfCols(fittedCols, targetCells, RangeIndexType::MODEL);
    else
        model->getOrderedSetOfRows(fittedRows, targetCells, RangeIndexType::MODEL);
}

DuplicateCellContentsCommand::DuplicateCellContentsCommand(TableModel* model, RangeVector cells, Direction direction,
                                                           HeldRows rows, std::vector<int> fitted_lines,
                                                           RangeVector edge_cells)
    : TableUndoCommand(model, std::move(cells), true)
    , direction(direction)
    , swap(std::make_unique<HeldRowsSwap>(std::move(rows)))
    , edgeCells(std::move(edge_cells))
{
    (alongRows(direction) ? fittedCols : fittedRows) = std::move(fitted_lines);
}

DuplicateCellContentsCommand::~DuplicateCellContentsCommand() = default;

void DuplicateCellContentsCommand::redo()
{
    int const raw_rows = model->rowCountRaw();
    int const raw_cols = model->columnCountRaw();
    if (swap) {
        if (!swap->exchange(*model, true)) {
            setObsolete(true);
            return;
        }
        // The display shows the lines up to them, as the write of each cell
        // shows them; the rows held make the table's own lines what the
        // step made them.
        bool const was_view_only = model->resizingViewOnly;
        model->resizingViewOnly = true;
        for (Range const& cell : edgeCells) {
            if (cell.row >= model->rowCount())
                model->insertRows(model->rowCount(), cell.row - model->rowCount() + 1, QModelIndex());
            if (cell.col >= model->columnCount())
                model->insertColumns(model->columnCount(), cell.col - model->columnCount() + 1, QModelIndex());
        }
        model->resizingViewOnly = was_view_only;
    } else {
        model->populateModel(targetCells, false, Range(RangeType::INVALID), false);
    }
    RangeVector selection = cells;
    model->setSelection(selection, true);
    extendSelection();
    // A block grown past the display's last line (its copies went into
    // empty cells there, which grow nothing) ends at the display's edge.
    model->cutSelectionToDisplay();
    fitTouchedLines();
    clearModelRowSortData();
    clearModelColSortData();
    recordAppendedLines(raw_rows, raw_cols);
    emit model->updateFindReplaceMatchesSignal();
    model->saveAfterEdit();
}

void DuplicateCellContentsCommand::undo()
{
    if (swap) {
        if (!swap->exchange(*model, false)) {
            setObsolete(true);
            return;
        }
    } else {
        model->populateModel(targetCells, true, Range(RangeType::INVALID), false);
    }
    removeAppendedLines();
    RangeVector selection = cells;
    model->setSelection(selection, true);
    // The cells selected before may lie past the table's lines, where only
    // the selection kept them displayed.
    model->enforceTableSize();
    fitTouchedLines();
    restoreRowSortDataToModel();
    restoreColSortDataToModel();
    emit model->updateFindReplaceMatchesSignal();
    model->saveAfterEdit();
}

// The keyboard's extend-by-one-cell step, then a scroll onto the grown edge.
void DuplicateCellContentsCommand::extendSelection()
{
    const Range main_cell = model->mainCell;
    RangeVector selection;
    switch (direction) {
    case Direction::UP:
        model->selectUpOrDown(Direction::UP, main_cell.row == 0, false, nullptr);
        selection = model->selection;
        model->scrollToRow(model->findTopOccupiedRow(selection), true, true);
        break;
    case Direction::DOWN:
        model->selectUpOrDown(Direction::DOWN, main_cell.row == 0, false, nullptr);
        selection = model->selection;
        model->scrollToRow(model->findBottomOccupiedRow(selection, true), true, true);
        break;
    case Direction::LEFT:
        model->selectLeftOrRight(Direction::LEFT, main_cell.col == 0, false, nullptr);
        selection = model->selection;
        model->scrollToCol(model->findLeftmostOccupiedCol(selection), true, true);
        break;
    case Direction::RIGHT:
        model->selectLeftOrRight(Direction::RIGHT, main_cell.col == 0, false, nullptr);
        selection = model->selection;
        model->scrollToCol(model->findRightmostOccupiedCol(selection, true), true, true);
        break;
    }
}

void DuplicateCellContentsCommand::fitTouchedLines()
{
    if (!fittedRows.empty())
        model->enforceAutoFitRowHeights(fittedRows);
    if (!fittedCols.empty())
        model->enforceAutoFitColWidths(fittedCols);
}
