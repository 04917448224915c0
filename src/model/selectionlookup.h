#pragma once

#include <unordered_map>
#include <vector>

#include "rangevector.h"

// Answers whether a model cell lies in a selection without walking the whole
// selection: single cells are merged into runs down each column (the order a
// normalised selection is kept in, so building needs no sort) and searched by
// halving,
// whole rows and columns are found by their index, and only the (few) block
// ranges are tried one by one. A range holds a cell from its start to its end
// fields (INT_MAX: without end), less the rows, columns and cells it excludes.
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

    static bool lineContains(std::vector<Line> const& lines, int index);

    std::vector<CellRun> cell_runs; // ordered by column, then first row
    std::unordered_map<int, std::vector<Line>> row_lines;
    std::unordered_map<int, std::vector<Line>> col_lines;
    std::vector<Block> blocks;
    Range const* built_from = nullptr;
    std::size_t built_size = 0;
};
