/*
 * Redo hands the model the new parsing standard and sets the flag that a command chose it; undo
 * hands back the standard and the flag as they were when the command was built, so undoing the
 * second of two successive commands leaves the flag set.
 */
#include "setparsingstandardcommand.h"

#include "tablemodel.h"

SetParsingStandardCommand::SetParsingStandardCommand(TableModel* model, RangeVector cells, ParsingStandard value,
                                                     bool select, QUndoCommand* parent)
    : TableUndoCommand(model, std::move(cells), select, parent)
    , newValue(std::move(value))
    , oldValue(model->parsingStandard)
    , oldChosen(model->parsingStandardChangedByCommand)
{
}

SetParsingStandardCommand::~SetParsingStandardCommand() = default;

void SetParsingStandardCommand::redo()
{
    model->setParsingStandardForFileSaveCommand(newValue);
    model->parsingStandardChangedByCommand = true;
    emit model->updateFindReplaceMatchesSignal();
}

void SetParsingStandardCommand::undo()
{
    model->setParsingStandardForFileSaveCommand(oldValue);
    model->parsingStandardChangedByCommand = oldChosen;
    emit model->updateFindReplaceMatchesSignal();
}
