/*
 * Keeps one set of stored rows beside the table and trades it for the table's own when a change of
 * whole columns runs. build or hold fills the set and marks it ready; run then offers its address
 * to the table, makes the change and withdraws the offer. While the changes keep taking the rows,
 * the same object serves redo and undo in turn; once one does not, the set is emptied and later
 * runs simply make the change. completeRows touches none of this state and works only on the rows
 * passed to it.
 */
#include "columnrowsswap.h"

#include <QtCore/QReadLocker>

#include "backgrounddisposal.h"
#include "editabledatacontainer.h"
#include "rewriterowscommand.h"
#include "tablemodel.h"

namespace {

int rowsFrom = TableData::kOffThreadRows;

} // namespace

ColumnRowsSwap::~ColumnRowsSwap()
{
    // The rows of a whole table take seconds to free: the disposal thread
    // frees them.
    drop();
}

bool ColumnRowsSwap::worthBuilding(TableModel const& model)
{
    return model.rowCountRaw() >= rowsFrom && model.tableData.storesAsRows(true) && !model.isWorkerJobRunning();
}

void ColumnRowsSwap::setRowsFrom(int rows)
{
    rowsFrom = rows;
}

RewriteOutcome ColumnRowsSwap::build(TableModel& model, ColumnRowPlan const& plan, std::atomic<bool>* stop)
{
    drop();
    // Widened before multiplying: 100,000 rows by 30,000 columns is 3,000,000,000 cells, more than
    // a 32-bit int holds. A table without columns still counts one cell per row.
    std::int64_t const cells = std::int64_t(model.rowCountRaw()) * std::max(model.columnCountRaw(), 1);
    RewriteOutcome const outcome = RewriteRowsCommand::runBuild(
        &model, cells, stop, [&] { return model.tableData.buildColumnRows(plan, held, stop); });
    if (outcome == RewriteOutcome::Built)
        isReady = true;
    else
        drop();
    return outcome;
}

RewriteOutcome ColumnRowsSwap::completeRows(TableModel const& model, ColumnRowPlan const& plan, int addedCols,
                                            HeldRows& rows, std::atomic<bool> const* stop)
try {
    TableData const& data = model.tableData;
    int const raw_rows = data.numRawRows(true);
    int const raw_cols = data.numRawCols(true);
    QReadLocker lock(&data.tableLock());
    auto const* editable = dynamic_cast<EditableDataContainer const*>(data.getDataContainer());
    // Rows kept in part are swapped by stretches, which an insert's swap
    // does not take; and the insert grows the table by its columns alone.
    if (!editable || data.isLoading() || data.isReadOnly() || !data.storesAsRows(true)
        || rows.loadGeneration != data.loadGeneration() || !rows.spans.empty() || !rows.shrunk.empty()
        || rows.tableRowsNeeded > raw_rows || rows.tableColumnsNeeded > raw_cols + addedCols)
        return RewriteOutcome::Unsupported;
    std::vector<CellRow> const& stored = editable->storedRows();
    HeldRows whole;
    whole.arenas = rows.arenas;
    whole.loadGeneration = rows.loadGeneration;
    whole.rowsNeeded = rows.rowsNeeded;
    whole.columnsNeeded = rows.columnsNeeded;
    whole.rows.reserve(std::max(stored.size(), rows.rows.size()));
    // The places rows holds ascend: they are walked beside the stored rows.
    std::size_t run = 0;
    // Runs of first 4, count 2 and first 9, count 1 yield the places 4, 5, 9 and then -1, which
    // equals no row index and ends the walk.
    int in_run = 0;
    std::size_t next = 0;
    auto nextPlace = [&]() -> std::int64_t {
        return run < rows.placeRuns.size() ? std::int64_t(rows.placeRuns[run].first) + in_run : -1;
    };
    auto takeNext = [&](int place) {
        whole.addWholeRow(place, std::move(rows.rows[next++]));
        if (++in_run == rows.placeRuns[run].count) {
            ++run;
            in_run = 0;
        }
    };
    std::vector<std::string_view> cells;
    constexpr std::size_t kRowsPerCheck = 16384;
    for (std::size_t r = 0; r < stored.size(); ++r) {
        if (r % kRowsPerCheck == 0 && stop && stop->load(std::memory_order_relaxed))
            return RewriteOutcome::Stopped;
        // A row already made goes before the plan, since it carries the written values that a
        // rebuild from the stored row would lose. Places where rebuild returns false are left out
        // of the list.
        if (nextPlace() == std::int64_t(r))
            takeNext(int(r));
        else if (plan.rebuild(stored[r], cells))
            whole.addWholeRow(int(r), CellRow::fromCells(cells));
    }
    // Rows written past the stored ones.
    while (nextPlace() >= 0)
        takeNext(int(nextPlace()));
    rows = std::move(whole);
    return RewriteOutcome::Built;
} catch (std::bad_alloc const&) {
    return RewriteOutcome::OutOfMemory;
} catch (std::length_error const&) {
    return RewriteOutcome::OutOfMemory;
}

void ColumnRowsSwap::hold(HeldRows rows)
{
    drop();
    held = std::move(rows);
    isReady = true;
}

void ColumnRowsSwap::run(TableModel& model, std::function<void()> const& change)
{
    if (!isReady || !model.tableData.offerColumnRows(&held)) {
        drop();
        change();
        return;
    }
    try {
        change();
    } catch (...) {
        // The table was given the address of held, so the offer is withdrawn on this path too.
        // True means the rows were never taken; otherwise held keeps what the exchange left in it.
        if (model.tableData.withdrawColumnRows())
            drop();
        throw;
    }
    // Rows still waiting were not taken: the change went another way.
    if (model.tableData.withdrawColumnRows())
        drop();
}

void ColumnRowsSwap::drop()
{
    isReady = false;
    // Moving from held leaves its contents unspecified, so the clear below makes it empty for the
    // next build or hold.
    if (!held.empty())
        BackgroundDisposal::dispose(std::move(held));
    held.clear();
}
