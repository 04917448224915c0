/*
 * Answers whether a cell lies in a list of ranges, exclusions applied, without scanning every
 * range. rebuild sorts the ranges into vertical runs of cells, row and column lines, and blocks;
 * contains then searches the runs and lines by bisection and tries the blocks one by one. contains
 * reads only this index, so rebuild must have run for the current ranges first. isBuiltFrom tells
 * whether the index was made from a given list.
 */
#include "selectionlookup.h"

#include <algorithm>

namespace {

// The list must be ascending; that is why rebuild sorts every exclusion list it stores.
bool sortedHas(std::vector<int> const& sorted, int value)
{
    return std::binary_search(sorted.begin(), sorted.end(), value);
}

std::vector<int> sortedCopy(std::vector<int> const& list)
{
    std::vector<int> out = list;
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

void SelectionLookup::clear()
{
    cell_runs.clear();
    row_lines.clear();
    col_lines.clear();
    blocks.clear();
    built_from = nullptr;
    built_size = 0;
}

bool SelectionLookup::isBuiltFrom(RangeVector const& ranges) const
{
    // Compares only the buffer's address and the count, not the ranges themselves. After an edit
    // in place that keeps both, the caller has to clear or rebuild.
    return built_from == ranges.data() && built_size == ranges.size();
}

void SelectionLookup::markBuiltFrom(RangeVector const& ranges)
{
    built_from = ranges.data();
    built_size = ranges.size();
}

void SelectionLookup::rebuild(RangeVector const& ranges)
{
    // clear also wipes the built-from mark, so the mark has to be set after it.
    clear();
    markBuiltFrom(ranges);
    std::vector<std::pair<int, int>> cells;
    for (Range const& r : ranges) {
        switch (r.type) {
        case RangeType::CELL:
            // Column comes first so that sorting puts the cells of one column together by row,
            // ready to be joined into runs.
            cells.emplace_back(r.col, r.row);
            break;
        case RangeType::ROW:
            row_lines.push_back({r.row, {r.col, r.end_col, sortedCopy(r.excluded_cols)}});
            break;
        case RangeType::COLUMN:
            col_lines.push_back({r.col, {r.row, r.end_row, sortedCopy(r.excluded_rows)}});
            break;
        case RangeType::TABLE: {
            // The exclusion lists of a block run in parallel: (r, -1) drops a
            // whole row, (-1, c) a whole column, (r, c) one cell.
            Block b {r.row, r.col, r.end_row, r.end_col, {}, {}, {}};
            // Entries pair up by position, so a longer list's surplus has no partner and is
            // ignored.
            const std::size_t n = std::min(r.excluded_rows.size(), r.excluded_cols.size());
            for (std::size_t i = 0; i < n; ++i) {
                int const er = r.excluded_rows[i];
                int const ec = r.excluded_cols[i];
                if (ec == -1)
                    b.excluded_rows.push_back(er);
                else if (er == -1)
                    b.excluded_cols.push_back(ec);
                else
                    b.excluded_cells.emplace_back(er, ec);
            }
            std::sort(b.excluded_rows.begin(), b.excluded_rows.end());
            std::sort(b.excluded_cols.begin(), b.excluded_cols.end());
            std::sort(b.excluded_cells.begin(), b.excluded_cells.end());
            blocks.push_back(std::move(b));
            break;
        }
        case RangeType::INVALID:
            break;
        }
    }

    orderByIndex(row_lines);
    orderByIndex(col_lines);
    if (!std::is_sorted(cells.begin(), cells.end()))
        std::sort(cells.begin(), cells.end());
    for (auto const& [col, row] : cells) {
        if (!cell_runs.empty()) {
            CellRun& last = cell_runs.back();
            // Joins a cell that continues or repeats the run: rows 3, 4, 4, 5, 8 of column 2
            // become the runs 3 to 5 and 8 to 8. Runs of a column therefore never overlap, and
            // contains needs to look at just one.
            if (last.col == col && row <= last.last_row + 1) {
                last.last_row = std::max(last.last_row, row);
                continue;
            }
        }
        cell_runs.push_back({col, row, row});
    }
}

void SelectionLookup::orderByIndex(std::vector<IndexedLine>& lines)
{
    auto const before = [](IndexedLine const& a, IndexedLine const& b) { return a.index < b.index; };
    if (!std::is_sorted(lines.begin(), lines.end(), before))
        std::sort(lines.begin(), lines.end(), before);
}

bool SelectionLookup::linesContain(std::vector<IndexedLine> const& lines, int index, int along)
{
    auto it = std::lower_bound(lines.begin(), lines.end(), index,
                               [](IndexedLine const& entry, int key) { return entry.index < key; });
    // Several lines may share an index, each with its own extent and exclusions. A cell that one
    // of them excludes can still be covered by the next, so the search goes on.
    for (; it != lines.end() && it->index == index; ++it) {
        Line const& line = it->line;
        if (line.start <= along && along <= line.end && !sortedHas(line.excluded, along))
            return true;
    }
    return false;
}

bool SelectionLookup::contains(int row, int col) const
{
    if (!cell_runs.empty()) {
        // The last run that starts at or before the cell.
        auto it =
            std::upper_bound(cell_runs.begin(), cell_runs.end(), std::make_pair(col, row),
                             [](std::pair<int, int> const& key, CellRun const& run) {
                                 return key.first < run.col || (key.first == run.col && key.second < run.first_row);
                             });
        // With runs 3 to 5 and 8 to 8 in column 2, row 6 finds the second run, steps back to the
        // first and fails because 6 > 5. When no run starts at or before the cell, there is
        // nothing to step back to.
        if (it != cell_runs.begin()) {
            --it;
            if (it->col == col && row <= it->last_row)
                return true;
        }
    }
    if (linesContain(row_lines, row, col) || linesContain(col_lines, col, row))
        return true;
    // An exclusion counts only within its own block; a later block may still cover the cell.
    for (Block const& b : blocks) {
        if (b.row <= row && row <= b.end_row && b.col <= col && col <= b.end_col && !sortedHas(b.excluded_rows, row)
            && !sortedHas(b.excluded_cols, col)
            && !std::binary_search(b.excluded_cells.begin(), b.excluded_cells.end(), std::make_pair(row, col)))
            return true;
    }
    return false;
}
