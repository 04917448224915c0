// Keyboard extension and moves of the selection, the mouse-drag corners, the
// edge finders and shape comparisons of range lists, and inverting the
// selection.

#include "tablemodel.h"

#include <algorithm>
#include <climits>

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

bool TableModel::selectUpOrDown(Direction direction, bool at_edge, bool by_block, bool* shrank)
{
    if (direction != Direction::UP && direction != Direction::DOWN)
        return false;
    if (shrank)
        *shrank = false;
    if (shiftSelectDirection != int(Direction::UP) && shiftSelectDirection != int(Direction::DOWN)) {
        shiftSelectBase = selection;
        shiftSelectHistory.clear();
    }
    shiftSelectDirection = int(direction);

    bool const up = direction == Direction::UP;
    const SelectionType step = by_block ? (up ? SelectionType::UP_BLOCK : SelectionType::DOWN_BLOCK)
                                        : (up ? SelectionType::UP : SelectionType::DOWN);
    // The pop comes first: a step back towards the edge shrinks the
    // selection even where a step that would grow it is refused.
    if (!shiftSelectHistory.empty() && shiftSelectHistory.back() == opposite(step)) {
        shiftSelectHistory.pop_back();
        if (shrank)
            *shrank = true;
    } else if (at_edge && up) {
        return false;
    } else {
        shiftSelectHistory.push_back(step);
    }
    // The base is passed by reference and the replay's setSelection keeps
    // the extension state, so a copy keeps the base from being touched.
    RangeVector base = shiftSelectBase;
    return selectUpOrDown(base, shiftSelectHistory);
}

bool TableModel::selectLeftOrRight(Direction direction, bool at_edge, bool by_block, bool* shrank)
{
    if (direction != Direction::LEFT && direction != Direction::RIGHT)
        return false;
    if (shrank)
        *shrank = false;
    if (shiftSelectDirection != int(Direction::LEFT) && shiftSelectDirection != int(Direction::RIGHT)) {
        shiftSelectBase = selection;
        shiftSelectHistory.clear();
    }
    shiftSelectDirection = int(direction);

    bool const left = direction == Direction::LEFT;
    const SelectionType step = by_block ? (left ? SelectionType::LEFT_BLOCK : SelectionType::RIGHT_BLOCK)
                                        : (left ? SelectionType::LEFT : SelectionType::RIGHT);
    if (!shiftSelectHistory.empty() && shiftSelectHistory.back() == opposite(step)) {
        shiftSelectHistory.pop_back();
        if (shrank)
            *shrank = true;
    } else if (at_edge && left) {
        return false;
    } else {
        shiftSelectHistory.push_back(step);
    }
    RangeVector base = shiftSelectBase;
    return selectLeftOrRight(base, shiftSelectHistory);
}

bool TableModel::selectUpOrDown(RangeVector& base, std::vector<SelectionType> history)
{
    int const last_row = std::max(rowCount() - 1, 0);
    RangeVector result = base;
    for (Range const& b : base) {
        // Each range follows the steps from its own position: a block step
        // may carry different ranges different distances.
        Range probe = b;
        for (SelectionType step : history) {
            if (!isVertical(step))
                continue;
            switch (step) {
            case SelectionType::UP:
                --probe.row;
                break;
            case SelectionType::DOWN:
                ++probe.row;
                break;
            case SelectionType::UP_BLOCK:
                getNextBlockLocation(probe, probe, Direction::UP);
                break;
            case SelectionType::DOWN_BLOCK:
                getNextBlockLocation(probe, probe, Direction::DOWN);
                break;
            default:
                break;
            }
            probe.row = std::clamp(probe.row, 0, last_row);
        }
        int const d = probe.row - b.row;
        int const sign = d < 0 ? -1 : 1;
        // A range with a set end row grows by one copy that spans the rows
        // stepped onto, not by a copy per step; the two do not overlap, so
        // that no cell is counted twice.
        // A range that runs to the table's end holds every row below its
        // start already: a step down adds nothing, a step up one range over
        // the rows stepped onto (a copy per row would be a copy of the whole
        // column for every row of the table).
        if (d != 0 && (b.type == RangeType::COLUMN || b.type == RangeType::TABLE) && b.end_row == INT_MAX) {
            if (d < 0) {
                Range copy = b;
                copy.row = b.row + d;
                copy.end_row = b.row - 1;
                copy.has_main_cell = false;
                result.push_back(std::move(copy));
            }
            continue;
        }
        if (d != 0 && (b.type == RangeType::COLUMN || b.type == RangeType::TABLE) && b.end_row != INT_MAX) {
            Range copy = b;
            copy.row = d > 0 ? b.end_row + 1 : b.row + d;
            copy.end_row = d > 0 ? b.end_row + d : b.row - 1;
            copy.has_main_cell = false;
            result.push_back(std::move(copy));
            continue;
        }
        for (int k = 1; k <= d * sign; ++k) {
            Range copy = b;
            copy.row += k * sign;
            copy.has_main_cell = false;
            result.push_back(std::move(copy));
        }
    }
    setSelection(result, false);
    return true;
}

bool TableModel::selectLeftOrRight(RangeVector& base, std::vector<SelectionType> history)
{
    int const last_col = std::max(columnCount() - 1, 0);
    RangeVector result = base;
    for (Range const& b : base) {
        Range probe = b;
        for (SelectionType step : history) {
            if (isVertical(step))
                continue;
            switch (step) {
            case SelectionType::LEFT:
                --probe.col;
                break;
            case SelectionType::RIGHT:
                ++probe.col;
                break;
            case SelectionType::LEFT_BLOCK:
                getNextBlockLocation(probe, probe, Direction::LEFT);
                break;
            case SelectionType::RIGHT_BLOCK:
                getNextBlockLocation(probe, probe, Direction::RIGHT);
                break;
            default:
                break;
            }
            probe.col = std::clamp(probe.col, 0, last_col);
        }
        int const d = probe.col - b.col;
        int const sign = d < 0 ? -1 : 1;
        if (d != 0 && (b.type == RangeType::ROW || b.type == RangeType::TABLE) && b.end_col == INT_MAX) {
            if (d < 0) {
                Range copy = b;
                copy.col = b.col + d;
                copy.end_col = b.col - 1;
                copy.has_main_cell = false;
                result.push_back(std::move(copy));
            }
            continue;
        }
        if (d != 0 && (b.type == RangeType::ROW || b.type == RangeType::TABLE) && b.end_col != INT_MAX) {
            Range copy = b;
            copy.col = d > 0 ? b.end_col + 1 : b.col + d;
            copy.end_col = d > 0 ? b.end_col + d : b.col - 1;
            copy.has_main_cell = false;
            result.push_back(std::move(copy));
            continue;
        }
        for (int k = 1; k <= d * sign; ++k) {
            Range copy = b;
            copy.col += k * sign;
            copy.has_main_cell = false;
            result.push_back(std::move(copy));
        }
    }
    setSelection(result, false);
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

int TableModel::findTopOccupiedRow(RangeVector& ranges) const
{
    std::sort(ranges.begin(), ranges.end(), sortRangeRowAscending);
    auto first = std::find_if(ranges.begin(), ranges.end(), isPlaced);
    return first == ranges.end() ? INT_MAX : first->row;
}

int TableModel::findTopOccupiedRow() const
{
    RangeVector copy = selection;
    return findTopOccupiedRow(copy);
}

int TableModel::findLeftmostOccupiedCol(RangeVector& ranges) const
{
    if (ranges.empty())
        ranges = selection;
    std::sort(ranges.begin(), ranges.end(), sortRangeColAscending);
    auto first = std::find_if(ranges.begin(), ranges.end(), isPlaced);
    return first == ranges.end() ? INT_MAX : first->col;
}

int TableModel::findLeftmostOccupiedCol() const
{
    RangeVector copy = selection;
    return findLeftmostOccupiedCol(copy);
}

int TableModel::findBottomOccupiedRow(RangeVector& ranges, bool skip_whole) const
{
    std::sort(ranges.begin(), ranges.end(), sortRangeRowAscending);
    int bottom = 0;
    for (Range const& r : ranges) {
        switch (r.type) {
        case RangeType::CELL:
        case RangeType::ROW:
            bottom = std::max(bottom, r.row);
            break;
        case RangeType::COLUMN:
        case RangeType::TABLE:
            if (r.end_row != INT_MAX)
                bottom = std::max(bottom, std::min(r.end_row, std::max(rowCountModel() - 1, r.row)));
            else if (!skip_whole)
                return rowCountModel() - 1;
            break;
        case RangeType::INVALID:
            break;
        }
    }
    return bottom;
}

int TableModel::findBottomOccupiedRow(bool skip_whole) const
{
    RangeVector copy = selection;
    return findBottomOccupiedRow(copy, skip_whole);
}

int TableModel::findRightmostOccupiedCol(RangeVector& ranges, bool skip_whole) const
{
    std::sort(ranges.begin(), ranges.end(), sortRangeColAscending);
    int right = 0;
    for (Range const& r : ranges) {
        switch (r.type) {
        case RangeType::CELL:
        case RangeType::COLUMN:
            right = std::max(right, r.col);
            break;
        case RangeType::ROW:
        case RangeType::TABLE:
            if (r.end_col != INT_MAX)
                right = std::max(right, std::min(r.end_col, std::max(columnCountModel() - 1, r.col)));
            else if (!skip_whole)
                return columnCountModel() - 1;
            break;
        case RangeType::INVALID:
            break;
        }
    }
    return right;
}

int TableModel::findRightmostOccupiedCol(bool skip_whole) const
{
    RangeVector copy = selection;
    return findRightmostOccupiedCol(copy, skip_whole);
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

void TableModel::splitBoundedSelectionIntoCells()
{
    if (std::none_of(selection.begin(), selection.end(), hasBoundedEnd))
        return;
    int const rows = rowCountModel();
    int const cols = columnCountModel();
    RangeVector out;
    out.reserve(selection.size());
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
