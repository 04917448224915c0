/*
 * Sorts the ranges by kind into four lists ordered by row, then sweeps down them to give the
 * covered columns of one row after another. The constructor fills the lists; bounds only reads
 * them, so it may be called before or during the sweep. Each columnsOfRow call moves cursors that
 * never go back, which is why rows must be asked for in ascending order. Column ranges and blocks
 * stay in the active lists between calls for as long as they reach the row.
 */
#include "selectedcellrows.h"

#include <algorithm>
#include <climits>

SelectedCellRows::SelectedCellRows(RangeVector const& ranges, int model_rows, int model_cols)
    : model_rows(model_rows)
    , model_cols(model_cols)
{
    for (Range const& range : ranges) {
        int const first_row = std::max(range.row, 0);
        int const first_col = std::max(range.col, 0);
        int const last_row = lastRowIn(range, model_rows);
        int const last_col = lastColIn(range, model_cols);
        switch (range.type) {
        case RangeType::CELL:
            // A single cell keeps its given position; the limits worked out above serve only lines
            // and blocks.
            cells.emplace_back(range.row, range.col);
            break;
        case RangeType::ROW:
            // A range whose limits cross after clamping covers nothing. Storing it would make
            // bounds report a rectangle for no cells.
            if (first_col <= last_col)
                row_spans.emplace_back(range.row, Span {first_col, last_col});
            break;
        case RangeType::COLUMN:
            if (first_row <= last_row)
                col_spans.push_back({first_row, last_row, range.col});
            break;
        case RangeType::TABLE:
            if (first_row <= last_row && first_col <= last_col)
                block_spans.push_back({first_row, last_row, {first_col, last_col}});
            break;
        case RangeType::INVALID:
            break;
        }
    }
    // Ordering by row and then column makes duplicates neighbours, as unique needs, and leaves the
    // columns within each row ascending for the merge in columnsOfRow.
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    std::stable_sort(row_spans.begin(), row_spans.end(),
                     [](auto const& a, auto const& b) { return a.first < b.first; });
    std::stable_sort(col_spans.begin(), col_spans.end(),
                     [](ColSpan const& a, ColSpan const& b) { return a.first_row < b.first_row; });
    std::stable_sort(block_spans.begin(), block_spans.end(),
                     [](BlockSpan const& a, BlockSpan const& b) { return a.first_row < b.first_row; });
}

bool SelectedCellRows::bounds(int& top, int& left, int& bottom, int& right) const
{
    if (cells.empty() && row_spans.empty() && col_spans.empty() && block_spans.empty())
        return false;
    // These start values lose to any real coordinate. The early return above guarantees at least
    // one add, so they never reach the caller.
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
    for (auto const& [row, col] : cells)
        add(row, row, col, col);
    for (auto const& [row, span] : row_spans)
        add(row, row, span.first, span.last);
    for (ColSpan const& c : col_spans)
        add(c.first_row, c.last_row, c.col, c.col);
    for (BlockSpan const& block : block_spans)
        add(block.first_row, block.last_row, block.cols.first, block.cols.last);
    top = t;
    left = l;
    bottom = b;
    right = r;
    return true;
}

void SelectedCellRows::columnsOfRow(int row, std::vector<int>& cols)
{
    cols.clear();
    singles.clear();
    spans.clear();

    // Passes over cells in rows the caller skipped: with cells in rows 2, 5 and 5, a first call
    // for row 5 drops the one in row 2 and takes both others.
    while (next_cell < cells.size() && cells[next_cell].first < row)
        ++next_cell;
    for (; next_cell < cells.size() && cells[next_cell].first == row; ++next_cell)
        singles.push_back(cells[next_cell].second);

    while (next_row_span < row_spans.size() && row_spans[next_row_span].first < row)
        ++next_row_span;
    for (; next_row_span < row_spans.size() && row_spans[next_row_span].first == row; ++next_row_span)
        spans.push_back(row_spans[next_row_span].second);

    // Column ranges and blocks are taken up at their first row and dropped
    // after their last, so a long column costs a few integers per row.
    if (row >= 0 && row < model_rows) {
        bool new_cols = false;
        for (; next_col_span < col_spans.size() && col_spans[next_col_span].first_row <= row; ++next_col_span) {
            active_cols.push_back(col_spans[next_col_span]);
            new_cols = true;
        }
        // Sorting is needed only after an arrival, since erase_if keeps the order of what remains.
        if (new_cols) {
            std::stable_sort(active_cols.begin(), active_cols.end(),
                             [](ColSpan const& a, ColSpan const& b) { return a.col < b.col; });
        }
        // Runs after the intake, so a range that began and ended within skipped rows is taken up
        // and dropped in the same call.
        std::erase_if(active_cols, [row](ColSpan const& c) { return c.last_row < row; });
        if (!active_cols.empty()) {
            // Marks where the row's own cells end and the active columns begin. Both parts are
            // ascending, which inplace_merge requires; the result may still hold duplicates, and
            // these are removed below.
            const std::size_t own = singles.size();
            for (ColSpan const& c : active_cols)
                singles.push_back(c.col);
            std::inplace_merge(singles.begin(), singles.begin() + std::ptrdiff_t(own), singles.end());
        }
        for (; next_block_span < block_spans.size() && block_spans[next_block_span].first_row <= row; ++next_block_span)
            active_blocks.push_back(block_spans[next_block_span]);
        // The order of the active blocks doesn't matter, because their spans are sorted before
        // merging.
        std::erase_if(active_blocks, [row](BlockSpan const& block) { return block.last_row < row; });
        for (BlockSpan const& block : active_blocks)
            spans.push_back(block.cols);
    }
    singles.erase(std::unique(singles.begin(), singles.end()), singles.end());

    // Merge the spans, then walk them and the single columns together in
    // ascending order; a single column inside a span is already given.
    std::sort(spans.begin(), spans.end(), [](Span const& a, Span const& b) { return a.first < b.first; });
    std::size_t merged_count = 0;
    for (Span const& span : spans) {
        // The + 1 also joins spans that merely touch: {1,3}, {4,6}, {9,9} become {1,6}, {9,9}. The
        // write position never overtakes the span being read, so the merge can work in place.
        if (merged_count > 0 && span.first <= spans[merged_count - 1].last + 1) {
            spans[merged_count - 1].last = std::max(spans[merged_count - 1].last, span.last);
            continue;
        }
        spans[merged_count++] = span;
    }
    spans.resize(merged_count);

    // With singles 0, 2, 8 and the span {1,3}, the loop gives 0, then 1 to 3, steps over 2, and
    // the final insert adds 8. Without that step 2 would come out twice and out of order.
    auto single = singles.begin();
    for (Span const& span : spans) {
        for (; single != singles.end() && *single < span.first; ++single)
            cols.push_back(*single);
        for (int col = span.first; col <= span.last; ++col)
            cols.push_back(col);
        while (single != singles.end() && *single <= span.last)
            ++single;
    }
    cols.insert(cols.end(), single, singles.end());
}
