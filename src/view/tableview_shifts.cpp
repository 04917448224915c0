// Cell shifts and moves: removing or inserting cells with the rest of their
// rows (columns) closing up or moving on, emptying rows (columns) from the
// first selected cell on, and moving or copying cell contents by one step or
// to a named cell, the drop of dragged cells included.
//
// The shifts work on line ranges: one range per row (column) holding cells,
// from its first such cell to the shown end, whose write store carries the
// line's new contents. The old contents are read once and shared with the
// new ones, so a step over a whole column keeps each text once.

#include "tableview.h"

#include <algorithm>
#include <climits>
#include <new>
#include <string>

#include <QtCore/QReadLocker>

#include "celllines.h"
#include "duplicatecellcontentscommand.h"
#include "indexlist.h"
#include "memoryguard.h"
#include "movecellcontentscommand.h"
#include "setmodeldatacommand.h"
#include "shiftedrange.h"
#include "tablemodel.h"

namespace {

// Whether a block's exclusion lists cut out the cell: an entry names a cell,
// a row of -1 a whole column and a column of -1 a whole row.
bool blockExcludes(Range const& block, int row, int col)
{
    const std::size_t n = std::min(block.excluded_rows.size(), block.excluded_cols.size());
    for (std::size_t i = 0; i < n; ++i) {
        int const r = block.excluded_rows[i];
        int const c = block.excluded_cols[i];
        if ((r == row || r == -1) && (c == col || c == -1))
            return true;
    }
    return false;
}

// The cells of a range that cuts cells out, without those cells: the value
// writers of the model fill a block whole, exclusions or not.
void appendCellsOutsideExclusions(RangeVector& out, Range const& range, int rows, int cols)
{
    int main_row = -1;
    int main_col = -1;
    if (range.has_main_cell) {
        main_row = range.row
            + (range.type == RangeType::COLUMN ? range.main_cell_index
                                               : (range.type == RangeType::TABLE ? range.main_cell_row : 0));
        main_col = range.col
            + (range.type == RangeType::ROW ? range.main_cell_index
                                            : (range.type == RangeType::TABLE ? range.main_cell_col : 0));
    }
    auto add = [&out, main_row, main_col](int row, int col) {
        Range& cell = out.emplace_back(row, col, RangeIndexType::MODEL);
        cell.has_main_cell = row == main_row && col == main_col;
    };
    switch (range.type) {
    case RangeType::ROW:
        for (int col = range.col; col <= lastColIn(range, cols); ++col) {
            if (!listHas(range.excluded_cols, col))
                add(range.row, col);
        }
        break;
    case RangeType::COLUMN:
        for (int row = range.row; row <= lastRowIn(range, rows); ++row) {
            if (!listHas(range.excluded_rows, row))
                add(row, range.col);
        }
        break;
    case RangeType::TABLE:
        for (int row = range.row; row <= lastRowIn(range, rows); ++row) {
            for (int col = range.col; col <= lastColIn(range, cols); ++col) {
                if (!blockExcludes(range, row, col))
                    add(row, col);
            }
        }
        break;
    case RangeType::CELL:
    case RangeType::INVALID:
        out.push_back(range);
        break;
    }
}

// At most how many places movedPlaces lists for the ranges: a cell range for
// each cell of a range that cuts cells out, one for any other range.
std::int64_t movedPlacesCount(TableModel const& model, RangeVector const& ranges)
{
    int const rows = model.rowCountModel();
    int const cols = model.columnCountModel();
    std::int64_t places = 0;
    for (Range const& range : ranges) {
        if (range.type == RangeType::INVALID)
            continue;
        if ((range.excluded_rows.empty() && range.excluded_cols.empty()) || range.type == RangeType::CELL) {
            ++places;
            continue;
        }
        std::int64_t const down = std::int64_t(lastRowIn(range, rows)) - std::max(range.row, 0) + 1;
        std::int64_t const across = std::int64_t(lastColIn(range, cols)) - std::max(range.col, 0) + 1;
        places += std::max<std::int64_t>(down, 0) * std::max<std::int64_t>(across, 0);
    }
    return places;
}

// The places of the ranges in model indexes, without values. Ranges become
// cells only where they cut cells out; lines and blocks otherwise stay whole,
// so that a whole column costs one range.
RangeVector movedPlaces(TableModel const& model, RangeVector ranges)
{
    RangeVector places;
    places.reserve(std::size_t(movedPlacesCount(model, ranges)));
    int const rows = model.rowCountModel();
    int const cols = model.columnCountModel();
    for (Range const& range : model.getModelRange(std::move(ranges))) {
        if (range.type == RangeType::INVALID)
            continue;
        if (range.excluded_rows.empty() && range.excluded_cols.empty()) {
            Range& place = places.emplace_back();
            copyWithoutValues(place, range);
            place.end_row = range.end_row;
            place.end_col = range.end_col;
        } else {
            appendCellsOutsideExclusions(places, range, rows, cols);
        }
    }
    return places;
}

// A place moved by (d_row, d_col), carrying the values that the source
// holds now in its write store.
Range movedWithValues(TableModel& model, Range source, int d_row, int d_col)
{
    Range target = shiftedRange(source, d_row, d_col);
    model.populateCellDataValues(source, true, false);
    target.value = std::move(source.value);
    target.values = std::move(source.values);
    target.values_2d = std::move(source.values_2d);
    return target;
}

const QString move_action = QStringLiteral("move these cells");

// About the memory that a move of the cells of `sources` (model places)
// holds at its height: for each cell its moved text and the old texts of
// its source and its target, each as a value in a list (a text's bytes
// twice over, as UTF-16), and its row stored anew. The cells and their bytes
// are those of the selection within the sources' bounds.
std::int64_t movedCellsBytes(TableModel const& model, RangeVector const& sources)
{
    int const rows = model.rowCountModel();
    int const cols = model.columnCountModel();
    int top = INT_MAX;
    int left = INT_MAX;
    int bottom = -1;
    int right = -1;
    for (Range const& source : sources) {
        top = std::min(top, source.row);
        left = std::min(left, source.col);
        bottom = std::max(bottom, lastRowIn(source, rows));
        right = std::max(right, lastColIn(source, cols));
    }
    TableModel::CellsSize const size = model.selectedCellsSize(std::max(top, 0), std::max(left, 0),
                                                               std::min(bottom, rows - 1), std::min(right, cols - 1));
    // Measured: a value, its text's header and the allocator's rounding, and
    // the lists' slack, three times a cell; and seven bytes for each byte of
    // text (three UTF-16 copies and the bytes stored anew).
    constexpr std::int64_t per_cell = 560;
    constexpr std::int64_t per_byte = 7;
    return size.cells * per_cell + size.bytes * per_byte;
}

// A range from position `start` of a row (column) to the shown end.
Range lineFrom(bool by_rows, int index, int start)
{
    Range line(index, by_rows ? RangeType::ROW : RangeType::COLUMN, RangeIndexType::MODEL);
    if (by_rows)
        line.col = start;
    else
        line.row = start;
    return line;
}

// Reads a line's contents into its second store, which keeps them for undo;
// the new contents built from them share their texts.
Range readLine(TableModel& model, bool by_rows, int index, int start)
{
    Range line = lineFrom(by_rows, index, start);
    model.populateCellDataValues(line, false, true);
    return line;
}

// What a shift holds at its height, by what it holds it for (see
// weighShift): each line, each place read as one value, and each data cell
// beside its text. Measured on tables of ten columns with and without buffer
// lines (the step took 800 to 1,200 bytes a line, 32 to 36 a place read for
// each value, 40 to 50 a data cell beside), with about a third more.
constexpr std::int64_t kShiftLineBytes = 1600;
constexpr std::int64_t kShiftReadBytes = 40;
constexpr std::int64_t kShiftDataCellBytes = 40;

// The lines that a shift reads, each from its first selected cell to the
// shown end (the empty cells of buffer lines included), counted from the
// ranges without listing a line: the lines, the places read, and the data
// cells among them. The ranges reach as far as CellLines takes them: a
// single cell wherever it is, lines and blocks within the data. Lines that
// two ranges share count twice, up to the data cells the table holds.
struct ShiftedLines {
    std::int64_t lines = 0;
    std::int64_t places = 0;
    std::int64_t data_cells = 0;
};

ShiftedLines countShiftedLines(TableModel const& model, RangeVector const& ranges, bool by_rows)
{
    int const rows = model.rowCountModel();
    int const cols = model.columnCountModel();
    std::int64_t const data_lines = by_rows ? rows : cols;
    std::int64_t const data_along = by_rows ? cols : rows;
    std::int64_t const shown_along = by_rows ? model.columnCount() : model.rowCount();
    ShiftedLines count;
    for (Range const& range : ranges) {
        if (range.type == RangeType::INVALID)
            continue;
        int const r0 = std::max(range.row, 0);
        int const c0 = std::max(range.col, 0);
        int const r1 = range.type == RangeType::CELL ? range.row : std::min(lastRowIn(range, rows), rows - 1);
        int const c1 = range.type == RangeType::CELL ? range.col : std::min(lastColIn(range, cols), cols - 1);
        if (r0 > r1 || c0 > c1)
            continue;
        std::int64_t const first_line = by_rows ? r0 : c0;
        std::int64_t const last_line = by_rows ? r1 : c1;
        std::int64_t const start = by_rows ? c0 : r0;
        std::int64_t const lines = last_line - first_line + 1;
        std::int64_t const data_lines_in =
            std::max<std::int64_t>(std::min(last_line, data_lines - 1) - first_line + 1, 0);
        count.lines += lines;
        count.places += lines * std::max<std::int64_t>(shown_along - start, 1);
        count.data_cells += data_lines_in * std::max<std::int64_t>(data_along - start, 0);
    }
    count.data_cells = std::min(count.data_cells, data_lines * data_along);
    return count;
}

// The mean size of a data cell's text in bytes, from cells spread evenly
// over the table (at most 128 rows by 128 columns of them).
std::int64_t meanCellBytes(TableModel const& model)
{
    int const rows = model.rowCountModel();
    int const cols = model.columnCountModel();
    if (rows <= 0 || cols <= 0)
        return 0;
    constexpr int sampled = 128;
    int const row_step = std::max(1, rows / sampled);
    int const col_step = std::max(1, cols / sampled);
    std::int64_t cells = 0;
    std::int64_t bytes = 0;
    std::string scratch;
    QReadLocker lock(&model.tableData.tableLock());
    for (int row = 0; row < rows; row += row_step) {
        for (int col = 0; col < cols; col += col_step) {
            bytes += std::int64_t(model.tableData.getValueModelUtf8Locked(row, col, scratch).size());
            ++cells;
        }
    }
    return (bytes + cells - 1) / cells;
}

// Throws std::bad_alloc, before anything is listed or read, when a shift of
// the lines holding the ranges' cells cannot be given what it holds at its
// height: for each line its entries in the cell lines, in the step's lists
// and in the selections it keeps; for each place read a value for the old
// contents kept for undo, and one more for the new contents where the step
// builds them (remove and insert; emptying the rest of lines writes none);
// and for each data cell its text, as UTF-16, and its bytes stored anew.
// An insert's lines grow by the cells inserted. Measured on tables of ten
// columns with and without buffer lines, with room for longer texts.
void weighShift(TableModel const& model, RangeVector const& ranges, bool by_rows, bool new_values, bool inserts)
{
    ShiftedLines const count = countShiftedLines(model, ranges, by_rows);
    constexpr std::int64_t per_line = kShiftLineBytes;
    std::int64_t const per_place = new_values ? 2 * kShiftReadBytes : kShiftReadBytes;
    std::int64_t const per_cell = kShiftDataCellBytes + 2 * meanCellBytes(model);
    std::int64_t const places = count.places + (inserts ? count.data_cells : 0);
    std::int64_t const bytes = count.lines * per_line + places * per_place + count.data_cells * per_cell;
    if (!MemoryGuard::fits(bytes, MemoryGuard::availableBytes()))
        throw std::bad_alloc();
}

// What a move or duplicate of cell contents holds until its step is built,
// for each selected place (the empty places of buffer lines included: the
// values read for the sources and for undo, the targets' stores and the
// command's own lists) and, beside that, for each data cell among them (its
// texts in those lists). Measured on tables of ten columns with and without
// buffer lines, with about a third more: a move by one step, a duplicate by
// one step, and a move or duplicate to a named cell (whose own weighing then
// counts the moved texts).
constexpr std::int64_t kShiftPlaceBytes = 100;
constexpr std::int64_t kShiftCellBytes = 900;
constexpr std::int64_t kDuplicatePlaceBytes = 130;
constexpr std::int64_t kDuplicateCellBytes = 1400;
constexpr std::int64_t kMoveToPlaceBytes = 128;
constexpr std::int64_t kMoveToCellBytes = 352;

// Throws std::bad_alloc, before anything is read, when a move of the
// selected cells, data_cells of them within the stored rows and columns,
// cannot be given place_bytes for each selected place and cell_bytes more
// for each data cell.
void weighMovedCells(TableModel& model, std::int64_t data_cells, std::int64_t place_bytes, std::int64_t cell_bytes)
{
    std::int64_t const places = std::max<std::int64_t>(model.numSelectedCells(), data_cells);
    if (!MemoryGuard::fits(places * place_bytes + data_cells * cell_bytes, MemoryGuard::availableBytes()))
        throw std::bad_alloc();
}

} // namespace

void TableView::removeCells(bool up, bool select, RangeVector cells)
{
    if (!table_model)
        return;
    // An empty list stands for the selection only in its default state: the
    // user's step, which weighs itself; given cells belong to a step that
    // weighs them.
    if (cells.empty() && cells.last_row == -1 && cells.last_col == -1) {
        runUnlessOutOfMemory(QStringLiteral("change these cells"), [&] {
            RangeVector selected = table_model->getModelRange(table_model->selection);
            weighShift(*table_model, selected, !up, true, false);
            removeCellsOf(up, select, std::move(selected));
        });
        return;
    }
    removeCellsOf(up, select, table_model->getModelRange(std::move(cells)));
}

void TableView::removeCellsOf(bool up, bool select, RangeVector cells)
{
    const Range main_cell = table_model->mainCell;
    int const main_line = up ? main_cell.col : main_cell.row;
    int const main_along = up ? main_cell.row : main_cell.col;

    const CellLines groups(*table_model, cells, !up);
    RangeVector lines;
    RangeVector after;
    lines.reserve(groups.lines().size());
    for (CellLines::Line const& group : groups.lines()) {
        int const start = group.first();
        Range line = readLine(*table_model, !up, group.index, start);
        // The cells behind each run close up over it, in one pass; the kept
        // values share their texts with the old ones.
        std::vector<QVariant> const& old_values = line.prev_values;
        std::vector<QVariant> values;
        std::size_t run = 0;
        for (std::size_t i = 0; i < old_values.size(); ++i) {
            int const position = start + int(i);
            while (run < group.runs.size() && group.runs[run].second < position)
                ++run;
            if (run < group.runs.size() && group.runs[run].first <= position)
                continue;
            values.push_back(old_values[i]);
        }
        line.values = std::move(values);
        lines.push_back(std::move(line));

        // One cell per run, where the cell that followed the run now stands.
        int removed = 0;
        for (auto const& [first, last] : group.runs) {
            Range& cell = after.emplace_back(groups.place(group.index, first - removed, first - removed));
            cell.has_main_cell = main_line == group.index && first <= main_along && main_along <= last;
            removed += last - first + 1;
        }
    }
    auto* command = new SetModelDataCommand(table_model, std::move(lines), select, false);
    command->setSelectionCells(after, cells);
    pushUndoCommand(command);
}

void TableView::insertCells(RangeVector cells, bool down)
{
    if (!table_model)
        return;
    cells = table_model->getModelRange(std::move(cells));
    const CellLines groups(*table_model, cells, !down);
    int const marked_line = down ? groups.markedCol() : groups.markedRow();
    int const marked_along = down ? groups.markedRow() : groups.markedCol();

    RangeVector lines;
    RangeVector after;
    lines.reserve(groups.lines().size());
    for (CellLines::Line const& group : groups.lines()) {
        int const start = group.first();
        Range line = readLine(*table_model, !down, group.index, start);
        std::vector<QVariant> const& old_values = line.prev_values;
        std::int64_t inserted = 0;
        for (auto const& [first, last] : group.runs)
            inserted += std::int64_t(last) - first + 1;
        std::vector<QVariant> values;
        values.reserve(old_values.size() + std::size_t(inserted));
        // Each run's cells and everything behind them move on by the run's
        // length; empty cells fill the room.
        std::size_t next_old = 0;
        for (auto const& [first, last] : group.runs) {
            const std::size_t at = std::size_t(first - start);
            while (next_old < at) {
                values.push_back(next_old < old_values.size() ? old_values[next_old] : QVariant());
                ++next_old;
            }
            values.insert(values.end(), std::size_t(last - first + 1), QVariant());
        }
        for (; next_old < old_values.size(); ++next_old)
            values.push_back(old_values[next_old]);
        line.values = std::move(values);
        lines.push_back(std::move(line));

        // The selected cells, moved on by the runs before them, now name
        // the empty cells.
        int before = 0;
        for (auto const& [first, last] : group.runs) {
            Range& place = after.emplace_back(groups.place(group.index, first + before, last + before));
            if (marked_line == group.index && first <= marked_along && marked_along <= last) {
                place.has_main_cell = true;
                place.main_cell_index = marked_along - first;
            }
            before += last - first + 1;
        }
    }
    auto* command = new SetModelDataCommand(table_model, std::move(lines), true, false);
    command->setSelectionCells(after, cells);
    pushUndoCommand(command);
}

void TableView::insertCells(bool down)
{
    if (!table_model)
        return;
    runUnlessOutOfMemory(QStringLiteral("change these cells"), [&] {
        weighShift(*table_model, table_model->getModelRange(table_model->selection), !down, true, true);
        insertCells(table_model->selection, down);
    });
}

void TableView::removeRestOfRowsOrCols(bool columns)
{
    if (!table_model)
        return;
    runUnlessOutOfMemory(QStringLiteral("change these cells"), [&] {
        const RangeVector selection = table_model->selection;
        // The command reads each line from its first selected cell on.
        weighShift(*table_model, selection, !columns, false, false);
        const CellLines groups(*table_model, selection, !columns);
        RangeVector lines;
        lines.reserve(groups.lines().size());
        // An empty write store: the whole line from its first selected cell
        // is emptied. The command reads the old contents.
        for (CellLines::Line const& group : groups.lines())
            lines.push_back(lineFrom(!columns, group.index, group.first()));
        auto* command = new SetModelDataCommand(table_model, std::move(lines), true, true);
        command->setSelectionCells(selection);
        pushUndoCommand(command);
    });
}

void TableView::moveCellContentsRelative(int d_row, int d_col)
{
    if (!table_model || (d_row != 0 && d_col != 0))
        return;
    runUnlessOutOfMemory(QStringLiteral("change these cells"), [&] {
        weighMovedCells(*table_model, selectedDataCells(), kShiftPlaceBytes, kShiftCellBytes);
        RangeVector cells = table_model->selection;
        table_model->populateCellDataValues(cells, false, true);
        // The command clamps a move up (left) at the edge and refuses one
        // that is left with nothing to do.
        pushUndoCommand(new MoveCellContentsCommand(table_model, std::move(cells), d_row, d_col, true));
    });
}

void TableView::duplicateCellContentsRelative(Direction direction)
{
    if (!table_model)
        return;
    runUnlessOutOfMemory(QStringLiteral("change these cells"), [&] {
        weighMovedCells(*table_model, selectedDataCells(), kDuplicatePlaceBytes, kDuplicateCellBytes);
        RangeVector cells = table_model->selection;
        table_model->populateCellDataValues(cells, false, true);
        pushUndoCommand(new DuplicateCellContentsCommand(table_model, std::move(cells), direction, true));
    });
}

bool TableView::moveCellContentsAbsolute(RangeVector cells, Range main_cell, int row, int col)
{
    if (!table_model || (row == -1 && col == -1))
        return true;
    int const d_row = row == -1 ? 0 : row - main_cell.row;
    int const d_col = col == -1 ? 0 : col - main_cell.col;
    // The places alone are a cell range for each cell of a block with cells
    // cut out: weighed before they are listed.
    std::int64_t const places_bytes =
        (std::int64_t(cells.size()) + movedPlacesCount(*table_model, cells)) * std::int64_t(sizeof(Range));
    if (!MemoryGuard::fits(places_bytes, MemoryGuard::availableBytes())) {
        showNotEnoughMemory(move_action);
        return true;
    }
    RangeVector sources = movedPlaces(*table_model, std::move(cells));
    if (sources.empty())
        return true;
    // Nothing is moved when any cell would land before the table: its source
    // would be emptied with nowhere to write its contents.
    for (Range const& source : sources) {
        if (qint64(source.row) + d_row < 0 || qint64(source.col) + d_col < 0)
            return false;
    }
    // The step holds every moved cell's text three times over (moved, and
    // the old texts of its source and its target, kept for undo): weighed
    // before any is read, as a drop of a whole large table would otherwise
    // take more memory than the system has.
    if (!MemoryGuard::fits(movedCellsBytes(*table_model, sources), MemoryGuard::availableBytes())) {
        showNotEnoughMemory(move_action);
        return true;
    }
    runUnlessOutOfMemory(move_action, [&] {
        RangeVector targets;
        targets.reserve(sources.size());
        for (Range const& source : sources)
            targets.push_back(movedWithValues(*table_model, source, d_row, d_col));
        makeFirstCellMainIfNoMain(targets);
        makeFirstCellMainIfNoMain(sources);
        // The sources' empty write stores clear them; they are written first,
        // so that where a source and a target overlap the moved contents win.
        pushUndoCommand(new SetModelDataCommand(table_model, std::move(targets), std::move(sources), true, true));
    });
    return true;
}

bool TableView::moveCellContentsAbsolute(int row, int col)
{
    if (!table_model)
        return true;
    bool moved = true;
    runUnlessOutOfMemory(QStringLiteral("change these cells"), [&] {
        weighMovedCells(*table_model, selectedDataCells(), kMoveToPlaceBytes, kMoveToCellBytes);
        moved = moveCellContentsAbsolute(table_model->selection, table_model->mainCell, row, col);
    });
    return moved;
}

void TableView::onMoveCellContentsAbsolute(RangeVector selection, Range main_cell, int row_model, int col_model)
{
    if (!table_model || isTableReadOnly())
        return;
    // A drop where the drag began is no move.
    int const d_row = row_model == -1 ? 0 : row_model - main_cell.row;
    int const d_col = col_model == -1 ? 0 : col_model - main_cell.col;
    if (d_row == 0 && d_col == 0)
        return;
    // Called from the event loop: what runs out of memory on the way ends
    // here, with the message.
    runUnlessOutOfMemory(move_action, [&] {
        moveCellContentsAbsolute(std::move(selection), std::move(main_cell), row_model, col_model);
    });
}

void TableView::duplicateCellContentsAbsolute(int row, int col)
{
    if (!table_model || (row == -1 && col == -1))
        return;
    runUnlessOutOfMemory(QStringLiteral("change these cells"), [&] {
        weighMovedCells(*table_model, selectedDataCells(), kMoveToPlaceBytes, kMoveToCellBytes);
        duplicateCellContentsAbsoluteOf(row, col);
    });
}

void TableView::duplicateCellContentsAbsoluteOf(int row, int col)
{
    const Range main_cell = table_model->mainCell;
    int const d_row = row == -1 ? 0 : row - main_cell.row;
    int const d_col = col == -1 ? 0 : col - main_cell.col;
    RangeVector sources = movedPlaces(*table_model, table_model->selection);
    if (sources.empty())
        return;
    int const rows = table_model->rowCountModel();
    int const cols = table_model->columnCountModel();
    RangeVector targets;
    targets.reserve(sources.size());
    for (Range const& source : sources) {
        if (qint64(source.row) + d_row >= 0 && qint64(source.col) + d_col >= 0) {
            targets.push_back(movedWithValues(*table_model, source, d_row, d_col));
            continue;
        }
        // Each cell that would land before the table lands on its first row
        // (column) instead, so a range that reaches past the edge goes cell
        // by cell, in order: the last of them to land on a cell wins.
        RangeVector one;
        if (source.type == RangeType::CELL)
            one.push_back(source);
        else
            appendCellsOutsideExclusions(one, source, rows, cols);
        for (Range const& cell : one) {
            int const clamped_d_row = std::max(d_row, -cell.row);
            int const clamped_d_col = std::max(d_col, -cell.col);
            targets.push_back(movedWithValues(*table_model, cell, clamped_d_row, clamped_d_col));
        }
    }
    makeFirstCellMainIfNoMain(targets);
    makeFirstCellMainIfNoMain(sources);
    pushUndoCommand(new SetModelDataCommand(table_model, std::move(targets), std::move(sources), false, true));
}
