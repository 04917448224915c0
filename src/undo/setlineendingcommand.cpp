/*
 * Applies a line ending for saving and later gives back the earlier one, each value moving
 * together with its flag.
 */
#include "setlineendingcommand.h"

#include "tablemodel.h"

SetLineEndingCommand::SetLineEndingCommand(TableModel* model, RangeVector cells, LineEndingType value, bool select,
                                           QUndoCommand* parent)
    : TableUndoCommand(model, std::move(cells), select, parent)
    , newValue(std::move(value))
    , oldValue(model->lineEnding)
    , oldChosen(model->lineEndingChangedByCommand)
{
}

SetLineEndingCommand::~SetLineEndingCommand() = default;

void SetLineEndingCommand::redo()
{
    model->setLineEndingForFileSaveCommand(newValue);
    model->lineEndingChangedByCommand = true;
}

void SetLineEndingCommand::undo()
{
    model->setLineEndingForFileSaveCommand(oldValue);
    // With the flag false at construction, redo makes it true and undo false again, so an undone
    // command leaves no choice marked.
    model->lineEndingChangedByCommand = oldChosen;
}
