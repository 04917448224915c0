#pragma once

#include <climits>

#include "range.h"

// Short forms of the ranges that the range and selection tests build, in
// model indexes unless told otherwise.
inline Range cell(int row, int col, RangeIndexType index_type = RangeIndexType::MODEL)
{
    return Range(row, col, index_type);
}

inline Range rowRange(int row, int col = 0, int end_col = INT_MAX)
{
    Range r(row, RangeType::ROW, RangeIndexType::MODEL);
    r.col = col;
    r.end_col = end_col;
    return r;
}

inline Range colRange(int col, int row = 0, int end_row = INT_MAX)
{
    Range r(col, RangeType::COLUMN, RangeIndexType::MODEL);
    r.row = row;
    r.end_row = end_row;
    return r;
}

inline Range block(int row, int col, int end_row = INT_MAX, int end_col = INT_MAX)
{
    Range r(RangeType::TABLE, RangeIndexType::MODEL);
    r.row = row;
    r.col = col;
    r.end_row = end_row;
    r.end_col = end_col;
    return r;
}

// An invalid range that still carries a position.
inline Range invalidAt(int row, int col)
{
    Range r;
    r.row = row;
    r.col = col;
    return r;
}
