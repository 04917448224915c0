#pragma once

#include <memory>

#include "tableundocommand.h"

class InsertColsCommand;
class SetModelDataCommand;

// Writes looked-up values, optionally into new columns inserted in front of
// the leftmost looked-up column first. It runs two commands of its own, which
// do all the work and closing steps; they are not on the undo stack and live
// exactly as long as this one. Not pushed without cells. Owned by the undo
// stack; GUI thread.
class ColumnLookupCommand : public TableUndoCommand {
public:
    // The cells carry the looked-up values at their places after any
    // insertion; the selection is what the value writer shows when select
    // is set.
    ColumnLookupCommand(TableModel* model, RangeVector cells, RangeVector selection, bool insert, bool select,
                        QUndoCommand* parent = nullptr);
    ~ColumnLookupCommand() override;

    void undo() override;
    void redo() override;

private:
    std::unique_ptr<InsertColsCommand> insertChild;
    std::unique_ptr<SetModelDataCommand> valueChild;
    bool insert;
    RangeVector lookupSelection;
};
