#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "range.h"

// The exclusions of a TABLE range, whose two lists run in parallel: an entry
// (r, -1) drops row r, (-1, c) drops column c and (r, c) one cell. Split
// into the three kinds, in the order the range lists them.
struct BlockExclusions {
    std::vector<int> rows;
    std::vector<int> cols;
    std::vector<std::pair<int, int>> cells;

    explicit BlockExclusions(Range const& block)
    {
        const std::size_t n = std::min(block.excluded_rows.size(), block.excluded_cols.size());
        for (std::size_t i = 0; i < n; ++i) {
            int const r = block.excluded_rows[i];
            int const c = block.excluded_cols[i];
            if (c == -1)
                rows.push_back(r);
            else if (r == -1)
                cols.push_back(c);
            else
                cells.emplace_back(r, c);
        }
    }

    // Writes the three kinds back into the block's parallel lists.
    void writeTo(Range& block) const
    {
        block.excluded_rows.clear();
        block.excluded_cols.clear();
        for (int r : rows) {
            block.excluded_rows.push_back(r);
            block.excluded_cols.push_back(-1);
        }
        for (int c : cols) {
            block.excluded_rows.push_back(-1);
            block.excluded_cols.push_back(c);
        }
        for (auto const& [r, c] : cells) {
            block.excluded_rows.push_back(r);
            block.excluded_cols.push_back(c);
        }
    }
};
