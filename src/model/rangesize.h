#pragma once

#include <cstdint>

#include <QtCore/QMetaType>

// The size of a selection as the status bar reports it. Exactly one reading is
// meant at a time: a cell count, a count of whole rows and/or columns, or a
// rectangle of rect_rows x rect_cols cells. A plain value for signals. The
// cell count is 64 bits: a table range over a wide and long table can reach
// more cells than 32 bits hold.
struct RangeSize {
    std::int64_t num_cells = 0;
    std::int32_t num_rows = 0;
    std::int32_t num_cols = 0;
    std::int32_t rect_rows = 0;
    std::int32_t rect_cols = 0;
};

inline bool operator==(RangeSize const& a, RangeSize const& b)
{
    return a.num_cells == b.num_cells && a.num_rows == b.num_rows && a.num_cols == b.num_cols
        && a.rect_rows == b.rect_rows && a.rect_cols == b.rect_cols;
}

Q_DECLARE_METATYPE(RangeSize)
