#pragma once

#include "tableundocommand.h"

// Only moves the selection: to its first vector on redo, to its second on
// undo. It closes an undo macro so that undoing the macro selects the cells
// from before it. Owned by the undo stack; GUI thread only.
class ChangeSelectionCommand : public TableUndoCommand {
public:
    ChangeSelectionCommand(TableModel* model, RangeVector redo_selection, RangeVector undo_selection,
                           QUndoCommand* parent = nullptr);
    ~ChangeSelectionCommand() override;

    void undo() override;
    void redo() override;

private:
    RangeVector storedUndoSelection;
};
