#pragma once

#include <utility>

// Sort comparators for pairs. Each looks at one member only, so pairs that
// agree on it are equivalent (use a stable sort to keep their order); with a
// NaN in the compared member every double comparison is false.

inline bool sortIntPairsRowAscending(std::pair<int, int> const& a, std::pair<int, int> const& b)
{
    return a.first < b.first;
}
inline bool sortIntPairsColAscending(std::pair<int, int> const& a, std::pair<int, int> const& b)
{
    return a.second < b.second;
}
inline bool sortIntPairsRowDescending(std::pair<int, int> const& a, std::pair<int, int> const& b)
{
    return a.first > b.first;
}
inline bool sortIntPairsColDescending(std::pair<int, int> const& a, std::pair<int, int> const& b)
{
    return a.second > b.second;
}

inline bool sortDoublePairsFirstAscending(std::pair<double, double> const& a, std::pair<double, double> const& b)
{
    return a.first < b.first;
}
inline bool sortDoublePairsSecondAscending(std::pair<double, double> const& a, std::pair<double, double> const& b)
{
    return a.second < b.second;
}
inline bool sortDoublePairsFirstDescending(std::pair<double, double> const& a, std::pair<double, double> const& b)
{
    return a.first > b.first;
}
inline bool sortDoublePairsSecondDescending(std::pair<double, double> const& a, std::pair<double, double> const& b)
{
    return a.second > b.second;
}
