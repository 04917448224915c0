/*
 * Works on whole lists of ranges: bounds, cell counts, containment, moves, transposition and
 * ordering, and carries ranges through a reordering of rows or columns. Several methods that read
 * like queries sort the list itself, so an index into the list may name another range after the
 * call. In the reordering helpers an order vector maps an old index to a new one; the unsort
 * functions invert it and send the ranges back through the same remap. Coordinates that an order
 * vector does not reach stay unchanged.
 */
#include "rangevector.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>

namespace {

// The variable exists so that the registration runs during static initialisation; its value is not
// needed.
[[maybe_unused]] int const range_vector_meta_type_id = qRegisterMetaType<RangeVector>("RangeVector");

// With the tie-break, only ranges with the same start are equivalent, so an unstable sort can
// reorder nothing else.
bool byRowThenCol(Range const& a, Range const& b)
{
    return a.row != b.row ? a.row < b.row : a.col < b.col;
}

bool byColThenRow(Range const& a, Range const& b)
{
    return a.col != b.col ? a.col < b.col : a.row < b.row;
}

// The first negative key of a list sorted by that key, when at least one
// non-negative key follows; -1 otherwise.
template <typename Key> int lowestNegativeStart(RangeVector const& ranges, Key key)
{
    // In a sorted list the two ends decide: rows -2, 0, 3 give -2, while -2, -1 give -1 because no
    // range starts inside the table.
    if (ranges.empty() || key(ranges.front()) >= 0 || key(ranges.back()) < 0)
        return -1;
    return key(ranges.front());
}

// Moves every range whose coordinate lies inside order to order[coordinate].
template <typename Member> void remap(std::vector<int> const& order, RangeVector& ranges, Member member)
{
    // Each range is looked up once by its old coordinate, so swaps come out right: with order {1,
    // 0}, ranges at 0 and 1 change places. Only the start is remapped; extents keep their numbers.
    for (Range& range : ranges) {
        int& index = range.*member;
        if (index >= 0 && std::size_t(index) < order.size())
            index = order[std::size_t(index)];
    }
}

} // namespace

int RangeVector::numCells() const
{
    std::int64_t cells = 0;
    for (Range const& range : *this) {
        switch (range.type) {
        case RangeType::CELL:
            cells += 1;
            break;
        case RangeType::ROW:
        case RangeType::COLUMN:
            cells += std::int64_t(range.prev_values.size());
            break;
        case RangeType::TABLE:
            // The first line's length stands for all lines, so three lines whose first holds four
            // values count as 12. The check for an empty list must precede front().
            if (!range.prev_values_2d.empty())
                cells += std::int64_t(range.prev_values_2d.size()) * std::int64_t(range.prev_values_2d.front().size());
            break;
        case RangeType::INVALID:
            break;
        }
    }
    return int(std::min<std::int64_t>(cells, INT_MAX));
}

int RangeVector::minRow() const
{
    // Only starts are compared, and a negative one counts as row 0: rows -2 and 5 give 0.
    int result = INT_MAX;
    for (Range const& range : *this)
        result = std::min(result, std::max(range.row, 0));
    return result;
}

int RangeVector::minCol() const
{
    int result = INT_MAX;
    for (Range const& range : *this)
        result = std::min(result, std::max(range.col, 0));
    return result;
}

int RangeVector::maxRow() const
{
    // Starting at 0 drops negative rows without a clamp. Extents are ignored, so a COLUMN over
    // rows 2..8 counts as row 2.
    int result = 0;
    for (Range const& range : *this)
        result = std::max(result, range.row);
    return result;
}

int RangeVector::maxCol() const
{
    int result = 0;
    for (Range const& range : *this)
        result = std::max(result, range.col);
    return result;
}

bool RangeVector::hasTableCell() const
{
    return std::any_of(begin(), end(), [](Range const& r) { return r.type == RangeType::TABLE; });
}

bool RangeVector::hasRowCell() const
{
    return std::any_of(begin(), end(), [](Range const& r) { return r.type == RangeType::ROW; });
}

bool RangeVector::hasColCell() const
{
    return std::any_of(begin(), end(), [](Range const& r) { return r.type == RangeType::COLUMN; });
}

bool RangeVector::containsRange(Range const& range) const
{
    // A single range has to cover all of it: ROW ranges over columns 0..3 and 4..9 do not together
    // contain one over 0..9.
    return std::any_of(begin(), end(), [&range](Range const& r) { return r.containsRange(range); });
}

void RangeVector::moveRelative(int d_row, int d_col, bool remove_invalid)
{
    for (Range& range : *this)
        range.moveRelative(d_row, d_col, remove_invalid);
    if (remove_invalid)
        std::erase_if(*this, [](Range const& r) { return r.type == RangeType::INVALID; });
}

Range RangeVector::transposeRange(Range& range)
{
    // The source's numbers are taken as MODEL indexes and not converted, whatever its index type
    // says.
    Range result;
    switch (range.type) {
    case RangeType::CELL:
        result = Range(range.col, range.row, RangeIndexType::MODEL);
        break;
    case RangeType::ROW:
        // The constructor puts the row number into col and sets row to 0, which the old start
        // column then replaces. Row 4 over columns 2..6 becomes column 4 over rows 2..6, and the
        // main cell's index along the line stays the same.
        result = Range(range.row, RangeType::COLUMN, RangeIndexType::MODEL);
        result.row = range.col;
        result.end_row = range.end_col;
        result.main_cell_index = range.main_cell_index;
        break;
    case RangeType::COLUMN:
        result = Range(range.col, RangeType::ROW, RangeIndexType::MODEL);
        result.col = range.row;
        result.end_col = range.end_row;
        result.main_cell_index = range.main_cell_index;
        break;
    case RangeType::TABLE:
        result = Range(RangeType::TABLE, RangeIndexType::MODEL);
        result.row = range.col;
        result.col = range.row;
        result.end_row = range.end_col;
        result.end_col = range.end_row;
        result.main_cell_row = range.main_cell_col;
        result.main_cell_col = range.main_cell_row;
        break;
    case RangeType::INVALID:
        return Range();
    }
    result.has_main_cell = range.has_main_cell;
    return result;
}

int RangeVector::findLowestRowStartIndex()
{
    // The sort must come first, because lowestNegativeStart looks only at the two ends of the
    // list.
    std::stable_sort(begin(), end(), sortRangeRowAscending);
    return lowestNegativeStart(*this, [](Range const& r) { return r.row; });
}

int RangeVector::findLowestColStartIndex()
{
    std::stable_sort(begin(), end(), sortRangeColAscending);
    return lowestNegativeStart(*this, [](Range const& r) { return r.col; });
}

std::vector<int> RangeVector::findUnselectedRowsAboveRowStartIndex()
{
    std::stable_sort(begin(), end(), sortRangeRowAscending);
    return {};
}

void RangeVector::sanitize()
{
    if (size() == 1 && front().type == RangeType::TABLE)
        return;
    // A sort by row followed by a sort by column leaves the list ordered by
    // column; one sort with the other key as tie-break gives that order and
    // makes the order inside a column deterministic.
    if (numRows() >= numCols())
        std::sort(begin(), end(), byColThenRow);
    else
        std::sort(begin(), end(), byRowThenCol);
}

void RangeVector::colsInRow(std::vector<int>& out, int row, bool sort_first)
{
    // Ordered by row, so that the walk below can stop early.
    if (sort_first)
        std::sort(begin(), end(), byRowThenCol);
    for (Range const& range : *this) {
        if (range.row > row)
            break;
        if (range.row != row && range.row >= 0)
            continue;
        switch (range.type) {
        case RangeType::CELL:
        case RangeType::COLUMN:
            out.push_back(range.col);
            break;
        case RangeType::ROW:
        case RangeType::TABLE: {
            int last = range.end_col;
            // The end is inclusive: an open ROW from column 2 with last_col 4 adds 2, 3 and 4. An
            // end_col that is set is used as it stands, without a check against last_col.
            if (last == INT_MAX)
                last = last_col == -1 ? 1000 : last_col;
            // 64-bit counter: last may be INT_MAX - 1.
            for (std::int64_t c = range.col; c <= last; ++c)
                out.push_back(int(c));
            break;
        }
        case RangeType::INVALID:
            break;
        }
    }
}

void RangeVector::getOrderedSet(std::vector<int>& out, std::vector<int>& in)
{
    std::sort(in.begin(), in.end());
    if (in.empty())
        return;
    // Built apart so that out and in may be the same list.
    std::vector<int> set;
    set.reserve(in.size());
    // unique_copy drops only neighbouring duplicates, so it depends on the sort above: 3 1 3
    // becomes 1 3.
    std::unique_copy(in.begin(), in.end(), std::back_inserter(set));
    out = std::move(set);
}

void RangeVector::getOrderedSetOfRowsRaw(std::vector<int>& out)
{
    std::vector<int> rows;
    rows.reserve(size());
    for (Range const& range : *this) {
        // Such a range has no single row to report. A cell at row 2 together with a COLUMN gives
        // -1, 2.
        bool const whole_column = range.type == RangeType::COLUMN || range.type == RangeType::TABLE;
        rows.push_back(whole_column ? -1 : range.row);
    }
    // With no ranges, rows is empty and out keeps its earlier contents, so a caller reusing out
    // should clear it first.
    getOrderedSet(out, rows);
}

void RangeVector::getOrderedSetOfColsRaw(std::vector<int>& out)
{
    std::vector<int> cols;
    cols.reserve(size());
    for (Range const& range : *this) {
        bool const whole_row = range.type == RangeType::ROW || range.type == RangeType::TABLE;
        cols.push_back(whole_row ? -1 : range.col);
    }
    getOrderedSet(out, cols);
}

namespace Utilities {

void getOrderedSet(std::vector<int>& out, std::vector<int>& in)
{
    RangeVector::getOrderedSet(out, in);
}

void sortRangeVectorRows(std::vector<int>& order, RangeVector& ranges)
{
    remap(order, ranges, &Range::row);
}

void sortRangeVectorCols(std::vector<int>& order, RangeVector& ranges)
{
    remap(order, ranges, &Range::col);
}

void invertSortIndexesVector(std::vector<int> const& order, std::vector<int>& inverse)
{
    const std::size_t n = order.size();
    // The -1 marks a slot not yet taken, which is how the loop below notices a repeated target.
    inverse.assign(n, -1);
    // A permutation of 0..n-1, the usual input, inverts in one pass.
    bool permutation = true;
    for (std::size_t i = 0; i < n && permutation; ++i) {
        // If n targets are distinct and all lie in 0..n-1, every slot is filled and no further
        // check is needed. Order {2, 0, 1} gives the inverse {1, 2, 0}.
        int const target = order[i];
        if (target < 0 || std::size_t(target) >= n || inverse[std::size_t(target)] != -1)
            permutation = false;
        else
            inverse[std::size_t(target)] = int(i);
    }
    if (permutation)
        return;
    // The partly filled inverse is overwritten with 0..n-1 and then ordered by value: order {5, 2,
    // 9} gives {1, 0, 2}.
    for (std::size_t i = 0; i < n; ++i)
        inverse[i] = int(i);
    std::stable_sort(inverse.begin(), inverse.end(),
                     [&order](int a, int b) { return order[std::size_t(a)] < order[std::size_t(b)]; });
}

void unsortRangeVectorRows(std::vector<int>& order, RangeVector& ranges)
{
    std::vector<int> inverse;
    // With order {2, 0, 1}, a range that went from row 0 to row 2 finds inverse[2] = 0 and
    // returns. The round trip relies on order being a permutation.
    invertSortIndexesVector(order, inverse);
    sortRangeVectorRows(inverse, ranges);
}

void unsortRangeVectorCols(std::vector<int>& order, RangeVector& ranges)
{
    std::vector<int> inverse;
    invertSortIndexesVector(order, inverse);
    sortRangeVectorCols(inverse, ranges);
}

void removeItemsInVec2FromVec1(std::vector<int>& vec1, std::vector<int> const& vec2)
{
    if (vec1.empty() || vec2.empty())
        return;
    // A sorted copy leaves vec2 as it was and allows binary search for each element. Every
    // occurrence goes: 4 1 4 2 without 4 leaves 1 2.
    std::vector<int> removed(vec2);
    std::sort(removed.begin(), removed.end());
    removed.erase(std::unique(removed.begin(), removed.end()), removed.end());
    std::erase_if(vec1, [&removed](int v) { return std::binary_search(removed.begin(), removed.end(), v); });
}

std::vector<std::pair<int, int>> getBlockPairs(std::vector<int>& indexes)
{
    std::vector<std::pair<int, int>> blocks;
    if (indexes.empty())
        return blocks;
    int first = indexes.front();
    int previous = first;
    for (std::size_t i = 1; i < indexes.size(); ++i) {
        int const current = indexes[i];
        // The sum is 64-bit so that a previous index of INT_MAX cannot overflow. A repeated index
        // stays in its run: 1 2 2 3 gives (1,3).
        if (std::int64_t(current) > std::int64_t(previous) + 1) {
            blocks.emplace_back(first, previous);
            first = current;
        }
        previous = current;
    }
    // The loop stores a run only when the next one begins, so the last is stored here; a list of
    // just 5 gives (5,5).
    blocks.emplace_back(first, previous);
    return blocks;
}

} // namespace Utilities
