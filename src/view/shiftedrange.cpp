/*
 * Copies a range without its values and shifts the copy's coordinates, leaving the given range
 * untouched.
 */
#include "shiftedrange.h"

#include <vector>

namespace {

int shiftedEnd(int end, int delta)
{
    // INT_MAX marks an open end; adding a positive delta to it would overflow, and a negative one
    // would turn it into a set end.
    return end == INT_MAX ? INT_MAX : end + delta;
}

// -1 in a block's exclusion list stands for every row (column); it stays.
void shiftExclusions(std::vector<int>& list, int delta, bool keep_minus_one)
{
    for (int& index : list) {
        if (!(keep_minus_one && index == -1))
            index += delta;
    }
}

} // namespace

Range shiftedRange(Range const& range, int d_row, int d_col)
{
    Range moved;
    copyWithoutValues(moved, range);
    moved.row = range.row + d_row;
    moved.col = range.col + d_col;
    moved.end_row = shiftedEnd(range.end_row, d_row);
    moved.end_col = shiftedEnd(range.end_col, d_col);
    // Only a block's lists give -1 a special meaning.
    bool const block = range.type == RangeType::TABLE;
    shiftExclusions(moved.excluded_rows, d_row, block);
    shiftExclusions(moved.excluded_cols, d_col, block);
    return moved;
}
