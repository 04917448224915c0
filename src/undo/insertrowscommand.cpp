/*
 * Adds rows as an undoable step, with the index arithmetic, the blocks and the filter lists left
 * to a LineInsertion set up at construction.
 */
#include "insertrowscommand.h"

#include <utility>

#include "tablemodel.h"

InsertRowsCommand::InsertRowsCommand(TableModel* model, RangeVector cells, int count, bool before, bool select,
                                     QUndoCommand* parent)
    : TableUndoCommand(model, std::move(cells), select, parent)
    , insertion(model, Qt::Vertical, this->cells, count, before, false)
{
    setText(QStringLiteral("InsertRowsCommand"));
}

InsertRowsCommand::~InsertRowsCommand() = default;

int InsertRowsCommand::computeNewRow(int old, int offset) const
{
    return insertion.computeNew(old, offset);
}

// Reads the model's current filters and raw indexes, so it must run while the new rows are not in
// the table.
void InsertRowsCommand::populateFilterLists()
{
    insertion.populateFilterLists();
}

void InsertRowsCommand::redo()
{
    insertion.insertBlocks();
    // Offset -1 counts only when inserting before: two rows put in before row 3 move it to 5, and
    // row 4, the last new one, is selected.
    if (select) {
        // A selection to restore that is not the inserted lines' own
        // cells keeps its blocks whole, the lines no block goes among too.
        model->installSelection(insertion.selectionAfterInsert(redoSelection, -1, !(redoSelection == cells)), true);
    }
    model->enforceAutoFitRowHeightsAll();
    finishRedo(true);
}

void InsertRowsCommand::undo()
{
    // Also puts back the filter list from before the insertion, without applying it.
    insertion.removeBlocks();
    if (select) {
        RangeVector selection = undoSelection;
        model->setSelection(selection, true);
    }
    finishUndo(true);
}
