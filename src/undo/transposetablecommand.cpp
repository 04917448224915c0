#include "transposetablecommand.h"

#include "tablemodel.h"

TransposeTableCommand::TransposeTableCommand(TableModel* model, RangeVector cells, bool select, QUndoCommand* parent)
    : TableUndoCommand(model, std::move(cells), select, parent)
{
    setText(QStringLiteral("TransposeTableCommand"));
    transposedSelection.reserve(this->cells.size());
    for (Range& range : this->cells)
        transposedSelection.push_back(RangeVector::transposeRange(range));
}

TransposeTableCommand::~TransposeTableCommand() = default;

void TransposeTableCommand::refreshWholeView()
{
    model->refreshView(0, 0, model->rowCount() - 1, model->columnCount() - 1);
    model->enforceAutoFit();
}

void TransposeTableCommand::redo()
{
    model->toggleTranspose();
    RangeVector selection = transposedSelection;
    model->setSelection(selection, true);
    refreshWholeView();
    finishRedo(false);
}

void TransposeTableCommand::undo()
{
    model->toggleTranspose();
    RangeVector selection = cells;
    model->setSelection(selection, true);
    refreshWholeView();
    // The display turns back with the table, to the size it has now, which
    // the steps undone since the turn may have fitted to a smaller
    // selection: the cells selected before the turn may lie past it. Redo
    // needs no fit, as it turns the display the selection was made in.
    finishUndo(true);
}
