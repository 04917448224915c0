#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include <QtCore/Qt>

#include "columnrowsswap.h"
#include "filterdata.h"
#include "rangevector.h"
#include "rowlengths.h"
#include "tablemodel.h"

// What inserting or duplicating rows (Qt::Vertical) or columns
// (Qt::Horizontal) next to each selected line needs, fixed when the command
// is built: where the blocks go, where each selected line ends up, and the
// filter list before and after. Held by value by the four insert and
// duplicate commands, which share their redo and undo through it. GUI thread.
class LineInsertion {
public:
    // copies: the blocks will hold copies of the selected lines
    // (insertCopies), which names the step while the lines are listed.
    LineInsertion(TableModel* model, Qt::Orientation orientation, RangeVector const& cells, int count, bool before,
                  bool copies);

    // Fills the filter list as it stands and the list as it stands after the
    // blocks are in.
    void populateFilterLists();
    // The new index of an old line after the blocks are in, plus the offset.
    int computeNew(int old, int offset) const;

    // Inserts the empty blocks and installs the filter list after without
    // re-applying it, in one pass over the stored rows where the model
    // allows it; otherwise block by block, the last point first.
    void insertBlocks() const;
    // The same with each block filled with copies of its selected line.
    void insertCopies() const;
    // On a large table, builds beside the window the stored rows that the
    // column blocks (copies with copies set) make, which the one-pass
    // insert and its removal then swap in and out; Unsupported for rows, a
    // small table or one the one pass does not take, and then nothing is
    // held. Stopped through stop, nothing held.
    RewriteOutcome buildColumnRows(std::atomic<bool>* stop, bool copies);
    // Holds rows, built for the table as it stands (ColumnRowsSwap::hold),
    // for the next redo's one-pass insert to swap in.
    void holdColumnRows(HeldRows rows) { columnRows.hold(std::move(rows)); }
    // Whether the stored rows of the other side are held: after a redo, that
    // the insert took the rows it was given.
    bool holdsColumnRows() const { return columnRows.ready(); }
    // Removes the blocks and installs the filter list before: in one pass
    // when the redo put them in in one, otherwise block by block, the first
    // point first.
    void removeBlocks() const;

    // The source with whole-table ranges (and whole columns for row
    // commands, whole rows for column commands) split into one range per
    // selected line, and one range marked as holding the main cell. The
    // cells a split range cuts out stay cut out of its pieces. An empty
    // source gives cell (0, 0). With keep_block_runs, a block with a set end
    // along the axis also keeps its lines between the selected ones, as one
    // block per run: a source that is not the command's cells may hold
    // blocks of lines that no insertion touches.
    RangeVector walkSelection(RangeVector source, bool keep_block_runs = false) const;
    // The walked selection after an insert: each range moved to its line's
    // new index plus before_offset when the blocks went before, or onto the
    // last line of its block when they went after. Prepared for the model
    // to install, normalised and sized as setSelection would. A block kept
    // for a run of lines moves whole (keep_block_runs, as walkSelection).
    TableModel::PreparedSelection selectionAfterInsert(RangeVector const& source, int before_offset,
                                                       bool keep_block_runs = false) const;
    // The walked selection after a duplicate: each range on the copy next to
    // the original (the first copy with before set, the last without).
    TableModel::PreparedSelection selectionAfterDuplicate(RangeVector const& source) const;

private:
    void insertBlocksOneByOne() const;
    // What build returns, prepared as the selection, beside the window on a
    // large table (the table busy meanwhile), at once on a small one. build
    // reads the table and this insertion only.
    TableModel::PreparedSelection builtBeside(std::function<RangeVector()> const& build) const;
    // A selected line's range weighs as much to build as this many cells
    // read: a million lines go beside the window on any table.
    static constexpr std::int64_t kCellsPerSelectedLine = 4;
    // Fills each block with copies of its selected line, a line at a time.
    void copyIntoBlocks() const;
    bool rows() const { return orientation == Qt::Vertical; }
    // How far selected line `index` moves on in the redo.
    int shiftOf(std::size_t index) const;
    // The selected lines that a range spans along this command's axis.
    std::size_t linesWithin(Range const& range, int line_count) const;
    int& lineOf(Range& range) const { return rows() ? range.row : range.col; }

    TableModel* model;
    Qt::Orientation orientation;
    int count;
    bool before;
    // Model lines before which a block goes, numbered as before the redo.
    std::vector<int> insertionPoints;
    // The selected lines, ascending: line i moves on by shiftOf(i).
    std::vector<int> selectedLines;
    std::vector<FilterData> filtersBefore;
    std::vector<FilterData> filtersAfter;
    // Whether the last redo put the blocks in in one pass.
    mutable bool onePass = false;
    // The stored rows of the other side of a column insert, when built
    // beside the window.
    mutable ColumnRowsSwap columnRows;
    // The rows the last redo's copies padded, with the counts of cells
    // removeBlocks gives them back.
    mutable RowLengths rowLengths;
};
