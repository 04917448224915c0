#pragma once

#include <cstdint>

#include "axis.h"
#include "sorttype.h"

// The mark of the last sort along one axis: its direction, its axis and the
// raw index of the key line (the key column of a row sort, the key row of a
// column sort). The default value means "not sorted". A plain value.
struct SortData {
    SortType type = SortType::NONE;
    Axis axis = Axis::NONE;
    std::int32_t index = -1;
};

inline bool operator==(SortData const& a, SortData const& b)
{
    return a.type == b.type && a.axis == b.axis && a.index == b.index;
}
