#include "changeselectioncommand.h"

#include "tablemodel.h"

ChangeSelectionCommand::ChangeSelectionCommand(TableModel* model, RangeVector redo_selection,
                                               RangeVector undo_selection, QUndoCommand* parent)
    : TableUndoCommand(model, std::move(redo_selection), true, parent)
    , storedUndoSelection(std::move(undo_selection))
{
}

ChangeSelectionCommand::~ChangeSelectionCommand() = default;

// The displayed size is fitted to the selection set: the commands before
// it in a macro fitted it to the selection they left, which a step that
// sets the new selection with its own change never shows.
void ChangeSelectionCommand::undo()
{
    model->setSelection(storedUndoSelection, true);
    model->enforceTableSize();
}

void ChangeSelectionCommand::redo()
{
    model->setSelection(cells, true);
    model->enforceTableSize();
}
