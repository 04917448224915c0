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
#include <iterator>

#include "celllines.h"
#include "cellshows.h"
#include "frozentableview.h"
#include "heldrows.h"
#include "rewriterowscommand.h"
#include "setmodeldatacommand.h"
#include "tablemodel.h"
#include "transposetablecommand.h"

namespace {

// What a view that shows the table makes anew for each line of the longer
// side when the table turns: its header's record of the line (its size and
// how it is sized, eight bytes), moved to a longer list as the lines come,
// with what the view keeps beside it (eight to twelve bytes a line measured
// for each view); and three eighths of a mebibyte for the views' layout as
// they turn, whatever the table's size, which counts on a short table.
constexpr std::int64_t kTransposedLineBytes = 13;
constexpr std::int64_t kTransposedLayoutBytes = std::int64_t(3) << 17;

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

// The cells of blocks as bands of lines (rows, or columns when not by rows:
// a band's rows are then columns and its runs rows) over which the runs
// along the line stay, in line order; each cell once.
CellBands bandsOf(std::vector<CellBlock> blocks, bool by_rows)
{
    if (!by_rows) {
        for (CellBlock& block : blocks) {
            std::swap(block.firstRow, block.firstCol);
            std::swap(block.lastRow, block.lastCol);
        }
    }
    std::vector<std::int64_t> edges;
    edges.reserve(2 * blocks.size());
    for (CellBlock const& block : blocks) {
        edges.push_back(block.firstRow);
        edges.push_back(std::int64_t(block.lastRow) + 1);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::sort(blocks.begin(), blocks.end(),
              [](CellBlock const& a, CellBlock const& b) { return a.firstRow < b.firstRow; });
    CellBands bands;
    std::vector<CellBlock const*> active;
    std::vector<std::pair<int, int>> runs;
    std::size_t next = 0;
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        int const from = int(edges[i]);
        int const to = int(edges[i + 1] - 1);
        while (next < blocks.size() && blocks[next].firstRow <= from)
            active.push_back(&blocks[next++]);
        std::erase_if(active, [from](CellBlock const* block) { return block->lastRow < from; });
        runs.clear();
        for (CellBlock const* block : active)
            runs.emplace_back(block->firstCol, block->lastCol);
        std::sort(runs.begin(), runs.end());
        std::size_t out = 0;
        for (auto const& run : runs) {
            // Overlapping and touching runs make one.
            if (out > 0 && std::int64_t(run.first) <= std::int64_t(runs[out - 1].second) + 1)
                runs[out - 1].second = std::max(runs[out - 1].second, run.second);
            else
                runs[out++] = run;
        }
        runs.resize(out);
        if (runs.empty())
            continue;
        if (!bands.empty() && bands.back().lastRow == from - 1 && bands.back().runs == runs)
            bands.back().lastRow = to;
        else
            bands.push_back(CellBand {from, to, runs});
    }
    return bands;
}

// The cell the first range carrying the main-cell mark marks, as CellLines
// reads the mark: row and column.
bool markedCellOf(RangeVector const& ranges, int& row, int& col)
{
    for (Range const& range : ranges) {
        if (range.type == RangeType::INVALID || !range.has_main_cell)
            continue;
        row = range.row
            + (range.type == RangeType::COLUMN ? range.main_cell_index
                                               : (range.type == RangeType::TABLE ? range.main_cell_row : 0));
        col = range.col
            + (range.type == RangeType::ROW ? range.main_cell_index
                                            : (range.type == RangeType::TABLE ? range.main_cell_col : 0));
        return true;
    }
    return false;
}

// Where the cell at (line, along) comes in the reading order of bands, or -1
// when no band holds it.
std::int64_t readingIndexOf(CellBands const& bands, int line, int along)
{
    std::int64_t before = 0;
    for (CellBand const& band : bands) {
        std::int64_t width = 0;
        std::int64_t offset = -1;
        for (auto const& [from, to] : band.runs) {
            if (from <= along && along <= to)
                offset = width + (along - from);
            width += std::int64_t(to) - from + 1;
        }
        if (band.firstRow <= line && line <= band.lastRow)
            return offset < 0 ? -1 : before + std::int64_t(line - band.firstRow) * width + offset;
        before += (std::int64_t(band.lastRow) - band.firstRow + 1) * width;
    }
    return -1;
}

// The lines a step fits once written: every row and column, or only those
// listed (model indexes), as the cell-by-cell step fits the lines of the
// single cells it writes, or those that a write of the places fits.
struct FittedLines {
    bool every = true;
    std::vector<int> rows;
    std::vector<int> cols;
    bool byPlaces = false;
    RangeVector places;
};

// Runs the step as rows built anew (beside the window for a large table,
// with progress and a stop that changes nothing) and swapped in by its undo
// step, whose selections are new_places after it and start before it; cells
// is how many cells it moves, fitted the lines its redo and undo fit. False
// when the table cannot take it that way (the step then writes cell by
// cell).
bool movedAsRows(TableView& view, CellMoves const& moves, RangeVector const& new_places, RangeVector const& start,
                 std::int64_t cells, FittedLines fitted = {})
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
    if (fitted.byPlaces)
        command->fitWrittenPlaces(std::move(fitted.places));
    else if (fitted.every)
        command->fitEveryLine();
    else
        command->fitListedLines(std::move(fitted.rows), std::move(fitted.cols));
    // The grid ends as the write of each place leaves it: showing the lines
    // of every place.
    int shown_row = -1;
    int shown_col = -1;
    for (CellShow const& show : moves.shows) {
        shown_row = std::max(shown_row, show.lastRow);
        shown_col = std::max(shown_col, show.lastCol);
    }
    // The cell-by-cell step cuts each place's set end to the grid of its
    // first write and shows the lines up to those ends again as each redo
    // begins: a redo after the display shrank shows the lines of the whole
    // turned or reshaped block, and the selection's set ends stay. The
    // places it empties are the moved ranges a transposition keeps whole
    // (a reshape empties runs within the data).
    auto showPinnedEnd = [&](Range const& place) {
        bool const rows_set = place.type == RangeType::COLUMN || place.type == RangeType::TABLE;
        bool const cols_set = place.type == RangeType::ROW || place.type == RangeType::TABLE;
        if (rows_set && lastRowIn(place, moves.gridRows) >= place.row)
            shown_row = std::max(shown_row, lastRowIn(place, moves.gridRows));
        if (cols_set && lastColIn(place, moves.gridCols) >= place.col)
            shown_col = std::max(shown_col, lastColIn(place, moves.gridCols));
    };
    for (Range const& place : new_places)
        showPinnedEnd(place);
    if (moves.kind == CellMoves::Kind::Transpose) {
        for (Range const& range : start) {
            if (range.excluded_rows.empty() && range.excluded_cols.empty())
                showPinnedEnd(range);
        }
    }
    command->showLinesUpTo(shown_row, shown_col);
    view.pushUndoCommand(command);
    return true;
}

// What the cell-by-cell write of the emptied places shows before any moved
// cell is written: each place shows its lines as a write of a cell, a row
// or a column shows them (a block shows none), and writes no text. Lines
// shown past the grid matter only by the last of them on each axis, as no
// text comes between. The places of a transposition are the ranges that
// cut no cells out (those that do empty cells of the data, within the
// grid).
CellShow emptiedShowOfTransposition(RangeVector const& start)
{
    CellShow show;
    for (Range const& range : start) {
        if (range.type == RangeType::INVALID || !range.excluded_rows.empty() || !range.excluded_cols.empty())
            continue;
        if (range.type == RangeType::CELL || range.type == RangeType::ROW)
            show.lastRow = std::max(show.lastRow, range.row);
        if (range.type == RangeType::CELL || range.type == RangeType::COLUMN)
            show.lastCol = std::max(show.lastCol, range.col);
    }
    return show;
}

// The same for a reshape, whose emptied places are the runs of the lines it
// reads (bands of rows, or of columns when not by rows): a run of one cell
// is a cell, a longer one a row (column) along its line.
CellShow emptiedShowOfReshape(CellBands const& read, bool by_rows)
{
    int last_line = -1;
    int last_single = -1;
    for (CellBand const& band : read) {
        if (band.runs.empty())
            continue;
        last_line = std::max(last_line, band.lastRow);
        for (auto const& [first, last] : band.runs) {
            if (first == last)
                last_single = std::max(last_single, first);
        }
    }
    CellShow show;
    show.lastRow = by_rows ? last_line : last_single;
    show.lastCol = by_rows ? last_single : last_line;
    return show;
}

// The show added before the moved places' own when it reaches past the grid
// (rows x cols): a range may start there, which concealed lines allow.
void addEmptiedShow(CellMoves& moves, CellShow show, int rows, int cols)
{
    if (show.lastRow >= rows || show.lastCol >= cols)
        moves.shows.insert(moves.shows.begin(), std::move(show));
}

// A reshape as rows built anew; false when the table does not allow it.
// The cells read are the stored ones, as CellLines lists them; none read
// makes no step.
bool reshapedAsRows(TableView& view, int n, bool row_wise)
{
    TableModel& model = *view.getModel();
    const RangeVector start = model.getModelRange(model.selection);
    RangeVector sorted = start;
    int const top = model.findTopOccupiedRow(sorted);
    int const left = model.findLeftmostOccupiedCol(sorted);
    CellMoves moves;
    for (Range const& range : start)
        addBlocksOf(range, model.rowCountModel(), model.columnCountModel(), moves.emptied);
    moves.read = bandsOf(moves.emptied, row_wise);
    std::int64_t const count = cellsIn(moves.read);
    if (count == 0)
        return true;
    std::int64_t const full = count / n;
    int const rest = int(count % n);
    if (top < 0 || left < 0 || top + (row_wise ? full : n) > INT_MAX || left + (row_wise ? n : full) > INT_MAX)
        return false;

    moves.kind = row_wise ? CellMoves::Kind::RowWise : CellMoves::Kind::ColumnWise;
    moves.top = top;
    moves.left = left;
    moves.width = n;
    moves.gridRows = model.rowCount();
    moves.gridCols = model.columnCount();
    // The places, as the cell-by-cell step has them, without their values,
    // and what each shows and writes in turn (what the step empties lies
    // within the grid).
    RangeVector new_places;
    if (full > 0) {
        int const rows = int(row_wise ? full : n);
        int const cols = int(row_wise ? n : full);
        new_places.push_back(blockWith(top, left, {}, rows, cols));
        moves.shows.push_back(showOf(new_places.back(), {top, top + rows - 1, left, left + cols - 1}));
    }
    if (rest > 0) {
        // The last, short line.
        int const row = row_wise ? top + int(full) : top;
        int const col = row_wise ? left : left + int(full);
        new_places.push_back(lineWith(row_wise, row, col, std::vector<QVariant>(std::size_t(rest))));
        moves.shows.push_back(
            showOf(new_places.back(), {row, row_wise ? row : row + rest - 1, col, row_wise ? col + rest - 1 : col}));
    }
    addEmptiedShow(moves, emptiedShowOfReshape(moves.read, row_wise), moves.gridRows, moves.gridCols);
    for (Range& place : new_places)
        place.values.clear();
    int marked_row = -1;
    int marked_col = -1;
    if (markedCellOf(start, marked_row, marked_col)) {
        std::int64_t const marked = row_wise ? readingIndexOf(moves.read, marked_row, marked_col)
                                             : readingIndexOf(moves.read, marked_col, marked_row);
        if (marked >= 0) {
            std::int64_t const major = marked / n;
            std::int64_t const minor = marked % n;
            markMainCell(new_places, top + int(row_wise ? major : minor), left + int(row_wise ? minor : major));
        }
    }
    // Cell by cell the step writes the new places and empties the old ones,
    // and fits the lines that write fits: every line for a block, else the
    // lines of its cells and runs (a run of one cell is a cell, a longer one
    // a line along its row or column).
    FittedLines fitted;
    if (std::none_of(new_places.begin(), new_places.end(),
                     [](Range const& place) { return place.type == RangeType::TABLE; })) {
        fitted.byPlaces = true;
        fitted.places = new_places;
        for (CellBand const& band : moves.read) {
            for (int line = band.firstRow; line <= band.lastRow; ++line) {
                for (auto const& [first, last] : band.runs) {
                    int const row = row_wise ? line : first;
                    int const col = row_wise ? first : line;
                    if (first == last) {
                        fitted.places.emplace_back(row, col, RangeIndexType::MODEL);
                        continue;
                    }
                    Range& run = fitted.places.emplace_back(line, row_wise ? RangeType::ROW : RangeType::COLUMN,
                                                            RangeIndexType::MODEL);
                    run.row = row;
                    run.col = col;
                    (row_wise ? run.end_col : run.end_row) = last;
                }
            }
        }
    }
    return movedAsRows(view, moves, new_places, start, count, std::move(fitted));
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

// The place a range's cells take once turned about (top, left), as the
// cell-by-cell step has it, without values: a row becomes a column and a
// column a row, a block's ends and main cell turn with it.
Range turnedPlace(Range const& range, int top, int left)
{
    int const row = top + range.col - left;
    int const col = left + range.row - top;
    Range place;
    place.index_type = RangeIndexType::MODEL;
    place.row = row;
    place.col = col;
    place.has_main_cell = range.has_main_cell;
    switch (range.type) {
    case RangeType::CELL:
        place.type = RangeType::CELL;
        break;
    case RangeType::ROW:
        place.type = RangeType::COLUMN;
        place.end_row = mirroredEnd(range.end_col, range.col, row);
        place.main_cell_index = range.main_cell_index;
        break;
    case RangeType::COLUMN:
        place.type = RangeType::ROW;
        place.end_col = mirroredEnd(range.end_row, range.row, col);
        place.main_cell_index = range.main_cell_index;
        break;
    case RangeType::TABLE:
        place.type = RangeType::TABLE;
        place.end_row = mirroredEnd(range.end_col, range.col, row);
        place.end_col = mirroredEnd(range.end_row, range.row, col);
        place.main_cell_row = range.main_cell_col;
        place.main_cell_col = range.main_cell_row;
        break;
    case RangeType::INVALID:
        break;
    }
    return place;
}

// The cells of a range that cuts cells out, within rows r0..r1 and columns
// c0..c1, turned about (top, left): one range with its cuts turned, the
// main cell where the marked cell lands (none when it is cut out).
Range turnedCutPlace(Range const& range, int r0, int r1, int c0, int c1, int top, int left, bool marked)
{
    auto rowOf = [&](int c) { return c == -1 ? -1 : top + c - left; };
    auto colOf = [&](int r) { return r == -1 ? -1 : left + r - top; };
    Range place;
    place.index_type = RangeIndexType::MODEL;
    place.row = rowOf(c0);
    place.col = colOf(r0);
    int mark_row = range.row;
    int mark_col = range.col;
    switch (range.type) {
    case RangeType::CELL:
        place.type = RangeType::CELL;
        break;
    case RangeType::ROW:
        place.type = RangeType::COLUMN;
        place.end_row = rowOf(c1);
        for (int cut : range.excluded_cols)
            place.excluded_rows.push_back(rowOf(cut));
        mark_col += range.main_cell_index;
        place.main_cell_index = mark_col - c0;
        break;
    case RangeType::COLUMN:
        place.type = RangeType::ROW;
        place.end_col = colOf(r1);
        for (int cut : range.excluded_rows)
            place.excluded_cols.push_back(colOf(cut));
        mark_row += range.main_cell_index;
        place.main_cell_index = mark_row - r0;
        break;
    case RangeType::TABLE:
        place.type = RangeType::TABLE;
        place.end_row = rowOf(c1);
        place.end_col = colOf(r1);
        for (std::size_t i = 0; i < std::min(range.excluded_rows.size(), range.excluded_cols.size()); ++i) {
            place.excluded_rows.push_back(rowOf(range.excluded_cols[i]));
            place.excluded_cols.push_back(colOf(range.excluded_rows[i]));
        }
        mark_row += range.main_cell_row;
        mark_col += range.main_cell_col;
        place.main_cell_row = mark_col - c0;
        place.main_cell_col = mark_row - r0;
        break;
    case RangeType::INVALID:
        break;
    }
    place.has_main_cell = marked;
    return place;
}

// Whether the cell (row, col) is among blocks.
bool inBlocks(std::vector<CellBlock> const& blocks, std::size_t from, int row, int col)
{
    return std::any_of(blocks.begin() + std::ptrdiff_t(from), blocks.end(), [&](CellBlock const& block) {
        return block.firstRow <= row && row <= block.lastRow && block.firstCol <= col && col <= block.lastCol;
    });
}

// A transposition as rows built anew; false when the table does not allow
// it. As the cell-by-cell step: a range that cuts no cells out moves whole
// (its cells as far as the grid shows lines) and the rest of its turned
// place within the grid is emptied; one that does moves its cells (as
// CellLines lists them). Nothing to move makes no step.
bool transposedAsRows(TableView& view)
{
    TableModel& model = *view.getModel();
    const RangeVector start = model.getModelRange(model.selection);
    // The grid's lines, and the data's.
    int const rows = model.rowCount();
    int const cols = model.columnCount();
    int const data_rows = model.rowCountModel();
    int const data_cols = model.columnCountModel();
    // Each range's cells when it cuts some out, and the corner: the first
    // row and column the moved places start at.
    std::vector<std::vector<CellBlock>> cut_cells(start.size());
    int top = INT_MAX;
    int left = INT_MAX;
    for (std::size_t i = 0; i < start.size(); ++i) {
        Range const& range = start[i];
        if (range.type == RangeType::INVALID)
            continue;
        if (range.excluded_rows.empty() && range.excluded_cols.empty()) {
            top = std::min(top, range.row);
            left = std::min(left, range.col);
            continue;
        }
        addBlocksOf(range, data_rows, data_cols, cut_cells[i]);
        for (CellBlock const& block : cut_cells[i]) {
            top = std::min(top, block.firstRow);
            left = std::min(left, block.firstCol);
        }
    }
    if (top == INT_MAX || left == INT_MAX)
        return true;
    if (top < 0 || left < 0)
        return false;

    CellMoves moves;
    moves.kind = CellMoves::Kind::Transpose;
    moves.top = top;
    moves.left = left;
    moves.gridRows = rows;
    moves.gridCols = cols;
    // Where a block of cells lands.
    auto landed = [&](CellBlock const& block) {
        return CellBlock {top + block.firstCol - left, top + block.lastCol - left, left + block.firstRow - top,
                          left + block.lastRow - top};
    };
    // Single cells written one after the other go as one run, which shows
    // the lines of all its cells before writing any when they lie at
    // distinct places, and one at a time otherwise: a run of which some
    // cells share a place and that shows lines past the grid shows each
    // cell's lines as it writes it, range after range, each range's cells
    // in its rows' order (its turned place's columns).
    CellShow run;
    std::int64_t run_cells = 0;
    std::vector<CellShow> run_each;
    auto addToRun = [&](std::vector<CellBlock> const& blocks) {
        CellShow& each = run_each.emplace_back();
        each.each = CellShow::Each::ByCols;
        for (CellBlock const& block : blocks) {
            CellBlock const to = landed(block);
            run.lastRow = std::max(run.lastRow, to.lastRow);
            run.lastCol = std::max(run.lastCol, to.lastCol);
            run.written.push_back(to);
            each.lastRow = std::max(each.lastRow, to.lastRow);
            each.lastCol = std::max(each.lastCol, to.lastCol);
            each.written.push_back(to);
            run_cells += (std::int64_t(block.lastRow) - block.firstRow + 1) * (block.lastCol - block.firstCol + 1);
        }
    };
    auto endRun = [&] {
        if (run_cells > 0) {
            if ((run.lastRow >= rows || run.lastCol >= cols) && anyOverlap(run.written))
                std::move(run_each.begin(), run_each.end(), std::back_inserter(moves.shows));
            else
                moves.shows.push_back(std::move(run));
        }
        run = CellShow {};
        run_cells = 0;
        run_each.clear();
    };
    RangeVector new_places;
    std::int64_t cells = 0;
    for (std::size_t i = 0; i < start.size(); ++i) {
        Range const& range = start[i];
        if (range.type == RangeType::INVALID)
            continue;
        if (range.excluded_rows.empty() && range.excluded_cols.empty() && range.type == RangeType::CELL) {
            CellBlock const cell {range.row, range.row, range.col, range.col};
            if (std::int64_t(top) + (std::int64_t(range.col) - left) > INT_MAX - 1
                || std::int64_t(left) + (std::int64_t(range.row) - top) > INT_MAX - 1)
                return false;
            addToRun({cell});
            moves.turned.push_back(cell);
            moves.emptied.push_back(cell);
            ++cells;
            Range const place = turnedPlace(range, top, left);
            moves.cleared.push_back(
                {place.row, std::min(place.row, rows - 1), place.col, std::min(place.col, cols - 1)});
            new_places.push_back(place);
            continue;
        }
        if (range.excluded_rows.empty() && range.excluded_cols.empty()) {
            endRun();
            int const r0 = range.row;
            int const c0 = range.col;
            int const r1 = std::min(lastRowIn(range, rows), rows - 1);
            int const c1 = std::min(lastColIn(range, cols), cols - 1);
            if (r0 <= r1 && c0 <= c1) {
                moves.turned.push_back({r0, r1, c0, c1});
                moves.emptied.push_back({r0, r1, c0, c1});
                cells += (std::int64_t(r1) - r0 + 1) * (std::int64_t(c1) - c0 + 1);
            }
            Range const place = turnedPlace(range, top, left);
            // The place's last row and column: a cell's, or its ends.
            int const end_row =
                place.type == RangeType::CELL || place.type == RangeType::ROW ? place.row : place.end_row;
            int const end_col =
                place.type == RangeType::CELL || place.type == RangeType::COLUMN ? place.col : place.end_col;
            if (std::int64_t(top) + (std::int64_t(c1) - left) > INT_MAX - 1
                || std::int64_t(left) + (std::int64_t(r1) - top) > INT_MAX - 1)
                return false;
            moves.cleared.push_back({place.row, std::min(end_row, rows - 1), place.col, std::min(end_col, cols - 1)});
            moves.shows.push_back(showOf(place, r0 <= r1 && c0 <= c1 ? landed({r0, r1, c0, c1}) : CellBlock {}));
            new_places.push_back(place);
            continue;
        }
        std::vector<CellBlock> const& blocks = cut_cells[i];
        if (blocks.empty())
            continue;
        int r0 = INT_MAX;
        int r1 = -1;
        int c0 = INT_MAX;
        int c1 = -1;
        for (CellBlock const& block : blocks) {
            r0 = std::min(r0, block.firstRow);
            r1 = std::max(r1, block.lastRow);
            c0 = std::min(c0, block.firstCol);
            c1 = std::max(c1, block.lastCol);
            cells += (std::int64_t(block.lastRow) - block.firstRow + 1) * (block.lastCol - block.firstCol + 1);
        }
        if (std::int64_t(top) + (std::int64_t(c1) - left) > INT_MAX - 1
            || std::int64_t(left) + (std::int64_t(r1) - top) > INT_MAX - 1)
            return false;
        moves.turned.insert(moves.turned.end(), blocks.begin(), blocks.end());
        moves.emptied.insert(moves.emptied.end(), blocks.begin(), blocks.end());
        int marked_row = -1;
        int marked_col = -1;
        bool const marked =
            markedCellOf(RangeVector {range}, marked_row, marked_col) && inBlocks(blocks, 0, marked_row, marked_col);
        Range const place = turnedCutPlace(range, r0, r1, c0, c1, top, left, marked);
        new_places.push_back(place);
        // Written a cell at a time.
        addToRun(blocks);
    }
    endRun();
    addEmptiedShow(moves, emptiedShowOfTransposition(start), rows, cols);
    // Written cell by cell, a selection of single cells (and of ranges that
    // cut cells out, which go a cell at a time) fits the rows and columns of
    // its cells' old and new places only; a whole line or block fits every
    // line.
    FittedLines fitted;
    fitted.every = std::any_of(start.begin(), start.end(), [](Range const& range) {
        return range.type != RangeType::INVALID && range.type != RangeType::CELL && range.excluded_rows.empty()
            && range.excluded_cols.empty();
    });
    if (!fitted.every) {
        auto addLines = [&](CellBlock const& block) {
            for (int r = block.firstRow; r <= block.lastRow; ++r)
                fitted.rows.push_back(r);
            for (int c = block.firstCol; c <= block.lastCol; ++c)
                fitted.cols.push_back(c);
        };
        for (CellBlock const& block : moves.turned) {
            addLines(block);
            addLines(landed(block));
        }
        for (std::vector<int>* lines : {&fitted.rows, &fitted.cols}) {
            std::sort(lines->begin(), lines->end());
            lines->erase(std::unique(lines->begin(), lines->end()), lines->end());
        }
    }
    return movedAsRows(view, moves, new_places, start, cells, std::move(fitted));
}

} // namespace

void TableView::reshapeSelectionRowWise(int n)
{
    if (!table_model || n < 1 || (cells_moved_as_rows && reshapedAsRows(*this, n, true)))
        return;
    runUnlessOutOfMemory(QStringLiteral("change these cells"), [&] {
        weighCellStep(selectedDataCells(), kReshapeCellBytes);
        reshape(*this, n, true);
    });
}

void TableView::reshapeSelectionColWise(int n)
{
    if (!table_model || n < 1 || (cells_moved_as_rows && reshapedAsRows(*this, n, false)))
        return;
    runUnlessOutOfMemory(QStringLiteral("change these cells"), [&] {
        weighCellStep(selectedDataCells(), kReshapeColumnWiseCellBytes);
        reshape(*this, n, false);
    });
}

void TableView::transposeSelectedCells()
{
    if (!table_model || (cells_moved_as_rows && transposedAsRows(*this)))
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
    // The corner is found on a copy: the finders sort what they are given,
    // and the places are written in the selection's order, as the rows
    // built anew count on (a place that shows a line past the display
    // before or after another decides which lines the table stores).
    RangeVector sorted = old_places;
    int const top = table_model->findTopOccupiedRow(sorted);
    int const left = table_model->findLeftmostOccupiedCol(sorted);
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
    // of the view and the other way round: the grid and each frozen strip
    // that shows the table make their header's records anew for the longer
    // side.
    std::int64_t views = 1;
    for (FrozenTableView const* strip : frozenStrips()) {
        if (strip && strip->model())
            ++views;
    }
    runUnlessOutOfMemory(QStringLiteral("transpose the table"), [&] {
        std::int64_t const lines = std::max(table_model->rowCountModel(), table_model->columnCountModel());
        weighCellStep(1, kTransposedLayoutBytes + lines * views * kTransposedLineBytes);
        pushUndoCommand(new TransposeTableCommand(table_model, table_model->selection, true));
    });
}
