// Reshaping and transposing: the selected cells' values laid out anew from
// the selection's top-left corner (the smallest start row and column of its
// ranges, selected or not), and the table shown with rows as columns.
//
// Each reshape or transposition of cells is one two-list write: the old
// places emptied first, then the values written at their new places, so a
// cell that is both ends with its new value. The texts moved are the stored
// ones, never the display text, which cuts long cells short and shows
// find/replace previews. Places are kept as whole lines and blocks wherever
// the layout allows, so that the cost follows the number of ranges written
// rather than one range per cell.

#include "tableview.h"

#include <algorithm>

#include "celllines.h"
#include "heldrows.h"
#include "rewriterowscommand.h"
#include "setmodeldatacommand.h"
#include "tablemodel.h"
#include "transposetablecommand.h"

namespace {

// What the view makes anew for each line of the longer side when the table
// turns: its header section, its size and the records that follow them, with
// the old ones still held while the new are made (about 55 to 67 bytes a line
// measured).
constexpr std::int64_t kTransposedLineBytes = 96;

// A bounded block of rows x cols from (row, col) carrying the grid.
Range blockWith(int row, int col, std::vector<std::vector<QVariant>> grid, int rows, int cols)
{
    Range block(RangeType::TABLE, RangeIndexType::MODEL);
    block.row = row;
    block.col = col;
    block.end_row = row + rows - 1;
    block.end_col = col + cols - 1;
    block.values_2d = std::move(grid);
    return block;
}

// A bounded row (column) of the values from (row, col), or a cell for one.
Range lineWith(bool row_line, int row, int col, std::vector<QVariant> values)
{
    if (values.size() == 1) {
        Range cell(row, col, RangeIndexType::MODEL);
        cell.value = std::move(values.front());
        return cell;
    }
    Range line(row_line ? row : col, row_line ? RangeType::ROW : RangeType::COLUMN, RangeIndexType::MODEL);
    line.row = row;
    line.col = col;
    if (row_line)
        line.end_col = col + int(values.size()) - 1;
    else
        line.end_row = row + int(values.size()) - 1;
    line.values = std::move(values);
    return line;
}

// Marks the cell (row, col) as the main cell on the range that covers it.
void markMainCell(RangeVector& ranges, int row, int col)
{
    for (Range& range : ranges) {
        switch (range.type) {
        case RangeType::CELL:
            if (range.row == row && range.col == col) {
                range.has_main_cell = true;
                return;
            }
            break;
        case RangeType::ROW:
            if (range.row == row && range.col <= col && col <= range.end_col) {
                range.has_main_cell = true;
                range.main_cell_index = col - range.col;
                return;
            }
            break;
        case RangeType::COLUMN:
            if (range.col == col && range.row <= row && row <= range.end_row) {
                range.has_main_cell = true;
                range.main_cell_index = row - range.row;
                return;
            }
            break;
        case RangeType::TABLE:
            if (range.row <= row && row <= range.end_row && range.col <= col && col <= range.end_col) {
                range.has_main_cell = true;
                range.main_cell_row = row - range.row;
                range.main_cell_col = col - range.col;
                return;
            }
            break;
        case RangeType::INVALID:
            break;
        }
    }
}

// The selection as one whole block of model cells within rows x cols (the
// lines the step reads): its first and last rows and columns; false for any
// other selection (several ranges, cells cut out, nothing within).
bool wholeBlock(RangeVector const& start, int rows, int cols, int& r0, int& r1, int& c0, int& c1)
{
    if (start.size() != 1)
        return false;
    Range const& range = start.front();
    if (range.type != RangeType::TABLE || range.index_type != RangeIndexType::MODEL || !range.excluded_rows.empty()
        || !range.excluded_cols.empty())
        return false;
    r0 = range.row;
    c0 = range.col;
    r1 = std::min(lastRowIn(range, rows), rows - 1);
    c1 = std::min(lastColIn(range, cols), cols - 1);
    return r0 >= 0 && c0 >= 0 && r0 <= r1 && c0 <= c1;
}

// Runs the step as rows built anew (beside the window for a large table,
// with progress and a stop that changes nothing) and swapped in by its undo
// step, whose selections are new_places after it and start before it.
// False when the table cannot take it that way (the step then writes cell
// by cell).
bool movedAsRows(TableView& view, CellMoves const& moves, RangeVector const& new_places, RangeVector const& start)
{
    TableModel& model = *view.getModel();
    if (model.isWorkerJobRunning())
        return false;
    HeldRows held;
    RewriteOutcome outcome = RewriteOutcome::Unsupported;
    std::atomic<bool> stop {false};
    auto build = [&] {
        // Nothing may leave the step's thread.
        try {
            outcome = model.tableData.moveModelCells(moves, held, &stop);
        } catch (std::exception const&) {
            held.clear();
            outcome = RewriteOutcome::OutOfMemory;
        }
    };
    quint64 const generation = model.tableData.loadGeneration();
    std::int64_t const cells = std::int64_t(moves.lastRow - moves.firstRow + 1) * (moves.lastCol - moves.firstCol + 1);
    if (cells >= TableModel::kOffThreadCells || model.rowCountModel() >= TableData::kOffThreadRows)
        model.runStoppableReadingStep(QStringLiteral("Changing cells..."), stop, build);
    else
        build();
    // A table that a load replaced meanwhile is no table the step was
    // asked of; a stop leaves everything as it was.
    if (model.tableData.loadGeneration() != generation || stop.load())
        return true;
    switch (outcome) {
    case RewriteOutcome::Unsupported:
        return false;
    case RewriteOutcome::Stopped:
        return true;
    case RewriteOutcome::OutOfMemory:
        view.showNotEnoughMemory(QStringLiteral("change these cells"));
        return true;
    case RewriteOutcome::Built:
        break;
    }
    RewriteRowsCommand* command = RewriteRowsCommand::fromRows(&model, std::move(held));
    command->setSelectionCells(new_places, start);
    command->fitEveryLine();
    view.pushUndoCommand(command);
    return true;
}

// A reshape of one whole block, as rows built anew; false when the
// selection or the table does not allow it.
bool reshapedAsRows(TableView& view, int n, bool row_wise)
{
    TableModel& model = *view.getModel();
    const RangeVector start = model.getModelRange(model.selection);
    int r0 = 0;
    int r1 = 0;
    int c0 = 0;
    int c1 = 0;
    // The cells read are the stored ones, as CellLines lists them.
    if (!wholeBlock(start, model.rowCountModel(), model.columnCountModel(), r0, r1, c0, c1))
        return false;
    RangeVector sorted = start;
    int const top = model.findTopOccupiedRow(sorted);
    int const left = model.findLeftmostOccupiedCol(sorted);
    std::int64_t const rows = r1 - r0 + 1;
    std::int64_t const cols = c1 - c0 + 1;
    std::int64_t const count = rows * cols;
    std::int64_t const full = count / n;
    int const rest = int(count % n);
    if (top + (row_wise ? full : n) > INT_MAX || left + (row_wise ? n : full) > INT_MAX)
        return false;

    CellMoves moves;
    moves.kind = row_wise ? CellMoves::Kind::RowWise : CellMoves::Kind::ColumnWise;
    moves.firstRow = r0;
    moves.lastRow = r1;
    moves.firstCol = c0;
    moves.lastCol = c1;
    moves.top = top;
    moves.left = left;
    moves.width = n;
    // The places, as the cell-by-cell step has them, without their values.
    RangeVector new_places;
    if (full > 0)
        new_places.push_back(blockWith(top, left, {}, int(row_wise ? full : n), int(row_wise ? n : full)));
    if (rest > 0) {
        // The last, short line is shown whatever its cells hold.
        int const row = row_wise ? top + int(full) : top;
        int const col = row_wise ? left : left + int(full);
        new_places.push_back(lineWith(row_wise, row, col, std::vector<QVariant>(std::size_t(rest))));
        if ((row_wise || rest == 1) && row >= model.rowCount())
            moves.shownRows = row + 1;
        if ((!row_wise || rest == 1) && col >= model.columnCount())
            moves.shownCols = col + 1;
    }
    for (Range& place : new_places)
        place.values.clear();
    Range const& range = start.front();
    if (range.has_main_cell) {
        int const row = range.row + range.main_cell_row;
        int const col = range.col + range.main_cell_col;
        if (r0 <= row && row <= r1 && c0 <= col && col <= c1) {
            std::int64_t const marked = row_wise ? (row - r0) * cols + (col - c0) : (col - c0) * rows + (row - r0);
            std::int64_t const major = marked / n;
            std::int64_t const minor = marked % n;
            markMainCell(new_places, top + int(row_wise ? major : minor), left + int(row_wise ? minor : major));
        }
    }
    return movedAsRows(view, moves, new_places, start);
}

void reshape(TableView& view, int n, bool row_wise)
{
    TableModel& model = *view.getModel();
    if (n < 1)
        return;
    const RangeVector start = model.getModelRange(model.selection);
    RangeVector sorted = start;
    int const top = model.findTopOccupiedRow(sorted);
    int const left = model.findLeftmostOccupiedCol(sorted);
    const CellLines lines(model, start, row_wise);
    if (lines.count() == 0)
        return;

    // The values in reading order, and the old places, emptied.
    std::vector<QVariant> values;
    values.reserve(std::size_t(lines.count()));
    std::int64_t marked_index = -1;
    RangeVector old_places;
    for (CellLines::Line const& line : lines.lines()) {
        for (auto const& [first, last] : line.runs) {
            old_places.push_back(lines.place(line.index, first, last));
            for (int position = first; position <= last; ++position) {
                int const row = row_wise ? line.index : position;
                int const col = row_wise ? position : line.index;
                if (row == lines.markedRow() && col == lines.markedCol())
                    marked_index = std::int64_t(values.size());
                values.push_back(model.tableData.getStoredValueModel(row, col));
            }
        }
    }

    // The new places: n per row (column), the full rows (columns) as one
    // block and the rest as one line.
    const std::int64_t count = std::int64_t(values.size());
    const std::int64_t full = count / n;
    int const rest = int(count % n);
    RangeVector new_places;
    if (full > 0) {
        int const rows = row_wise ? int(full) : n;
        int const cols = row_wise ? n : int(full);
        auto grid = std::vector<std::vector<QVariant>>(std::size_t(rows), std::vector<QVariant>(std::size_t(cols)));
        for (std::int64_t i = 0; i < full * n; ++i) {
            const std::int64_t major = i / n;
            const std::int64_t minor = i % n;
            const std::size_t r = std::size_t(row_wise ? major : minor);
            const std::size_t c = std::size_t(row_wise ? minor : major);
            grid[r][c] = std::move(values[std::size_t(i)]);
        }
        new_places.push_back(blockWith(top, left, std::move(grid), rows, cols));
    }
    if (rest > 0) {
        std::vector<QVariant> tail(std::make_move_iterator(values.begin() + std::ptrdiff_t(full * n)),
                                   std::make_move_iterator(values.end()));
        if (row_wise)
            new_places.push_back(lineWith(true, top + int(full), left, std::move(tail)));
        else
            new_places.push_back(lineWith(false, top, left + int(full), std::move(tail)));
    }
    if (marked_index >= 0) {
        const std::int64_t major = marked_index / n;
        const std::int64_t minor = marked_index % n;
        markMainCell(new_places, top + int(row_wise ? major : minor), left + int(row_wise ? minor : major));
    }

    auto* command = new SetModelDataCommand(&model, new_places, std::move(old_places), true, true);
    command->setSelectionCells(new_places, start);
    view.pushUndoCommand(command);
}

// The grid with rows and columns swapped; rows may differ in length, and
// the cells a short row lacks read as empty.
std::vector<std::vector<QVariant>> transposedGrid(std::vector<std::vector<QVariant>> const& grid)
{
    std::size_t width = 0;
    for (auto const& row : grid)
        width = std::max(width, row.size());
    std::vector<std::vector<QVariant>> out(width, std::vector<QVariant>(grid.size()));
    for (std::size_t r = 0; r < grid.size(); ++r) {
        for (std::size_t c = 0; c < grid[r].size(); ++c)
            out[c][r] = grid[r][c];
    }
    return out;
}

// What a reshape or a transposition written cell by cell holds for each
// selected cell until its step is built: the cell's old and new places with
// their values and the step's lists. Measured on 100,000 rows of ten cells
// (three blocks and a cell selected): 585 bytes a cell transposed, 738
// reshaped row-wise, 337 column-wise.
constexpr std::int64_t kReshapeCellBytes = 1024;
constexpr std::int64_t kReshapeColumnWiseCellBytes = 512;

int mirroredEnd(int end, int start, int new_start)
{
    return end == INT_MAX ? INT_MAX : new_start + (end - start);
}

// A transposition of one whole block, as rows built anew; false when the
// selection or the table does not allow it.
bool transposedAsRows(TableView& view)
{
    TableModel& model = *view.getModel();
    const RangeVector start = model.getModelRange(model.selection);
    // The cells read and emptied reach as far as the grid shows lines.
    int const rows = model.rowCount();
    int const cols = model.columnCount();
    int r0 = 0;
    int r1 = 0;
    int c0 = 0;
    int c1 = 0;
    if (!wholeBlock(start, rows, cols, r0, r1, c0, c1))
        return false;
    Range const& range = start.front();
    // The block's place turned about its corner, and its grid with it, as
    // the cell-by-cell step has them.
    Range place(RangeType::TABLE, RangeIndexType::MODEL);
    place.row = r0;
    place.col = c0;
    place.end_row = mirroredEnd(range.end_col, c0, r0);
    place.end_col = mirroredEnd(range.end_row, r0, c0);
    place.has_main_cell = range.has_main_cell;
    place.main_cell_row = range.main_cell_col;
    place.main_cell_col = range.main_cell_row;
    if (std::int64_t(r0) + (c1 - c0) > INT_MAX - 1 || std::int64_t(c0) + (r1 - r0) > INT_MAX - 1)
        return false;

    CellMoves moves;
    moves.kind = CellMoves::Kind::Transpose;
    moves.firstRow = r0;
    moves.lastRow = r1;
    moves.firstCol = c0;
    moves.lastCol = c1;
    moves.top = r0;
    moves.left = c0;
    // What the turned grid leaves of its place, within the table as it is
    // shown (the place's ends pinned there when the step is made), is
    // emptied.
    int const end_row = place.end_row == INT_MAX ? std::max(rows - 1, r0 - 1) : place.end_row;
    int const end_col = place.end_col == INT_MAX ? std::max(cols - 1, c0 - 1) : place.end_col;
    moves.fillFirstRow = r0;
    moves.fillLastRow = std::min(end_row, rows - 1);
    moves.fillLastCol = std::min(end_col, cols - 1);
    return movedAsRows(view, moves, RangeVector {place}, start);
}

} // namespace

void TableView::reshapeSelectionRowWise(int n)
{
    if (!table_model || n < 1 || reshapedAsRows(*this, n, true))
        return;
    runUnlessOutOfMemory(QStringLiteral("change these cells"), [&] {
        weighCellStep(selectedDataCells(), kReshapeCellBytes);
        reshape(*this, n, true);
    });
}

void TableView::reshapeSelectionColWise(int n)
{
    if (!table_model || n < 1 || reshapedAsRows(*this, n, false))
        return;
    runUnlessOutOfMemory(QStringLiteral("change these cells"), [&] {
        weighCellStep(selectedDataCells(), kReshapeColumnWiseCellBytes);
        reshape(*this, n, false);
    });
}

void TableView::transposeSelectedCells()
{
    if (!table_model || transposedAsRows(*this))
        return;
    runUnlessOutOfMemory(QStringLiteral("change these cells"), [&] {
        weighCellStep(selectedDataCells(), kReshapeCellBytes);
        transposeSelectedCellsOf();
    });
}

void TableView::transposeSelectedCellsOf()
{
    const RangeVector start = table_model->getModelRange(table_model->selection);
    // Ranges that cut cells out move cell by cell; the others move whole.
    RangeVector old_places;
    for (Range const& range : start) {
        if (range.type == RangeType::INVALID)
            continue;
        if (range.excluded_rows.empty() && range.excluded_cols.empty()) {
            Range& place = old_places.emplace_back();
            copyWithoutValues(place, range);
            place.end_row = range.end_row;
            place.end_col = range.end_col;
        } else {
            const CellLines cells(*table_model, RangeVector {range}, true);
            for (CellLines::Line const& line : cells.lines()) {
                const RangeVector line_cells = cells.cellsOf(line);
                old_places.insert(old_places.end(), line_cells.begin(), line_cells.end());
            }
        }
    }
    if (old_places.empty())
        return;
    int const top = table_model->findTopOccupiedRow(old_places);
    int const left = table_model->findLeftmostOccupiedCol(old_places);
    table_model->populateCellDataValues(old_places, false, true);

    // (r, c) goes to (top + c - left, left + r - top); a row becomes a
    // column and a column a row, and a block's grid turns with it.
    RangeVector new_places;
    new_places.reserve(old_places.size());
    for (Range& old_place : old_places) {
        int const row = top + old_place.col - left;
        int const col = left + old_place.row - top;
        Range& place = new_places.emplace_back();
        place.index_type = RangeIndexType::MODEL;
        place.row = row;
        place.col = col;
        place.has_main_cell = old_place.has_main_cell;
        switch (old_place.type) {
        case RangeType::CELL:
            place.type = RangeType::CELL;
            place.value = old_place.prev_value;
            break;
        case RangeType::ROW:
            place.type = RangeType::COLUMN;
            place.end_row = mirroredEnd(old_place.end_col, old_place.col, row);
            place.main_cell_index = old_place.main_cell_index;
            place.values = old_place.prev_values;
            break;
        case RangeType::COLUMN:
            place.type = RangeType::ROW;
            place.end_col = mirroredEnd(old_place.end_row, old_place.row, col);
            place.main_cell_index = old_place.main_cell_index;
            place.values = old_place.prev_values;
            break;
        case RangeType::TABLE:
            place.type = RangeType::TABLE;
            place.end_row = mirroredEnd(old_place.end_col, old_place.col, row);
            place.end_col = mirroredEnd(old_place.end_row, old_place.row, col);
            place.main_cell_row = old_place.main_cell_col;
            place.main_cell_col = old_place.main_cell_row;
            place.values_2d = transposedGrid(old_place.prev_values_2d);
            break;
        case RangeType::INVALID:
            break;
        }
        // The old place is emptied, to its end for a whole line or block.
        old_place.value = QVariant();
        old_place.values.clear();
        old_place.values_2d.clear();
    }

    auto* command = new SetModelDataCommand(table_model, new_places, std::move(old_places), true, true);
    command->setSelectionCells(new_places, start);
    pushUndoCommand(command);
}

void TableView::transposeTable()
{
    if (!table_model)
        return;
    // The cells stay where they are stored, but every row becomes a column
    // of the view and the other way round: the headers, the lines' sizes and
    // the view's own records of them are made anew for the longer side.
    runUnlessOutOfMemory(QStringLiteral("transpose the table"), [&] {
        weighCellStep(std::max(table_model->rowCountModel(), table_model->columnCountModel()), kTransposedLineBytes);
        pushUndoCommand(new TransposeTableCommand(table_model, table_model->selection, true));
    });
}
