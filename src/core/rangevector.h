#pragma once

#include <utility>
#include <vector>

#include <QtCore/QMetaType>

#include "range.h"

// A list of Range values: a selection, the cells an edit carries, or the cells
// parsed from pasted text. It is a std::vector<Range> with two extra fields and
// the set operations the table model, undo commands and views need. A plain
// value: copies are deep, and any thread may use its own copy.
class RangeVector : public std::vector<Range> {
public:
    using std::vector<Range>::vector;

    // The number of cells covered, counted from the previous stores (a CELL
    // counts 1). It is only meaningful once the table model has filled them.
    int numCells() const;
    // Bounds of row and col over all ranges, negatives raised to 0. An empty
    // list gives INT_MAX for the minimums and 0 for the maximums.
    int minRow() const;
    int minCol() const;
    int maxRow() const;
    int maxCol() const;
    bool hasTableCell() const;
    bool hasRowCell() const;
    bool hasColCell() const;
    bool containsRange(Range const& range) const;

    // Moves every range. With remove_invalid, a cell moved before the table
    // becomes INVALID, and every INVALID range is then erased.
    void moveRelative(int d_row, int d_col, bool remove_invalid);
    // The range in the transposed table, in MODEL indexes, with its start and
    // extents swapped, without values or exclusions.
    static Range transposeRange(Range& range);

    // Stable-sorts the list by ascending row (the caller sees it sorted) and
    // returns the lowest negative row when some rows are negative and at least
    // one is not; -1 otherwise.
    int findLowestRowStartIndex();
    // The same on columns.
    int findLowestColStartIndex();
    // Sorts the list as findLowestRowStartIndex does; returns an empty list.
    std::vector<int> findUnselectedRowsAboveRowStartIndex();
    // Orders the list by ascending column (by row within a column). A list
    // that is a single TABLE range is left alone. Nothing is merged.
    void sanitize();

    // Appends the columns of row that the list touches: a CELL or COLUMN range
    // its col, a ROW or TABLE range every column from col to its end (end_col,
    // or last_col when end_col is open, or 1000 when last_col is unset). Ranges
    // at a negative row count for every row. Walks the list in order and stops
    // at the first range below row, so the list should be ordered by row:
    // sort_first does that. out is neither cleared nor de-duplicated.
    void colsInRow(std::vector<int>& out, int row, bool sort_first);

    // Sorts in ascending and, unless it is empty, replaces out with its
    // distinct values. An empty in leaves out as it was.
    static void getOrderedSet(std::vector<int>& out, std::vector<int>& in);
    // The ordered set of the rows touched: a COLUMN or TABLE range gives -1.
    void getOrderedSetOfRowsRaw(std::vector<int>& out);
    // The ordered set of the columns touched: a ROW or TABLE range gives -1.
    void getOrderedSetOfColsRaw(std::vector<int>& out);

    // Per-row and per-column queries that are not computed: they always give
    // 0 (and sanitize relies on numRows() >= numCols()). rowsInCol and
    // getDimensions leave their arguments untouched.
    int numRows() const { return 0; }
    int numCols() const { return 0; }
    bool hasRow(int) const { return false; }
    bool hasCol(int) const { return false; }
    int numCellsInRow(int) const { return 0; }
    int numCellsInCol(int) const { return 0; }
    int numRowRangesInRow(int) const { return 0; }
    int numColRangesInCol(int) const { return 0; }
    void rowsInCol(std::vector<int>&, int, bool) { }
    void getDimensions(int&, int&, int&) const { }

    int last_row = -1; // last row that open-ended ranges reach; -1 when unset
    int last_col = -1; // last column that open-ended ranges reach; -1 when unset
};

Q_DECLARE_METATYPE(RangeVector)

namespace Utilities {

// See RangeVector::getOrderedSet.
void getOrderedSet(std::vector<int>& out, std::vector<int>& in);
// Every range whose row r lies in 0 <= r < order.size() moves to order[r].
void sortRangeVectorRows(std::vector<int>& order, RangeVector& ranges);
void sortRangeVectorCols(std::vector<int>& order, RangeVector& ranges);
// inverse = the indexes 0..n-1 ordered by ascending order[index] (equal values
// keep index order). For a permutation this is its inverse.
void invertSortIndexesVector(std::vector<int> const& order, std::vector<int>& inverse);
// Undo sortRangeVectorRows / sortRangeVectorCols with the same order.
void unsortRangeVectorRows(std::vector<int>& order, RangeVector& ranges);
void unsortRangeVectorCols(std::vector<int>& order, RangeVector& ranges);
// Removes from vec1 every element found in vec2; the rest keep their order.
void removeItemsInVec2FromVec1(std::vector<int>& vec1, std::vector<int> const& vec2);
// The runs of an ascending index list as (first, last) pairs: 1 2 3 5 7 8 gives
// (1,3) (5,5) (7,8). An element not above the previous one + 1 extends the run.
std::vector<std::pair<int, int>> getBlockPairs(std::vector<int>& indexes);

} // namespace Utilities
