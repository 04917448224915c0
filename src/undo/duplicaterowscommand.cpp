/*
 * Duplicates rows through a LineInsertion, which redo has insert the copies and undo has remove
 * them; selection and closing steps follow in both.
 */
#include "duplicaterowscommand.h"

#include <utility>

#include "tablemodel.h"

// The insertion is given this->cells because the parameter has already been moved into the base,
// which is constructed first.
DuplicateRowsCommand::DuplicateRowsCommand(TableModel* model, RangeVector cells, int count, bool before, bool select,
                                           QUndoCommand* parent)
    : TableUndoCommand(model, std::move(cells), select, parent)
    , insertion(model, Qt::Vertical, this->cells, count, before, true)
{
    setText(QStringLiteral("DuplicateRowsCommand"));
}

DuplicateRowsCommand::~DuplicateRowsCommand() = default;

void DuplicateRowsCommand::populateFilterLists()
{
    insertion.populateFilterLists();
}

void DuplicateRowsCommand::redo()
{
    insertion.insertCopies();
    // The copies are selected whatever the select flag.
    model->installSelection(insertion.selectionAfterDuplicate(model->getModelRange(cells)), true);
    model->enforceAutoFitRowHeightsAll();
    finishRedo(true);
}

void DuplicateRowsCommand::undo()
{
    insertion.removeBlocks();
    // The copy keeps cells unchanged for later redos.
    RangeVector selection = cells;
    model->setSelection(selection, true);
    finishUndo(true);
}
