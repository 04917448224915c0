#pragma once

#include <cstddef>
#include <vector>

// Walks the indexes of a row or column in step with an ascending list of
// indexes to skip. The cursor only moves when the walk meets the index it
// names, so the list must be ascending and hold nothing below the start.
// A plain helper of one save or read; not shared between threads.
class SkipCursor {
public:
    explicit SkipCursor(std::vector<int> const& list)
        : m_list(list)
    {
    }
    bool skip(int index)
    {
        if (m_next < m_list.size() && m_list[m_next] == index) {
            ++m_next;
            return true;
        }
        return false;
    }

private:
    std::vector<int> const& m_list;
    std::size_t m_next = 0;
};
