#pragma once

#include "tableundocommand.h"

// Shows the table transposed (rows as columns) or back; redo and undo both
// flip it. The selection turns with the table; the select flag is ignored.
// Owned by the undo stack; GUI thread.
class TransposeTableCommand : public TableUndoCommand {
public:
    TransposeTableCommand(TableModel* model, RangeVector cells, bool select, QUndoCommand* parent = nullptr);
    ~TransposeTableCommand() override;

    void undo() override;
    void redo() override;

private:
    void refreshWholeView();

    RangeVector transposedSelection;
};
