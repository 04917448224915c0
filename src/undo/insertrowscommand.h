#pragma once

#include "lineinsertion.h"
#include "tableundocommand.h"

// Inserts count empty rows before (or after) every selected row. With the
// select flag, redo selects the last new row above (below) each selected row.
// Owned by the undo stack (or by a column lookup as its child); GUI thread.
class InsertRowsCommand : public TableUndoCommand {
public:
    InsertRowsCommand(TableModel* model, RangeVector cells, int count, bool before, bool select,
                      QUndoCommand* parent = nullptr);
    ~InsertRowsCommand() override;

    void undo() override;
    void redo() override;

    // The index an old row takes after the redo, plus the offset.
    int computeNewRow(int old, int offset) const;
    void populateFilterLists();

private:
    LineInsertion insertion;
};
