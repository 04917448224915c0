#pragma once

#include "tableundocommand.h"

// Pastes cells: a block is written with its top left corner at the main
// cell; a single pasted value goes into every selected range. The selection
// stays as it was at the paste. Cells pasted past the end of the stored table
// grow it; undo removes exactly what grew. Owned by the undo stack; GUI
// thread.
class PasteCommand : public TableUndoCommand {
public:
    // The pasted cells are numbered from (0, 0) of the pasted block and
    // carry their values in the first value set.
    PasteCommand(
        TableModel* model, RangeVector selection, RangeVector pasted, bool select, QUndoCommand* parent = nullptr);
    ~PasteCommand() override;

    void undo() override;
    void redo() override;

private:
    // What redo writes (first value sets) over what stood there (second).
    // The pasted cells themselves are not kept: they become these.
    RangeVector targetCells;
};
