#pragma once

#include "lineinsertion.h"
#include "tableundocommand.h"

// Puts count copies of every selected row before (or after) it, and selects
// the copy next to each original.
// Owned by the undo stack (or by a column lookup as its child); GUI thread.
class DuplicateRowsCommand : public TableUndoCommand {
public:
    DuplicateRowsCommand(TableModel* model, RangeVector cells, int count, bool before, bool select,
                         QUndoCommand* parent = nullptr);
    ~DuplicateRowsCommand() override;

    void undo() override;
    void redo() override;

    void populateFilterLists();

private:
    LineInsertion insertion;
};
