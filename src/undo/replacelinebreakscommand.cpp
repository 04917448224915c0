/*
 * Switches the cells between two texts held in the same ranges: the constructor reads the old one
 * from the model, redo writes the replaced one, undo the old.
 */
#include "replacelinebreakscommand.h"

#include "tablemodel.h"

ReplaceLineBreaksCommand::ReplaceLineBreaksCommand(TableModel* model, RangeVector cells, QUndoCommand* parent)
    : TableUndoCommand(model, std::move(cells), false, parent)
{
    setText(QStringLiteral("Replace line breaks"));
    // The member is tested because the parameter of that name has been moved from.
    if (this->cells.empty()) {
        pushFlag = false;
        return;
    }
    model->populateCellDataValues(this->cells, false, true);
}

ReplaceLineBreaksCommand::~ReplaceLineBreaksCommand() = default;

void ReplaceLineBreaksCommand::redo()
{
    model->populateExistingCells(cells, false);
    finishRedo(true);
}

void ReplaceLineBreaksCommand::undo()
{
    model->populateExistingCells(cells, true);
    finishUndo(true);
}
