#include "changeselectioncommand.h"

#include "tablemodel.h"

ChangeSelectionCommand::ChangeSelectionCommand(TableModel* model, RangeVector redo_selection,
                                               RangeVector undo_selection, QUndoCommand* parent)
    : TableUndoCommand(model, std::move(redo_selection), true, parent)
    , storedUndoSelection(std::move(undo_selection))
{
}

ChangeSelectionCommand::~ChangeSelectionCommand() = default;

void ChangeSelectionCommand::undo()
{
    model->setSelection(storedUndoSelection, true);
}

void ChangeSelectionCommand::redo()
{
    model->setSelection(cells, true);
}
