#include "columnrowsswap.h"

#include "backgrounddisposal.h"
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
    std::int64_t const cells = std::int64_t(model.rowCountRaw()) * std::max(model.columnCountRaw(), 1);
    RewriteOutcome const outcome = RewriteRowsCommand::runBuild(
        &model, cells, stop, [&] { return model.tableData.buildColumnRows(plan, held, stop); });
    if (outcome == RewriteOutcome::Built)
        isReady = true;
    else
        drop();
    return outcome;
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
    if (!held.empty())
        BackgroundDisposal::dispose(std::move(held));
    held.clear();
}
