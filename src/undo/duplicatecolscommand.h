#pragma once

#include "lineinsertion.h"
#include "tableundocommand.h"

// Puts count copies of every selected column before (or after) it, and
// selects the copy next to each original.
// Owned by the undo stack (or by a column lookup as its child); GUI thread.
class DuplicateColsCommand : public TableUndoCommand {
public:
    DuplicateColsCommand(TableModel* model, RangeVector cells, int count, bool before, bool select,
                         QUndoCommand* parent = nullptr);
    ~DuplicateColsCommand() override;

    void undo() override;
    void redo() override;

    // On a large table, builds the new stored rows beside the window before
    // the first redo, which then swaps them in (see LineInsertion).
    RewriteOutcome buildColumnRows(std::atomic<bool>* stop) { return insertion.buildColumnRows(stop, true); }

    void populateFilterLists();

private:
    LineInsertion insertion;
};
