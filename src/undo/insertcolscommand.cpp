/*
 * Adds columns as an undoable step: the insertion points are fixed at construction, redo puts the
 * blocks in before it maps the selection, and undo takes them out before setting the old one.
 */
#include "insertcolscommand.h"

#include <utility>

#include "tablemodel.h"

// The insertion reads this->cells because the parameter of that name has already been moved into
// the base.
InsertColsCommand::InsertColsCommand(TableModel* model, RangeVector cells, int count, bool before, bool select,
                                     QUndoCommand* parent)
    : TableUndoCommand(model, std::move(cells), select, parent)
    , insertion(model, Qt::Horizontal, this->cells, count, before, false)
{
    setText(QStringLiteral("InsertColsCommand"));
}

InsertColsCommand::~InsertColsCommand() = default;

int InsertColsCommand::computeNewCol(int old, int offset) const
{
    return insertion.computeNew(old, offset);
}

void InsertColsCommand::populateFilterLists()
{
    insertion.populateFilterLists();
}

void InsertColsCommand::redo()
{
    insertion.insertBlocks();
    // Offset 0 counts only when inserting before: two columns put in before column 3 move it to 5,
    // where it stays selected.
    if (select) {
        // A selection to restore that is not the inserted lines' own
        // cells keeps its blocks whole, the lines no block goes among too.
        model->installSelection(insertion.selectionAfterInsert(redoSelection, 0, !(redoSelection == cells)), true);
    }
    model->enforceAutoFitColWidthsAll();
    finishRedo(true);
}

void InsertColsCommand::undo()
{
    insertion.removeBlocks();
    if (select) {
        RangeVector selection = undoSelection;
        model->setSelection(selection, true);
    }
    finishUndo(true);
}
