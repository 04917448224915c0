#pragma once

#include <algorithm>
#include <vector>

// Whether a list of row or column indexes (unsorted, as the ranges keep their
// exclusions) holds the index.
inline bool listHas(std::vector<int> const& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}
