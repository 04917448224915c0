#include "tablemodel.h"

#include <algorithm>
#include <atomic>
#include <numeric>

#include <QtCore/QReadLocker>

#include "readonlydatacontainer.h"

// Sorting and transposition: storage computes and applies the orders; the
// model relays their progress, keeps the sort marks, and carries the raw
// indexes it stores (filters, hidden lines, the other axis's sort key) to the
// lines they named before the reordering.

namespace {

// Storage's progress reaches the model's progress relay for as long as this
// lives.
class ProgressRelay {
public:
    ProgressRelay(TableData& data, TableModel& model)
        : connection(QObject::connect(&data, &TableData::updateProgressSignal, &model, &TableModel::updateProgress))
    {
    }
    ~ProgressRelay() { QObject::disconnect(connection); }
    ProgressRelay(ProgressRelay const&) = delete;
    ProgressRelay& operator=(ProgressRelay const&) = delete;

private:
    QMetaObject::Connection connection;
};

bool isPermutation(std::vector<int> const& order)
{
    std::vector<bool> seen(order.size(), false);
    for (int const line : order) {
        if (line < 0 || std::size_t(line) >= order.size() || seen[std::size_t(line)])
            return false;
        seen[std::size_t(line)] = true;
    }
    return true;
}

// For each raw position along the model's rows (or columns) of a read-only
// table, the line of the file shown there: its view order, or the order of
// the file when none is in force.
std::vector<int> shownFileLines(TableData const& data, bool model_rows, int count)
{
    auto const* container = dynamic_cast<ReadOnlyDataContainer const*>(data.getDataContainer());
    bool const stored_rows = model_rows != data.isTransposed();
    std::vector<int> lines;
    if (container) {
        QReadLocker lock(&data.tableLock());
        if (stored_rows ? container->hasRowViewOrder() : container->hasColViewOrder())
            lines = stored_rows ? container->rowViewOrder() : container->colViewOrder();
    }
    if (lines.size() != std::size_t(std::max(count, 0))) {
        lines.resize(std::size_t(std::max(count, 0)));
        std::iota(lines.begin(), lines.end(), 0);
    }
    return lines;
}

// Where the line shown at each raw position before a read-only reordering is
// shown after it: the destination form that the carry functions read.
std::vector<int> carryBetweenViews(std::vector<int> const& before, std::vector<int> const& after)
{
    std::vector<int> position(after.size(), -1);
    for (std::size_t p = 0; p < after.size(); ++p)
        position[std::size_t(after[p])] = int(p);
    std::vector<int> carry(before.size());
    for (std::size_t q = 0; q < before.size(); ++q) {
        int const line = before[q];
        carry[q] = line >= 0 && std::size_t(line) < position.size() && position[std::size_t(line)] >= 0
            ? position[std::size_t(line)]
            : int(q);
    }
    return carry;
}

// Marks the model as running a job while a sort waits for storage's worker
// in a local event loop: edits and other sorts handled from within that wait
// are refused, so the order computed describes the table it is applied to.
// With reordering given, the view is also shown no texts meanwhile: the
// rows move under the write lock, which a read from the paint would wait for.
class SortWaitMark {
public:
    explicit SortWaitMark(std::atomic<int>& running, bool active, std::atomic<int>* reordering = nullptr)
        : counter(active ? &running : nullptr)
        , moving(active ? reordering : nullptr)
    {
        if (counter)
            ++*counter;
        if (moving)
            ++*moving;
    }
    ~SortWaitMark()
    {
        if (moving)
            --*moving;
        if (counter)
            --*counter;
    }
    SortWaitMark(SortWaitMark const&) = delete;
    SortWaitMark& operator=(SortWaitMark const&) = delete;

private:
    std::atomic<int>* counter;
    std::atomic<int>* moving;
};

// Whether a column order is applied beside the window: a large editable
// table has every stored row rebuilt, the table busy meanwhile.
bool columnsMoveBesideWindow(TableModel const& model)
{
    return !model.tableData.isReadOnly() && model.rowCountRaw() >= TableData::kOffThreadRows;
}

} // namespace

void TableModel::getSortIndexes(std::vector<int>& indexes, SortData sort_data, int num_header_rows_or_cols,
                                bool async) const
{
    // A sort started from within another job's wait would reorder the lines
    // under it: refused, with no order.
    if (isWorkerJobRunning()) {
        indexes.clear();
        return;
    }
    // Relaying progress changes nothing that the model holds.
    auto* self = const_cast<TableModel*>(this);
    SortWaitMark const waiting(self->runningWorkerJobs, async);
    ProgressRelay relay(self->tableData, *self);
    tableData.getSortIndexes(indexes, sort_data.index, sort_data.axis, sort_data.type, num_header_rows_or_cols, async);
}

void TableModel::sortRows(std::vector<int>& indexes, SortType sort_type, int col, bool async)
{
    if (!orderFitsLines(Qt::Vertical, indexes))
        return;
    // Set first, so that the header shows the new arrow while an asynchronous
    // sort lets the view paint; a sort that ran out of memory moved nothing
    // and leaves the old arrow.
    SortData const before = row_sort_data;
    row_sort_data = SortData {sort_type, Axis::VERTICAL, col};
    {
        ProgressRelay relay(tableData, *this);
        reorderLines(Qt::Vertical, indexes, false, async);
    }
    if (tableData.lastSortRanOutOfMemory())
        row_sort_data = before;
    // Every cell of a reordered line may have changed, not only the key's.
    refreshView(0, 0, rowCount(), columnCount());
    emit refreshHeadersSignal();
}

void TableModel::sortRows(SortData sort_data, bool async)
{
    sort_data.axis = Axis::VERTICAL;
    progressBoundaries.boundaries = {50};
    progressBoundaries.index = -1;
    progressBoundaries.incrementIndex();
    std::vector<int> order;
    getSortIndexes(order, sort_data, numHeaderRows, async);
    // A cancelled or refused order is unusable: the table stays as it was.
    if ((async && sortCanceled()) || order.empty())
        return;
    progressBoundaries.incrementIndex();
    sortRows(order, sort_data.type, sort_data.index, async);
}

void TableModel::sortColumns(std::vector<int>& indexes, SortType sort_type, int row)
{
    if (!orderFitsLines(Qt::Horizontal, indexes))
        return;
    SortData const before = col_sort_data;
    col_sort_data = SortData {sort_type, Axis::HORIZONTAL, row};
    reorderLines(Qt::Horizontal, indexes, false, columnsMoveBesideWindow(*this));
    if (tableData.lastSortRanOutOfMemory())
        col_sort_data = before;
    refreshView(0, 0, rowCount(), columnCount());
    emit refreshHeadersSignal();
}

void TableModel::unsortRows(std::vector<int>& indexes, bool async)
{
    if (!orderFitsLines(Qt::Vertical, indexes))
        return;
    SortData const before = row_sort_data;
    row_sort_data = SortData {SortType::NONE, Axis::VERTICAL, -1};
    {
        ProgressRelay relay(tableData, *this);
        reorderLines(Qt::Vertical, indexes, true, async);
    }
    if (tableData.lastSortRanOutOfMemory())
        row_sort_data = before;
    refreshView(0, 0, rowCount(), columnCount());
    emit refreshHeadersSignal();
}

void TableModel::unsortColumns(std::vector<int>& indexes)
{
    if (!orderFitsLines(Qt::Horizontal, indexes))
        return;
    SortData const before = col_sort_data;
    col_sort_data = SortData {SortType::NONE, Axis::HORIZONTAL, -1};
    reorderLines(Qt::Horizontal, indexes, true, columnsMoveBesideWindow(*this));
    if (tableData.lastSortRanOutOfMemory())
        col_sort_data = before;
    refreshView(0, 0, rowCount(), columnCount());
    emit refreshHeadersSignal();
}

bool TableModel::orderFitsLines(Qt::Orientation orientation, std::vector<int> const& indexes) const
{
    if (indexes.empty())
        return true;
    const std::size_t count = std::size_t(std::max(orientation == Qt::Vertical ? rowCountRaw() : columnCountRaw(), 0));
    if (!isPermutation(indexes))
        return false;
    return tableData.isReadOnly() ? indexes.size() == count : indexes.size() <= count;
}

void TableModel::reorderLines(Qt::Orientation orientation, std::vector<int>& indexes, bool unsort, bool async)
{
    bool const rows = orientation == Qt::Vertical;
    SortWaitMark const waiting(runningWorkerJobs, async, &workerJobsReorderingRows);
    auto apply = [&] {
        if (rows && unsort)
            tableData.unsortRows(indexes, false, async);
        else if (rows)
            tableData.sortRows(indexes, false, async);
        else if (unsort)
            tableData.unsortCols(indexes, false, async);
        else
            tableData.sortCols(indexes, false, async);
    };
    if (!tableData.isReadOnly()) {
        quint64 const generation = tableData.loadGeneration();
        apply();
        // A load during the wait of the moves took the rows the order was
        // made for, and with them the lists that would follow them. Moves
        // that ran out of memory left every line where it was.
        if (tableData.loadGeneration() != generation || tableData.lastSortRanOutOfMemory())
            return;
        if (unsort)
            carryStoredIndexesBack(orientation, indexes);
        else
            carryStoredIndexes(orientation, indexes);
        return;
    }

    // A read-only table takes an order as the order in which it shows the
    // lines of its file (every sort starting from the file), and an unsort
    // brings back the order of the file. The stored indexes follow the lines
    // from where they were shown to where they are shown now.
    int const count = rows ? rowCountRaw() : columnCountRaw();
    const std::vector<int> before = shownFileLines(tableData, rows, count);
    apply();
    if (tableData.lastSortRanOutOfMemory())
        return;
    std::vector<int> carry = carryBetweenViews(before, shownFileLines(tableData, rows, count));
    carryStoredIndexes(orientation, carry);
}

void TableModel::carryStoredIndexes(Qt::Orientation orientation, std::vector<int>& order)
{
    bool const rows = orientation == Qt::Vertical;
    if (rows) {
        sortFilterRows(order);
        sortHiddenRows(order);
    } else {
        sortFilterColumns(order);
        sortHiddenCols(order);
    }
    // The key of the other axis's sort is a line of this axis.
    int& key = rows ? col_sort_data.index : row_sort_data.index;
    if (key >= 0 && std::size_t(key) < order.size())
        key = order[std::size_t(key)];
}

void TableModel::carryStoredIndexesBack(Qt::Orientation orientation, std::vector<int>& order)
{
    bool const rows = orientation == Qt::Vertical;
    if (rows) {
        unsortFilterRows(order);
        unsortHiddenRows(order);
    } else {
        unsortFilterColumns(order);
        unsortHiddenCols(order);
    }
    int& key = rows ? col_sort_data.index : row_sort_data.index;
    if (key >= 0) {
        auto const found = std::find(order.begin(), order.end(), key);
        if (found != order.end())
            key = int(found - order.begin());
    }
}

bool TableModel::sortCanceled() const
{
    if (!cancelFlag)
        return false;
    if (!cancelMutex)
        return *cancelFlag;
    QMutexLocker lock(cancelMutex.get());
    return *cancelFlag;
}

void TableModel::toggleTranspose()
{
    tableData.toggleTranspose();

    // Only the displayed counts swap; storage already reads the other way.
    int const rows = numDisplayedRows;
    int const cols = numDisplayedCols;
    bool const was_view_only = resizingViewOnly;
    resizingViewOnly = true;
    if (cols > rows) {
        insertRows(rows - 1, cols - rows, QModelIndex());
        removeColumns(rows, cols - rows, QModelIndex());
    } else if (rows > cols) {
        removeRows(cols, rows - cols, QModelIndex());
        insertColumns(cols - 1, rows - cols, QModelIndex());
    }
    resizingViewOnly = was_view_only;

    // Filters stay on the lines they test: a filter on raw column c now tests
    // the line shown as raw row c.
    for (FilterData& filter : filter_list) {
        Range& range = filter.range;
        if (range.type != RangeType::ROW && range.type != RangeType::COLUMN)
            continue;
        range.type = range.type == RangeType::ROW ? RangeType::COLUMN : RangeType::ROW;
        std::swap(range.row, range.col);
        std::swap(range.end_row, range.end_col);
    }
    // Storage keeps what it conceals in its own orientation, so a hidden row
    // is now shown as a concealed column: the lists turn with it. Left
    // unturned they would name other lines, which the next application of the
    // lists would conceal instead.
    std::swap(hidden_rows, hidden_cols);
    std::swap(filtered_rows, filtered_cols);

    refreshView(0, 0, rowCount(), columnCount());
    emit toggleTransposeSignal();
}
