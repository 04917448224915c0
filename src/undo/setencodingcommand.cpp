/*
 * Redo hands the model a new encoding and raises its flag; undo hands back the pair held since
 * construction.
 */
#include "setencodingcommand.h"

#include "tablemodel.h"

// The old pair is read here, not in redo, so build the command after the previous one's redo, or
// undo would skip past that one's value.
SetEncodingCommand::SetEncodingCommand(TableModel* model, RangeVector cells, EncodingType value, bool select,
                                       QUndoCommand* parent)
    : TableUndoCommand(model, std::move(cells), select, parent)
    , newValue(std::move(value))
    , oldValue(model->encoding)
    , oldChosen(model->encodingChangedByCommand)
{
}

SetEncodingCommand::~SetEncodingCommand() = default;

void SetEncodingCommand::redo()
{
    model->setEncodingForFileSaveCommand(newValue);
    model->encodingChangedByCommand = true;
    emit model->updateFindReplaceMatchesSignal();
}

void SetEncodingCommand::undo()
{
    model->setEncodingForFileSaveCommand(oldValue);
    model->encodingChangedByCommand = oldChosen;
    emit model->updateFindReplaceMatchesSignal();
}
