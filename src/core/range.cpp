/*
 * Answers questions about one cell, row, column or block: whether it is valid, what it covers,
 * where it lands after a move and which value it carries for a given cell. The functions branch on
 * the type first, because the type decides which coordinates, extents and value lists count.
 * Extents are inclusive and INT_MAX is an open end, so containment works on open ranges with plain
 * comparisons, while lastRowIn and lastColIn cut an extent down to a real table size. Equality and
 * the sort predicates look at type or position and leave the carried values alone.
 */
#include "range.h"

#include <algorithm>
#include <cstdint>

namespace {

// Ranges travel in queued signals, which need the type known by name.
[[maybe_unused]] int const range_meta_type_id = qRegisterMetaType<Range>("Range");

// Offsets are added in 64 bits and clamped so that a large move cannot overflow.
int shifted(int value, int offset)
{
    // Widening one operand is enough to make the addition 64-bit: 2147483647 + 5 gives 2147483652,
    // which the clamp brings back to INT_MAX.
    const std::int64_t sum = std::int64_t(value) + offset;
    return int(std::clamp<std::int64_t>(sum, INT_MIN, INT_MAX));
}

bool between(int low, int value, int high)
{
    return low <= value && value <= high;
}

// Element index - start of list, or nullptr when it lies outside the list.
template <typename T> const T* elementAt(std::vector<T> const& list, int index, int start)
{
    // The difference is tested while still signed, because a cast to size_t would turn -1 into a
    // huge index. With start 3 and four elements, index 5 gives element 2 and index 7 gives
    // nullptr.
    const std::int64_t i = std::int64_t(index) - start;
    if (i < 0 || i >= std::int64_t(list.size()))
        return nullptr;
    return &list[std::size_t(i)];
}

} // namespace

Range::Range() = default;

Range::Range(int row, int col, RangeIndexType index_type)
    : type(RangeType::CELL)
    , index_type(index_type)
    , row(row)
    , col(col)
{
}

// A ROW made here starts at column 0 and a COLUMN at row 0, so the default extents make each span
// its whole line. A TABLE with index 3 starts at (3, 3).
Range::Range(int index, RangeType type, RangeIndexType index_type)
    : type(type)
    , index_type(index_type)
    , row(type == RangeType::COLUMN ? 0 : index)
    , col(type == RangeType::ROW ? 0 : index)
{
}

Range::Range(RangeType type, RangeIndexType index_type)
    : type(type)
    , index_type(index_type)
{
}

Range::Range(RangeType type)
    : type(type)
    , row(type == RangeType::INVALID ? -1 : 0)
    , col(type == RangeType::INVALID ? -1 : 0)
{
}

bool Range::isValid() const
{
    // Only the coordinates that the type uses are checked: a ROW at row 2 stays valid with a col
    // of -1. Extents and table size play no part.
    switch (type) {
    case RangeType::CELL:
        return row >= 0 && col >= 0;
    case RangeType::ROW:
        return row >= 0;
    case RangeType::COLUMN:
        return col >= 0;
    case RangeType::TABLE:
        return true;
    case RangeType::INVALID:
        break;
    }
    return false;
}

void Range::moveRelative(int d_row, int d_col, bool invalidate_outside)
{
    if (type == RangeType::INVALID)
        return;
    row = shifted(row, d_row);
    col = shifted(col, d_col);
    // Moving the cell (1, 2) by (-3, 0) leaves an INVALID range at (-2, 2) with the flag set, and
    // the cell (0, 2) without it.
    if (type == RangeType::CELL && invalidate_outside) {
        // The negative numbers stay, so that the caller can still tell where
        // the cell went.
        if (row < 0 || col < 0)
            type = RangeType::INVALID;
        return;
    }
    // Only the start moves, so the covered length changes: a ROW over columns 2..5 moved right by
    // 2 then covers 4..5.
    row = std::max(row, 0);
    col = std::max(col, 0);
}

bool Range::containsRange(Range const& other) const
{
    // The type to be covered comes first, since it limits what can hold it. Index types are not
    // compared, so both ranges must count in the same index space.
    switch (other.type) {
    case RangeType::CELL:
        switch (type) {
        case RangeType::CELL:
            return other.row == row && other.col == col;
        case RangeType::ROW:
            return other.row == row && between(col, other.col, end_col);
        case RangeType::COLUMN:
            return other.col == col && between(row, other.row, end_row);
        case RangeType::TABLE:
            return between(row, other.row, end_row) && between(col, other.col, end_col);
        case RangeType::INVALID:
            // An invalid range covers nothing.
            return false;
        }
        return false;
    case RangeType::ROW:
        // A block holds a row range only at its own first row: a block of
        // several rows never holds a single whole row.
        return (type == RangeType::ROW || type == RangeType::TABLE) && other.row == row && other.col >= col
            && other.end_col <= end_col;
    // Mirrors the ROW case: a block holds a column range only at its own first column.
    case RangeType::COLUMN:
        return (type == RangeType::COLUMN || type == RangeType::TABLE) && other.col == col && other.row >= row
            && other.end_row <= end_row;
    // An open end is compared as the number INT_MAX, so a block ending at row 9 does not hold one
    // with an open end_row, even in a table of ten rows.
    case RangeType::TABLE:
        return type == RangeType::TABLE && other.row >= row && other.end_row <= end_row && other.col >= col
            && other.end_col <= end_col;
    case RangeType::INVALID:
        break;
    }
    return false;
}

QVariant valueAt(Range const& range, int row, int col, bool previous)
{
    // One value can serve a whole range: when the lists are empty, this is the answer for every
    // cell.
    QVariant const& single = previous ? range.prev_value : range.value;
    switch (range.type) {
    // Only col is looked up here, and only row for a COLUMN, so the caller must ask for a cell the
    // range covers. An element that exists is returned even if it is a null QVariant.
    case RangeType::ROW:
        if (QVariant const* v = elementAt(previous ? range.prev_values : range.values, col, range.col))
            return *v;
        break;
    case RangeType::COLUMN:
        if (QVariant const* v = elementAt(previous ? range.prev_values : range.values, row, range.row))
            return *v;
        break;
    case RangeType::TABLE:
        if (auto const* line = elementAt(previous ? range.prev_values_2d : range.values_2d, row, range.row)) {
            if (QVariant const* v = elementAt(*line, col, range.col))
                return *v;
        }
        break;
    case RangeType::CELL:
    case RangeType::INVALID:
        break;
    }
    return single;
}

int lastRowIn(Range const& range, int count)
{
    if (range.type == RangeType::COLUMN || range.type == RangeType::TABLE)
        return std::min(range.end_row, count - 1);
    return range.row;
}

int lastColIn(Range const& range, int count)
{
    if (range.type == RangeType::ROW || range.type == RangeType::TABLE)
        return std::min(range.end_col, count - 1);
    return range.col;
}

bool isBoundedBlock(Range const& range)
{
    // One closed side is enough. The start is not consulted, so a TABLE from (5, 5) with both ends
    // open does not count.
    return range.type == RangeType::TABLE && (range.end_row != INT_MAX || range.end_col != INT_MAX);
}

void copyWithoutValues(Range& destination, Range const& source)
{
    // The destination keeps the extents and values it already had; a caller that reuses a filled
    // range must deal with those itself.
    destination.type = source.type;
    destination.index_type = source.index_type;
    destination.row = source.row;
    destination.col = source.col;
    destination.has_main_cell = source.has_main_cell;
    destination.main_cell_index = source.main_cell_index;
    destination.main_cell_row = source.main_cell_row;
    destination.main_cell_col = source.main_cell_col;
    destination.excluded_rows = source.excluded_rows;
    destination.excluded_cols = source.excluded_cols;
}

bool operator==(Range const& a, Range const& b)
{
    if (a.type != b.type)
        return false;
    return a.type == RangeType::INVALID || (a.row == b.row && a.col == b.col);
}

bool operator!=(Range const& a, Range const& b)
{
    return !(a == b);
}

bool sortRangeRowAscending(Range const& a, Range const& b)
{
    // The comparison is strict, as the standard sorts require, so ranges of one row count as
    // equivalent and a stable sort keeps their order.
    return a.row < b.row;
}
bool sortRangeColAscending(Range const& a, Range const& b)
{
    return a.col < b.col;
}
bool sortRangeRowDescending(Range const& a, Range const& b)
{
    return a.row > b.row;
}
bool sortRangeColDescending(Range const& a, Range const& b)
{
    return a.col > b.col;
}
