#pragma once

#include "encodings.h"
#include "tableundocommand.h"

// Chooses the text encoding of the next save. The value reaches the view,
// which stores it, through the model's signal; the command also marks the
// encoding as the user's choice, so that saving under another extension keeps
// it. Changes no cell, selection or sort mark and never saves. Owned by the
// undo stack; GUI thread.
class SetEncodingCommand : public TableUndoCommand {
public:
    SetEncodingCommand(TableModel* model, RangeVector cells, EncodingType value, bool select,
                       QUndoCommand* parent = nullptr);
    ~SetEncodingCommand() override;

    void undo() override;
    void redo() override;

private:
    EncodingType newValue;
    EncodingType oldValue;
    bool oldChosen;
};
