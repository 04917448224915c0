#pragma once

#include <utility>

// Sort comparators for pairs. Each looks at one member only, so pairs that
// agree on it are equivalent (use a stable sort to keep their order); with a
// NaN in the compared member every double comparison is false.

inline bool sortIntPairsRowAscending(const std::pair<int, int>& a, const std::pair<int, int>& b)
{
    return a.first < b.first;
}
inline bool sortIntPairsColAscending(const std::pair<int, int>& a, const std::pair<int, int>& b)
{
    return a.second < b.second;
}
inline bool sortIntPairsRowDescending(const std::pair<int, int>& a, const std::pair<int, int>& b)
{
    return a.first > b.first;
}
inline bool sortIntPairsColDescending(const std::pair<int, int>& a, const std::pair<int, int>& b)
{
    return a.second > b.second;
}

inline bool sortDoublePairsFirstAscending(const std::pair<double, double>& a,
                                          const std::pair<double, double>& b)
{
    return a.first < b.first;
}
inline bool sortDoublePairsSecondAscending(const std::pair<double, double>& a,
                                           const std::pair<double, double>& b)
{
    return a.second < b.second;
}
inline bool sortDoublePairsFirstDescending(const std::pair<double, double>& a,
                                           const std::pair<double, double>& b)
{
    return a.first > b.first;
}
inline bool sortDoublePairsSecondDescending(const std::pair<double, double>& a,
                                            const std::pair<double, double>& b)
{
    return a.second > b.second;
}
