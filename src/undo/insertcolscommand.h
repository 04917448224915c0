#pragma once

#include "lineinsertion.h"
#include "tableundocommand.h"

// Inserts count empty columns before (or after) every selected column. With
// the select flag, redo keeps the selected columns selected where they moved
// to (before) or selects the last new column right of each (after).
// Owned by the undo stack (or by a column lookup as its child); GUI thread.
class InsertColsCommand : public TableUndoCommand {
public:
    InsertColsCommand(TableModel* model, RangeVector cells, int count, bool before, bool select,
                      QUndoCommand* parent = nullptr);
    ~InsertColsCommand() override;

    void undo() override;
    void redo() override;

    // On a large table, builds the new stored rows beside the window before
    // the first redo, which then swaps them in (see LineInsertion).
    RewriteOutcome buildColumnRows(std::atomic<bool>* stop) { return insertion.buildColumnRows(stop, false); }
    // The stored rows the next redo swaps in, built for the table as it
    // stands: the new columns empty, or as another step fills them (see
    // ColumnRowsSwap::completeRows).
    void holdColumnRows(HeldRows rows) { insertion.holdColumnRows(std::move(rows)); }
    // Whether the last redo took the rows it was given (and holds the other
    // side's for the undo).
    bool holdsColumnRows() const { return insertion.holdsColumnRows(); }

    // The index an old column takes after the redo, plus the offset.
    int computeNewCol(int old, int offset) const;
    void populateFilterLists();

private:
    LineInsertion insertion;
};
