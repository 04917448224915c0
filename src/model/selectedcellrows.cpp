#include "selectedcellrows.h"

#include <algorithm>
#include <climits>

SelectedCellRows::SelectedCellRows(const RangeVector& ranges, int model_rows, int model_cols)
    : model_rows(model_rows)
    , model_cols(model_cols)
    , block_tail(model_cols)
{
    for (const Range& range : ranges) {
        switch (range.type) {
        case RangeType::CELL:
            cells.emplace_back(range.row, range.col);
            break;
        case RangeType::ROW:
            if (std::max(range.col, 0) < model_cols)
                row_starts.emplace_back(range.row, std::max(range.col, 0));
            break;
        case RangeType::COLUMN:
            if (std::max(range.row, 0) < model_rows)
                col_starts.emplace_back(std::max(range.row, 0), range.col);
            break;
        case RangeType::TABLE:
            if (std::max(range.row, 0) < model_rows && std::max(range.col, 0) < model_cols)
                block_starts.emplace_back(std::max(range.row, 0), std::max(range.col, 0));
            break;
        case RangeType::INVALID:
            break;
        }
    }
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    std::sort(row_starts.begin(), row_starts.end());
    std::sort(col_starts.begin(), col_starts.end());
    std::sort(block_starts.begin(), block_starts.end());
}

bool SelectedCellRows::bounds(int& top, int& left, int& bottom, int& right) const
{
    if (cells.empty() && row_starts.empty() && col_starts.empty() && block_starts.empty())
        return false;
    int t = INT_MAX;
    int l = INT_MAX;
    int b = INT_MIN;
    int r = INT_MIN;
    auto add = [&](int row_from, int row_to, int col_from, int col_to) {
        t = std::min(t, row_from);
        b = std::max(b, row_to);
        l = std::min(l, col_from);
        r = std::max(r, col_to);
    };
    for (const auto& [row, col] : cells)
        add(row, row, col, col);
    for (const auto& [row, first_col] : row_starts)
        add(row, row, first_col, model_cols - 1);
    for (const auto& [first_row, col] : col_starts)
        add(first_row, model_rows - 1, col, col);
    for (const auto& [first_row, first_col] : block_starts)
        add(first_row, model_rows - 1, first_col, model_cols - 1);
    top = t;
    left = l;
    bottom = b;
    right = r;
    return true;
}

void SelectedCellRows::columnsOfRow(int row, std::vector<int>& cols)
{
    cols.clear();
    merged.clear();

    while (next_cell < cells.size() && cells[next_cell].first < row)
        ++next_cell;
    for (; next_cell < cells.size() && cells[next_cell].first == row; ++next_cell)
        merged.push_back(cells[next_cell].second);

    int tail = model_cols; // every column from tail up to the model width is covered
    while (next_row_start < row_starts.size() && row_starts[next_row_start].first < row)
        ++next_row_start;
    for (; next_row_start < row_starts.size() && row_starts[next_row_start].first == row; ++next_row_start)
        tail = std::min(tail, row_starts[next_row_start].second);

    // Whole columns and blocks run from their first row to the last model row.
    if (row >= 0 && row < model_rows) {
        bool new_cols = false;
        for (; next_col_start < col_starts.size() && col_starts[next_col_start].first <= row; ++next_col_start) {
            active_cols.push_back(col_starts[next_col_start].second);
            new_cols = true;
        }
        if (new_cols) {
            std::sort(active_cols.begin(), active_cols.end());
            active_cols.erase(std::unique(active_cols.begin(), active_cols.end()), active_cols.end());
        }
        for (; next_block_start < block_starts.size() && block_starts[next_block_start].first <= row;
             ++next_block_start)
            block_tail = std::min(block_tail, block_starts[next_block_start].second);
        tail = std::min(tail, block_tail);
        if (!active_cols.empty()) {
            const std::size_t own = merged.size();
            merged.insert(merged.end(), active_cols.begin(), active_cols.end());
            std::inplace_merge(merged.begin(), merged.begin() + std::ptrdiff_t(own), merged.end());
            merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
        }
    }

    // Single columns left of the covered tail, the tail, then single columns
    // beyond the model width (cells in buffer columns).
    auto it = merged.begin();
    for (; it != merged.end() && *it < tail; ++it)
        cols.push_back(*it);
    for (int col = tail; col < model_cols; ++col)
        cols.push_back(col);
    for (; it != merged.end(); ++it) {
        if (*it >= model_cols)
            cols.push_back(*it);
    }
}
