/*
 * Sets the model's save delimiter together with its changed-by-command flag on redo, and puts both
 * back on undo from copies taken at construction.
 */
#include "setdelimitercommand.h"

#include "tablemodel.h"

SetDelimiterCommand::SetDelimiterCommand(TableModel* model, RangeVector cells, QString value, bool select,
                                         QUndoCommand* parent)
    : TableUndoCommand(model, std::move(cells), select, parent)
    , newValue(std::move(value))
    , oldValue(model->saveDelimiter)
    , oldChosen(model->delimiterChangedByCommand)
{
}

SetDelimiterCommand::~SetDelimiterCommand() = default;

void SetDelimiterCommand::redo()
{
    model->setDelimiterForFileSaveCommand(newValue);
    model->delimiterChangedByCommand = true;
    emit model->updateFindReplaceMatchesSignal();
}

void SetDelimiterCommand::undo()
{
    model->setDelimiterForFileSaveCommand(oldValue);
    // Not simply false: if an earlier command had already set the flag when this one was built,
    // undoing this one keeps it true.
    model->delimiterChangedByCommand = oldChosen;
    emit model->updateFindReplaceMatchesSignal();
}
