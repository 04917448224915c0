// Cell shifts and moves: removing or inserting cells with the rest of their
// rows (columns) closing up or moving on, emptying rows (columns) from the
// first selected cell on, and moving or copying cell contents by one step or
// to a named cell, the drop of dragged cells included.
//
// The shifts work on line ranges: one range per row (column) holding cells,
// from its first such cell to the shown end, whose write store carries the
// line's new contents. The old contents are read once and shared with the
// new ones, so a step over a whole column keeps each text once. A step over
// many cells (and the joins of many) goes instead as a rewrite of the
// stored rows, built beside the window (see "Large shifts" below).

#include "tableview.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <set>
#include <string>

#include <QtCore/QReadLocker>

#include "celllines.h"
#include "cellshows.h"
#include "duplicatecellcontentscommand.h"
#include "indexlist.h"
#include "memoryguard.h"
#include "movecellcontentscommand.h"
#include "rewriterowscommand.h"
#include "setmodeldatacommand.h"
#include "shiftedrange.h"
#include "shiftrewrite.h"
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

// Whether the range cuts out a cell of its edge row (edge_row, when
// past_top; columns edge_col to last_col) or of its edge column (edge_col,
// when past_left; rows edge_row to last_row): the cells of a duplicate that
// land on the table's first row (column) in that cell's line then end with
// a cell from before the edge. Cells cut out before the edge, or whole
// lines cut out across it, leave the edge's cells the last to land.
bool cutsTheEdge(Range const& range, bool past_top, bool past_left, int edge_row, int edge_col, int last_row,
                 int last_col)
{
    if (range.type == RangeType::COLUMN)
        return past_top && listHas(range.excluded_rows, edge_row);
    if (range.type == RangeType::ROW)
        return past_left && listHas(range.excluded_cols, edge_col);
    std::size_t const n = std::min(range.excluded_rows.size(), range.excluded_cols.size());
    for (std::size_t i = 0; i < n; ++i) {
        int const row = range.excluded_rows[i];
        int const col = range.excluded_cols[i];
        if (past_top && row == edge_row && (col == -1 || (col >= edge_col && col <= last_col)))
            return true;
        if (past_left && col == edge_col && (row == -1 || (row >= edge_row && row <= last_row)))
            return true;
    }
    return false;
}

// Drops the cells the range cuts out before row edge_row or column
// edge_col, where the range cut to that edge no longer reaches: moved with
// it before the table, they would read as whole lines cut out.
void dropExclusionsBefore(Range& range, int edge_row, int edge_col)
{
    auto before = [](int line, int edge) { return line != -1 && line < edge; };
    if (range.type == RangeType::COLUMN) {
        std::erase_if(range.excluded_rows, [&](int row) { return before(row, edge_row); });
        return;
    }
    if (range.type == RangeType::ROW) {
        std::erase_if(range.excluded_cols, [&](int col) { return before(col, edge_col); });
        return;
    }
    std::size_t const n = std::min(range.excluded_rows.size(), range.excluded_cols.size());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (before(range.excluded_rows[i], edge_row) || before(range.excluded_cols[i], edge_col))
            continue;
        range.excluded_rows[kept] = range.excluded_rows[i];
        range.excluded_cols[kept] = range.excluded_cols[i];
        ++kept;
    }
    range.excluded_rows.resize(kept);
    range.excluded_cols.resize(kept);
}

// A duplicate whose cells would land before the table lands each of them on
// the table's first row (column) instead, the last in order winning there.
// Where every range that reaches past that edge holds, in each of its
// columns (rows), the cell that lands on the edge, that cell is the last to
// land there and the cells before it are overwritten: the ranges less those
// cells duplicate to the same table, the way a large selection can take
// beside the window. Cuts the ranges (model indexes; data rows and columns
// counted by rows and cols) so, the main cell kept where it lands, each cut
// range ending at the data's last row and column; false,
// with the ranges left as they were, where a range cannot be cut so (it
// lies past the edge as a whole, or cuts cells out of its edge line). The
// cells a cut range cuts out past the edge stay cut out.
bool cutToTheEdge(RangeVector& ranges, int d_row, int d_col, int rows, int cols)
{
    RangeVector cut = ranges;
    for (Range& range : cut) {
        if (range.type == RangeType::INVALID)
            continue;
        bool const past_top = std::int64_t(range.row) + d_row < 0;
        bool const past_left = std::int64_t(range.col) + d_col < 0;
        if (!past_top && !past_left)
            continue;
        if (range.type == RangeType::CELL)
            return false;
        // Rows (columns) of a line range are not cut: a row range past the
        // top, or a column range past the left edge, lies past it whole.
        if ((past_top && range.type == RangeType::ROW) || (past_left && range.type == RangeType::COLUMN))
            return false;
        int const edge_row = past_top ? -d_row : range.row;
        int const edge_col = past_left ? -d_col : range.col;
        int const last_row = range.type == RangeType::ROW ? range.row : lastRowIn(range, rows);
        int const last_col = range.type == RangeType::COLUMN ? range.col : lastColIn(range, cols);
        if (edge_row > last_row || edge_col > last_col)
            return false;
        if (cutsTheEdge(range, past_top, past_left, edge_row, edge_col, last_row, last_col))
            return false;
        // The main cell lands where the edge's cell of its column (row)
        // lands, which keeps it; past the data it is not among the cells
        // that go one by one, and the first cell takes the mark.
        int const main_row = range.row
            + (range.type == RangeType::TABLE        ? range.main_cell_row
                   : range.type == RangeType::COLUMN ? range.main_cell_index
                                                     : 0);
        int const main_col = range.col
            + (range.type == RangeType::TABLE     ? range.main_cell_col
                   : range.type == RangeType::ROW ? range.main_cell_index
                                                  : 0);
        if (range.has_main_cell && (main_row > last_row || main_col > last_col))
            range.has_main_cell = false;
        if (range.has_main_cell) {
            if (range.type == RangeType::TABLE) {
                int const main_row = std::max(range.row + range.main_cell_row, edge_row);
                int const main_col = std::max(range.col + range.main_cell_col, edge_col);
                range.main_cell_row = main_row - edge_row;
                range.main_cell_col = main_col - edge_col;
            } else {
                int const start = range.type == RangeType::ROW ? range.col : range.row;
                int const edge = range.type == RangeType::ROW ? edge_col : edge_row;
                range.main_cell_index = std::max(start + range.main_cell_index, edge) - edge;
            }
        }
        // The cells of such a range go one by one up to the last data row
        // and column (not into the empty lines shown after them): so do the
        // cut range's.
        dropExclusionsBefore(range, edge_row, edge_col);
        range.row = edge_row;
        range.col = edge_col;
        if (range.type != RangeType::ROW)
            range.end_row = last_row;
        if (range.type != RangeType::COLUMN)
            range.end_col = last_col;
    }
    ranges = std::move(cut);
    return true;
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
// Of the single cells that land on one place, only the last: it is what the
// place holds after the step, and an earlier one written on the way would
// grow a row past its end for a text that does not stay. The place keeps
// the main cell's mark of any of them.
void keepLastCellOfEachPlace(RangeVector& targets)
{
    std::set<std::pair<int, int>> later;
    std::vector<bool> kept(targets.size(), true);
    bool main_dropped = false;
    std::pair<int, int> main_place;
    for (std::size_t i = targets.size(); i-- > 0;) {
        Range const& target = targets[i];
        if (target.type != RangeType::CELL)
            continue;
        if (!later.insert({target.row, target.col}).second) {
            kept[i] = false;
            if (target.has_main_cell) {
                main_dropped = true;
                main_place = {target.row, target.col};
            }
        }
    }
    RangeVector out;
    out.reserve(later.size());
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (!kept[i])
            continue;
        Range& target = out.emplace_back(std::move(targets[i]));
        if (main_dropped && target.type == RangeType::CELL && target.row == main_place.first
            && target.col == main_place.second)
            target.has_main_cell = true;
    }
    targets = std::move(out);
}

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
    // At most the runs of selected cells along those lines: a line cut by
    // cells its range leaves out holds more than one.
    std::int64_t runs = 0;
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
        auto const [r0, c0, r1, c1] = boundsWithin(range, rows, cols);
        if (r0 > r1 || c0 > c1)
            continue;
        std::int64_t const first_line = by_rows ? r0 : c0;
        std::int64_t const last_line = by_rows ? r1 : c1;
        std::int64_t const start = by_rows ? c0 : r0;
        std::int64_t const lines = last_line - first_line + 1;
        std::int64_t const data_lines_in =
            std::max<std::int64_t>(std::min(last_line, data_lines - 1) - first_line + 1, 0);
        count.lines += lines;
        count.runs += std::int64_t(CellLines::runsBound(range, by_rows, r0, r1, c0, c1));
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

// ---- Large shifts as a rewrite of the stored rows ----------------------------
//
// A shift, move or duplicate of many cells is built as new stored rows
// beside the window (see RewriteRowsCommand): each written cell takes the
// bytes of the cell whose contents land on it, as they are, so that no text
// is decoded or kept per cell and undo and redo swap rows. The cells written
// and where each takes its bytes from are those of the cell-by-cell paths:
// a shift writes each line from its first selected cell to the shown end
// (and on by the cells inserted); a move by one step rotates the span from
// the line's first selected cell to its last, widened by the step; a
// duplicate writes the selected cells' neighbours that way.

// Join is weighed only: a join builds its rows itself.
enum class ShiftKind { Remove, Insert, Empty, Move, Duplicate, Join };

// One line's selected runs (ascending, disjoint, never adjacent), and where
// the contents that land on a position come from.
class ShiftedLine {
public:
    ShiftedLine(std::vector<std::pair<int, int>> line_runs, ShiftKind kind, int offset)
        : runs(std::move(line_runs))
        , kind(kind)
        , offset(offset)
    {
        std::int64_t passed = 0;
        before.reserve(runs.size());
        free_key.reserve(runs.size());
        insert_key.reserve(runs.size());
        for (auto const& [first, last] : runs) {
            before.push_back(passed);
            // Run k lies past the c-th free position (counted from before
            // the first run) once c + before[k] reaches its first cell; an
            // inserted run starts at first + before[k].
            free_key.push_back(first - passed);
            insert_key.push_back(first + passed);
            passed += std::int64_t(last) - first + 1;
        }
        selected = passed;
    }

    bool empty() const { return runs.empty(); }

    // The positions the step writes on the line, for a line whose shown end
    // is `end`: empty (first > last) when it writes none.
    std::pair<std::int64_t, std::int64_t> span(int end) const
    {
        std::int64_t const first = runs.front().first;
        std::int64_t const last = runs.back().second;
        switch (kind) {
        case ShiftKind::Remove:
        case ShiftKind::Empty:
        case ShiftKind::Join:
            return {first, end};
        case ShiftKind::Insert:
            return {first, std::int64_t(end) + selected};
        case ShiftKind::Move:
        case ShiftKind::Duplicate:
            return {std::max<std::int64_t>(std::min(first, first + offset), 0), std::max(last, last + offset)};
        }
        return {0, -1};
    }

    // The position whose contents land on position p, or -1 for an emptied
    // one; for a shift, positions past `end` hold nothing.
    std::int64_t sourceOf(std::int64_t p, int end) const
    {
        switch (kind) {
        case ShiftKind::Empty:
        case ShiftKind::Join:
            return -1;
        case ShiftKind::Remove: {
            std::int64_t const from = freePosition(p - runs.front().first, runs.front().first);
            return from <= end ? from : -1;
        }
        case ShiftKind::Insert: {
            auto const passed =
                std::size_t(std::upper_bound(insert_key.begin(), insert_key.end(), p) - insert_key.begin());
            if (passed == 0)
                return p <= end ? p : -1;
            std::size_t const k = passed - 1;
            std::int64_t const length = std::int64_t(runs[k].second) - runs[k].first + 1;
            // Inside an inserted run: an empty cell.
            if (p < insert_key[k] + length)
                return -1;
            std::int64_t const from = p - before[k] - length;
            return from <= end ? from : -1;
        }
        case ShiftKind::Duplicate:
            return has(p - offset) ? p - offset : p;
        case ShiftKind::Move: {
            if (has(p - offset))
                return p - offset;
            // The places the moved cells leave take the cells they pass
            // over, in order: the k-th free place of the span takes the k-th
            // unselected cell of it.
            std::int64_t const start = span(0).first;
            std::int64_t const k = (p - start) - selectedUpTo(p - offset - 1);
            return freePosition(k, start);
        }
        }
        return -1;
    }

private:
    // How many selected positions there are up to x.
    std::int64_t selectedUpTo(std::int64_t x) const
    {
        auto const it = std::upper_bound(runs.begin(), runs.end(), x,
                                         [](std::int64_t value, auto const& run) { return value < run.first; });
        if (it == runs.begin())
            return 0;
        std::size_t const k = std::size_t(it - runs.begin()) - 1;
        return before[k] + std::min<std::int64_t>(x, runs[k].second) - runs[k].first + 1;
    }
    bool has(std::int64_t x) const { return selectedUpTo(x) != selectedUpTo(x - 1); }
    // The k-th unselected position from start on (start at most the first
    // selected one).
    std::int64_t freePosition(std::int64_t k, std::int64_t start) const
    {
        std::int64_t const c = start + k;
        auto const passed = std::size_t(std::upper_bound(free_key.begin(), free_key.end(), c) - free_key.begin());
        if (passed == 0)
            return c;
        std::size_t const last = passed - 1;
        return c + before[last] + (std::int64_t(runs[last].second) - runs[last].first + 1);
    }

    std::vector<std::pair<int, int>> runs;
    ShiftKind kind;
    int offset;
    std::vector<std::int64_t> before;
    std::vector<std::int64_t> free_key;
    std::vector<std::int64_t> insert_key;
    std::int64_t selected = 0;
};

// The lines of groups by rows, those one after the other with the same runs
// together: calls visit(first_line, last_line, runs) for each such stretch.
template <typename Visit> void forEachLineStretch(CellLines const& groups, Visit visit)
{
    auto const& lines = groups.lines();
    for (std::size_t i = 0; i < lines.size();) {
        std::size_t j = i + 1;
        while (j < lines.size() && lines[j].index == lines[j - 1].index + 1 && lines[j].runs == lines[i].runs)
            ++j;
        visit(lines[i].index, lines[j - 1].index, lines[i].runs);
        i = j;
    }
}

// The rewrite of a step over the cells that groups hold: bands of the cells
// written; by rows, lines with the same runs one after the other make one
// band, whose positions take their sources from one list.
struct ShiftPlan {
    CellBands bands;
    // By rows: for each band, the source column of each of its columns.
    std::vector<std::vector<int>> band_sources;
    // By columns: for each model column its line (an index into lines), or
    // -1, and the lines.
    std::vector<int> line_of_col;
    std::vector<ShiftedLine> lines;
    int end = 0;
};

// The selection a shift leaves on lines first..last that share runs: the
// cells where the runs' first cells went (a removal) or the inserted cells
// (an insertion), as cells or bounded lines for one line and as bounded
// blocks for more, with the marked cell's mark. The marked cell's line
// stays a range of its own, as the cell by cell way leaves each line: a
// range holding the main cell moves whole onto a shown line when its own
// are concealed, which must not take the other lines' cells along.
void addShiftedSelection(RangeVector& out, CellLines const& groups, ShiftKind kind, int first_line, int last_line,
                         std::vector<std::pair<int, int>> const& runs)
{
    bool const by_rows = groups.byRows();
    int const marked_line = by_rows ? groups.markedRow() : groups.markedCol();
    int const marked_along = by_rows ? groups.markedCol() : groups.markedRow();
    // Lines from..to (inclusive), unmarked.
    auto addLines = [&](int from_line, int to_line, int from, int to) {
        if (from_line > to_line)
            return;
        if (from_line == to_line) {
            out.emplace_back(groups.place(from_line, from, to));
            return;
        }
        Range& block = out.emplace_back(by_rows ? from_line : from, by_rows ? from : from_line, RangeIndexType::MODEL);
        block.type = RangeType::TABLE;
        block.end_row = by_rows ? to_line : to;
        block.end_col = by_rows ? to : to_line;
    };
    int passed = 0;
    for (auto const& [first, last] : runs) {
        int const from = kind == ShiftKind::Remove ? first - passed : first + passed;
        int const to = kind == ShiftKind::Remove ? from : last + passed;
        bool const marked =
            first_line <= marked_line && marked_line <= last_line && first <= marked_along && marked_along <= last;
        passed += last - first + 1;
        if (!marked) {
            addLines(first_line, last_line, from, to);
            continue;
        }
        addLines(first_line, marked_line - 1, from, to);
        Range& place = out.emplace_back(groups.place(marked_line, from, to));
        place.has_main_cell = true;
        if (kind == ShiftKind::Insert)
            place.main_cell_index = marked_along - first;
        addLines(marked_line + 1, last_line, from, to);
    }
}

// The selection a removal or an insertion over the lines of groups leaves,
// as addShiftedSelection gives it: the same ranges whether the step goes
// cell by cell or as a rewrite of the stored rows, so that a later step
// that treats cells and blocks apart (a block's end past the display
// reaches to the end) meets the same selection either way.
RangeVector shiftedSelection(CellLines const& groups, ShiftKind kind)
{
    RangeVector after;
    if (groups.byRows()) {
        forEachLineStretch(groups, [&](int first_row, int last_row, std::vector<std::pair<int, int>> const& runs) {
            addShiftedSelection(after, groups, kind, first_row, last_row, runs);
        });
        return after;
    }
    for (CellLines::Line const& group : groups.lines())
        addShiftedSelection(after, groups, kind, group.index, group.index, group.runs);
    return after;
}

// The plan of a step over the lines of groups; after, when given, receives
// the selection a removal or an insertion leaves.
ShiftPlan planShift(TableModel const& model, CellLines const& groups, ShiftKind kind, int offset, RangeVector* after)
{
    ShiftPlan plan;
    bool const by_rows = groups.byRows();
    // The shown end of each line.
    plan.end = (by_rows ? model.columnCount() : model.rowCount()) - 1;
    auto const& lines = groups.lines();
    if (by_rows) {
        forEachLineStretch(groups, [&](int first_row, int last_row, std::vector<std::pair<int, int>> const& runs) {
            ShiftedLine const line(runs, kind, offset);
            if (after)
                addShiftedSelection(*after, groups, kind, first_row, last_row, runs);
            auto const [first, last] = line.span(plan.end);
            if (first > last || last > INT_MAX)
                return;
            plan.bands.push_back(CellBand {first_row, last_row, {{int(first), int(last)}}});
            std::vector<int>& sources = plan.band_sources.emplace_back();
            sources.reserve(std::size_t(last - first + 1));
            for (std::int64_t p = first; p <= last; ++p)
                sources.push_back(int(line.sourceOf(p, plan.end)));
        });
        return plan;
    }
    // By columns: each column's span, as bands of rows over which the set of
    // columns stays.
    std::vector<CellLines::ColumnStretch> stretches;
    int most_col = -1;
    for (CellLines::Line const& group : lines)
        most_col = std::max(most_col, group.index);
    plan.line_of_col.assign(std::size_t(most_col + 1), -1);
    for (CellLines::Line const& group : lines) {
        ShiftedLine const& line = plan.lines.emplace_back(group.runs, kind, offset);
        plan.line_of_col[std::size_t(group.index)] = int(plan.lines.size() - 1);
        if (after)
            addShiftedSelection(*after, groups, kind, group.index, group.index, group.runs);
        auto const [first, last] = line.span(plan.end);
        stretches.push_back({group.index, first, last});
    }
    plan.bands = CellLines::bandsOf(stretches);
    return plan;
}

// The rewrite of the plan: each cell's source.
CellRewrite planRewrite(ShiftPlan const& plan, bool by_rows)
{
    CellRewrite rewrite;
    if (by_rows) {
        rewrite.sourceOf = [&plan](std::size_t band, int row, int col) {
            CellBand const& cells = plan.bands[band];
            int const from = plan.band_sources[band][std::size_t(col - cells.runs.front().first)];
            return std::pair {from < 0 ? -1 : row, from};
        };
    } else {
        rewrite.sourceOf = [&plan](std::size_t, int row, int col) {
            int const line = plan.line_of_col[std::size_t(col)];
            std::int64_t const from = plan.lines[std::size_t(line)].sourceOf(row, plan.end);
            return std::pair {int(from), from < 0 ? -1 : col};
        };
    }
    return rewrite;
}

// Builds the rows of a step over the cells the ranges hold beside the
// window (stoppable on a large table): its cell lines, its plan and its rows
// are all worked out there, into what the caller owns; with `after`, the
// selection a removal or an insertion leaves, and `also` runs there on the
// cell lines before they go. Built, or why not: the table cannot be
// rewritten row by row (the step then goes cell by cell), the system has
// not the memory, or the user stopped it.
RewriteOutcome buildStepRows(TableModel& model, RangeVector const& ranges, bool by_rows, ShiftKind kind, int offset,
                             HeldRows& rows, RangeVector* after, std::function<void(CellLines const&)> const& also = {})
{
    std::atomic<bool> stop {false};
    std::int64_t const places = countShiftedLines(model, ranges, by_rows).places;
    return RewriteRowsCommand::runBuild(&model, places, &stop, [&] {
        const CellLines groups(model, ranges, by_rows);
        ShiftPlan const plan = planShift(model, groups, kind, offset, after);
        CellRewrite rewrite = planRewrite(plan, by_rows);
        rewrite.stop = &stop;
        RewriteOutcome const outcome = model.tableData.rewriteModelCells(rewrite, &plan.bands, rows);
        if (outcome == RewriteOutcome::Built && also)
            also(groups);
        return outcome;
    });
}

// What a rewrite of the stored rows holds at its height, measured on tables
// of ten columns (100,000 rows, the whole table and scattered blocks) with
// about a third more: for each line its entries in the cell lines, the
// plan and the selection; for each stored row rebuilt its place among
// the held rows; and the new rows' cells (their bytes and end offsets) as
// far as the step keeps them whole. A step by columns keeps the number of
// cells of each row, so that most rows are held as the bytes that differ:
// a removal holds little more than their places; a duplicate by columns
// about five sixths of the rows' cells and 32 bytes more a row (measured on
// three short columns and on ten). A join by columns builds each column's joined text
// (as UTF-16 and as bytes) beside the rows.
constexpr std::int64_t kRewriteLineBytes = 100;
constexpr std::int64_t kRewriteRowBytes = 40;
constexpr std::int64_t kRewriteDuplicatedRowBytes = 32;
// Each run of a line past its first: its piece while the lines are sorted
// out and its place in the line's list of runs, which may have doubled.
constexpr std::int64_t kRewriteRunBytes = 32;
constexpr std::int64_t kRewriteEmptiedRowBytes = 64;
constexpr std::int64_t kRewriteCellEndBytes = 4;

// The model rows that ranges reach (a single cell wherever it is, other
// ranges within the data), each once.
std::int64_t rowsReached(TableModel const& model, RangeVector const& ranges)
{
    int const rows = model.rowCountModel();
    std::vector<std::pair<int, int>> spans;
    spans.reserve(ranges.size());
    for (Range const& range : ranges) {
        if (range.type == RangeType::INVALID)
            continue;
        int const first = std::max(range.row, 0);
        int const last = range.type == RangeType::CELL ? range.row : std::min(lastRowIn(range, rows), rows - 1);
        if (first <= last)
            spans.emplace_back(first, last);
    }
    std::sort(spans.begin(), spans.end());
    std::int64_t reached = 0;
    std::int64_t covered_to = -1;
    for (auto const& [first, last] : spans) {
        if (last <= covered_to)
            continue;
        reached += last - std::max<std::int64_t>(first, covered_to + 1) + 1;
        covered_to = last;
    }
    return reached;
}

// The selected cells of ranges within the data (cells that two ranges share
// counted twice); with less_cut, less the cells that blocks cut out (a cell
// cut out twice counted twice).
std::int64_t selectedIn(TableModel const& model, RangeVector const& ranges, bool less_cut = false)
{
    int const rows = model.rowCountModel();
    int const cols = model.columnCountModel();
    std::int64_t cells = 0;
    for (Range const& range : ranges) {
        if (range.type == RangeType::INVALID)
            continue;
        std::int64_t const down = std::int64_t(std::min(lastRowIn(range, rows), rows - 1)) - std::max(range.row, 0) + 1;
        std::int64_t const across =
            std::int64_t(std::min(lastColIn(range, cols), cols - 1)) - std::max(range.col, 0) + 1;
        cells +=
            range.type == RangeType::CELL ? 1 : std::max<std::int64_t>(down, 0) * std::max<std::int64_t>(across, 0);
        if (!less_cut || range.type != RangeType::TABLE || down <= 0 || across <= 0)
            continue;
        int const first_row = std::max(range.row, 0);
        int const first_col = std::max(range.col, 0);
        auto const within = [](int at, int first, std::int64_t count) { return at >= first && at < first + count; };
        std::size_t const n = std::min(range.excluded_rows.size(), range.excluded_cols.size());
        for (std::size_t i = 0; i < n; ++i) {
            int const er = range.excluded_rows[i];
            int const ec = range.excluded_cols[i];
            if (er == -1 && ec != -1 && within(ec, first_col, across))
                cells -= down;
            else if (ec == -1 && er != -1 && within(er, first_row, down))
                cells -= across;
            else if (er != -1 && ec != -1 && within(er, first_row, down) && within(ec, first_col, across))
                cells -= 1;
        }
    }
    cells = std::max<std::int64_t>(cells, 0);
    return std::min(cells, std::int64_t(rows) * cols);
}

// Throws std::bad_alloc, before anything is listed or read, when the
// rewrite of a step of the kind over the ranges' lines cannot be given what
// it holds at its height (a join with ShiftKind::Join).
void weighShiftRewrite(TableModel const& model, RangeVector const& ranges, bool by_rows, ShiftKind kind)
{
    ShiftedLines const count = countShiftedLines(model, ranges, by_rows);
    std::int64_t const cols = model.columnCountModel();
    std::int64_t const mean = meanCellBytes(model);
    std::int64_t const selected = selectedIn(model, ranges);
    std::int64_t first_row = model.rowCountModel();
    for (Range const& range : ranges) {
        if (range.type != RangeType::INVALID)
            first_row = std::min<std::int64_t>(first_row, std::max(range.row, 0));
    }
    // By columns every row from the first selected one on may be rebuilt.
    std::int64_t const rows =
        by_rows ? rowsReached(model, ranges) : std::max<std::int64_t>(model.rowCountModel() - first_row, 0);
    std::int64_t const cells = rows * cols;
    std::int64_t const cell_bytes = mean + kRewriteCellEndBytes;
    std::int64_t const line_bytes =
        count.lines * kRewriteLineBytes + std::max<std::int64_t>(count.runs - count.lines, 0) * kRewriteRunBytes;
    std::int64_t bytes = line_bytes + rows * kRewriteRowBytes;
    switch (kind) {
    case ShiftKind::Remove:
    case ShiftKind::Empty:
        if (by_rows) {
            // The cells that blocks cut out stay, and move.
            std::int64_t const gone = kind == ShiftKind::Remove ? selectedIn(model, ranges, true) : count.data_cells;
            bytes += std::max<std::int64_t>(cells - gone, 0) * cell_bytes;
        } else {
            bytes = line_bytes + rows * kRewriteEmptiedRowBytes;
        }
        break;
    case ShiftKind::Insert:
        bytes += cells * cell_bytes + selected * kRewriteCellEndBytes;
        break;
    case ShiftKind::Move:
        bytes += cells * cell_bytes;
        break;
    case ShiftKind::Duplicate:
        bytes += by_rows ? cells * cell_bytes : cells * cell_bytes * 5 / 6 + rows * kRewriteDuplicatedRowBytes;
        break;
    case ShiftKind::Join:
        // By columns each column's cells are joined into one text: its
        // characters two bytes each in a buffer that may have doubled, read
        // from texts of their own, and then its bytes in the new first row.
        bytes += cells * mean + (by_rows ? 0 : 5 * selected * mean);
        break;
    }
    if (!MemoryGuard::fits(bytes, MemoryGuard::availableBytes()))
        throw std::bad_alloc();
}

// Whether a shift of the ranges reads enough places to go as a rewrite of
// the stored rows.
bool shiftGoesByRows(TableModel const& model, RangeVector const& ranges, bool by_rows, std::int64_t threshold)
{
    return countShiftedLines(model, ranges, by_rows).places >= threshold;
}

// A shift of the user's selection as a rewrite of the stored rows, when it
// reads many places: weighed, built beside the window and pushed. False when
// the shift goes cell by cell instead (few places, or a table that is not
// stored row by row as the model shows it); true when it was pushed, refused
// for memory (the user told) or stopped (nothing changed).
bool shiftByRewrite(TableView& view, TableModel& model, RangeVector const& ranges, bool by_rows, ShiftKind kind)
{
    if (!shiftGoesByRows(model, ranges, by_rows, view.manyCellsThreshold()))
        return false;
    weighShiftRewrite(model, ranges, by_rows, kind);
    HeldRows rows;
    RangeVector after;
    // The lines the step writes, each from its first selected cell to its
    // end: the cell-by-cell way writes them as whole-line places, which fit
    // their heights (widths) and every column's width (row's height).
    std::vector<int> lines;
    RewriteOutcome const outcome =
        buildStepRows(model, ranges, by_rows, kind, 0, rows, kind == ShiftKind::Empty ? nullptr : &after,
                      [&lines](CellLines const& groups) {
                          lines.reserve(groups.lines().size());
                          for (CellLines::Line const& line : groups.lines())
                              lines.push_back(line.index);
                      });
    if (outcome == RewriteOutcome::OutOfMemory)
        throw std::bad_alloc();
    if (outcome != RewriteOutcome::Built)
        return outcome == RewriteOutcome::Stopped;
    RewriteRowsCommand* command = RewriteRowsCommand::fromRows(&model, std::move(rows));
    if (kind == ShiftKind::Empty)
        command->setSelectionCells(ranges);
    else
        command->setSelectionCells(after, ranges);
    if (!lines.empty()) {
        if (by_rows)
            command->fitListedLines(std::move(lines), {}, false, true);
        else
            command->fitListedLines({}, std::move(lines), true, false);
    }
    view.pushUndoCommand(command);
    return true;
}

// The selection's ranges as a move or duplicate of cell contents reads
// them, for CellLines: the cells a range cuts out count as selected, and a
// whole row (column) past the data counts with its cells within the data
// columns (rows), as single cells. The list and the copy it is made from
// are weighed first: a scattered selection holds thousands of ranges.
RangeVector wholeRanges(TableModel const& model)
{
    TableView::weighCellStep(2 * std::int64_t(model.selection.size()), std::int64_t(sizeof(Range)));
    int const rows = model.rowCountModel();
    int const cols = model.columnCountModel();
    RangeVector ranges;
    ranges.reserve(model.selection.size());
    for (Range range : model.getModelRange(model.selection)) {
        range.excluded_rows.clear();
        range.excluded_cols.clear();
        if (range.type == RangeType::ROW && range.row >= rows) {
            for (int col = std::max(range.col, 0); col <= lastColIn(range, cols); ++col)
                ranges.push_back(Range(range.row, col, RangeIndexType::MODEL));
        } else if (range.type == RangeType::COLUMN && range.col >= cols) {
            for (int row = std::max(range.row, 0); row <= lastRowIn(range, rows); ++row)
                ranges.push_back(Range(row, range.col, RangeIndexType::MODEL));
        } else {
            ranges.push_back(std::move(range));
        }
    }
    return ranges;
}

// The lines a duplicate fits: for each line of groups, its cells moved on
// by offset (those that stay in the table) and its first cell (its last for
// a duplicate backward), which the step writes with its own contents.
std::vector<int> duplicateFittedLines(CellLines const& groups, int offset)
{
    std::vector<std::pair<int, int>> stretches;
    std::vector<std::pair<int, int>> const* previous = nullptr;
    for (CellLines::Line const& line : groups.lines()) {
        // Lines with the same runs add the same stretches.
        if (previous && *previous == line.runs)
            continue;
        previous = &line.runs;
        for (auto const& [first, last] : line.runs) {
            if (last + offset >= 0)
                stretches.emplace_back(std::max(first + offset, 0), last + offset);
        }
        int const kept = offset > 0 ? line.first() : line.last();
        stretches.emplace_back(kept, kept);
    }
    std::sort(stretches.begin(), stretches.end());
    std::vector<int> lines;
    for (auto const& [first, last] : stretches) {
        for (int position = std::max(first, lines.empty() ? first : lines.back() + 1); position <= last; ++position)
            lines.push_back(position);
    }
    return lines;
}

// A move of the selected cells' contents by one step as a rewrite of the
// stored rows, when it reads many places; as shiftByRewrite.
bool moveByRewrite(TableView& view, TableModel& model, int d_row, int d_col)
{
    bool const by_rows = d_col != 0;
    RangeVector const ranges = wholeRanges(model);
    if (!shiftGoesByRows(model, ranges, by_rows, view.manyCellsThreshold()))
        return false;
    // A move up (left) from the first row (column) has nothing to do: no
    // step, nothing weighed.
    if ((d_row < 0 && model.findTopOccupiedRow() == 0) || (d_col < 0 && model.findLeftmostOccupiedCol() == 0))
        return true;
    weighShiftRewrite(model, ranges, by_rows, ShiftKind::Move);
    auto command = std::make_unique<MoveCellContentsCommand>(&model, model.selection, d_row, d_col, true);
    // A move with nothing to do is no step.
    if (!command->pushFlag)
        return true;
    HeldRows rows;
    RewriteOutcome const outcome = buildStepRows(model, ranges, by_rows, ShiftKind::Move,
                                                 by_rows ? command->colStep() : command->rowStep(), rows, nullptr);
    if (outcome == RewriteOutcome::OutOfMemory)
        throw std::bad_alloc();
    if (outcome != RewriteOutcome::Built)
        return outcome == RewriteOutcome::Stopped;
    command->useRows(std::move(rows));
    view.pushUndoCommand(command.release());
    return true;
}

// A duplicate of the selected cells' contents one step on as a rewrite of
// the stored rows, when it reads many places; as shiftByRewrite.
bool duplicateByRewrite(TableView& view, TableModel& model, Direction direction)
{
    bool const by_rows = direction == Direction::LEFT || direction == Direction::RIGHT;
    int const offset = direction == Direction::UP || direction == Direction::LEFT ? -1 : 1;
    // A table that conceals lines goes cell by cell: a cell written past
    // its data there lands among the concealed lines as the display grows.
    if (model.rowCountRaw() != model.rowCountModel() || model.columnCountRaw() != model.columnCountModel())
        return false;
    RangeVector const ranges = wholeRanges(model);
    if (!shiftGoesByRows(model, ranges, by_rows, view.manyCellsThreshold()))
        return false;
    weighShiftRewrite(model, ranges, by_rows, ShiftKind::Duplicate);
    // The cell-by-cell step writes its cells in one run, which first shows
    // the lines up to the last one it writes: a line past those shown then
    // becomes the table's own, empty or not, where the table shows no
    // empty lines after its data (otherwise only the display grows).
    int const shown = by_rows ? model.columnCount() : model.rowCount();
    int const stored = by_rows ? model.columnCountRaw() : model.rowCountRaw();
    int lines_needed = 0;
    HeldRows rows;
    std::vector<int> fitted;
    // The cells written furthest along the lines and furthest across them.
    RangeVector edges;
    RewriteOutcome const outcome = buildStepRows(
        model, ranges, by_rows, ShiftKind::Duplicate, offset, rows, nullptr, [&](CellLines const& groups) {
            fitted = duplicateFittedLines(groups, offset);
            if (offset < 0 || groups.lines().empty())
                return;
            int last = 0;
            for (CellLines::Line const& line : groups.lines())
                last = std::max(last, line.last() + 1);
            if (last >= shown && shown <= stored)
                lines_needed = last + 1;
            auto const furthest = std::max_element(
                groups.lines().begin(), groups.lines().end(),
                [](CellLines::Line const& a, CellLines::Line const& b) { return a.last() < b.last(); });
            CellLines::Line const& across = groups.lines().back();
            for (CellLines::Line const* line : {&*furthest, &across}) {
                int const along = line->last() + 1;
                edges.emplace_back(by_rows ? line->index : along, by_rows ? along : line->index, RangeIndexType::MODEL);
            }
        });
    if (outcome == RewriteOutcome::OutOfMemory)
        throw std::bad_alloc();
    if (outcome != RewriteOutcome::Built)
        return outcome == RewriteOutcome::Stopped;
    // The rows held count stored lines: a turned table stores the columns it
    // shows as rows.
    if (by_rows != model.tableData.isTransposed()) {
        rows.tableColumnsNeeded = std::max(rows.tableColumnsNeeded, lines_needed);
        rows.columnsNeeded = std::max(rows.columnsNeeded, lines_needed);
    } else {
        rows.tableRowsNeeded = std::max(rows.tableRowsNeeded, lines_needed);
        rows.rowsNeeded = std::max(rows.rowsNeeded, lines_needed);
    }
    view.pushUndoCommand(new DuplicateCellContentsCommand(&model, model.selection, direction, std::move(rows),
                                                          std::move(fitted), std::move(edges)));
    return true;
}

// The cells at column `col` of rows first..last: a cell for one row, a
// bounded block for more; the marked cell, when it is one of them, marked.
Range columnOfRows(int first, int last, int col, int marked_row, int marked_col)
{
    bool const marked = first <= marked_row && marked_row <= last && marked_col == col;
    if (first == last) {
        Range cell(first, col, RangeIndexType::MODEL);
        cell.has_main_cell = marked;
        return cell;
    }
    Range block(first, col, RangeIndexType::MODEL);
    block.type = RangeType::TABLE;
    block.end_row = last;
    block.end_col = col;
    if (marked) {
        block.has_main_cell = true;
        block.main_cell_row = marked_row - first;
        block.main_cell_col = 0;
    }
    return block;
}

// How a move or duplicate of cell contents to another place went as a
// rewrite of the stored rows.
enum class MovedTo {
    // The step goes cell by cell (few cells, a table that conceals lines or
    // is not stored row by row, cells of a duplicate landing before the
    // table).
    CellByCell,
    // Pushed, or stopped by the user (nothing changed).
    Done,
    // A move that would put cells before the table: nothing changed.
    Refused,
};

// The cells of ranges within the lines shown (buffer lines included), as a
// move to another place reads them (cells that two ranges share counted
// twice, those a range cuts out counted too).
std::int64_t shownCellsIn(TableModel const& model, RangeVector const& ranges)
{
    int const rows = model.rowCount();
    int const cols = model.columnCount();
    std::int64_t cells = 0;
    for (Range const& range : ranges) {
        if (range.type == RangeType::INVALID)
            continue;
        if (range.type == RangeType::CELL) {
            ++cells;
            continue;
        }
        std::int64_t const down = std::int64_t(std::min(lastRowIn(range, rows), rows - 1)) - std::max(range.row, 0) + 1;
        std::int64_t const across =
            std::int64_t(std::min(lastColIn(range, cols), cols - 1)) - std::max(range.col, 0) + 1;
        cells += std::max<std::int64_t>(down, 0) * std::max<std::int64_t>(across, 0);
    }
    return cells;
}

// The rows that the cells of ranges within the data reach, and the rows
// those cells reach moved by d_row, each row once; and the first column
// after the moved cells (cells past the data are empty: moved, they change
// no stored row).
std::pair<std::int64_t, std::int64_t> rowsMovedTo(TableModel const& model, RangeVector const& ranges, int d_row,
                                                  int d_col)
{
    int const rows = model.rowCountModel();
    int const cols = model.columnCountModel();
    std::vector<std::pair<std::int64_t, std::int64_t>> spans;
    spans.reserve(2 * ranges.size());
    std::int64_t right = 0;
    for (Range const& range : ranges) {
        if (range.type == RangeType::INVALID)
            continue;
        RangeBounds const bounds = boundsWithin(range, rows, cols);
        std::int64_t const first = bounds.r0;
        std::int64_t const last = bounds.r1;
        std::int64_t const end_col = bounds.c1;
        if (first > last)
            continue;
        spans.emplace_back(first, last);
        spans.emplace_back(first + d_row, last + d_row);
        right = std::max(right, end_col + d_col + 1);
    }
    std::sort(spans.begin(), spans.end());
    std::int64_t reached = 0;
    std::int64_t covered_to = std::numeric_limits<std::int64_t>::min();
    for (auto const& [first, last] : spans) {
        if (last <= covered_to)
            continue;
        reached += last - std::max(first, covered_to + 1) + 1;
        covered_to = last;
    }
    return {reached, right};
}

// The cells that a move (or duplicate, with move false) of the ranges'
// cells by (d_row, d_col) stores anew in rows width cells wide: in each row
// it changes (the rows of the selected cells, for a move, and those they
// land on), those from the first cell it changes to the row's end, as a row
// rebuilt keeps its cells before its first change where they are. A range
// that cuts cells out counts as its bounds. A step that lands each cell on
// itself changes no row.
std::int64_t cellsStoredAnew(TableModel const& model, RangeVector const& ranges, int d_row, int d_col, bool move,
                             std::int64_t width)
{
    if (d_row == 0 && d_col == 0)
        return 0;
    int const rows = model.rowCountModel();
    int const cols = model.columnCountModel();
    // Where a stretch of rows starts (or, with start false, where it ends)
    // to be changed from a column on.
    struct Edge {
        std::int64_t row;
        int col;
        bool start;
    };
    std::vector<Edge> edges;
    edges.reserve(4 * ranges.size());
    auto addStretch = [&edges, width](std::int64_t first, std::int64_t last, std::int64_t col) {
        if (first > last)
            return;
        int const from_col = int(std::clamp<std::int64_t>(col, 0, width));
        edges.push_back({first, from_col, true});
        edges.push_back({last + 1, from_col, false});
    };
    for (Range const& range : ranges) {
        if (range.type == RangeType::INVALID)
            continue;
        RangeBounds const bounds = boundsWithin(range, rows, cols);
        std::int64_t const first = bounds.r0;
        std::int64_t const last = bounds.r1;
        std::int64_t const col = bounds.c0;
        if (move)
            addStretch(first, last, col);
        addStretch(first + d_row, last + d_row, col + d_col);
    }
    std::sort(edges.begin(), edges.end(), [](Edge const& a, Edge const& b) { return a.row < b.row; });
    std::multiset<int> from;
    std::int64_t cells = 0;
    std::int64_t at = 0;
    for (Edge const& edge : edges) {
        if (!from.empty())
            cells += (edge.row - at) * (width - *from.begin());
        at = edge.row;
        if (edge.start)
            from.insert(edge.col);
        else
            from.erase(from.find(edge.col));
    }
    return cells;
}

// What the rewrite of a move (or duplicate) to another place holds at its
// height, measured on tables of ten columns (100,000 rows, the whole table
// and scattered blocks, moved, duplicated, dropped and moved onto
// themselves): for each line of the selection its entry in the cell lines
// and the block of its runs; for each row reached the room the held rows'
// lists keep for it (a row, a span of changed bytes and a shrunk row's
// place) with its share of the build's bookkeeping; and for each cell
// stored anew its bytes and end offset, with a quarter more for the heap's
// rounding of the rows' blocks.
constexpr std::int64_t kMovedToLineBytes = 64;
constexpr std::int64_t kMovedToRowBytes = 64;

// Throws std::bad_alloc, before anything is listed or read, when the rewrite
// of a move (or duplicate, with move false) of the ranges' cells by (d_row,
// d_col) cannot be given what it holds at its height.
void weighMovedToRewrite(TableModel const& model, RangeVector const& ranges, int d_row, int d_col, bool move)
{
    auto const [rows, right] = rowsMovedTo(model, ranges, d_row, d_col);
    std::int64_t const lines = rowsReached(model, ranges);
    std::int64_t const width = std::max<std::int64_t>(model.columnCountModel(), right);
    std::int64_t const anew = cellsStoredAnew(model, ranges, d_row, d_col, move, width);
    std::int64_t const cell_bytes = meanCellBytes(model) + kRewriteCellEndBytes;
    std::int64_t const bytes = lines * kMovedToLineBytes + rows * kMovedToRowBytes + anew * cell_bytes * 5 / 4;
    if (!MemoryGuard::fits(bytes, MemoryGuard::availableBytes()))
        throw std::bad_alloc();
}

// The ranges as a move to another place reads them: a range that cuts
// cells out goes cell by cell within the data (no buffer lines), its mark
// kept only on a cell there; any other reaches as far as the lines shown.
// Ranges left with no cell go.
RangeVector movedToRanges(TableModel const& model, RangeVector ranges)
{
    int const rows = model.rowCountModel();
    int const cols = model.columnCountModel();
    RangeVector out;
    out.reserve(ranges.size());
    for (Range& range : ranges) {
        if (range.type == RangeType::INVALID)
            continue;
        if (range.type == RangeType::CELL || (range.excluded_rows.empty() && range.excluded_cols.empty())) {
            out.push_back(std::move(range));
            continue;
        }
        if (range.type == RangeType::COLUMN || range.type == RangeType::TABLE)
            range.end_row = std::min(range.end_row, rows - 1);
        if (range.type == RangeType::ROW || range.type == RangeType::TABLE)
            range.end_col = std::min(range.end_col, cols - 1);
        if (range.end_row < range.row || range.end_col < range.col)
            continue;
        if (range.has_main_cell) {
            int const main_row = range.row
                + (range.type == RangeType::COLUMN ? range.main_cell_index
                                                   : (range.type == RangeType::TABLE ? range.main_cell_row : 0));
            int const main_col = range.col
                + (range.type == RangeType::ROW ? range.main_cell_index
                                                : (range.type == RangeType::TABLE ? range.main_cell_col : 0));
            if (main_row >= rows || main_col >= cols)
                range.has_main_cell = false;
        }
        out.push_back(std::move(range));
    }
    return out;
}

// Selects, after a cell-by-cell move or duplicate of the ranges' cells by
// (d_row, d_col), what the rewrite of the stored rows selects
// (movedToByRewrite): a range that cuts cells out stays one range within
// the data, moved along with the cells it cuts out, rather than a cell
// range for each of its cells. The same cells either way, but a later step
// treats them apart: a fill draws for a block's cut cells too, and an
// extension grows a block by one range.
void selectMovedTo(TableUndoCommand& command, TableModel const& model, RangeVector const& ranges, int d_row, int d_col)
{
    bool const cuts = std::any_of(ranges.begin(), ranges.end(), [](Range const& range) {
        return range.type != RangeType::CELL && (!range.excluded_rows.empty() || !range.excluded_cols.empty());
    });
    if (!cuts)
        return;
    RangeVector sources = movedToRanges(model, ranges);
    RangeVector targets;
    targets.reserve(sources.size());
    for (Range const& range : sources)
        targets.push_back(shiftedRange(range, d_row, d_col));
    TableView::makeFirstCellMainIfNoMain(targets);
    TableView::makeFirstCellMainIfNoMain(sources);
    command.setSelectionCells(targets, sources);
}

// What the cell-by-cell write of a move or duplicate of the ranges' cells
// by (d_row, d_col) shows, place by place in the order it writes them
// (ranges as movedToRanges gives them): a cell, a row, a column or a block
// at its new place, as far as the grid shows lines, and a range that cuts
// cells out as its cells within the data, one at a time. False when such a
// step must go cell by cell (CellShowList::finish).
bool showsOfMove(TableModel const& model, RangeVector const& ranges, int d_row, int d_col, std::vector<CellShow>& shows)
{
    int const rows = model.rowCount();
    int const cols = model.columnCount();
    CellShowList list(rows, cols);
    std::vector<CellBlock> blocks;
    for (Range const& range : ranges) {
        if (range.type == RangeType::INVALID)
            continue;
        bool const cuts =
            range.type != RangeType::CELL && (!range.excluded_rows.empty() || !range.excluded_cols.empty());
        blocks.clear();
        if (cuts)
            addBlocksOf(range, model.rowCountModel(), model.columnCountModel(), blocks);
        else
            addBlocksOf(range, rows, cols, blocks);
        for (CellBlock& block : blocks)
            block = {block.firstRow + d_row, block.lastRow + d_row, block.firstCol + d_col, block.lastCol + d_col};
        if (cuts || range.type == RangeType::CELL)
            list.addCells(blocks);
        else
            list.addPlace(shiftedRange(range, d_row, d_col), blocks.empty() ? CellBlock {} : blocks.front());
    }
    return list.finish(shows);
}

// A move (or duplicate, with move false) of the contents of the cells of
// ranges (model ranges, the cells they cut out left alone) by (d_row,
// d_col) as a rewrite of the stored rows, when it reads many places: each
// cell a moved cell lands on takes its stored bytes as they are, and a
// moved cell that nothing lands on is emptied (a move); the rest keep what
// they hold. The lines shown count, buffer lines included: an empty cell
// moved onto a text empties it. Weighed, built beside the window (stoppable
// there) and pushed, selecting the moved places on redo and ranges (or
// `selected`, where ranges were cut from it) on undo.
MovedTo movedToByRewrite(TableView& view, TableModel& model, RangeVector const& ranges, int d_row, int d_col, bool move,
                         RangeVector const* selected = nullptr)
{
    if (model.tableData.isReadOnly())
        return MovedTo::CellByCell;
    bool const conceals =
        model.rowCountRaw() != model.rowCountModel() || model.columnCountRaw() != model.columnCountModel();
    std::int64_t const places = shownCellsIn(model, ranges);
    // Ranges cut from a selection are few cells that stand for many: the
    // selection's cells say which way the step takes.
    if ((selected ? shownCellsIn(model, *selected) : places) < view.manyCellsThreshold())
        return MovedTo::CellByCell;
    int const shown_rows = model.rowCount();
    int const shown_cols = model.columnCount();
    // Where the cells land, and that they land within the rows and columns
    // a table can have; a duplicate whose cells would land before the table
    // clamps them to its first row (column), cell by cell.
    std::int64_t top = INT_MAX;
    std::int64_t left = INT_MAX;
    std::int64_t bottom = -1;
    std::int64_t right = -1;
    for (Range const& range : ranges) {
        if (range.type == RangeType::INVALID)
            continue;
        top = std::min<std::int64_t>(top, std::max(range.row, 0));
        left = std::min<std::int64_t>(left, std::max(range.col, 0));
        bottom = std::max<std::int64_t>(
            bottom, range.type == RangeType::CELL ? range.row : std::min(lastRowIn(range, shown_rows), shown_rows - 1));
        right = std::max<std::int64_t>(
            right, range.type == RangeType::CELL ? range.col : std::min(lastColIn(range, shown_cols), shown_cols - 1));
    }
    if (bottom + d_row >= INT_MAX - 1 || right + d_col >= INT_MAX - 1)
        return MovedTo::CellByCell;
    if (!move && (top + d_row < 0 || left + d_col < 0))
        return MovedTo::CellByCell;
    // On a table that conceals lines, cells read or written past its data
    // move as blocks (TableData::moveModelCells), which reads and writes the
    // stored lines of the lines shown and leaves the concealed ones alone;
    // within the data, the stored rows of the lines shown are rewritten. A
    // table that conceals every row (column) of its data shows only its
    // empty buffer lines, as many as it shows columns (rows): millions of
    // cells on a long table with every column hidden, which a move takes as
    // blocks too. A duplicate there still goes cell by cell: as blocks it
    // ends with another selection than the cell-by-cell write leaves.
    bool const past_data = conceals
        && (bottom >= model.rowCountModel() || right >= model.columnCountModel()
            || bottom + d_row >= model.rowCountModel() || right + d_col >= model.columnCountModel());
    if (!move && past_data && (model.rowCountModel() == 0 || model.columnCountModel() == 0))
        return MovedTo::CellByCell;
    weighMovedToRewrite(model, ranges, d_row, d_col, move);

    // A turned table stores the rows it shows as columns, a place written
    // past the lines shown shows the lines up to it, and cells read or
    // written past the data of a table that conceals lines reach stored
    // lines after the concealed ones: all take the cells as blocks moved in
    // the stored rows (TableData::moveModelCells), which turns them as the
    // table stores them and tells from what each place shows and writes, in
    // the order of the cell-by-cell write, which lines become the table's
    // own (past empty buffer lines a line is only shown until a text written
    // past the data reaches it). A move empties its cells first, which shows
    // nothing where they lie within the grid.
    RangeVector const read = movedToRanges(model, ranges);
    if (move && !startsWithinGrid(model, read))
        return MovedTo::CellByCell;
    std::vector<CellShow> shows;
    if (!showsOfMove(model, read, d_row, d_col, shows))
        return MovedTo::CellByCell;
    bool const shows_past = std::any_of(shows.begin(), shows.end(), [&](CellShow const& show) {
        return show.lastRow >= shown_rows || show.lastCol >= shown_cols;
    });
    bool const as_blocks = shows_past || past_data || model.tableData.isTransposed();
    // The grid ends as the write of each place leaves it: showing the lines
    // of every place (on a table that conceals lines, the display then fits
    // to the lines it holds, as after the cell-by-cell write).
    int shown_row = -1;
    int shown_col = -1;
    for (CellShow const& show : shows) {
        shown_row = std::max(shown_row, show.lastRow);
        shown_col = std::max(shown_col, show.lastCol);
    }

    // A move or duplicate back up (left) lands the cells of a range that
    // reaches to the end on every shown line down to the last, as the
    // cell-by-cell write of such a range ends with empty cells where its
    // shown cells run out: its sources reach as far past the lines shown,
    // where the cells are empty. A move empties most of those lines as its
    // sources anyway, but not the cells past the source's last column on
    // the lines above it (past its last row, left of it), nor, moved up
    // (left) farther than such a range is long, the lines between where its
    // shown cells end and where it began, none of them its sources.
    int const reach_rows = int(std::min<std::int64_t>(std::int64_t(shown_rows) - std::min(d_row, 0), INT_MAX));
    int const reach_cols = int(std::min<std::int64_t>(std::int64_t(shown_cols) - std::min(d_col, 0), INT_MAX));

    HeldRows rows;
    bool refused = false;
    bool nothing = false;
    std::atomic<bool> stop {false};
    RewriteOutcome const outcome = RewriteRowsCommand::runBuild(&model, places, &stop, [&] {
        const CellLines groups(read, true, reach_rows, reach_cols);
        if (groups.lines().empty()) {
            nothing = true;
            return RewriteOutcome::Built;
        }
        // Nothing is moved when any cell would land before the table: its
        // source would be emptied with nowhere to write its contents.
        int first_col = INT_MAX;
        for (CellLines::Line const& line : groups.lines())
            first_col = std::min(first_col, line.first());
        if (std::int64_t(groups.lines().front().index) + d_row < 0 || std::int64_t(first_col) + d_col < 0) {
            refused = true;
            return RewriteOutcome::Built;
        }
        // The selection's rows as stretches of rows with the same runs, and
        // the rows where their cells land.
        struct Stretch {
            std::int64_t first;
            std::int64_t last;
            std::vector<std::pair<int, int>> const* runs;
        };
        std::vector<Stretch> stretches;
        forEachLineStretch(groups, [&](int first_row, int last_row, std::vector<std::pair<int, int>> const& runs) {
            stretches.push_back({first_row, last_row, &runs});
        });
        if (as_blocks) {
            CellMoves moves;
            moves.kind = CellMoves::Kind::Shift;
            moves.dRow = d_row;
            moves.dCol = d_col;
            moves.gridRows = shown_rows;
            moves.gridCols = shown_cols;
            moves.shows = std::move(shows);
            for (Stretch const& stretch : stretches) {
                for (auto const& [first, last] : *stretch.runs)
                    moves.shifted.push_back({int(stretch.first), int(stretch.last), first, last});
            }
            if (move)
                moves.emptied = moves.shifted;
            return model.tableData.moveModelCells(moves, rows, &stop);
        }
        std::vector<std::int64_t> cuts;
        cuts.reserve(4 * stretches.size());
        for (Stretch const& stretch : stretches) {
            for (std::int64_t shift : {std::int64_t(0), std::int64_t(d_row)}) {
                cuts.push_back(stretch.first + shift);
                cuts.push_back(stretch.last + shift + 1);
            }
        }
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        // Bands of rows over which the cells selected (a move empties them)
        // and the cells landed on stay: for each, the source column of each
        // column of its span, or -1 for a cell emptied.
        CellBands bands;
        std::vector<int> span_first;
        std::vector<std::vector<int>> band_sources;
        std::size_t own = 0;
        std::size_t landed = 0;
        std::vector<std::pair<int, int>> runs;
        for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
            if (stop.load(std::memory_order_relaxed))
                return RewriteOutcome::Stopped;
            std::int64_t const from = cuts[i];
            std::int64_t const to = cuts[i + 1] - 1;
            while (own < stretches.size() && stretches[own].last < from)
                ++own;
            while (landed < stretches.size() && stretches[landed].last + d_row < from)
                ++landed;
            bool const has_own = move && own < stretches.size() && stretches[own].first <= from;
            bool const has_landed = landed < stretches.size() && stretches[landed].first + d_row <= from;
            if (!has_own && !has_landed)
                continue;
            runs.clear();
            if (has_own)
                runs = *stretches[own].runs;
            if (has_landed) {
                for (auto const& [first, last] : *stretches[landed].runs)
                    runs.emplace_back(first + d_col, last + d_col);
            }
            std::sort(runs.begin(), runs.end());
            std::vector<std::pair<int, int>> merged;
            for (auto const& run : runs) {
                if (!merged.empty() && std::int64_t(run.first) <= std::int64_t(merged.back().second) + 1)
                    merged.back().second = std::max(merged.back().second, run.second);
                else
                    merged.push_back(run);
            }
            int const span = merged.front().first;
            std::vector<int>& sources = band_sources.emplace_back(std::size_t(merged.back().second - span + 1), -1);
            if (has_landed) {
                for (auto const& [first, last] : *stretches[landed].runs) {
                    for (int col = first; col <= last; ++col)
                        sources[std::size_t(col + d_col - span)] = col;
                }
            }
            span_first.push_back(span);
            bands.push_back(CellBand {int(from), int(to), std::move(merged)});
        }
        CellRewrite rewrite;
        rewrite.sourceOf = [&](std::size_t band, int row, int col) {
            int const from = band_sources[band][std::size_t(col - span_first[band])];
            return from < 0 ? std::pair {-1, -1} : std::pair {row - d_row, from};
        };
        rewrite.stop = &stop;
        return model.tableData.rewriteModelCells(rewrite, &bands, rows);
    });
    if (outcome == RewriteOutcome::Unsupported)
        return MovedTo::CellByCell;
    if (outcome == RewriteOutcome::OutOfMemory)
        throw std::bad_alloc();
    // A stop asked for leaves everything as it was, even where the build
    // ended before it heard it (a move of blocks listens every few thousand
    // rows).
    if (outcome == RewriteOutcome::Stopped || nothing || stop.load())
        return MovedTo::Done;
    if (refused)
        return MovedTo::Refused;
    RangeVector targets;
    targets.reserve(read.size());
    for (Range const& range : read)
        targets.push_back(shiftedRange(range, d_row, d_col));
    RangeVector sources = selected ? movedToRanges(model, *selected) : read;
    TableView::makeFirstCellMainIfNoMain(targets);
    TableView::makeFirstCellMainIfNoMain(sources);
    RewriteRowsCommand* command = RewriteRowsCommand::fromRows(&model, std::move(rows));
    command->setSelectionCells(targets, sources);
    command->showLinesUpTo(shown_row, shown_col);
    view.pushUndoCommand(command);
    return MovedTo::Done;
}

} // namespace

RangeVector joinedCellsByRows(CellLines const& groups)
{
    RangeVector cells;
    int const marked_row = groups.markedRow();
    int const marked_col = groups.markedCol();
    forEachLineStretch(groups, [&](int first_row, int last_row, std::vector<std::pair<int, int>> const& runs) {
        for (auto const& [first, last] : runs) {
            bool const marked = first <= marked_col && marked_col <= last;
            cells.push_back(columnOfRows(first_row, last_row, first, marked_row, marked ? first : -1));
        }
    });
    return cells;
}

bool joinByRewrite(TableView& view, TableModel& model, QString const& separator, bool by_rows, bool select,
                   RangeVector const& ordered, bool move_left)
{
    RangeVector const ranges = model.getModelRange(model.selection);
    if (selectedIn(model, ranges) < view.manyCellsThreshold())
        return false;
    weighShiftRewrite(model, ranges, by_rows, ShiftKind::Join);
    int const end = model.columnCount() - 1;
    // The selection redo leaves: worked out beside the window with the rows.
    RangeVector joined_cells;
    // The lines fitted after redo and undo, as the cell-by-cell way fits
    // its writes (TableModel::enforceAutoFitOnModel): the lines joined
    // along, and across them the places of the single cells, or every line
    // when a run of two or more cells (a whole-line place there) is written.
    std::vector<int> fit_along;
    std::vector<int> fit_across;
    bool fit_every_across = false;
    HeldRows rows;
    std::atomic<bool> stop {false};
    RewriteOutcome const outcome = RewriteRowsCommand::runBuild(&model, selectedIn(model, ranges), &stop, [&] {
        const CellLines groups(model, ranges, by_rows);
        int const marked_row = groups.markedRow();
        int const marked_col = groups.markedCol();
        CellBands bands;
        // By rows, moving the rest of each row left: for each band, the runs
        // whose cells after the first go, as a removal of them reads them.
        std::vector<ShiftedLine> removals;
        std::vector<int> line_of_col;
        CellRewrite rewrite;
        using Made = CellRewrite::Made;
        auto joinTexts = [&separator](CellRewrite::TextOfCell const& text, QString& out, bool along_row, int line,
                                      std::vector<std::pair<int, int>> const& runs) {
            bool first_text = true;
            for (auto const& [first, last] : runs) {
                for (int position = first; position <= last; ++position) {
                    if (!first_text)
                        out += separator;
                    out += along_row ? text(line, position) : text(position, line);
                    first_text = false;
                }
            }
        };
        // The run of a row that starts at col, joined into it: its own bytes
        // where the joined text is its own text, as a write of that text keeps
        // them.
        auto joinedRun = [&joinTexts](CellRewrite::TextOfCell const& text, QString& out, std::pair<int, int>& from,
                                      int row, std::pair<int, int> const& run) {
            if (run.first == run.second) {
                from = {row, run.first};
                return Made::Copied;
            }
            joinTexts(text, out, true, row, {run});
            if (out != text(row, run.first))
                return Made::Text;
            from = {row, run.first};
            return Made::Copied;
        };
        if (by_rows) {
            forEachLineStretch(groups, [&](int first_row, int last_row, std::vector<std::pair<int, int>> const& runs) {
                std::vector<std::pair<int, int>> removed;
                int passed = 0;
                for (auto const& [first, last] : runs) {
                    bool const marked = first <= marked_col && marked_col <= last;
                    int const at = move_left ? first - passed : first;
                    joined_cells.push_back(columnOfRows(first_row, last_row, at, marked_row, marked ? at : -1));
                    if (last > first)
                        removed.emplace_back(first + 1, last);
                    passed += last - first;
                }
                if (!move_left) {
                    bands.push_back(CellBand {first_row, last_row, runs});
                    return;
                }
                if (runs.front().first > end)
                    return;
                bands.push_back(CellBand {first_row, last_row, {{runs.front().first, end}}});
                removals.emplace_back(removed, ShiftKind::Remove, 0);
            });
            if (!move_left) {
                // Each run's first cell takes the run's texts joined; its other
                // cells are emptied.
                rewrite.makeFromCells = [&bands, &joinedRun](std::size_t band, int row, int col,
                                                             CellRewrite::TextOfCell const& text, QString& out,
                                                             std::pair<int, int>& from) {
                    auto const& runs = bands[band].runs;
                    auto const run = std::upper_bound(runs.begin(), runs.end(), col,
                                                      [](int value, auto const& r) { return value < r.first; })
                        - 1;
                    if (col != run->first)
                        return Made::Text;
                    return joinedRun(text, out, from, row, *run);
                };
            } else {
                // The runs joined into their first cells, and the rest of each
                // row closing up over the cells after them.
                rewrite.makeFromCells = [&groups, &removals, &joinedRun, end](std::size_t band, int row, int col,
                                                                              CellRewrite::TextOfCell const& text,
                                                                              QString& out, std::pair<int, int>& from) {
                    ShiftedLine const& removal = removals[band];
                    std::int64_t const source = removal.empty() ? col : removal.sourceOf(col, end);
                    if (source < 0)
                        return Made::Text;
                    auto const& lines = groups.lines();
                    auto const& runs =
                        std::lower_bound(lines.begin(), lines.end(), row, [](CellLines::Line const& l, int value) {
                            return l.index < value;
                        })->runs;
                    auto const run = std::upper_bound(runs.begin(), runs.end(), int(source),
                                                      [](int value, auto const& r) { return value < r.first; });
                    if (run != runs.begin() && (run - 1)->first == source)
                        return joinedRun(text, out, from, row, *(run - 1));
                    from = {row, int(source)};
                    return Made::Copied;
                };
            }
        } else {
            std::vector<CellLines::ColumnStretch> stretches;
            int most_col = -1;
            for (CellLines::Line const& line : groups.lines())
                most_col = std::max(most_col, line.index);
            line_of_col.assign(std::size_t(most_col + 1), -1);
            for (std::size_t i = 0; i < groups.lines().size(); ++i) {
                CellLines::Line const& line = groups.lines()[i];
                line_of_col[std::size_t(line.index)] = int(i);
                bool marked = false;
                for (auto const& [first, last] : line.runs) {
                    stretches.push_back({line.index, first, last});
                    marked = marked || (line.index == marked_col && first <= marked_row && marked_row <= last);
                }
                Range& cell = joined_cells.emplace_back(line.first(), line.index, RangeIndexType::MODEL);
                cell.has_main_cell = marked;
            }
            bands = CellLines::bandsOf(stretches);
            // Each column's first selected cell takes all its selected texts
            // joined (its own bytes where that is its own text); its other
            // selected cells are emptied.
            rewrite.makeFromCells = [&groups, &line_of_col, &joinTexts](std::size_t, int row, int col,
                                                                        CellRewrite::TextOfCell const& text,
                                                                        QString& out, std::pair<int, int>& from) {
                CellLines::Line const& line = groups.lines()[std::size_t(line_of_col[std::size_t(col)])];
                if (row != line.first())
                    return Made::Text;
                joinTexts(text, out, false, col, line.runs);
                if (out != text(row, col))
                    return Made::Text;
                from = {row, col};
                return Made::Copied;
            };
        }
        fit_along.reserve(groups.lines().size());
        for (CellLines::Line const& line : groups.lines()) {
            fit_along.push_back(line.index);
            for (auto const& [first, last] : line.runs) {
                fit_every_across = fit_every_across || last > first;
                if (!fit_every_across)
                    fit_across.push_back(first);
            }
        }
        if (fit_every_across) {
            fit_across.clear();
        } else {
            std::sort(fit_across.begin(), fit_across.end());
            fit_across.erase(std::unique(fit_across.begin(), fit_across.end()), fit_across.end());
        }
        rewrite.stop = &stop;
        return model.tableData.rewriteModelCells(rewrite, &bands, rows);
    });
    if (outcome == RewriteOutcome::OutOfMemory)
        throw std::bad_alloc();
    if (outcome != RewriteOutcome::Built)
        return outcome == RewriteOutcome::Stopped;
    RewriteRowsCommand* command = RewriteRowsCommand::fromRows(&model, std::move(rows));
    if (by_rows)
        command->fitListedLines(std::move(fit_along), std::move(fit_across), false, fit_every_across);
    else
        command->fitListedLines(std::move(fit_across), std::move(fit_along), fit_every_across, false);
    if (select)
        command->setSelectionCells(joined_cells, ordered);
    else
        command->setSelectionCells(model.selection);
    view.pushUndoCommand(command);
    return true;
}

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
            if (select && shiftByRewrite(*this, *table_model, selected, !up, ShiftKind::Remove))
                return;
            weighShift(*table_model, selected, !up, true, false);
            removeCellsOf(up, select, std::move(selected));
        });
        return;
    }
    removeCellsOf(up, select, table_model->getModelRange(std::move(cells)));
}

void TableView::removeCellsOf(bool up, bool select, RangeVector cells)
{
    const CellLines groups(*table_model, cells, !up);
    RangeVector lines;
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
    }
    // One cell per run, where the cell that followed the run now stands.
    auto* command = new SetModelDataCommand(table_model, std::move(lines), select, false);
    command->setSelectionCells(shiftedSelection(groups, ShiftKind::Remove), cells);
    pushUndoCommand(command);
}

void TableView::insertCells(RangeVector cells, bool down)
{
    if (!table_model)
        return;
    cells = table_model->getModelRange(std::move(cells));
    const CellLines groups(*table_model, cells, !down);
    RangeVector lines;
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
    }
    // The selected cells, moved on by the runs before them, now name the
    // empty cells.
    auto* command = new SetModelDataCommand(table_model, std::move(lines), true, false);
    command->setSelectionCells(shiftedSelection(groups, ShiftKind::Insert), cells);
    pushUndoCommand(command);
}

void TableView::insertCells(bool down)
{
    if (!table_model)
        return;
    runUnlessOutOfMemory(QStringLiteral("change these cells"), [&] {
        RangeVector selected = table_model->getModelRange(table_model->selection);
        if (shiftByRewrite(*this, *table_model, selected, !down, ShiftKind::Insert))
            return;
        weighShift(*table_model, selected, !down, true, true);
        insertCells(table_model->selection, down);
    });
}

void TableView::removeRestOfRowsOrCols(bool columns)
{
    if (!table_model)
        return;
    runUnlessOutOfMemory(QStringLiteral("change these cells"), [&] {
        const RangeVector selection = table_model->selection;
        if (shiftByRewrite(*this, *table_model, table_model->getModelRange(selection), !columns, ShiftKind::Empty))
            return;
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
        if (moveByRewrite(*this, *table_model, d_row, d_col))
            return;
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
        if (duplicateByRewrite(*this, *table_model, direction))
            return;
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
    switch (movedToByRewrite(*this, *table_model, table_model->getModelRange(cells), d_row, d_col, true)) {
    case MovedTo::Done:
        return true;
    case MovedTo::Refused:
        return false;
    case MovedTo::CellByCell:
        break;
    }
    // The places alone are a cell range for each cell of a block with cells
    // cut out: weighed before they are listed.
    std::int64_t const places_bytes =
        (std::int64_t(cells.size()) + movedPlacesCount(*table_model, cells)) * std::int64_t(sizeof(Range));
    if (!MemoryGuard::fits(places_bytes, MemoryGuard::availableBytes())) {
        showNotEnoughMemory(move_action);
        return true;
    }
    RangeVector const selected = table_model->getModelRange(cells);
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
        auto* command = new SetModelDataCommand(table_model, std::move(targets), std::move(sources), true, true);
        selectMovedTo(*command, *table_model, selected, d_row, d_col);
        pushUndoCommand(command);
    });
    return true;
}

bool TableView::moveCellContentsAbsolute(int row, int col)
{
    if (!table_model)
        return true;
    bool moved = true;
    runUnlessOutOfMemory(QStringLiteral("change these cells"), [&] {
        Range const& main_cell = table_model->mainCell;
        int const d_row = row == -1 ? 0 : row - main_cell.row;
        int const d_col = col == -1 ? 0 : col - main_cell.col;
        if (row != -1 || col != -1) {
            switch (movedToByRewrite(*this, *table_model, table_model->getModelRange(table_model->selection), d_row,
                                     d_col, true)) {
            case MovedTo::Done:
                return;
            case MovedTo::Refused:
                moved = false;
                return;
            case MovedTo::CellByCell:
                break;
            }
        }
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
        Range const& main_cell = table_model->mainCell;
        int const d_row = row == -1 ? 0 : row - main_cell.row;
        int const d_col = col == -1 ? 0 : col - main_cell.col;
        RangeVector const selected = table_model->getModelRange(table_model->selection);
        RangeVector ranges = selected;
        // A turned table lays the cells it shows as stored columns, where a
        // cut range's cells do not land as the cell-by-cell way lands them.
        if (!table_model->tableData.isTransposed())
            cutToTheEdge(ranges, d_row, d_col, table_model->rowCountModel(), table_model->columnCountModel());
        if (movedToByRewrite(*this, *table_model, ranges, d_row, d_col, false, &selected) != MovedTo::CellByCell)
            return;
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
    bool clamped = false;
    for (Range const& source : sources) {
        if (qint64(source.row) + d_row >= 0 && qint64(source.col) + d_col >= 0) {
            targets.push_back(movedWithValues(*table_model, source, d_row, d_col));
            continue;
        }
        // Each cell that would land before the table lands on its first row
        // (column) instead, so a range that reaches past the edge goes cell
        // by cell, in order: the last of them to land on a cell wins.
        clamped = true;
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
    if (clamped)
        keepLastCellOfEachPlace(targets);
    makeFirstCellMainIfNoMain(targets);
    makeFirstCellMainIfNoMain(sources);
    auto* command = new SetModelDataCommand(table_model, std::move(targets), std::move(sources), false, true);
    RangeVector const selected = table_model->getModelRange(table_model->selection);
    RangeVector cut = selected;
    if (!clamped) {
        selectMovedTo(*command, *table_model, selected, d_row, d_col);
    } else if (!table_model->tableData.isTransposed() && cutToTheEdge(cut, d_row, d_col, rows, cols)) {
        // The ranges cut to the edge land on the same cells as the cells
        // that go one by one: selected as those ranges, as the rewrite of
        // the stored rows selects them, rather than a cell range for each
        // cell. A later step treats them alike so, even where a range lies
        // past the data, whose cells a single cell range would still count.
        RangeVector landed;
        for (Range const& range : movedToRanges(*table_model, cut))
            landed.push_back(shiftedRange(range, d_row, d_col));
        RangeVector read = movedToRanges(*table_model, selected);
        makeFirstCellMainIfNoMain(landed);
        makeFirstCellMainIfNoMain(read);
        command->setSelectionCells(landed, read);
    }
    pushUndoCommand(command);
}
