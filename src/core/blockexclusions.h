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

// The cells a range cuts out of itself, sorted for lookups per cell: a row's
// excluded columns or a column's excluded rows (its positions), a block's
// excluded rows, columns and cells. A plain value; any thread.
class RangeCut {
public:
    explicit RangeCut(Range const& range)
        : block(range)
    {
        // A line's list runs alone; a block's two lists run in parallel.
        if (range.type == RangeType::ROW || range.type == RangeType::COLUMN) {
            positions = range.type == RangeType::ROW ? range.excluded_cols : range.excluded_rows;
            std::sort(positions.begin(), positions.end());
        }
        std::sort(block.rows.begin(), block.rows.end());
        std::sort(block.cols.begin(), block.cols.end());
        std::sort(block.cells.begin(), block.cells.end());
    }

    bool empty() const { return positions.empty() && block.rows.empty() && block.cols.empty() && block.cells.empty(); }
    // A line's position (a row's column, a column's row).
    bool cutsPosition(int position) const
    {
        return !positions.empty() && std::binary_search(positions.begin(), positions.end(), position);
    }
    // A block's cell.
    bool cutsCell(int row, int col) const
    {
        return std::binary_search(block.rows.begin(), block.rows.end(), row)
            || std::binary_search(block.cols.begin(), block.cols.end(), col)
            || std::binary_search(block.cells.begin(), block.cells.end(), std::make_pair(row, col));
    }

private:
    std::vector<int> positions;
    BlockExclusions block;
};
