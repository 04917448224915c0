/*
 * Duplicates columns by letting a LineInsertion put the copies in and take them out, then sets the
 * selection and closes the step. Redo asks for the new selection only once the copies are in.
 */
#include "duplicatecolscommand.h"

#include <utility>

#include "tablemodel.h"

DuplicateColsCommand::DuplicateColsCommand(TableModel* model, RangeVector cells, int count, bool before, bool select,
                                           QUndoCommand* parent)
    : TableUndoCommand(model, std::move(cells), select, parent)
    , insertion(model, Qt::Horizontal, this->cells, count, before, true)
{
    setText(QStringLiteral("DuplicateColsCommand"));
}

DuplicateColsCommand::~DuplicateColsCommand() = default;

void DuplicateColsCommand::populateFilterLists()
{
    insertion.populateFilterLists();
}

void DuplicateColsCommand::redo()
{
    insertion.insertCopies();
    // The copies are selected whatever the select flag.
    model->installSelection(insertion.selectionAfterDuplicate(model->getModelRange(cells)), true);
    model->enforceAutoFitColWidthsAll();
    finishRedo(true);
}

void DuplicateColsCommand::undo()
{
    insertion.removeBlocks();
    // A copy is passed, so cells stays as it was built for the next redo.
    RangeVector selection = cells;
    model->setSelection(selection, true);
    finishUndo(true);
}
