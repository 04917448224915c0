#pragma once

#include <QtCore/QString>

#include "tableundocommand.h"

// Chooses the delimiter used for saving of the next save. The value reaches
// the view, which stores it as the save delimiter only, through the model's
// signal: until the save, the file is still read with its own delimiter, and
// undo gives back the old save delimiter alone. The command also
// marks the delimiter as the user's choice, so that saving under another
// extension keeps it. Changes no cell, selection or sort mark and never saves.
// Owned by the undo stack; GUI thread.
class SetDelimiterCommand : public TableUndoCommand {
public:
    SetDelimiterCommand(TableModel* model, RangeVector cells, QString value, bool select,
                        QUndoCommand* parent = nullptr);
    ~SetDelimiterCommand() override;

    void undo() override;
    void redo() override;

private:
    QString newValue;
    QString oldValue;
    bool oldChosen;
};
