#include "rewriterowscommand.h"

#include <exception>
#include <new>

#include "backgrounddisposal.h"
#include "tablemodel.h"

RewriteRowsCommand* RewriteRowsCommand::forCells(TableModel* model, CellRewrite const& rewrite, CellBands const* bands,
                                                 RewriteOutcome& outcome)
{
    HeldRows rows;
    std::int64_t const cells = !model ? 0
        : bands                       ? cellsIn(*bands)
                                      : std::int64_t(model->rowCountModel()) * model->columnCountModel();
    outcome =
        runBuild(model, cells, rewrite.stop, [&] { return model->tableData.rewriteModelCells(rewrite, bands, rows); });
    if (outcome != RewriteOutcome::Built)
        return nullptr;
    return new RewriteRowsCommand(model, std::move(rows));
}

RewriteOutcome RewriteRowsCommand::runBuild(TableModel* model, std::int64_t cells, std::atomic<bool>* stop,
                                            std::function<RewriteOutcome()> const& build)
{
    RewriteOutcome outcome = RewriteOutcome::Unsupported;
    if (!model || model->isWorkerJobRunning())
        return outcome;
    auto step = [&] {
        // Nothing may leave the step's thread; the build reports memory
        // that the system refuses as its outcome (what it built is the
        // caller's to drop).
        try {
            outcome = build();
        } catch (std::exception const&) {
            outcome = RewriteOutcome::OutOfMemory;
        }
    };
    // The new rows of a large table, or of many cells, are built beside the
    // window, which goes on painting the table as it is; a rewrite with a
    // stop flag can be stopped there. A turned table stores the columns it
    // shows as its rows.
    QString const label = QStringLiteral("Changing cells...");
    int const stored_rows = model->tableData.isTransposed() ? model->columnCountRaw() : model->rowCountRaw();
    if (stop && (stored_rows >= TableData::kOffThreadRows || cells >= TableModel::kOffThreadCells))
        model->runStoppableReadingStep(label, *stop, step);
    else
        model->runReadingStep(label, step, cells);
    return outcome;
}

HeldRowsSwap::~HeldRowsSwap()
{
    // As a RewriteRowsCommand's rows: freed on the disposal thread.
    BackgroundDisposal::dispose(std::move(held));
}

bool HeldRowsSwap::exchange(TableModel& model, bool apply)
{
    if (applied == apply || model.isWorkerJobRunning())
        return true;
    if (model.tableData.exchangeHeldRows(held)) {
        applied = apply;
        return true;
    }
    return model.tableData.loadGeneration() == held.loadGeneration;
}

RewriteRowsCommand::RewriteRowsCommand(TableModel* model, HeldRows rows)
    : TableUndoCommand(model, true)
    , held(std::move(rows))
{
    setText(QStringLiteral("RewriteRowsCommand"));
}

RewriteRowsCommand::~RewriteRowsCommand()
{
    // The rows of a whole-table edit take seconds to free: a step that goes
    // (its tab closed, dropped by a new edit after an undo or by the undo
    // limit) leaves them to the disposal thread.
    BackgroundDisposal::dispose(std::move(held));
}

bool RewriteRowsCommand::changesNothing() const
{
    // The rows held count the table's stored lines, turned or not.
    return held.empty() && held.tableRowsNeeded <= model->tableData.numRawRows(true)
        && held.tableColumnsNeeded <= model->tableData.numRawCols(true);
}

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

void RewriteRowsCommand::fitLines()
{
    if (fitsEveryLine) {
        model->enforceAutoFit();
    } else if (fitsListedLines) {
        if (fitsEveryRow)
            model->enforceAutoFitRowHeightsAll();
        else
            model->enforceAutoFitRowHeights(fittedRows);
        if (fitsEveryCol)
            model->enforceAutoFitColWidthsAll();
        else
            model->enforceAutoFitColWidths(fittedCols);
    } else if (fitsWrittenPlaces) {
        model->enforceAutoFitOnModel(fittedPlaces);
    } else {
        model->enforceAutoFitOnModel(redoSelection);
    }
}

void RewriteRowsCommand::showLines()
{
    if (!applied || (shownRow < 0 && shownCol < 0))
        return;
    bool const was_view_only = model->resizingViewOnly;
    model->resizingViewOnly = true;
    if (shownRow >= 0)
        model->showModelLinesUpTo(true, shownRow);
    if (shownCol >= 0)
        model->showModelLinesUpTo(false, shownCol);
    model->resizingViewOnly = was_view_only;
}

void RewriteRowsCommand::redo()
{
    int const rows_before = model->rowCountRaw();
    int const cols_before = model->columnCountRaw();
    // An exchange that the system refuses memory throws before it changes
    // anything.
    exchange(true);
    if (isObsolete())
        return;
    try {
        if (applied)
            recordAppendedLines(rows_before, cols_before);
        showLines();
        fitLines();
        if (select) {
            RangeVector selection = redoSelection;
            model->setSelection(selection, true);
        }
        // The rows rebuilt show no line that a selected cell past the
        // display names, so the size may stay where the cell's row counts
        // less its concealed lines: the fit moves such a main cell to the
        // display's last line, as it does when the size changes.
        fitDisplay();
        finishRedo(false);
    } catch (std::bad_alloc const&) {
        // The rows go back out, so that the step that the caller drops leaves
        // the table as it was.
        exchange(false);
        if (!applied)
            removeAppendedLines();
        throw;
    }
}

void RewriteRowsCommand::undo()
{
    exchange(false);
    if (isObsolete())
        return;
    // The lines the redo appended are the last ones of the table.
    if (!applied)
        removeAppendedLines();
    fitLines();
    if (select) {
        RangeVector selection = undoSelection;
        model->setSelection(selection, true);
    }
    finishUndo(true);
}
