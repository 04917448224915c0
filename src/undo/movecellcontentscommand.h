#pragma once

#include <memory>
#include <vector>

#include "filterdata.h"
#include "rewriterowscommand.h"
#include "tablemodel.h"
#include "tableundocommand.h"

// Moves the contents of the selected cells by a number of rows or of columns
// (exactly one of the two offsets is not 0) without changing the table's
// structure. The cells the block moves onto are not overwritten: within each
// row (for a move left or right) or column (up or down) the contents of the
// block's span rotate, the other cells filling the places the block leaves,
// so undo is the same move back. A move above row 0 or left of column 0 is
// cut short there; one that cannot move at all is refused (push flag clear).
// Writes past the stored table grow it, and undo removes what the last redo
// appended. GUI thread only.
class MoveCellContentsCommand : public TableUndoCommand {
public:
    MoveCellContentsCommand(TableModel* model, RangeVector cells, int rowOffset, int colOffset, bool select,
                            QUndoCommand* parent = nullptr);
    ~MoveCellContentsCommand() override;

    // The offsets the move goes by, once cut short at the table's edge.
    int rowStep() const { return rowOffset; }
    int colStep() const { return colOffset; }
    // The table's rows as the move leaves them, built for a large move:
    // redo and undo then swap rows instead of moving each cell's contents.
    void useRows(HeldRows rows);

    void undo() override;
    void redo() override;

    // Rotates the contents of the cells' span by colOffset columns or, when
    // that is 0, by rowOffset rows. Every value is read in full before the
    // place it comes from is written, so no copy of the span is kept. The
    // places written that lay past the end of their stored rows go into
    // past_ends, when given.
    static void moveCellContents(RangeVector& cells, int colOffset, int rowOffset, TableModel* model,
                                 std::vector<TableModel::PastRowEnd>* past_ends = nullptr);
    void populateFilterLists();

private:
    void fitLines();

    int rowOffset = 0;
    int colOffset = 0;
    std::vector<int> rowsToFit;
    std::vector<int> colsToFit;
    std::vector<FilterData> filtersBefore;
    std::vector<FilterData> filtersAfter;
    // The model size the last redo moved in; whole lines reach to its end.
    int modelRowsAtRedo = 0;
    int modelColsAtRedo = 0;
    std::unique_ptr<HeldRowsSwap> swap;
    // The places the last redo wrote that lay past the end of their rows.
    std::vector<TableModel::PastRowEnd> pastEnds;
};
