#pragma once

#include "fileformats.h"
#include "tableundocommand.h"

// Chooses the parsing standard of the next save. The value reaches the view,
// which stores it, through the model's signal; the command also marks the
// parsing standard as the user's choice, so that saving under another
// extension keeps it. Changes no cell, selection or sort mark and never saves.
// Owned by the undo stack; GUI thread.
class SetParsingStandardCommand : public TableUndoCommand {
public:
    SetParsingStandardCommand(TableModel* model, RangeVector cells, ParsingStandard value, bool select,
                              QUndoCommand* parent = nullptr);
    ~SetParsingStandardCommand() override;

    void undo() override;
    void redo() override;

private:
    ParsingStandard newValue;
    ParsingStandard oldValue;
    bool oldChosen;
};
