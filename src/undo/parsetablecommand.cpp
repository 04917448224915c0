#include "parsetablecommand.h"

#include "insertcolscommand.h"
#include "rewriterowscommand.h"
#include "tablemodel.h"

namespace {

// Runs an insert or its undo with no rows offered to it, so that it counts
// its columns without making any row anew: the rows that hold the columns
// are swapped in as a whole. True when the change took the offer; one that
// went another way made its rows itself (an insert then makes the rows that
// the swap replaces with the same, and its undo must take the columns out
// of the rows in the same way).
template <typename Change> bool countingColumnsOnly(TableModel& model, Change const& change)
{
    HeldRows none;
    none.loadGeneration = model.tableData.loadGeneration();
    bool const offered = model.tableData.offerColumnRows(&none);
    try {
        change();
    } catch (...) {
        if (offered)
            model.tableData.withdrawColumnRows();
        throw;
    }
    return offered && !model.tableData.withdrawColumnRows();
}

} // namespace

ParseTableCommand::ParseTableCommand(TableModel* model, HeldRows rows, std::vector<std::pair<int, int>> inserts,
                                     RangeVector written)
    : TableUndoCommand(model, false)
    , inserts(std::move(inserts))
    , swap(std::make_unique<HeldRowsSwap>(std::move(rows)))
    , written(std::move(written))
{
    setText(QStringLiteral("ParseTableCommand"));
}

ParseTableCommand::~ParseTableCommand() = default;

void ParseTableCommand::fit()
{
    if (!inserts.empty())
        model->enforceAutoFitColWidthsAll();
    else
        model->enforceAutoFitOnModel(written);
}

void ParseTableCommand::takeColumnsOut()
{
    for (std::size_t i = insertSteps.size(); i-- > 0;) {
        if (countedOnly[i])
            countingColumnsOnly(*model, [&] { insertSteps[i]->undo(); });
        else
            insertSteps[i]->undo();
    }
}

void ParseTableCommand::redo()
{
    for (std::size_t i = 0; i < inserts.size(); ++i) {
        if (insertSteps.size() <= i) {
            RangeVector where {Range(inserts[i].first, RangeType::COLUMN, RangeIndexType::MODEL)};
            insertSteps.push_back(
                std::make_unique<InsertColsCommand>(model, std::move(where), inserts[i].second, false, false));
        }
        countedOnly.resize(insertSteps.size());
        countedOnly[i] = countingColumnsOnly(*model, [&] { insertSteps[i]->redo(); });
    }
    int const rows_before = model->rowCountRaw();
    int const cols_before = model->columnCountRaw();
    bool swapped = false;
    try {
        swapped = swap->exchange(*model, true);
    } catch (...) {
        // The system refused the swap its memory, the rows as they were:
        // the columns go again, and the step is dropped.
        takeColumnsOut();
        throw;
    }
    if (!swapped) {
        setObsolete(true);
        return;
    }
    recordAppendedLines(rows_before, cols_before);
    fit();
    model->enforceTableSize();
    finishRedo(false);
}

void ParseTableCommand::undo()
{
    if (!swap->exchange(*model, false)) {
        setObsolete(true);
        return;
    }
    // The lines the redo appended are the last ones of the table.
    removeAppendedLines();
    takeColumnsOut();
    fit();
    finishUndo(true);
}
