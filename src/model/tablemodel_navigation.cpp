// Keyboard extension and moves of the selection, the mouse-drag corners, the
// edge finders and shape comparisons of range lists, and inverting the
// selection.

#include "tablemodel.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <new>
#include <set>
#include <unordered_map>
#include <utility>

#include "memoryguard.h"

namespace {

bool isVertical(SelectionType step)
{
    return step == SelectionType::UP || step == SelectionType::DOWN || step == SelectionType::UP_BLOCK
        || step == SelectionType::DOWN_BLOCK;
}

SelectionType opposite(SelectionType step)
{
    switch (step) {
    case SelectionType::UP:
        return SelectionType::DOWN;
    case SelectionType::DOWN:
        return SelectionType::UP;
    case SelectionType::LEFT:
        return SelectionType::RIGHT;
    case SelectionType::RIGHT:
        return SelectionType::LEFT;
    case SelectionType::UP_BLOCK:
        return SelectionType::DOWN_BLOCK;
    case SelectionType::DOWN_BLOCK:
        return SelectionType::UP_BLOCK;
    case SelectionType::LEFT_BLOCK:
        return SelectionType::RIGHT_BLOCK;
    case SelectionType::RIGHT_BLOCK:
        return SelectionType::LEFT_BLOCK;
    }
    return step;
}

bool isPlaced(Range const& r)
{
    return r.type != RangeType::INVALID;
}

// Row and column -1 mean "no cell" to the setters and the drag corners, so a
// cell moved across it is put on -2 instead; a move back from -2 counts from
// -1, so that -2 moved by +1 lands on 0.
int moveSkippingUnset(int index, int delta)
{
    if (delta == 0)
        return index;
    int moved = (index == -2 && delta > 0 ? -1 : index) + delta;
    if (moved == -1)
        moved = -2;
    return moved;
}

// Exclusions name absolute rows or columns, so they travel with their range;
// the -1 entries of a block ("the whole row", "the whole column") stay.
void moveExclusions(Range& r, int rows, int cols)
{
    switch (r.type) {
    case RangeType::ROW:
        for (int& c : r.excluded_cols)
            c = moveSkippingUnset(c, cols);
        break;
    case RangeType::COLUMN:
        for (int& row : r.excluded_rows)
            row = moveSkippingUnset(row, rows);
        break;
    case RangeType::TABLE:
        for (int& row : r.excluded_rows) {
            if (row != -1)
                row = moveSkippingUnset(row, rows);
        }
        for (int& c : r.excluded_cols) {
            if (c != -1)
                c = moveSkippingUnset(c, cols);
        }
        break;
    case RangeType::CELL:
    case RangeType::INVALID:
        break;
    }
}

// Rows (columns) from `from` to `to` - 1 that are not in `taken`, which is
// sorted ascending.
template <typename Add> void forEachMissing(int from, int to, std::vector<int> const& taken, Add add)
{
    auto next = std::lower_bound(taken.begin(), taken.end(), from);
    for (int i = from; i < to; ++i) {
        while (next != taken.end() && *next < i)
            ++next;
        if (next != taken.end() && *next == i)
            continue;
        add(i);
    }
}

} // namespace

// ---- Keyboard extension ---------------------------------------------------------------

namespace {

bool isOnAxis(SelectionType step, bool vertical)
{
    return isVertical(step) == vertical;
}

// Refuses, as a failed allocation that the caller reports, a selection step
// that will take `bytes` more than the program can be given; nothing has
// changed yet.
void weighSelectionStep(std::int64_t bytes)
{
    if (!MemoryGuard::fits(bytes, MemoryGuard::availableBytes()))
        throw std::bad_alloc();
}

} // namespace

bool TableModel::selectUpOrDown(Direction direction, bool at_edge, bool by_block, bool* shrank)
{
    if (direction != Direction::UP && direction != Direction::DOWN)
        return false;
    return extendSelection(direction, at_edge, by_block, shrank);
}

bool TableModel::selectLeftOrRight(Direction direction, bool at_edge, bool by_block, bool* shrank)
{
    if (direction != Direction::LEFT && direction != Direction::RIGHT)
        return false;
    return extendSelection(direction, at_edge, by_block, shrank);
}

bool TableModel::extendSelection(Direction direction, bool at_edge, bool by_block, bool* shrank)
{
    if (shrank)
        *shrank = false;
    bool const vertical = direction == Direction::UP || direction == Direction::DOWN;
    bool const towards_start = direction == Direction::UP || direction == Direction::LEFT;
    auto const on_axis = [vertical](int d) {
        return vertical ? d == int(Direction::UP) || d == int(Direction::DOWN)
                        : d == int(Direction::LEFT) || d == int(Direction::RIGHT);
    };
    // A step on a new axis starts a new extension from the selection as it
    // stands.
    bool const fresh = !on_axis(shiftSelectDirection);

    SelectionType step = SelectionType::UP;
    switch (direction) {
    case Direction::UP:
        step = by_block ? SelectionType::UP_BLOCK : SelectionType::UP;
        break;
    case Direction::DOWN:
        step = by_block ? SelectionType::DOWN_BLOCK : SelectionType::DOWN;
        break;
    case Direction::LEFT:
        step = by_block ? SelectionType::LEFT_BLOCK : SelectionType::LEFT;
        break;
    case Direction::RIGHT:
        step = by_block ? SelectionType::RIGHT_BLOCK : SelectionType::RIGHT;
        break;
    }
    std::vector<SelectionType> history = fresh ? std::vector<SelectionType>() : shiftSelectHistory;
    RangeVector const& base = fresh ? selection : shiftSelectBase;
    // A new extension keeps a copy of the selection as its base.
    std::int64_t const base_copy = fresh ? std::int64_t(selection.size()) * std::int64_t(sizeof(Range)) : 0;
    // The pop comes first: a step back towards the edge shrinks the
    // selection even where a step that would grow it is refused.
    bool popped = false;
    bool refused = false;
    if (!history.empty() && history.back() == opposite(step)) {
        history.pop_back();
        popped = true;
    } else if (at_edge && towards_start) {
        refused = true;
    } else {
        history.push_back(step);
    }

    std::vector<int> shifts;
    std::int64_t added = 0;
    if (!refused) {
        weighSelectionStep(base_copy + std::int64_t(base.size()) * std::int64_t(sizeof(int)));
        shifts = keyboardShifts(base, history, vertical);
        added = addedByShifts(base, shifts, vertical);
        // The new selection with the work of setting it, beside the old one
        // and the base.
        weighSelectionStep(base_copy + std::int64_t(base.size()) * std::int64_t(sizeof(int))
                           + selectionBytes(std::int64_t(base.size()) + added));
    } else {
        weighSelectionStep(base_copy);
    }

    // What a step refused memory halfway puts back.
    RangeVector previous_base;
    std::vector<SelectionType> previous_history;
    int const previous_direction = shiftSelectDirection;
    if (fresh) {
        previous_base = std::move(shiftSelectBase);
        shiftSelectBase = selection;
    }
    previous_history = std::exchange(shiftSelectHistory, std::move(history));
    shiftSelectDirection = int(direction);
    if (refused)
        return false;
    try {
        setSelection(extendedRanges(shiftSelectBase, shifts, vertical), false);
    } catch (...) {
        shiftSelectHistory = std::move(previous_history);
        shiftSelectDirection = previous_direction;
        if (fresh)
            shiftSelectBase = std::move(previous_base);
        throw;
    }
    if (shrank && popped)
        *shrank = true;
    return true;
}

std::vector<int> TableModel::keyboardShifts(RangeVector const& base, std::vector<SelectionType> const& history,
                                            bool vertical) const
{
    int const last = std::max((vertical ? rowCount() : columnCount()) - 1, 0);
    std::vector<int> shifts;
    shifts.reserve(base.size());
    for (Range const& b : base) {
        // Each range follows the steps from its own position: a block step
        // may carry different ranges different distances.
        Range probe = b;
        int& at = vertical ? probe.row : probe.col;
        for (SelectionType step : history) {
            if (!isOnAxis(step, vertical))
                continue;
            switch (step) {
            case SelectionType::UP:
            case SelectionType::LEFT:
                --at;
                break;
            case SelectionType::DOWN:
            case SelectionType::RIGHT:
                ++at;
                break;
            case SelectionType::UP_BLOCK:
                getNextBlockLocation(probe, probe, Direction::UP);
                break;
            case SelectionType::DOWN_BLOCK:
                getNextBlockLocation(probe, probe, Direction::DOWN);
                break;
            case SelectionType::LEFT_BLOCK:
                getNextBlockLocation(probe, probe, Direction::LEFT);
                break;
            case SelectionType::RIGHT_BLOCK:
                getNextBlockLocation(probe, probe, Direction::RIGHT);
                break;
            }
            at = std::clamp(at, 0, last);
        }
        shifts.push_back(at - (vertical ? b.row : b.col));
    }
    return shifts;
}

namespace {

// Whether a range spans the axis with an extent of its own: column and table
// ranges down the rows, row and table ranges across the columns.
bool spansAxis(Range const& r, bool vertical)
{
    return r.type == RangeType::TABLE || r.type == (vertical ? RangeType::COLUMN : RangeType::ROW);
}

// From this many lines stepped onto, a cell grows by one block over them
// rather than by a copy per line: a step by a block from the end of a long
// column made a range per row, a million of them on a million rows, each a
// few hundred bytes to make, set and sort. The same cells are selected, and
// the status bar reads a cell with its block as the cells they hold. (Lines
// across the axis still grow a copy per line: the status bar counts them.)
constexpr int kCopiesAsBlock = 1024;

// The block over the lines from `from` to `to` in the cell's column (row)
// that a copy of the cell per line would cover.
Range blockOfCopies(Range const& cell, int from, int to, bool vertical)
{
    Range block(RangeType::TABLE, cell.index_type);
    block.row = vertical ? from : cell.row;
    block.col = vertical ? cell.col : from;
    block.end_row = vertical ? to : cell.row;
    block.end_col = vertical ? cell.col : to;
    return block;
}

} // namespace

std::int64_t TableModel::addedByShifts(RangeVector const& base, std::vector<int> const& shifts, bool vertical)
{
    std::int64_t added = 0;
    for (std::size_t i = 0; i < base.size() && i < shifts.size(); ++i) {
        int const d = shifts[i];
        if (d == 0)
            continue;
        Range const& b = base[i];
        int const end = vertical ? b.end_row : b.end_col;
        if (spansAxis(b, vertical))
            added += end == INT_MAX && d > 0 ? 0 : 1;
        else if (b.type == RangeType::CELL && std::abs(std::int64_t(d)) >= kCopiesAsBlock)
            added += 1;
        else
            added += std::abs(std::int64_t(d));
    }
    return added;
}

RangeVector TableModel::extendedRanges(RangeVector const& base, std::vector<int> const& shifts, bool vertical)
{
    RangeVector result = base;
    result.reserve(base.size() + std::size_t(addedByShifts(base, shifts, vertical)));
    for (std::size_t i = 0; i < base.size() && i < shifts.size(); ++i) {
        Range const& b = base[i];
        int const d = shifts[i];
        if (d == 0)
            continue;
        int const sign = d < 0 ? -1 : 1;
        int const start = vertical ? b.row : b.col;
        int const end = vertical ? b.end_row : b.end_col;
        auto moved = [&](int from, int to) {
            Range copy = b;
            (vertical ? copy.row : copy.col) = from;
            (vertical ? copy.end_row : copy.end_col) = to;
            copy.has_main_cell = false;
            result.push_back(std::move(copy));
        };
        // A range with a set end grows by one copy that spans the lines
        // stepped onto, not by a copy per step; the two do not overlap, so
        // that no cell is counted twice. A range that runs to the table's
        // end holds every line after its start already: a step towards the
        // end adds nothing, a step towards the start one range over the
        // lines stepped onto (a copy per line would be a copy of the whole
        // line for every line of the table).
        if (spansAxis(b, vertical)) {
            if (end == INT_MAX) {
                if (d < 0)
                    moved(start + d, start - 1);
            } else {
                moved(d > 0 ? end + 1 : start + d, d > 0 ? end + d : start - 1);
            }
            continue;
        }
        if (b.type == RangeType::CELL && d * sign >= kCopiesAsBlock) {
            result.push_back(blockOfCopies(b, d > 0 ? start + 1 : start + d, d > 0 ? start + d : start - 1, vertical));
            continue;
        }
        for (int k = 1; k <= d * sign; ++k) {
            Range copy = b;
            (vertical ? copy.row : copy.col) += k * sign;
            copy.has_main_cell = false;
            result.push_back(std::move(copy));
        }
    }
    return result;
}

bool TableModel::selectUpOrDown(RangeVector& base, std::vector<SelectionType> history)
{
    return replayExtension(base, history, true);
}

bool TableModel::selectLeftOrRight(RangeVector& base, std::vector<SelectionType> history)
{
    return replayExtension(base, history, false);
}

bool TableModel::replayExtension(RangeVector const& base, std::vector<SelectionType> const& history, bool vertical)
{
    std::vector<int> const shifts = keyboardShifts(base, history, vertical);
    weighSelectionStep(selectionBytes(std::int64_t(base.size()) + addedByShifts(base, shifts, vertical)));
    setSelection(extendedRanges(base, shifts, vertical), false);
    return true;
}

// ---- Moves ------------------------------------------------------------------------------

void TableModel::moveSelectionRelative(int rows, int cols)
{
    rows = std::max(rows, -mainCell.row);
    cols = std::max(cols, -mainCell.col);
    if (rows > 0)
        rows = std::min(rows, rowCount() - mainCell.row - 1);
    if (cols > 0)
        cols = std::min(cols, columnCount() - mainCell.col - 1);

    for (Range& r : selection) {
        switch (r.type) {
        case RangeType::CELL:
            r.row = moveSkippingUnset(r.row, rows);
            r.col = moveSkippingUnset(r.col, cols);
            break;
        case RangeType::ROW:
        case RangeType::COLUMN:
        case RangeType::TABLE:
            // Main-cell offsets are relative to the start and stay; set
            // extents travel with the start.
            r.row += rows;
            r.col += cols;
            if (r.end_row != INT_MAX)
                r.end_row += rows;
            if (r.end_col != INT_MAX)
                r.end_col += cols;
            moveExclusions(r, rows, cols);
            break;
        case RangeType::INVALID:
            break;
        }
    }
    mainCell.row += rows;
    mainCell.col += cols;
    selectionLookup.rebuild(selection);
    onMainCellChanged();
    ++selectionRevisionNumber;
    emit selectionChangedSignal();
}

void TableModel::moveSelectionVertically(RangeVector& ranges, int offset)
{
    // The main cell moves with the ranges that hold it. The model's own may
    // be another step's: an undo step redone after the steps before it were
    // redone finds their selection, whose main cell moved by the offset may
    // lie before the table.
    Range cell = mainCellNamedBy(ranges);
    cell.row += offset;
    RangeVector moved = ranges;
    for (Range& r : moved) {
        if (!isPlaced(r))
            continue;
        r.row += offset;
        if (r.end_row != INT_MAX)
            r.end_row += offset;
        moveExclusions(r, offset, 0);
    }
    setSelection(cell, moved);
}

void TableModel::moveSelectionHorizontally(RangeVector& ranges, int offset)
{
    Range cell = mainCellNamedBy(ranges);
    cell.col += offset;
    RangeVector moved = ranges;
    for (Range& r : moved) {
        if (!isPlaced(r))
            continue;
        r.col += offset;
        if (r.end_col != INT_MAX)
            r.end_col += offset;
        moveExclusions(r, 0, offset);
    }
    setSelection(cell, moved);
}

// ---- Drag corners ---------------------------------------------------------------------------

bool TableModel::setPendingSelectionCorner(Range const& corner, bool start)
{
    if (start) {
        pendingMovingCorner.row = -1;
        pendingMovingCorner.col = -1;
        pendingAnchorCorner = corner;
        ++selectionRevisionNumber;
        emit selectionSizeChangedSignal(getSelectionSize());
        return true;
    }
    if (corner == pendingMovingCorner)
        return false;
    pendingMovingCorner = corner;
    emit newPendingSelectionCornerSignal(Range(corner));

    RangeSize size = getSelectionSize();
    int const dr = std::abs(pendingMovingCorner.row - pendingAnchorCorner.row);
    int const dc = std::abs(pendingMovingCorner.col - pendingAnchorCorner.col);
    if (size.num_cells == 1 && dr == 0 && dc == 0) {
        size = RangeSize();
        size.num_cells = 1;
    } else {
        size.num_cells = 0;
        size.rect_rows = dr + 1;
        size.rect_cols = dc + 1;
    }
    ++selectionRevisionNumber;
    emit selectionSizeChangedSignal(size);
    return true;
}

void TableModel::setPendingCorners(Range anchor, Range moving)
{
    pendingAnchorCorner = std::move(anchor);
    pendingMovingCorner = std::move(moving);
}

// ---- Edge finders -----------------------------------------------------------------------------

namespace {

// The finders' answers, which do not depend on the order of the ranges.
// The first line (row when vertical) that the ranges occupy; INT_MAX for
// none.
int firstLineOf(RangeVector const& ranges, bool vertical)
{
    int first = INT_MAX;
    for (Range const& r : ranges) {
        if (isPlaced(r))
            first = std::min(first, vertical ? r.row : r.col);
    }
    return first;
}

// The last line (row when vertical) that the ranges occupy, from 0, in a
// table of `count` such lines; a range that runs to the end answers the
// last line, unless skip_whole passes it over.
int lastLineOf(RangeVector const& ranges, bool vertical, int count, bool skip_whole)
{
    RangeType const line = vertical ? RangeType::ROW : RangeType::COLUMN;
    int last = 0;
    for (Range const& r : ranges) {
        if (r.type == RangeType::INVALID)
            continue;
        int const start = vertical ? r.row : r.col;
        if (r.type == RangeType::CELL || r.type == line) {
            last = std::max(last, start);
            continue;
        }
        int const end = vertical ? r.end_row : r.end_col;
        if (end != INT_MAX)
            last = std::max(last, std::min(end, std::max(count - 1, start)));
        else if (!skip_whole)
            return count - 1;
    }
    return last;
}

} // namespace

int TableModel::findTopOccupiedRow(RangeVector& ranges) const
{
    std::sort(ranges.begin(), ranges.end(), sortRangeRowAscending);
    return firstLineOf(ranges, true);
}

int TableModel::findTopOccupiedRow() const
{
    return firstLineOf(selection, true);
}

int TableModel::findLeftmostOccupiedCol(RangeVector& ranges) const
{
    if (ranges.empty())
        ranges = selection;
    std::sort(ranges.begin(), ranges.end(), sortRangeColAscending);
    return firstLineOf(ranges, false);
}

int TableModel::findLeftmostOccupiedCol() const
{
    return firstLineOf(selection, false);
}

int TableModel::findBottomOccupiedRow(RangeVector& ranges, bool skip_whole) const
{
    std::sort(ranges.begin(), ranges.end(), sortRangeRowAscending);
    return lastLineOf(ranges, true, rowCountModel(), skip_whole);
}

int TableModel::findBottomOccupiedRow(bool skip_whole) const
{
    return lastLineOf(selection, true, rowCountModel(), skip_whole);
}

int TableModel::findRightmostOccupiedCol(RangeVector& ranges, bool skip_whole) const
{
    std::sort(ranges.begin(), ranges.end(), sortRangeColAscending);
    return lastLineOf(ranges, false, columnCountModel(), skip_whole);
}

int TableModel::findRightmostOccupiedCol(bool skip_whole) const
{
    return lastLineOf(selection, false, columnCountModel(), skip_whole);
}

// ---- Shapes -----------------------------------------------------------------------------------------

RangeVector TableModel::getRelativeRangeVector(RangeVector ranges) const
{
    // Nothing has no shape; without this the column finder would answer the
    // selection's leftmost column for an empty list.
    if (ranges.empty())
        return ranges;
    int const top = findTopOccupiedRow(ranges);
    int const left = findLeftmostOccupiedCol(ranges);
    for (Range& r : ranges) {
        if (!isPlaced(r))
            continue;
        r.row -= top;
        r.col -= left;
    }
    return ranges;
}

bool TableModel::areRangeVectorsSameShape(RangeVector& a, RangeVector& b) const
{
    if (a.size() != b.size())
        return false;
    RangeVector ra = getRelativeRangeVector(a);
    RangeVector rb = getRelativeRangeVector(b);
    auto order = [](RangeVector& v) {
        std::stable_sort(v.begin(), v.end(), sortRangeColAscending);
        std::stable_sort(v.begin(), v.end(), sortRangeRowAscending);
    };
    order(ra);
    order(rb);
    for (std::size_t i = 0; i < ra.size(); ++i) {
        if (ra[i] != rb[i])
            return false;
    }
    return true;
}

namespace {

void shiftToZero(std::vector<int>& lines)
{
    if (lines.empty())
        return;
    int const first = lines.front();
    for (int& i : lines)
        i -= first;
}

} // namespace

bool TableModel::areRangeVectorsSameShapeRowWise(RangeVector& a, RangeVector& b) const
{
    std::vector<int> rows_a;
    std::vector<int> rows_b;
    getOrderedSetOfRows(rows_a, a, RangeIndexType::MODEL);
    getOrderedSetOfRows(rows_b, b, RangeIndexType::MODEL);
    shiftToZero(rows_a);
    shiftToZero(rows_b);
    return rows_a == rows_b;
}

bool TableModel::areRangeVectorsSameShapeColWise(RangeVector& a, RangeVector& b) const
{
    std::vector<int> cols_a;
    std::vector<int> cols_b;
    getOrderedSetOfCols(cols_a, a, RangeIndexType::MODEL);
    getOrderedSetOfCols(cols_b, b, RangeIndexType::MODEL);
    shiftToZero(cols_a);
    shiftToZero(cols_b);
    return cols_a == cols_b;
}

// ---- Inverting ----------------------------------------------------------------------------------------

namespace {

// The selection split by kind, each kind keeping the selection's order.
struct RangesByKind {
    std::vector<Range const*> cells;
    std::vector<Range const*> rows;
    std::vector<Range const*> cols;
    std::vector<Range const*> tables;

    explicit RangesByKind(RangeVector const& ranges)
    {
        for (Range const& r : ranges) {
            switch (r.type) {
            case RangeType::CELL:
                cells.push_back(&r);
                break;
            case RangeType::ROW:
                rows.push_back(&r);
                break;
            case RangeType::COLUMN:
                cols.push_back(&r);
                break;
            case RangeType::TABLE:
                tables.push_back(&r);
                break;
            case RangeType::INVALID:
                break;
            }
        }
    }
};

bool hasBoundedEnd(Range const& r)
{
    switch (r.type) {
    case RangeType::ROW:
        return r.end_col != INT_MAX;
    case RangeType::COLUMN:
        return r.end_row != INT_MAX;
    case RangeType::TABLE:
        return isBoundedBlock(r);
    case RangeType::CELL:
    case RangeType::INVALID:
        break;
    }
    return false;
}

Range lineRange(RangeType type, int row, int col)
{
    Range line(type, RangeIndexType::MODEL);
    line.row = row;
    line.col = col;
    return line;
}

} // namespace

namespace {

// The cells a bounded line or block reaches in a table of rows x cols, its
// exclusions not taken off.
std::int64_t cellsReached(Range const& r, int rows, int cols)
{
    std::int64_t const down = std::int64_t(lastRowIn(r, rows)) - std::max(r.row, 0) + 1;
    std::int64_t const across = std::int64_t(lastColIn(r, cols)) - std::max(r.col, 0) + 1;
    return std::max<std::int64_t>(down, 0) * std::max<std::int64_t>(across, 0);
}

} // namespace

namespace {

// A stretch of selected (or to be selected) positions along the inverted
// axis, first to last, on one line across it: a column when inverting by
// rows, a row when inverting by columns.
//
// Taken stretches may run over several lines across, line to line_last
// (INT_MIN: line alone): a block gives one for all its lines.
struct Span {
    int line;
    int first;
    int last;
    int line_last = INT_MIN;
};

int lastLineOf(Span const& span)
{
    return span.line_last == INT_MIN ? span.line : span.line_last;
}

// The positions of a range with a set end that its exclusions cut out, in
// the axes of an inversion: on every line, on some lines, whole lines.
struct CutPositions {
    std::vector<int> everywhere;
    std::map<int, std::vector<int>> on_line;
    std::set<int> whole_lines;

    CutPositions(Range const& r, bool by_rows)
    {
        auto add = [&](int row, int col) {
            int const line = by_rows ? col : row;
            int const at = by_rows ? row : col;
            if (line == -1 && at == -1)
                return;
            if (at == -1)
                whole_lines.insert(line);
            else if (line == -1)
                everywhere.push_back(at);
            else
                on_line[line].push_back(at);
        };
        if (r.type == RangeType::ROW) {
            for (int col : r.excluded_cols)
                add(r.row, col);
        } else if (r.type == RangeType::COLUMN) {
            for (int row : r.excluded_rows)
                add(row, r.col);
        } else {
            for (std::size_t i = 0; i < r.excluded_rows.size() && i < r.excluded_cols.size(); ++i)
                add(r.excluded_rows[i], r.excluded_cols[i]);
        }
        std::sort(everywhere.begin(), everywhere.end());
        for (auto& [line, list] : on_line) {
            list.insert(list.end(), everywhere.begin(), everywhere.end());
            std::sort(list.begin(), list.end());
        }
    }
};

// The stretches of from..to left between the sorted positions `cut`, over
// the lines line..line_last.
void addUncut(std::vector<Span>& spans, int line, int line_last, int from, int to, std::vector<int> const& cut)
{
    int next = from;
    for (int at : cut) {
        if (at < next || at > to)
            continue;
        if (at > next)
            spans.push_back({line, next, at - 1, line_last});
        next = at + 1;
    }
    if (next <= to)
        spans.push_back({line, next, to, line_last});
}

bool spanBefore(Span const& a, Span const& b)
{
    return a.line < b.line || (a.line == b.line && a.first < b.first);
}

// The selection read for an inversion along one axis. Cells and every line
// or block with a set end give the spans they hold on the lines across (one
// for all its lines, or, where exclusions cut it, one for each run of lines
// cut alike, split where they cut); whole lines
// of the axis, lines across it and unbounded blocks are kept as they come.
struct InversionInput {
    std::vector<Span> taken;
    // The positions before a line across that starts further along (a
    // column range when inverting by rows): selected by the inversion.
    std::vector<Span> before;
    std::vector<int> whole_lines;
    int whole_lines_start = INT_MAX;
    std::vector<Range const*> blocks;

    InversionInput(RangeVector const& selection, bool by_rows, int rows, int cols, int first)
    {
        auto add = [&](int row, int col, int row_last) {
            if (by_rows)
                taken.push_back({col, row, row_last});
            else
                taken.push_back({row, col, col});
        };
        for (Range const& r : selection) {
            if (hasBoundedEnd(r)) {
                int const last_row = lastRowIn(r, rows);
                int const last_col = lastColIn(r, cols);
                bool const cut = !r.excluded_rows.empty() || !r.excluded_cols.empty();
                int const line_first = std::max(by_rows ? r.col : r.row, 0);
                int const line_end = by_rows ? last_col : last_row;
                int const from = std::max(by_rows ? r.row : r.col, 0);
                int const to = by_rows ? last_row : last_col;
                if (from > to || line_first > line_end)
                    continue;
                if (!cut) {
                    taken.push_back({line_first, from, to, line_end});
                    continue;
                }
                // Runs of lines that the exclusions cut alike go as one.
                CutPositions const cuts(r, by_rows);
                int run = line_first;
                auto flush = [&](int before) {
                    if (run < before)
                        addUncut(taken, run, before - 1, from, to, cuts.everywhere);
                };
                std::set<int> special = cuts.whole_lines;
                for (auto const& entry : cuts.on_line)
                    special.insert(entry.first);
                for (auto it = special.lower_bound(line_first); it != special.end() && *it <= line_end; ++it) {
                    flush(*it);
                    auto const cut_here = cuts.on_line.find(*it);
                    if (!cuts.whole_lines.count(*it) && cut_here != cuts.on_line.end())
                        addUncut(taken, *it, INT_MIN, from, to, cut_here->second);
                    run = *it + 1;
                }
                flush(line_end + 1);
                continue;
            }
            switch (r.type) {
            case RangeType::CELL:
                add(r.row, r.col, r.row);
                break;
            case RangeType::ROW:
            case RangeType::COLUMN:
                if ((r.type == RangeType::ROW) == by_rows) {
                    whole_lines.push_back(by_rows ? r.row : r.col);
                    whole_lines_start = std::min(whole_lines_start, by_rows ? r.col : r.row);
                } else if ((by_rows ? r.row : r.col) > first) {
                    before.push_back({by_rows ? r.col : r.row, first, (by_rows ? r.row : r.col) - 1});
                }
                break;
            case RangeType::TABLE:
                blocks.push_back(&r);
                break;
            case RangeType::INVALID:
                break;
            }
        }
        std::sort(taken.begin(), taken.end(), spanBefore);
        std::sort(before.begin(), before.end(), spanBefore);
        std::sort(whole_lines.begin(), whole_lines.end());
        // Blocks in the order of their line across, as the lines they give
        // are listed.
        std::stable_sort(blocks.begin(), blocks.end(), [by_rows](Range const* a, Range const* b) {
            return by_rows ? a->col < b->col : a->row < b->row;
        });
    }

    // The ranges the inversion makes, at most: the stretches around the
    // taken ones, the stretches before lines across, every line of the axis
    // but one when whole lines are selected, and the lines before blocks.
    // Beside such lines a lone block goes back to cells: one per line of
    // the axis on each line across that holds stretches.
    // `line_spans` counts a stretch on each line a span runs over.
    static std::int64_t rangesMade(std::int64_t spans, std::int64_t line_spans, std::int64_t befores, bool lines,
                                   std::int64_t axis_lines, std::int64_t before_blocks)
    {
        std::int64_t const beside_lines = lines || before_blocks > 0 ? axis_lines * (line_spans + befores) : 0;
        return 2 * spans + befores + (lines ? axis_lines : 0) + before_blocks + beside_lines + 1;
    }
};

// Whether a range of the inverse holds the cell.
bool holdsCell(Range const& r, int row, int col)
{
    switch (r.type) {
    case RangeType::CELL:
        return r.row == row && r.col == col;
    case RangeType::ROW:
        return r.row == row && r.col <= col && col <= r.end_col;
    case RangeType::COLUMN:
        return r.col == col && r.row <= row && row <= r.end_row;
    case RangeType::TABLE:
        return r.row <= row && row <= r.end_row && r.col <= col && col <= r.end_col;
    case RangeType::INVALID:
        break;
    }
    return false;
}

} // namespace

std::int64_t TableModel::invertSelectionBytes(bool by_rows) const
{
    int const rows = rowCountModel();
    int const cols = columnCountModel();
    std::int64_t const lines = by_rows ? rows : cols;
    // Counted as the input will hold them, without making them: a line or
    // block with a set end gives one stretch for all its lines, or, cut by
    // exclusions, a stretch per piece of each run of lines cut alike.
    std::int64_t spans = 0;
    std::int64_t line_spans = 0;
    std::int64_t befores = 0;
    std::int64_t before_blocks = 0;
    std::int64_t blocks = 0;
    std::int64_t whole_lines = 0;
    bool lines_selected = false;
    for (Range const& range : selection) {
        if (hasBoundedEnd(range)) {
            bool const cut = !range.excluded_rows.empty() || !range.excluded_cols.empty();
            std::int64_t const across = by_rows ? std::int64_t(lastColIn(range, cols)) - std::max(range.col, 0) + 1
                                                : std::int64_t(lastRowIn(range, rows)) - std::max(range.row, 0) + 1;
            line_spans += cut ? cellsReached(range, rows, cols) : std::max<std::int64_t>(across, 0);
            if (!cut) {
                spans += cellsReached(range, rows, cols) > 0 ? 1 : 0;
                continue;
            }
            CutPositions const cuts(range, by_rows);
            std::int64_t const pieces = std::int64_t(cuts.everywhere.size()) + 1;
            spans += (std::int64_t(cuts.on_line.size() + cuts.whole_lines.size()) + 1) * pieces;
            for (auto const& entry : cuts.on_line)
                spans += std::int64_t(entry.second.size());
            continue;
        }
        if (range.type == RangeType::CELL) {
            ++spans;
            ++line_spans;
        } else if (range.type == (by_rows ? RangeType::ROW : RangeType::COLUMN)) {
            lines_selected = true;
            ++whole_lines;
        } else if (range.type == RangeType::TABLE) {
            ++blocks;
            before_blocks += std::max(by_rows ? range.row : range.col, 0);
        } else if (range.type != RangeType::INVALID) {
            ++befores;
        }
    }
    std::int64_t const inverse =
        InversionInput::rangesMade(spans, line_spans, befores, lines_selected, lines, before_blocks);
    constexpr auto range_bytes = std::int64_t(sizeof(Range));
    // The input's stretches and lists (a place for each selected line of the
    // axis and each block, none for the lines of the table) stay to the end;
    // on top of them the inverse as it grows (twice its size while it moves)
    // and as it is set, with the look-up of stretches merged across lines.
    std::int64_t const input = (spans + befores) * std::int64_t(sizeof(Span)) * 2
        + whole_lines * std::int64_t(sizeof(int)) + blocks * std::int64_t(sizeof(void*));
    std::int64_t const merging = spans * 48;
    return input + merging + std::max(2 * inverse * range_bytes, selectionBytes(inverse));
}

void TableModel::invertSelectionByRowsHeaderExcluded()
{
    invertSelectionAlong(true);
}

void TableModel::invertSelectionByColumnsHeaderExcluded()
{
    invertSelectionAlong(false);
}

void TableModel::invertSelectionAlong(bool by_rows)
{
    int const rows = rowCountModel();
    int const cols = columnCountModel();
    int const first = by_rows ? numVisibleHeaderRows : numHeaderCols;
    int const end = by_rows ? rows : cols;
    const InversionInput input(selection, by_rows, rows, cols, first);

    // Each line across that holds taken stretches or has a stretch before a
    // line across gets the positions from `first` on that are not taken,
    // together with those before; each stretch of them is one range: a
    // cell, or a block one line wide, which grows across when the next line
    // has the same stretch.
    RangeVector inverted;
    auto makeCell = [&](int line, int at) {
        return by_rows ? Range(at, line, RangeIndexType::MODEL) : Range(line, at, RangeIndexType::MODEL);
    };
    std::unordered_map<std::uint64_t, std::size_t> open_blocks;
    // Over the lines line..last, which stretch alike. A stretch of one
    // position is a block too while it is built (a cell per line made a
    // range for each row of a long table); those left one cell become cells.
    auto addStretch = [&](int line, int last, int from, int to) {
        std::uint64_t const key = (std::uint64_t(std::uint32_t(from)) << 32) | std::uint32_t(to);
        auto const found = open_blocks.find(key);
        if (found != open_blocks.end()) {
            Range& block = inverted[found->second];
            int& block_end = by_rows ? block.end_col : block.end_row;
            if (block_end == line - 1) {
                block_end = last;
                return;
            }
        }
        Range block(RangeType::TABLE, RangeIndexType::MODEL);
        block.row = by_rows ? from : line;
        block.col = by_rows ? line : from;
        block.end_row = by_rows ? to : last;
        block.end_col = by_rows ? last : to;
        open_blocks[key] = inverted.size();
        inverted.push_back(std::move(block));
    };

    // The lines of the axis that the inverse selects (the lines not
    // selected, and those before each block) take in, when the selection is
    // normalized, the cells of the inverse that lie on them at or after
    // their start, which then no longer count as cells. The stretches leave
    // those positions out, so that the status bar counts what it counted
    // for the same cells one by one; the lines hold them anyway.
    std::vector<std::pair<int, int>> block_reach;
    for (Range const* t : input.blocks)
        block_reach.emplace_back(by_rows ? t->col : t->row, by_rows ? t->row : t->col);
    std::sort(block_reach.begin(), block_reach.end());
    for (std::size_t i = 1; i < block_reach.size(); ++i)
        block_reach[i].second = std::max(block_reach[i].second, block_reach[i - 1].second);
    // The lines line..last lie on the same side of whole_lines_start and
    // past the same blocks.
    auto withoutWholeLines = [&](int line, int last, int from, int to) {
        if (input.whole_lines.empty() || input.whole_lines_start > line) {
            addStretch(line, last, from, to);
            return;
        }
        // Only the selected lines of the axis and what lies outside the
        // data lines stay.
        if (from < first)
            addStretch(line, last, from, std::min(to, first - 1));
        auto selected = std::lower_bound(input.whole_lines.begin(), input.whole_lines.end(), std::max(from, first));
        while (selected != input.whole_lines.end() && *selected <= std::min(to, end - 1)) {
            int const run_first = *selected;
            int run_last = run_first;
            for (++selected;
                 selected != input.whole_lines.end() && *selected <= std::min(to, end - 1) && *selected <= run_last + 1;
                 ++selected)
                run_last = *selected;
            addStretch(line, last, run_first, run_last);
        }
        if (to >= end)
            addStretch(line, last, std::max(from, end), to);
    };
    auto addUnheld = [&](int line, int last, int from, int to) {
        auto const reached = std::upper_bound(block_reach.begin(), block_reach.end(), std::make_pair(line, INT_MAX));
        int const reach = reached == block_reach.begin() ? first : std::max(first, std::prev(reached)->second);
        if (from < first)
            withoutWholeLines(line, last, from, std::min(to, first - 1));
        if (std::max(from, reach) <= to)
            withoutWholeLines(line, last, std::max(from, reach), to);
    };

    // The main cell is where the inverse begins: the first position left
    // free on the first line of taken cells, else the first line of the
    // axis not selected, else the first line across with positions before
    // it, else the first block's.
    int main_line = -1;
    int main_at = -1;
    bool main_on_whole_line = false;

    // The lines are walked in runs along which nothing changes: the taken
    // stretches on them, the stretches before lines across, the blocks
    // passed and the side of the first whole line. Each run makes what its
    // first line makes, over all its lines.
    std::vector<int> bounds;
    bounds.reserve(2 * (input.taken.size() + input.before.size()) + block_reach.size() + 1);
    for (Span const& span : input.taken) {
        bounds.push_back(span.line);
        if (lastLineOf(span) < INT_MAX)
            bounds.push_back(lastLineOf(span) + 1);
    }
    for (Span const& span : input.before) {
        bounds.push_back(span.line);
        if (span.line < INT_MAX)
            bounds.push_back(span.line + 1);
    }
    for (auto const& reached : block_reach)
        bounds.push_back(reached.first);
    if (!input.whole_lines.empty())
        bounds.push_back(input.whole_lines_start);
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());

    std::vector<Span> stretches;
    std::vector<Span> active;
    auto taken = input.taken.begin();
    auto before = input.before.begin();
    for (std::size_t b = 0; b < bounds.size(); ++b) {
        int const line = bounds[b];
        int const last = b + 1 < bounds.size() ? bounds[b + 1] - 1 : line;
        active.erase(
            std::remove_if(active.begin(), active.end(), [line](Span const& span) { return lastLineOf(span) < line; }),
            active.end());
        bool added = false;
        for (; taken != input.taken.end() && taken->line <= line; ++taken) {
            active.push_back(*taken);
            added = true;
        }
        if (added)
            std::sort(active.begin(), active.end(), [](Span const& x, Span const& y) { return x.first < y.first; });
        stretches.clear();
        if (!active.empty()) {
            int next = first;
            for (Span const& span : active) {
                if (span.first > next && next < end)
                    stretches.push_back({line, next, std::min(span.first, end) - 1});
                if (span.last >= next)
                    next = span.last == INT_MAX ? INT_MAX : span.last + 1;
            }
            if (next < end)
                stretches.push_back({line, next, end - 1});
            if (main_line < 0 && !stretches.empty()) {
                main_line = line;
                main_at = stretches.front().first;
            }
        }
        for (; before != input.before.end() && before->line <= line; ++before) {
            if (before->line == line)
                stretches.push_back(*before);
        }
        std::sort(stretches.begin(), stretches.end(), spanBefore);
        // Overlapping and touching stretches become one.
        int from = 0;
        int to = -2;
        for (Span const& span : stretches) {
            if (to >= from && span.first <= to + 1) {
                to = std::max(to, span.last);
                continue;
            }
            if (to >= from)
                addUnheld(line, last, from, to);
            from = span.first;
            to = span.last;
        }
        if (to >= from)
            addUnheld(line, last, from, to);
    }

    if (!input.whole_lines.empty()) {
        int const start = input.whole_lines_start;
        forEachMissing(first, end, input.whole_lines, [&](int line) {
            if (main_line < 0) {
                main_line = line;
                main_at = start;
                main_on_whole_line = true;
            }
            inverted.push_back(lineRange(by_rows ? RangeType::ROW : RangeType::COLUMN, by_rows ? line : start,
                                         by_rows ? start : line));
        });
    }
    if (main_line < 0 && !input.before.empty()) {
        auto const lowest = std::min_element(input.before.begin(), input.before.end(),
                                             [](Span const& a, Span const& b) { return a.line < b.line; });
        main_line = lowest->line;
        main_at = first;
    }
    for (Range const* t : input.blocks) {
        int const across = by_rows ? t->col : t->row;
        for (int line = first; line < (by_rows ? t->row : t->col); ++line) {
            if (main_line < 0) {
                main_line = line;
                main_at = across;
                main_on_whole_line = true;
            }
            inverted.push_back(lineRange(by_rows ? RangeType::ROW : RangeType::COLUMN, by_rows ? line : t->row,
                                         by_rows ? t->col : line));
        }
    }

    for (Range& r : inverted) {
        if (r.type == RangeType::TABLE && r.row == r.end_row && r.col == r.end_col)
            r = makeCell(by_rows ? r.col : r.row, by_rows ? r.row : r.col);
    }
    if (inverted.empty()) {
        replaceByInverted(inverted);
        return;
    }
    // The status bar reads a lone block as a rectangle, and cells one by one
    // as a rectangle when they fill one of two rows or more, beside lines or
    // not. One block and no cells therefore stays a block only when it is
    // the whole inverse and two rows high; otherwise it goes back to its
    // cells, as many as the inverse's lines or the selection's cells.
    auto const blocks_made =
        std::count_if(inverted.begin(), inverted.end(), [](Range const& r) { return r.type == RangeType::TABLE; });
    auto const cells_made =
        std::count_if(inverted.begin(), inverted.end(), [](Range const& r) { return r.type == RangeType::CELL; });
    auto const lone_block =
        std::find_if(inverted.begin(), inverted.end(), [](Range const& r) { return r.type == RangeType::TABLE; });
    if (blocks_made == 1 && cells_made == 0 && (inverted.size() > 1 || lone_block->row == lone_block->end_row)) {
        Range const block = *lone_block;
        inverted.erase(lone_block);
        for (int row = block.row; row <= block.end_row; ++row) {
            for (int col = block.col; col <= block.end_col; ++col)
                inverted.emplace_back(row, col, RangeIndexType::MODEL);
        }
    }
    // Lines of the axis hold the main cell at (line, start); stretches at
    // (at, line) by rows. Both are cells of the inverse.
    int const main_row =
        by_rows ? (main_on_whole_line ? main_line : main_at) : (main_on_whole_line ? main_at : main_line);
    int const main_col =
        by_rows ? (main_on_whole_line ? main_at : main_line) : (main_on_whole_line ? main_line : main_at);
    for (Range& r : inverted) {
        if (!holdsCell(r, main_row, main_col))
            continue;
        r.has_main_cell = true;
        r.main_cell_index = r.type == RangeType::ROW ? main_col - r.col : main_row - r.row;
        r.main_cell_row = main_row - r.row;
        r.main_cell_col = main_col - r.col;
        break;
    }
    setSelection(std::move(inverted), true);
}

void TableModel::replaceByInverted(RangeVector& inverted)
{
    if (inverted.empty()) {
        Range origin(0, 0, RangeIndexType::MODEL);
        setSelection(origin);
        return;
    }
    // The first new range takes the main cell at its first cell.
    Range& head = inverted.front();
    head.has_main_cell = true;
    head.main_cell_index = 0;
    head.main_cell_row = 0;
    head.main_cell_col = 0;
    setSelection(std::move(inverted), true);
}
