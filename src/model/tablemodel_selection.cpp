#include "tablemodel.h"

#include "backgrounddisposal.h"
#include "blockexclusions.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <unordered_set>
#include <utility>
#include <vector>

// A mouse drag selects one cell range per cell, so a selection may hold a
// million ranges. Everything here is therefore linear or n log n in the
// number of ranges: sorts go through an index permutation (a Range is a large
// value), and dropped ranges are marked and compacted once per pass.

namespace {

// A block of one cell that cuts nothing out is that cell: held as a cell,
// so that every step treats it as the same cell selected by itself (steps
// that reach past the data take single cells wherever they are, and
// blocks only within the data).
void cellIfSingle(Range& r)
{
    if (r.type != RangeType::TABLE || r.end_row != r.row || r.end_col != r.col || !r.excluded_rows.empty()
        || !r.excluded_cols.empty())
        return;
    r.type = RangeType::CELL;
    r.end_row = INT_MAX;
    r.end_col = INT_MAX;
    r.main_cell_row = -1;
    r.main_cell_col = -1;
}

bool lessRowCol(Range const& a, Range const& b)
{
    return a.row < b.row || (a.row == b.row && a.col < b.col);
}
bool lessColRow(Range const& a, Range const& b)
{
    return a.col < b.col || (a.col == b.col && a.row < b.row);
}

// The place of a range as one number that orders as lessRowCol does
// (rows_first) or as lessColRow does: the major index in the high half, each
// index shifted so that its sign orders too.
std::uint64_t placeKey(Range const& r, bool rows_first)
{
    auto const half = [](int index) { return std::uint64_t(std::uint32_t(index) ^ 0x80000000u); };
    return rows_first ? (half(r.row) << 32) | half(r.col) : (half(r.col) << 32) | half(r.row);
}

// Stable sort by place (row then column, or column then row). The places are
// read once into keys beside their indexes and sorted as plain numbers (the
// index breaks ties, which keeps equal places in their order); the ranges
// are then moved along the permutation's cycles in place, so that no second
// copy of a large selection is allocated and no Range is compared.
void stableSortRanges(RangeVector& ranges, bool rows_first)
{
    auto const less = rows_first ? lessRowCol : lessColRow;
    if (std::is_sorted(ranges.begin(), ranges.end(), less))
        return;
    if (auto* watch = TableModel::selectionWorkWatch.load())
        watch(ranges.size());
    // order[i].second: the index of the range that belongs at position i.
    std::vector<std::pair<std::uint64_t, std::size_t>> order(ranges.size());
    for (std::size_t i = 0; i < ranges.size(); ++i)
        order[i] = {placeKey(ranges[i], rows_first), i};
    std::sort(order.begin(), order.end());
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (order[start].second == start)
            continue;
        Range held = std::move(ranges[start]);
        std::size_t at = start;
        while (order[at].second != start) {
            const std::size_t from = order[at].second;
            // The next range the cycle moves lies anywhere in a list that
            // may be far larger than the caches: it is asked for while this
            // one moves.
            Range const* const next = &ranges[order[from].second];
            for (std::size_t line = 0; line < sizeof(Range); line += 64)
                __builtin_prefetch(reinterpret_cast<char const*>(next) + line);
            ranges[at] = std::move(ranges[from]);
            order[at].second = at;
            at = from;
        }
        ranges[at] = std::move(held);
        order[at].second = at;
    }
}

// Removes the ranges whose flag is set, keeping the order of the others.
void compact(RangeVector& ranges, std::vector<char> const& dropped)
{
    std::size_t out = 0;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        if (dropped[i])
            continue;
        if (out != i)
            ranges[out] = std::move(ranges[i]);
        ++out;
    }
    ranges.erase(ranges.begin() + std::ptrdiff_t(out), ranges.end());
}

void eraseValue(std::vector<int>& list, int value)
{
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

bool has(std::vector<int> const& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The cells of a TABLE range inside a table of rows x cols, exclusions aside.
qint64 blockCellCount(Range const& block, int rows, int cols)
{
    const qint64 height = std::max(lastRowIn(block, rows) + 1 - block.row, 0);
    const qint64 width = std::max(lastColIn(block, cols) + 1 - block.col, 0);
    return height * width;
}

// Whether cells and blocks with set ends and nothing cut out, a few of them
// and one block at least, hold each cell of a rectangle of two rows or more
// once: then `rect` is its size. A step that would have selected a cell per
// line selects one block over those lines (the keyboard's extension of a
// cell by many lines), and the status bar reads them as it reads the cells.
bool blocksFillARectangle(RangeVector const& ranges, RangeSize& rect)
{
    constexpr std::size_t kMostRanges = 64;
    if (ranges.size() < 2 || ranges.size() > kMostRanges)
        return false;
    struct Box {
        qint64 top;
        qint64 left;
        qint64 bottom;
        qint64 right;
    };
    std::vector<Box> boxes;
    boxes.reserve(ranges.size());
    bool any_block = false;
    for (Range const& r : ranges) {
        if (r.type == RangeType::CELL) {
            boxes.push_back({r.row, r.col, r.row, r.col});
            continue;
        }
        if (r.type != RangeType::TABLE || r.end_row == INT_MAX || r.end_col == INT_MAX || !r.excluded_rows.empty()
            || !r.excluded_cols.empty() || r.end_row < r.row || r.end_col < r.col)
            return false;
        any_block = true;
        boxes.push_back({r.row, r.col, r.end_row, r.end_col});
    }
    if (!any_block)
        return false;
    Box all = boxes.front();
    qint64 cells = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        Box const& b = boxes[i];
        all = {std::min(all.top, b.top), std::min(all.left, b.left), std::max(all.bottom, b.bottom),
               std::max(all.right, b.right)};
        cells += (b.bottom - b.top + 1) * (b.right - b.left + 1);
        for (std::size_t j = 0; j < i; ++j) {
            Box const& o = boxes[j];
            if (b.top <= o.bottom && o.top <= b.bottom && b.left <= o.right && o.left <= b.right)
                return false;
        }
    }
    qint64 const rows = all.bottom - all.top + 1;
    qint64 const cols = all.right - all.left + 1;
    if (rows < 2 || cells != rows * cols || rows > INT_MAX || cols > INT_MAX)
        return false;
    rect = RangeSize();
    rect.rect_rows = int(rows);
    rect.rect_cols = int(cols);
    return true;
}

std::uint64_t cellKey(int row, int col)
{
    return (std::uint64_t(std::uint32_t(row)) << 32) | std::uint32_t(col);
}

// Whether a range lies wholly inside the rows first_row..last_row and the
// columns first_col..last_col (open extents reach INT_MAX).
bool withinBounds(Range const& s, int first_row, int last_row, int first_col, int last_col)
{
    int const s_last_row = (s.type == RangeType::COLUMN || s.type == RangeType::TABLE) ? s.end_row : s.row;
    int const s_last_col = (s.type == RangeType::ROW || s.type == RangeType::TABLE) ? s.end_col : s.col;
    return s.row >= first_row && s_last_row <= last_row && s.col >= first_col && s_last_col <= last_col;
}

// A block (the head of the selection, or any block with extents): its stale
// cell exclusions go, and it absorbs every other range that lies inside it. A
// cell on an excluded cell re-selects that cell instead.
void absorbIntoBlock(RangeVector& ranges, std::size_t at, std::vector<char>& dropped)
{
    Range& block = ranges[at];
    BlockExclusions ex(block);
    const std::unordered_set<int> ex_rows(ex.rows.begin(), ex.rows.end());
    const std::unordered_set<int> ex_cols(ex.cols.begin(), ex.cols.end());

    std::stable_sort(ex.cells.begin(), ex.cells.end(),
                     [](std::pair<int, int> const& a, std::pair<int, int> const& b) { return a.first < b.first; });
    std::erase_if(ex.cells, [&](std::pair<int, int> const& cell) {
        return cell.first < block.row || cell.second < block.col || cell.first > block.end_row
            || cell.second > block.end_col || ex_rows.count(cell.first) > 0 || ex_cols.count(cell.second) > 0;
    });

    std::unordered_set<std::uint64_t> excluded_cells;
    for (auto const& [r, c] : ex.cells)
        excluded_cells.insert(cellKey(r, c));
    std::unordered_set<std::uint64_t> reselected;

    // The ranges are in row order, and whatever the block absorbs or
    // re-selects starts within its rows: only those are looked at, so that
    // many blocks cost what their own rows hold.
    auto const begin =
        std::lower_bound(ranges.begin(), ranges.end(), block.row, [](Range const& r, int row) { return r.row < row; });
    for (auto i = std::size_t(begin - ranges.begin()); i < ranges.size() && ranges[i].row <= block.end_row; ++i) {
        if (dropped[i] || i == at)
            continue;
        Range const& s = ranges[i];
        const std::uint64_t key = cellKey(s.row, s.col);
        if (excluded_cells.count(key) > 0) {
            reselected.insert(key);
            dropped[i] = 1;
        } else if (withinBounds(s, block.row, block.end_row, block.col, block.end_col) && ex_rows.count(s.row) == 0
                   && ex_cols.count(s.col) == 0) {
            dropped[i] = 1;
        }
    }
    if (!reselected.empty()) {
        std::erase_if(ex.cells, [&](std::pair<int, int> const& cell) {
            return reselected.count(cellKey(cell.first, cell.second)) > 0;
        });
    }
    ex.writeTo(block);
}

} // namespace

// ---- Normalisation ----------------------------------------------------------------

namespace {

// Marks the ranges that hold the main cell, with its offset from their
// start, and adds the cell when none does.
void markMainCell(RangeVector& selection, Range const& mainCell)
{
    bool held = false;
    for (Range& x : selection) {
        if (x == mainCell) {
            x.has_main_cell = true;
            held = true;
        } else if (x.containsRange(mainCell)) {
            x.has_main_cell = true;
            held = true;
            if (x.type == RangeType::ROW) {
                x.main_cell_index = mainCell.col - x.col;
            } else if (x.type == RangeType::COLUMN) {
                x.main_cell_index = mainCell.row - x.row;
            } else if (x.type == RangeType::TABLE) {
                x.main_cell_row = mainCell.row - x.row;
                x.main_cell_col = mainCell.col - x.col;
            }
        } else {
            x.has_main_cell = false;
        }
    }
    if (!held)
        selection.push_back(mainCell);
}

} // namespace

void TableModel::sanitizeSelection()
{
    normaliseSelection(selection, mainCell, selectionLookup);
}

// The whole of sanitizeSelection on a list, its main cell and its lookup
// passed in, so that a selection can be worked out beside the window before
// it becomes the model's.
void TableModel::normaliseSelection(RangeVector& selection, Range& mainCell, SelectionLookup& selectionLookup)
{
    if (auto* watch = selectionWorkWatch.load())
        watch(selection.size());
    if (mainCell.row < 0 || mainCell.col < 0)
        throw std::runtime_error("Main cell not a single cell.");
    mainCell.has_main_cell = true;
    mainCell.type = RangeType::CELL;
    mainCell.index_type = RangeIndexType::MODEL;

    for (Range& r : selection)
        cellIfSingle(r);

    // Single cells, each once and already in the order the passes below
    // leave them in (by column, then row), come out of them unchanged: only
    // the main cell is marked. A selection of millions of matches is such a
    // list, and the passes would sort it twice.
    bool const cells_in_order = !selection.empty()
        && std::all_of(selection.begin(), selection.end(), [](Range const& r) { return r.type == RangeType::CELL; })
        && std::adjacent_find(selection.begin(), selection.end(),
                              [](Range const& a, Range const& b) { return !lessColRow(a, b); })
            == selection.end();
    if (cells_in_order) {
        markMainCell(selection, mainCell);
        selectionLookup.rebuild(selection);
        return;
    }

    stableSortRanges(selection, true);
    if (selection.empty()) {
        selection = RangeVector {mainCell};
        selectionLookup.rebuild(selection);
        return;
    }

    // Runs of equal ranges (same kind, start and extents) keep their first.
    {
        std::vector<char> dropped(selection.size(), 0);
        std::size_t kept = 0;
        for (std::size_t i = 1; i < selection.size(); ++i) {
            if (selection[i] == selection[kept] && selection[i].end_row == selection[kept].end_row
                && selection[i].end_col == selection[kept].end_col) {
                dropped[i] = 1;
                if (selection[i].has_main_cell)
                    selection[kept].has_main_cell = true;
            } else {
                kept = i;
            }
        }
        compact(selection, dropped);
    }

    {
        std::vector<char> dropped(selection.size(), 0);
        bool any = false;
        for (std::size_t i = 0; i < selection.size(); ++i) {
            if (dropped[i] || selection[i].type != RangeType::TABLE || (i != 0 && !isBoundedBlock(selection[i])))
                continue;
            absorbIntoBlock(selection, i, dropped);
            any = true;
        }
        if (any)
            compact(selection, dropped);
    }

    // Row pass: a whole row absorbs the cells and row ranges that start in it
    // at or after its own start; such a cell re-selects an excluded column.
    stableSortRanges(selection, true);
    {
        std::vector<char> dropped(selection.size(), 0);
        for (std::size_t i = 0; i < selection.size(); ++i) {
            if (dropped[i] || selection[i].type != RangeType::ROW)
                continue;
            Range& line = selection[i];
            for (std::size_t j = i + 1; j < selection.size() && selection[j].row == line.row; ++j) {
                Range const& s = selection[j];
                if (dropped[j] || (s.type != RangeType::CELL && s.type != RangeType::ROW) || s.col < line.col
                    || (s.type == RangeType::CELL ? s.col : s.end_col) > line.end_col)
                    continue;
                dropped[j] = 1;
                eraseValue(line.excluded_cols, s.col);
            }
        }
        compact(selection, dropped);
    }

    // Column pass, the same down the columns; leaves the selection in column
    // order.
    stableSortRanges(selection, false);
    {
        std::vector<char> dropped(selection.size(), 0);
        for (std::size_t i = 0; i < selection.size(); ++i) {
            if (dropped[i] || selection[i].type != RangeType::COLUMN)
                continue;
            Range& line = selection[i];
            for (std::size_t j = i + 1; j < selection.size() && selection[j].col == line.col; ++j) {
                Range const& s = selection[j];
                if (dropped[j] || (s.type != RangeType::CELL && s.type != RangeType::COLUMN) || s.row < line.row
                    || (s.type == RangeType::CELL ? s.row : s.end_row) > line.end_row)
                    continue;
                dropped[j] = 1;
                eraseValue(line.excluded_rows, s.row);
            }
        }
        compact(selection, dropped);
    }

    markMainCell(selection, mainCell);
    selectionLookup.rebuild(selection);
}

// ---- Setters ------------------------------------------------------------------------

namespace {

// The main cell that a range in model indexes names: a cell itself, or the
// start of a line or block plus its main-cell offset. False for an invalid
// range, which names none.
bool mainCellPosition(Range const& m, int& row, int& col)
{
    switch (m.type) {
    case RangeType::CELL:
        row = m.row;
        col = m.col;
        return true;
    case RangeType::ROW:
        row = m.row;
        col = m.col + m.main_cell_index;
        return true;
    case RangeType::COLUMN:
        row = m.row + m.main_cell_index;
        col = m.col;
        return true;
    case RangeType::TABLE:
        row = m.row + m.main_cell_row;
        col = m.col + m.main_cell_col;
        return true;
    case RangeType::INVALID:
        break;
    }
    return false;
}

} // namespace

namespace {

// The main cell, with its value, from a range in model indexes: the range
// itself when a cell, otherwise main moved to the cell it names.
void takeMainCell(Range& main, Range const& m)
{
    int row = 0;
    int col = 0;
    if (m.type == RangeType::CELL) {
        main = m;
    } else if (mainCellPosition(m, row, col)) {
        main.row = row;
        main.col = col;
    }
    main.value = valueAt(m, main.row, main.col, false);
    main.prev_value = valueAt(m, main.row, main.col, true);
}

// The main cell from the first range marked as holding it, whose mark alone
// stays; (0, 0) when none is marked.
void pickMainCell(RangeVector& ranges, Range& main)
{
    auto first = std::find_if(ranges.begin(), ranges.end(), [](Range const& r) { return r.has_main_cell; });
    if (first == ranges.end()) {
        main = Range(0, 0, RangeIndexType::MODEL);
        return;
    }
    takeMainCell(main, *first);
    for (auto it = first + 1; it != ranges.end(); ++it)
        it->has_main_cell = false;
}

// A selection of more ranges than this is freed on the disposal thread when
// any setter replaces it: a million ranges take a good part of a second to
// free.
constexpr std::size_t kSelectionFreedBeside = 50'000;

} // namespace

void TableModel::takeMainCellFrom(Range const& m)
{
    takeMainCell(mainCell, m);
}

Range TableModel::mainCellNamedBy(RangeVector const& ranges) const
{
    Range main = mainCell;
    auto const holder = std::find_if(ranges.begin(), ranges.end(), [](Range const& r) {
        return r.has_main_cell && r.index_type == RangeIndexType::MODEL && r.type != RangeType::INVALID;
    });
    if (holder != ranges.end())
        takeMainCell(main, *holder);
    return main;
}

void TableModel::emitMultiSelectionContext()
{
    if (isSelectionMultiCell())
        emit addContextSignal(Context::MULTI_SELECTION);
    else
        emit removeContextSignal(Context::MULTI_SELECTION);
}

void TableModel::emitSelectionSignals()
{
    onMainCellChanged();
    emit selectionChangedSignal();
    emit selectionSizeChangedSignal(getSelectionSize());
}

void TableModel::setSelection(Range& range)
{
    resetShiftSelectInfo();
    range.has_main_cell = true;
    const Range m = getModelRange(range);
    // A line or block whose main-cell offset is unset names no cell: refuse
    // before the main cell changes. A cell range becomes the main cell first,
    // as it is the main cell whatever its numbers.
    int row = mainCell.row;
    int col = mainCell.col;
    mainCellPosition(m, row, col);
    if (m.type == RangeType::CELL)
        mainCell = m;
    if (row < 0 || col < 0)
        throw std::runtime_error("Invalid main range_model.");
    takeMainCellFrom(m);
    freeReplacedSelection(std::exchange(selection, RangeVector {m}));
    sanitizeSelection();
    ++selectionRevisionNumber;
    emit removeContextSignal(Context::MULTI_SELECTION);
    emitSelectionSignals();
}

void TableModel::setSelection(Range& cell, RangeVector& ranges)
{
    resetShiftSelectInfo();
    mainCell = getModelRange(cell);
    // ranges may be the selection itself: its copy is made before the list
    // it replaces goes.
    freeReplacedSelection(std::exchange(selection, getModelRange(ranges)));
    sanitizeSelection();
    ++selectionRevisionNumber;
    emitMultiSelectionContext();
    emitSelectionSignals();
}

void TableModel::setMainCell(Range& cell)
{
    setSelection(cell, selection);
}

void TableModel::setSelection(RangeVector& ranges, bool reset_shift)
{
    setSelection(getModelRange(ranges), reset_shift);
}

void TableModel::setSelection(RangeVector&& ranges, bool reset_shift)
{
    for (Range& r : ranges) {
        // A range in model indexes is taken as it is: millions of cells
        // (a selection of matches) are not moved twice each for nothing.
        if (r.index_type != RangeIndexType::MODEL)
            r = getModelRange(std::move(r));
    }
    // The old selection stays until the new one is whole, so that a step
    // refused memory halfway leaves it as it was.
    RangeVector previous = std::move(selection);
    Range const previous_main = mainCell;
    selection = std::move(ranges);
    try {
        pickMainCell(selection, mainCell);
        sanitizeSelection();
    } catch (...) {
        selection = std::move(previous);
        mainCell = previous_main;
        selectionLookup.rebuild(selection);
        throw;
    }
    freeReplacedSelection(std::move(previous));
    if (reset_shift)
        resetShiftSelectInfo();
    ++selectionRevisionNumber;
    emitMultiSelectionContext();
    emitSelectionSignals();
}

std::atomic<void (*)(std::size_t)> TableModel::selectionWorkWatch {nullptr};

TableModel::PreparedSelection TableModel::prepareSelection(RangeVector&& ranges, Range main_cell) const
{
    PreparedSelection prepared;
    for (Range& r : ranges) {
        if (r.index_type != RangeIndexType::MODEL)
            r = getModelRange(std::move(r));
    }
    prepared.ranges = std::move(ranges);
    prepared.mainCell = std::move(main_cell);
    pickMainCell(prepared.ranges, prepared.mainCell);
    normaliseSelection(prepared.ranges, prepared.mainCell, prepared.lookup);
    // Ordered as the size leaves the model's selection, and its lookup told.
    prepared.size = sizeOfSelection(prepared.ranges, prepared.lookup, rowCount(), columnCount(), rowCountModel(),
                                    columnCountModel());
    return prepared;
}

void TableModel::prepareSelectionStats(PreparedSelection& prepared) const
{
    int const rows = std::max(rowCount(), rowCountModel());
    int const cols = std::max(columnCount(), columnCountModel());
    auto shape = std::make_shared<TableModelWorker::StatsSelection>();
    shape->rects.reserve(prepared.ranges.size());
    qint64 cells = 0;
    for (Range const& range : prepared.ranges) {
        cells += cellsCountedIn(range, rows, cols);
        shape->add(range);
    }
    prepared.stats = std::move(shape);
    prepared.statsCells = cells;
    prepared.statsRows = rows;
    prepared.statsCols = cols;
}

void TableModel::installSelection(PreparedSelection&& prepared, bool reset_shift)
{
    RangeVector previous = std::move(selection);
    selection = std::move(prepared.ranges);
    mainCell = std::move(prepared.mainCell);
    // Built from the list's storage, which moved along with it.
    selectionLookup = std::move(prepared.lookup);
    freeReplacedSelection(std::move(previous));
    if (reset_shift)
        resetShiftSelectInfo();
    ++selectionRevisionNumber;
    handedStats = std::move(prepared.stats);
    handedStatsRevision = selectionRevisionNumber;
    handedStatsCells = prepared.statsCells;
    handedStatsRows = prepared.statsRows;
    handedStatsCols = prepared.statsCols;
    emitMultiSelectionContext();
    onMainCellChanged();
    emit selectionChangedSignal();
    emit selectionSizeChangedSignal(prepared.size);
}

void TableModel::freeReplacedSelection(RangeVector&& replaced)
{
    if (replaced.size() > kSelectionFreedBeside)
        BackgroundDisposal::dispose(std::move(replaced));
    else
        replaced = RangeVector();
}

std::int64_t TableModel::selectionWorkBytes(std::int64_t ranges)
{
    // A sort's order and its merge buffer, the flags of dropped ranges, the
    // lookup's cells and runs, and the statistics' rectangles.
    constexpr std::int64_t per_range = 2 * sizeof(std::size_t) + 1 + 8 + 12 + 72;
    return std::max<std::int64_t>(ranges, 0) * per_range;
}

std::int64_t TableModel::selectionBytes(std::int64_t ranges)
{
    return std::max<std::int64_t>(ranges, 0) * std::int64_t(sizeof(Range)) + selectionWorkBytes(ranges);
}

bool TableModel::addCellToSelection(Range range)
{
    resetShiftSelectInfo();
    selection.push_back(std::move(range));
    sanitizeSelection();
    ++selectionRevisionNumber;
    emitMultiSelectionContext();
    emit selectionSizeChangedSignal(getSelectionSize());
    return true;
}

bool TableModel::addCellsToSelection(RangeVector ranges)
{
    resetShiftSelectInfo();
    selection.reserve(selection.size() + ranges.size());
    for (Range& r : ranges)
        selection.push_back(std::move(r));
    sanitizeSelection();
    ++selectionRevisionNumber;
    emitMultiSelectionContext();
    emit selectionSizeChangedSignal(getSelectionSize());
    return true;
}

void TableModel::clearSelection(Range cell)
{
    if (cell.row != -1 && cell.col != -1)
        mainCell = std::move(cell);
    freeReplacedSelection(std::exchange(selection, RangeVector {mainCell}));
    selectionLookup.rebuild(selection);
    onMainCellChanged();
    ++selectionRevisionNumber;
    emit selectionChangedSignal();
}

namespace {

// A line or block with a set end, less the cell (row, col) it holds: the
// rectangles around the cell, so that a rectangle stays a few ranges and
// needs no exclusion. Each piece keeps the range's exclusions.
RangeVector splitAroundCell(Range const& r, int row, int col)
{
    int const top = r.row;
    int const left = r.col;
    int const bottom = (r.type == RangeType::COLUMN || r.type == RangeType::TABLE) ? r.end_row : r.row;
    int const right = (r.type == RangeType::ROW || r.type == RangeType::TABLE) ? r.end_col : r.col;
    RangeVector pieces;
    auto add = [&](int t, int l, int b, int rt) {
        Range piece = r;
        // A piece of a line stays a line; a piece of a block stays a block.
        piece.row = t;
        piece.col = l;
        piece.end_row = r.type == RangeType::ROW ? INT_MAX : b;
        piece.end_col = r.type == RangeType::COLUMN ? INT_MAX : rt;
        piece.has_main_cell = false;
        piece.main_cell_index = -1;
        piece.main_cell_row = -1;
        piece.main_cell_col = -1;
        pieces.push_back(std::move(piece));
    };
    if (row > top)
        add(top, left, row - 1, right);
    if (col > left)
        add(row, left, row, col - 1);
    if (col < right)
        add(row, col + 1, row, right);
    if (row < bottom)
        add(row + 1, left, bottom, right);
    return pieces;
}

bool hasSetEnd(Range const& r)
{
    return (r.type == RangeType::ROW && r.end_col != INT_MAX) || (r.type == RangeType::COLUMN && r.end_row != INT_MAX)
        || isBoundedBlock(r);
}

} // namespace

bool TableModel::removeCellFromSelection(int row, int col)
{
    const Range cell(row, col, RangeIndexType::MODEL);
    bool changed = false;
    bool result = false;
    for (std::size_t i = 0; i < selection.size(); ++i) {
        Range& r = selection[i];
        if (r.type == RangeType::CELL) {
            if (r.row != row || r.col != col)
                continue;
            if (r.has_main_cell)
                break;
            selection.erase(selection.begin() + std::ptrdiff_t(i));
            changed = result = true;
            break;
        }
        if (!r.containsRange(cell))
            continue;
        // The main cell stays selected, whether it is held as a cell or
        // inside a line or block.
        if (row == mainCell.row && col == mainCell.col)
            break;
        if (hasSetEnd(r)) {
            RangeVector pieces = splitAroundCell(r, row, col);
            bool const held_main = r.has_main_cell;
            selection.erase(selection.begin() + std::ptrdiff_t(i));
            for (Range& piece : pieces) {
                if (held_main && piece.containsRange(mainCell)) {
                    piece.has_main_cell = true;
                    if (piece.type == RangeType::TABLE) {
                        piece.main_cell_row = mainCell.row - piece.row;
                        piece.main_cell_col = mainCell.col - piece.col;
                    } else {
                        piece.main_cell_index =
                            piece.type == RangeType::ROW ? mainCell.col - piece.col : mainCell.row - piece.row;
                    }
                }
                cellIfSingle(piece);
                selection.push_back(std::move(piece));
            }
            changed = result = true;
            break;
        }
        if (r.type == RangeType::TABLE) {
            const BlockExclusions ex(r);
            if (has(ex.rows, row) || has(ex.cols, col)
                || std::find(ex.cells.begin(), ex.cells.end(), std::make_pair(row, col)) != ex.cells.end())
                break;
            r.excluded_rows.push_back(row);
            r.excluded_cols.push_back(col);
            changed = result = true;
            break;
        }
        // Lines: the cell is excluded, and the walk goes on to the ranges
        // after it. The answer stays false: only a removed cell range or a
        // block exclusion counts.
        std::vector<int>& excluded = r.type == RangeType::ROW ? r.excluded_cols : r.excluded_rows;
        int const index = r.type == RangeType::ROW ? col : row;
        if (has(excluded, index))
            break;
        excluded.push_back(index);
        changed = true;
    }
    if (changed)
        selectionLookup.rebuild(selection);
    return result;
}

void TableModel::resetShiftSelectInfo()
{
    shiftSelectBase.clear();
    shiftSelectHistory.clear();
    shiftSelectDirection = 4;
}

void TableModel::onMainCellChanged()
{
    Range copy = mainCell;
    copy.value = tableData.getValueModel(copy.row, copy.col);
    emit mainCellChangedSignal(copy);
}

void TableModel::refreshSelectionLookup()
{
    selectionLookup.rebuild(selection);
}

// ---- Queries ----------------------------------------------------------------------------

bool TableModel::cellInSelection(Range range)
{
    return selection.containsRange(range);
}

bool TableModel::isRowSelected(int row) const
{
    return std::any_of(selection.begin(), selection.end(),
                       [row](Range const& r) { return r.type == RangeType::ROW && r.row == row; });
}

bool TableModel::isColSelected(int col) const
{
    return std::any_of(selection.begin(), selection.end(),
                       [col](Range const& r) { return r.type == RangeType::COLUMN && r.col == col; });
}

bool TableModel::isSelectionMultiCell() const
{
    return selection.size() > 1 || (selection.size() == 1 && selection.front().type != RangeType::CELL);
}

qint64 TableModel::cellsCountedIn(Range const& r, int rows, int cols)
{
    switch (r.type) {
    case RangeType::CELL:
        return 1;
    case RangeType::ROW:
        return std::max(lastColIn(r, cols) + 1 - r.col, 0);
    case RangeType::COLUMN:
        return std::max(lastRowIn(r, rows) + 1 - r.row, 0);
    case RangeType::TABLE:
        return blockCellCount(r, rows, cols);
    case RangeType::INVALID:
        break;
    }
    return 0;
}

int TableModel::numSelectedCells()
{
    // The cells a step over the selection reaches: the lines shown (the
    // empty ones after the data included, which a write over a whole line
    // reaches too), or the stored ones where the display has not caught up
    // with them yet (a step that widened the table sets its selection before
    // the display grows): a block over stored cells counts them all. The
    // status bar's count goes by the same lines.
    int const rows = std::max(rowCount(), rowCountModel());
    int const cols = std::max(columnCount(), columnCountModel());
    qint64 total = 0;
    for (Range const& r : selection)
        total += cellsCountedIn(r, rows, cols);
    return int(std::clamp<qint64>(total, INT_MIN, INT_MAX));
}

QModelIndexList TableModel::getSelectionIndexes() const
{
    QModelIndexList out;
    int const rows = numDisplayedRows;
    int const cols = numDisplayedCols;
    auto add = [&](int r, int c) {
        if (r >= 0 && c >= 0 && r < rows && c < cols)
            out.append(createIndex(r, c));
    };
    for (Range const& r : selection) {
        switch (r.type) {
        case RangeType::CELL:
            add(r.row, r.col);
            break;
        case RangeType::ROW:
            for (int c = std::max(r.col, 0); c <= lastColIn(r, cols); ++c)
                add(r.row, c);
            break;
        case RangeType::COLUMN:
            for (int row = std::max(r.row, 0); row <= lastRowIn(r, rows); ++row)
                add(row, r.col);
            break;
        case RangeType::TABLE:
            for (int row = std::max(r.row, 0); row <= lastRowIn(r, rows); ++row) {
                for (int c = std::max(r.col, 0); c <= lastColIn(r, cols); ++c)
                    add(row, c);
            }
            break;
        case RangeType::INVALID:
            break;
        }
    }
    return out;
}

RangeSize TableModel::getSelectionSize()
{
    return sizeOfSelection(selection, selectionLookup, rowCount(), columnCount(), rowCountModel(), columnCountModel());
}

RangeSize TableModel::sizeOfSelection(RangeVector& selection, SelectionLookup& selectionLookup, int table_rows,
                                      int table_cols, int data_rows, int data_cols)
{
    RangeSize size;
    // Lines counted as in numSelectedCells: those displayed, the empty ones
    // after the data included, which a write over the selection fills too.
    int const rows = std::max(table_rows, data_rows);
    int const cols = std::max(table_cols, data_cols);
    // A dragged rectangle held as one block reads like the same rectangle of
    // single cells.
    if (selection.size() == 1 && isBoundedBlock(selection.front()) && selection.front().excluded_rows.empty()) {
        Range const& block = selection.front();
        int const bottom = lastRowIn(block, rows);
        int const right = lastColIn(block, cols);
        if (bottom >= block.row && right >= block.col) {
            RangeSize rect;
            rect.rect_rows = bottom - block.row + 1;
            rect.rect_cols = right - block.col + 1;
            return rect;
        }
    }
    stableSortRanges(selection, true);
    // The order changed, not the cells.
    selectionLookup.markBuiltFrom(selection);

    qint64 cells = 0;
    Range const* first = nullptr;
    Range const* last = nullptr;
    int width = -1;
    bool rectangle = true;
    RangeSize size_rect_of_blocks;
    for (Range const& r : selection) {
        switch (r.type) {
        case RangeType::ROW:
            ++size.num_rows;
            continue;
        case RangeType::COLUMN:
            ++size.num_cols;
            continue;
        case RangeType::TABLE:
            cells += blockCellCount(r, rows, cols);
            continue;
        case RangeType::INVALID:
            continue;
        case RangeType::CELL:
            break;
        }
        ++cells;
        // Cells in row order form a rectangle when every row starts at the
        // first cell's column and ends at the column where the first row
        // ended.
        if (!first) {
            first = last = &r;
            continue;
        }
        if (rectangle) {
            if (last->row == first->row && r.row == last->row + 1) {
                width = last->col;
                rectangle = r.col == first->col;
            } else if (r.row == last->row) {
                rectangle = r.col == last->col + 1;
            } else {
                rectangle = r.row == last->row + 1 && r.col == first->col && last->col == width;
            }
        }
        last = &r;
    }
    size.num_cells = cells;

    if (size.num_rows == 0 && size.num_cols == 0 && blocksFillARectangle(selection, size_rect_of_blocks)) {
        return size_rect_of_blocks;
    }
    if (first && rectangle && last->col == width) {
        RangeSize rect;
        rect.rect_rows = last->row - first->row + 1;
        rect.rect_cols = width - first->col + 1;
        return rect;
    }
    if (size.num_rows > 0) {
        size.num_cells = 0;
    } else if (size.num_cells > 0) {
        size.num_rows = 0;
        size.num_cols = 0;
    }
    return size;
}

bool TableModel::isMousePressed() const
{
    return !(pendingAnchorCorner.row == -1 && pendingAnchorCorner.col == -1);
}

bool TableModel::isCellSelected(int row, int col) const
{
    // Catches code that replaced or resized the selection without telling;
    // edits of ranges in place need refreshSelectionLookup().
    if (!selectionLookup.isBuiltFrom(selection))
        selectionLookup.rebuild(selection);
    return selectionLookup.contains(row, col);
}
