#include "changeselectioncommand.h"

#include "tablemodel.h"

ChangeSelectionCommand::ChangeSelectionCommand(TableModel* model, RangeVector redo_selection,
                                               RangeVector undo_selection, QUndoCommand* parent)
    : TableUndoCommand(model, std::move(redo_selection), true, parent)
    , storedUndoSelection(std::move(undo_selection))
{
}

ChangeSelectionCommand::~ChangeSelectionCommand() = default;

// The display fits the selection set, as every other step fits its own:
// the steps before this one in its macro fitted the display to the
// selections they left, which may reach further.
void ChangeSelectionCommand::undo()
{
    model->setSelection(storedUndoSelection, true);
    fitDisplay();
}

void ChangeSelectionCommand::redo()
{
    model->setSelection(cells, true);
    fitDisplay();
}
