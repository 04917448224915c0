#pragma once

#include "tableundocommand.h"

// Replaces the line breaks inside cells before a save that cannot hold them.
// The cells carry the replaced text in their first value set; the old text is
// read when the command is built. Never touches the selection. Not pushed
// when no cell holds a line break. Owned by the undo stack; GUI thread.
class ReplaceLineBreaksCommand : public TableUndoCommand {
public:
    ReplaceLineBreaksCommand(TableModel* model, RangeVector cells, QUndoCommand* parent = nullptr);
    ~ReplaceLineBreaksCommand() override;

    void undo() override;
    void redo() override;
};
