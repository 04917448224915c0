#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "heldrows.h"
#include "rangevector.h"

class TableModel;

// The rows r0..r1 and columns c0..c1 a range covers within rows x cols: whole
// rows, columns and blocks reach the last of them, a single cell stands
// wherever it is. Empty when r0 > r1 or c0 > c1.
struct RangeBounds {
    int r0 = 0;
    int c0 = 0;
    int r1 = -1;
    int c1 = -1;

    bool empty() const { return r0 > r1 || c0 > c1; }
};
RangeBounds boundsWithin(Range const& range, int rows, int cols);

// Calls run(from, to) for each run of positions first..last that no
// position of cut (in any order, repeats allowed) falls in, in order.
template <typename Run> void forEachRunWithout(int first, int last, std::vector<int> cut, Run&& run)
{
    std::sort(cut.begin(), cut.end());
    int from = first;
    for (int position : cut) {
        if (position < from || position > last)
            continue;
        if (position > from)
            run(from, position - 1);
        from = position + 1;
    }
    if (from <= last)
        run(from, last);
}

// The cells that a list of model ranges covers, grouped by row or by column
// and held as runs of consecutive positions along each line, so that a whole
// column of a million rows is one line with one run rather than a million
// cell ranges. Every cell counts once; cells that a range cuts out are left
// out. Whole rows, columns and blocks reach the last data row or column (no
// buffer lines); a single selected cell counts wherever it is.
//
// A plain value built on the GUI thread for one operation, over a model that
// does not change while it is read.
class CellLines {
public:
    struct Line {
        int index = 0; // the row (lines by rows) or the column (by columns)
        // Positions along the line: columns of a row, rows of a column;
        // ascending, disjoint, inclusive, and never adjacent.
        std::vector<std::pair<int, int>> runs;

        int first() const { return runs.front().first; }
        int last() const { return runs.back().second; }
    };

    CellLines(TableModel const& model, RangeVector const& ranges, bool by_rows);
    // With whole rows, columns and blocks reaching row rows - 1 and column
    // cols - 1 instead (the lines shown, buffer lines included, say).
    CellLines(RangeVector const& ranges, bool by_rows, int rows, int cols);

    bool byRows() const { return by_rows; }
    std::vector<Line> const& lines() const { return line_list; }
    std::int64_t count() const { return cell_count; }

    // The cell that the ranges mark as the main cell: row and column, or -1
    // and -1 when no range carries the mark or the marked cell is cut out.
    int markedRow() const { return marked_row; }
    int markedCol() const { return marked_col; }

    // At most the runs (and the pieces they are made of) that a range adds
    // over its rows r0..r1 and columns c0..c1, as far as the lines reach:
    // one for each stretch of a line between the cuts that cross every line,
    // and one more for each single cell cut out.
    static std::size_t runsBound(Range const& range, bool by_rows, int r0, int r1, int c0, int c1);

    // The cells of one line in order, as model cell ranges, the marked cell
    // carrying the main-cell mark.
    RangeVector cellsOf(Line const& line) const;
    // A place covering the positions first..last of a line: a cell for one
    // position, a bounded row or column range for more.
    Range place(int line, int first, int last) const;

    // Rows first..last of a column: a stretch of cells that a step writes.
    struct ColumnStretch {
        int col = 0;
        std::int64_t first = 0;
        std::int64_t last = -1;
    };
    // The cells of the stretches (those of one column never overlapping) as
    // bands of rows over which the set of columns stays, in row order.
    static CellBands bandsOf(std::vector<ColumnStretch> const& stretches);

private:
    bool by_rows;
    std::vector<Line> line_list;
    std::int64_t cell_count = 0;
    int marked_row = -1;
    int marked_col = -1;
};
