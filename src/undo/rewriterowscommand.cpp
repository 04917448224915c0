#include "rewriterowscommand.h"

#include "tablemodel.h"

namespace {

// Whether the selection is the whole table as Select All makes it: one
// open-ended block from the first cell with nothing cut out.
bool wholeTableSelected(RangeVector const& selection)
{
    if (selection.size() != 1)
        return false;
    Range const& range = selection.front();
    return range.type == RangeType::TABLE && range.index_type == RangeIndexType::MODEL && range.row == 0
        && range.col == 0 && !isBoundedBlock(range) && range.excluded_rows.empty() && range.excluded_cols.empty();
}

} // namespace

RewriteRowsCommand* RewriteRowsCommand::forWholeTable(TableModel* model, CellRewrite const& rewrite, bool& replaced)
{
    replaced = false;
    if (!model || !wholeTableSelected(model->selection) || model->isWorkerJobRunning())
        return nullptr;
    HeldRows rows;
    bool built = false;
    quint64 const generation = model->tableData.loadGeneration();
    // The new rows of a large table are built beside the window, which goes
    // on painting the table as it is.
    model->runReadingStep(QStringLiteral("Changing cells..."),
                          [&] { built = model->tableData.rewriteModelCells(rewrite, rows); });
    replaced = model->tableData.loadGeneration() != generation;
    if (!built || replaced)
        return nullptr;
    return new RewriteRowsCommand(model, std::move(rows));
}

RewriteRowsCommand::RewriteRowsCommand(TableModel* model, HeldRows rows)
    : TableUndoCommand(model, true)
    , held(std::move(rows))
{
    setText(QStringLiteral("RewriteRowsCommand"));
}

RewriteRowsCommand::~RewriteRowsCommand() = default;

void RewriteRowsCommand::exchange(bool apply)
{
    // A worker job reads the table meanwhile: the rows stay until the next
    // undo or redo.
    if (applied == apply || model->isWorkerJobRunning())
        return;
    if (model->tableData.exchangeHeldRows(held))
        applied = apply;
    else if (model->tableData.loadGeneration() != held.loadGeneration)
        setObsolete(true);
}

void RewriteRowsCommand::redo()
{
    exchange(true);
    if (isObsolete())
        return;
    model->enforceAutoFitOnModel(redoSelection);
    RangeVector selection = redoSelection;
    model->setSelection(selection, true);
    model->enforceTableSize();
    finishRedo(false);
}

void RewriteRowsCommand::undo()
{
    exchange(false);
    if (isObsolete())
        return;
    model->enforceAutoFitOnModel(redoSelection);
    RangeVector selection = undoSelection;
    model->setSelection(selection, true);
    finishUndo(true);
}
