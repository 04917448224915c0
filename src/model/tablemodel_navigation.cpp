// Keyboard extension and moves of the selection, the mouse-drag corners, the
// edge finders and shape comparisons of range lists, and inverting the
// selection.

#include "tablemodel.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>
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
    emit selectionChangedSignal();
}

void TableModel::moveSelectionVertically(RangeVector& ranges, int offset)
{
    Range cell = mainCell;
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
    Range cell = mainCell;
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

bool excludes(Range const& r, int row, int col)
{
    auto has = [](std::vector<int> const& list, int v) { return std::find(list.begin(), list.end(), v) != list.end(); };
    if (r.type == RangeType::ROW)
        return has(r.excluded_cols, col);
    if (r.type == RangeType::COLUMN)
        return has(r.excluded_rows, row);
    // A block's lists run in parallel: -1 on one side names a whole line.
    for (std::size_t i = 0; i < r.excluded_rows.size() && i < r.excluded_cols.size(); ++i) {
        int const er = r.excluded_rows[i];
        int const ec = r.excluded_cols[i];
        if ((er == row && (ec == -1 || ec == col)) || (er == -1 && ec == col))
            return true;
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

std::int64_t TableModel::invertSelectionBytes(bool by_rows) const
{
    int const rows = rowCountModel();
    int const cols = columnCountModel();
    // The inverse holds at most every line of the axis for each line across
    // that holds selected cells (a bounded range becomes its cells first),
    // one more for the line ranges, and the lines before each unbounded
    // range.
    std::int64_t const lines = by_rows ? rows : cols;
    std::vector<char> seen(std::size_t(std::max(by_rows ? cols : rows, 0)), 0);
    std::int64_t spans = 0;
    auto see = [&](int from, int to) {
        for (int across = std::max(from, 0); across <= to && std::size_t(across) < seen.size(); ++across) {
            if (!seen[std::size_t(across)]) {
                seen[std::size_t(across)] = 1;
                ++spans;
            }
        }
    };
    std::int64_t split = 0;
    std::int64_t kept = 0;
    std::int64_t before = 0;
    bool lines_selected = false;
    for (Range const& range : selection) {
        if (hasBoundedEnd(range)) {
            split += cellsReached(range, rows, cols);
            if (by_rows)
                see(range.col, lastColIn(range, cols));
            else
                see(range.row, lastRowIn(range, rows));
            continue;
        }
        ++kept;
        if (range.type == RangeType::CELL)
            see(by_rows ? range.col : range.row, by_rows ? range.col : range.row);
        else if (range.type == (by_rows ? RangeType::ROW : RangeType::COLUMN))
            lines_selected = true;
        else if (range.type != RangeType::INVALID)
            before += std::max(by_rows ? range.row : range.col, 0);
    }
    std::int64_t const inverse = lines * (spans + (lines_selected ? 1 : 0)) + before + 1;
    constexpr auto range_bytes = std::int64_t(sizeof(Range));
    // The cells split out and the list split by kind stay to the end; first
    // the sorts' buffers (half the list) come on top, then the inverse, as
    // it grows (twice its size while it moves) and as it is set.
    std::int64_t const sorting = (split + kept) * range_bytes / 2;
    std::int64_t const inverting = std::max(2 * inverse * range_bytes, selectionBytes(inverse));
    return split * range_bytes + (split + kept) * std::int64_t(sizeof(void*)) + std::max(sorting, inverting);
}

void TableModel::splitBoundedSelectionIntoCells()
{
    if (std::none_of(selection.begin(), selection.end(), hasBoundedEnd))
        return;
    int const rows = rowCountModel();
    int const cols = columnCountModel();
    std::int64_t cells = 0;
    for (Range const& r : selection)
        cells += hasBoundedEnd(r) ? cellsReached(r, rows, cols) : 1;
    RangeVector out;
    out.reserve(std::size_t(cells));
    for (Range& r : selection) {
        if (!hasBoundedEnd(r)) {
            out.push_back(std::move(r));
            continue;
        }
        int const last_row = lastRowIn(r, rows);
        int const last_col = lastColIn(r, cols);
        for (int row = std::max(r.row, 0); row <= last_row; ++row) {
            for (int col = std::max(r.col, 0); col <= last_col; ++col) {
                if (!excludes(r, row, col))
                    out.emplace_back(row, col, RangeIndexType::MODEL);
            }
        }
    }
    selection = std::move(out);
}

void TableModel::invertSelectionByRowsHeaderExcluded()
{
    // The inversion reads every line and block as reaching the end; the
    // inverse of a bounded one is a list of cells anyway.
    splitBoundedSelectionIntoCells();
    int const first = numVisibleHeaderRows;
    int const end = rowCountModel();

    // Column order, then row order within a column.
    std::stable_sort(selection.begin(), selection.end(), sortRangeRowAscending);
    std::stable_sort(selection.begin(), selection.end(), sortRangeColAscending);
    selectionLookup.markBuiltFrom(selection);
    const RangesByKind kinds(selection);

    RangeVector inverted;
    std::vector<int> taken;
    for (std::size_t i = 0; i < kinds.cells.size();) {
        int const col = kinds.cells[i]->col;
        taken.clear();
        for (; i < kinds.cells.size() && kinds.cells[i]->col == col; ++i)
            taken.push_back(kinds.cells[i]->row);
        forEachMissing(first, end, taken, [&](int row) { inverted.emplace_back(row, col, RangeIndexType::MODEL); });
    }
    if (!kinds.rows.empty()) {
        taken.clear();
        int start_col = INT_MAX;
        for (Range const* r : kinds.rows) {
            taken.push_back(r->row);
            start_col = std::min(start_col, r->col);
        }
        std::sort(taken.begin(), taken.end());
        forEachMissing(first, end, taken,
                       [&](int row) { inverted.push_back(lineRange(RangeType::ROW, row, start_col)); });
    }
    for (Range const* c : kinds.cols) {
        for (int row = first; row < c->row; ++row)
            inverted.emplace_back(row, c->col, RangeIndexType::MODEL);
    }
    for (Range const* t : kinds.tables) {
        for (int row = first; row < t->row; ++row)
            inverted.push_back(lineRange(RangeType::ROW, row, t->col));
    }
    replaceByInverted(inverted);
}

void TableModel::invertSelectionByColumnsHeaderExcluded()
{
    splitBoundedSelectionIntoCells();
    int const first = numHeaderCols;
    int const end = columnCountModel();

    // Row order, then column order within a row.
    std::stable_sort(selection.begin(), selection.end(), sortRangeColAscending);
    std::stable_sort(selection.begin(), selection.end(), sortRangeRowAscending);
    selectionLookup.markBuiltFrom(selection);
    const RangesByKind kinds(selection);

    RangeVector inverted;
    std::vector<int> taken;
    for (std::size_t i = 0; i < kinds.cells.size();) {
        int const row = kinds.cells[i]->row;
        taken.clear();
        for (; i < kinds.cells.size() && kinds.cells[i]->row == row; ++i)
            taken.push_back(kinds.cells[i]->col);
        forEachMissing(first, end, taken, [&](int col) { inverted.emplace_back(row, col, RangeIndexType::MODEL); });
    }
    if (!kinds.cols.empty()) {
        taken.clear();
        int start_row = INT_MAX;
        for (Range const* c : kinds.cols) {
            taken.push_back(c->col);
            start_row = std::min(start_row, c->row);
        }
        std::sort(taken.begin(), taken.end());
        forEachMissing(first, end, taken,
                       [&](int col) { inverted.push_back(lineRange(RangeType::COLUMN, start_row, col)); });
    }
    for (Range const* r : kinds.rows) {
        for (int col = first; col < r->col; ++col)
            inverted.emplace_back(r->row, col, RangeIndexType::MODEL);
    }
    for (Range const* t : kinds.tables) {
        for (int col = first; col < t->col; ++col)
            inverted.push_back(lineRange(RangeType::COLUMN, t->row, col));
    }
    replaceByInverted(inverted);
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
