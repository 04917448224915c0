#include "sortcommand.h"

#include <algorithm>
#include <new>
#include <numeric>

#include "tablemodel.h"

namespace {

void mapThrough(std::vector<int>& indexes, std::vector<int> const& destination)
{
    for (int& i : indexes) {
        if (i >= 0 && std::size_t(i) < destination.size())
            i = destination[std::size_t(i)];
    }
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
}

// Where the line shown at each raw position before a read-only sort is shown
// after it. Both orders name the file line shown at each position.
std::vector<int> destinationBetweenViews(std::vector<int> before, std::vector<int> const& after)
{
    if (before.size() != after.size()) {
        before.resize(after.size());
        std::iota(before.begin(), before.end(), 0);
    }
    std::vector<int> position(after.size(), -1);
    for (std::size_t p = 0; p < after.size(); ++p) {
        if (after[p] >= 0 && std::size_t(after[p]) < after.size())
            position[std::size_t(after[p])] = int(p);
    }
    std::vector<int> destination(before.size());
    for (std::size_t q = 0; q < before.size(); ++q) {
        int const line = before[q];
        bool const found = line >= 0 && std::size_t(line) < position.size() && position[std::size_t(line)] >= 0;
        destination[q] = found ? position[std::size_t(line)] : int(q);
    }
    return destination;
}

} // namespace

SortCommand::SortCommand(TableModel* model, RangeVector cells, bool select, Axis axis, SortType sort_type,
                         QUndoCommand* parent, OrderThread thread)
    : TableUndoCommand(model, std::move(cells), select, parent)
{
    const Range key = model->getRawFromModelRange(model->mainCell);
    sortData = SortData {sort_type, axis, axis == Axis::VERTICAL ? key.col : key.row};
    computeOrder(thread);
}

SortCommand::SortCommand(TableModel* model, SortData sort_data, QUndoCommand* parent, OrderThread thread)
    : TableUndoCommand(model, parent)
    , sortData(sort_data)
{
    computeOrder(thread);
}

SortCommand::~SortCommand() = default;

bool SortCommand::sortsRows() const
{
    return sortData.axis == Axis::VERTICAL;
}

void SortCommand::computeOrder(OrderThread thread)
{
    int const headers = sortsRows() ? model->numHeaderRows : model->numHeaderCols;
    int const lines = sortsRows() ? model->rowCountRaw() : model->columnCountRaw();
    bool const on_worker =
        thread == OrderThread::Worker || (thread == OrderThread::BySize && lines >= workerThreadLines);
    if (on_worker) {
        // One stage over the whole bar, and no cancel left over from an
        // earlier job.
        model->progressBoundaries = ProgressBoundaries();
        model->initiateProgressUpdate();
    }
    tableGeneration = model->tableData.loadGeneration();
    // Refused without asking storage while another job waits: storage's
    // word on memory is then about an earlier sort.
    bool const asks_storage = !model->isWorkerJobRunning();
    model->getSortIndexes(sortIndexes, sortData, headers, on_worker);
    if (asks_storage && model->tableData.lastSortRanOutOfMemory())
        throw std::bad_alloc();
    // Cancelled, refused because another sort or job is waiting for its
    // result, or made for rows that a load replaced meanwhile: no step.
    if ((on_worker && model->isCancelRequested()) || sortIndexes.empty()
        || model->tableData.loadGeneration() != tableGeneration) {
        sortIndexes.clear();
        pushFlag = false;
        return;
    }
    shownBefore = model->getShownFileOrder(sortsRows() ? Qt::Vertical : Qt::Horizontal);
    populateFilterLists();
}

void SortCommand::populateFilterLists()
{
    // The lines shown now although they fail their filters (cells written
    // since the filters were applied) are exceptions of both lists, moved
    // with their lines: the filters applied again after the sort and after
    // its undo conceal what is concealed now and no more, and the steps
    // below on the stack find their cells where they left them.
    filtersBefore = model->filtersKeepingShownLines();
    std::stable_sort(filtersBefore.begin(), filtersBefore.end(), sortFilterRowAscending);
    filtersAfter = filtersBefore;
    if (filtersAfter.empty())
        return;
    filteredRowsBefore = model->filtered_rows;
    filteredColsBefore = model->filtered_cols;

    // The raw position each raw line takes, whatever form storage keeps the
    // order in.
    std::vector<int> between;
    if (model->tableData.isReadOnly())
        between = destinationBetweenViews(shownBefore, sortIndexes);
    std::vector<int> const& destination = model->tableData.isReadOnly() ? between : sortIndexes;
    const RangeType on_sorted_line = sortsRows() ? RangeType::ROW : RangeType::COLUMN;
    const RangeType across = sortsRows() ? RangeType::COLUMN : RangeType::ROW;
    for (FilterData& filter : filtersAfter) {
        if (filter.range.type == on_sorted_line) {
            // Its exceptions are lines of the other axis, which stay put.
            int& line = sortsRows() ? filter.range.row : filter.range.col;
            if (line >= 0 && std::size_t(line) < destination.size())
                line = destination[std::size_t(line)];
        } else if (filter.range.type == across) {
            // Its exceptions are sorted lines: they go where their lines go.
            mapThrough(filter.violation_list, destination);
        }
    }
}

bool SortCommand::tableReplaced()
{
    if (model->tableData.loadGeneration() == tableGeneration)
        return false;
    setObsolete(true);
    return true;
}

void SortCommand::throwIfOutOfMemory() const
{
    if (model->tableData.lastSortRanOutOfMemory())
        throw std::bad_alloc();
}

bool SortCommand::movesRowsOnWorker() const
{
    return sortsRows() && sortIndexes.size() >= std::size_t(workerThreadLines);
}

bool SortCommand::moveLines(bool forward)
{
    // A read-only table's unsort shows the file's order; an earlier sort's
    // order is shown again instead by sorting to it.
    bool const earlier_order = !forward && model->tableData.isReadOnly() && !shownBefore.empty();
    // A sort of stored columns (of the columns, or of the rows of a
    // transposed table) pads the rows a filled cell moves past the end of;
    // the unsort gives them their counts of cells back.
    if (forward) {
        model->tableData.recordingRowLengths(rowLengths, [&] { reorder(forward, earlier_order); });
    } else {
        reorder(forward, earlier_order);
        model->tableData.restoreRowLengths(rowLengths);
    }
    if (tableReplaced())
        return false;
    throwIfOutOfMemory();
    return true;
}

void SortCommand::reorder(bool forward, bool earlier_order)
{
    if (sortsRows()) {
        if (forward)
            model->sortRows(sortIndexes, sortData.type, sortData.index, movesRowsOnWorker());
        else if (earlier_order)
            model->sortRows(shownBefore, retainedRowSortData.type, retainedRowSortData.index, false);
        else
            model->unsortRows(sortIndexes, movesRowsOnWorker());
    } else {
        if (forward)
            model->sortColumns(sortIndexes, sortData.type, sortData.index);
        else if (earlier_order)
            model->sortColumns(shownBefore, retainedColSortData.type, retainedColSortData.index);
        else
            model->unsortColumns(sortIndexes);
    }
}

void SortCommand::followLines(bool forward)
{
    model->setFilterListDontApply(forward ? filtersAfter : filtersBefore);
    if (sortsRows())
        model->enforceAutoFitRowHeightsAll();
    else
        model->enforceAutoFitColWidthsAll();
    if (forward || filtersBefore.empty())
        model->setAndApplyFilterList(model->filter_list);
    else
        model->setAndApplyFilterList(model->filter_list,
                                     TableModel::FilterConcealment {filteredRowsBefore, filteredColsBefore});
    if (!forward) {
        restoreRowSortDataToModel();
        restoreColSortDataToModel();
    }
    emit model->updateFindReplaceMatchesSignal();
    model->saveAfterEdit();
}

void SortCommand::step(bool forward)
{
    if (tableReplaced() || !moveLines(forward))
        return;
    try {
        followLines(forward);
    } catch (...) {
        // The lines have moved: they go back, and their lists with them,
        // before the caller hears that the step ran out of memory (or that
        // a size overflowed).
        if (moveLines(!forward))
            followLines(!forward);
        throw;
    }
}

void SortCommand::redo()
{
    step(true);
}

void SortCommand::undo()
{
    step(false);
}
