#pragma once

#include <vector>

#include "rangevector.h"

// Answers whether a model cell lies in a selection without walking the whole
// selection: single cells are merged into runs down each column (the order a
// normalised selection is kept in, so building needs no sort) and searched by
// halving, whole rows and columns are kept in lists by their index and
// searched by halving too, and only the (few) block ranges are tried one by
// one. A range holds a cell from its start to its end fields (INT_MAX:
// without end), less the rows, columns and cells it excludes.
//
// Owned by the table model, which rebuilds it whenever its selection changes.
// Used on the GUI thread only.
class SelectionLookup {
public:
    void rebuild(RangeVector const& ranges);
    void clear();
    bool contains(int row, int col) const;
    // Whether the lookup was last built from this very list as it is now
    // laid out in memory (same storage, same length). A cheap guard against
    // a list replaced behind the owner's back; edits in place go unnoticed.
    bool isBuiltFrom(RangeVector const& ranges) const;
    // Records that the list now holds the same ranges in another order.
    void markBuiltFrom(RangeVector const& ranges);

private:
    struct CellRun {
        int col;
        int first_row;
        int last_row;
    };
    // A row from column `start` to `end` (a column from row `start` to `end`),
    // less `excluded` (sorted).
    struct Line {
        int start;
        int end;
        std::vector<int> excluded;
    };
    struct Block {
        int row;
        int col;
        int end_row;
        int end_col;
        std::vector<int> excluded_rows;                  // sorted
        std::vector<int> excluded_cols;                  // sorted
        std::vector<std::pair<int, int>> excluded_cells; // sorted
    };

    // A line with the row (column) it lies on: a selection of many whole
    // rows keeps them in one list, not a list for each row.
    struct IndexedLine {
        int index;
        Line line;
    };

    // Orders lines by index, once, after they are all in.
    static void orderByIndex(std::vector<IndexedLine>& lines);
    // Whether a line on `index` holds the place `along` it.
    static bool linesContain(std::vector<IndexedLine> const& lines, int index, int along);

    std::vector<CellRun> cell_runs;     // ordered by column, then first row
    std::vector<IndexedLine> row_lines; // ordered by row
    std::vector<IndexedLine> col_lines; // ordered by column
    std::vector<Block> blocks;
    Range const* built_from = nullptr;
    std::size_t built_size = 0;
};
