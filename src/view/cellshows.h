#pragma once

#include <vector>

#include "heldrows.h"
#include "rangevector.h"

class TableModel;

// The cells of a range as CellLines counts them (whole lines and blocks
// reach the last of rows x cols, a single cell counts wherever it is, cut
// cells are left out), added to out as blocks that do not overlap.
void addBlocksOf(Range const& range, int rows, int cols, std::vector<CellBlock>& out);

// What a cell-by-cell write of a place shows before it writes its texts: a
// cell's row and column, a row's row, a column's column (none for a block);
// and the cells it writes (empty: none).
CellShow showOf(Range const& place, CellBlock const& written);

// Whether any two of blocks share a cell.
bool anyOverlap(std::vector<CellBlock> blocks);

// Whether every range starts within the lines the grid shows, where the
// cell-by-cell write of what it empties shows no new line (one that starts
// past them, which concealed lines allow, does).
bool startsWithinGrid(TableModel const& model, RangeVector const& ranges);

// What the cell-by-cell write of a list of places shows, place by place in
// the order it writes them, for a step built as rows anew (CellMoves::shows):
// a place written whole (a row, a column, a block) shows its line before it
// writes its cells; single cells written one after the other go as one run,
// which shows the lines of all its cells before writing any when they lie at
// distinct places, and one at a time otherwise. The grid's lines are those it
// shows before the step. A plain value; any thread.
class CellShowList {
public:
    CellShowList(int grid_rows, int grid_cols);

    // A place written whole, and the cells it writes (empty: none).
    void addPlace(Range const& place, CellBlock const& written);
    // Single cells of one range (a cell, or the cells a range that cuts
    // cells out writes one by one), at the places they are written to.
    void addCells(std::vector<CellBlock> const& written);
    // The shows, the last run ended; false when a run whose ranges may
    // share a cell shows lines past the grid (its cells one at a time would
    // show them in turn, which the list cannot tell: such a step goes cell
    // by cell).
    bool finish(std::vector<CellShow>& out);

private:
    void endRun();

    int m_gridRows;
    int m_gridCols;
    std::vector<CellShow> m_shows;
    CellShow m_run;
    bool m_runHasCells = false;
    // Each range's bounds in the run, to tell whether two share a cell.
    std::vector<CellBlock> m_runRanges;
    bool m_overlapping = false;
};
