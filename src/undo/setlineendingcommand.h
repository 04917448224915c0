#pragma once

#include "fileformats.h"
#include "tableundocommand.h"

// Chooses the line ending of the next save. The value reaches the view, which
// stores it, through the model's signal; the command also marks the line
// ending as the user's choice, so that saving under another extension keeps
// it. Changes no cell, selection or sort mark and never saves. Owned by the
// undo stack; GUI thread.
class SetLineEndingCommand : public TableUndoCommand {
public:
    SetLineEndingCommand(TableModel* model, RangeVector cells, LineEndingType value, bool select,
                         QUndoCommand* parent = nullptr);
    ~SetLineEndingCommand() override;

    void undo() override;
    void redo() override;

private:
    LineEndingType newValue;
    LineEndingType oldValue;
    bool oldChosen;
};
