#include "tablemodel.h"

#include <algorithm>

#include <QtCore/QEventLoop>

#include "tablemodelworker.h"

// Table-wide jobs of the model and the selection statistics.

class TableModel::WorkerJobScope {
public:
    WorkerJobScope(TableModel& model, bool reorders_rows)
        : m_model(model)
        , m_reordersRows(reorders_rows)
    {
        ++m_model.runningWorkerJobs;
        if (m_reordersRows)
            m_model.workerJobReordersRows = true;
    }
    ~WorkerJobScope()
    {
        if (m_reordersRows) {
            m_model.workerJobReordersRows = false;
            // The view was shown no texts while the rows moved.
            m_model.refreshView(0, 0, m_model.rowCount() - 1, m_model.columnCount() - 1);
        }
        --m_model.runningWorkerJobs;
    }
    WorkerJobScope(const WorkerJobScope&) = delete;
    WorkerJobScope& operator=(const WorkerJobScope&) = delete;

private:
    TableModel& m_model;
    bool m_reordersRows;
};

// ---- Jobs on the worker thread ---------------------------------------------------

bool TableModel::isColumnAllNumbers(int col_model)
{
    WorkerJobScope job(*this, false);
    QEventLoop loop;
    connect(this, &TableModel::endIsColumnAllNumbersSignal, &loop, &QEventLoop::quit);
    emit isColumnAllNumbersSignal(col_model, this);
    // The end signal reaches this thread queued, so it cannot come before
    // the loop runs.
    loop.exec();
    return worker->columnAllNumbers;
}

void TableModel::onIsColumnAllNumbersFinished(bool) { emit endIsColumnAllNumbersSignal(); }

TableModel* TableModel::getModelWithColModelSubset(std::vector<int> col_model_list)
{
    auto* subset = new TableModel(false);
    const int rows = rowCountModel();
    const int cols = int(col_model_list.size());
    subset->insertRows(0, rows);
    subset->insertColumns(0, cols);
    subset->setNumberOfHeaderRows(numVisibleHeaderRows);
    // Cancelling this job stops the copy into the new table as well.
    subset->setCancelPointers(cancelFlag, cancelMutex);
    initiateProgressUpdate();
    colSubsetDone = false;

    WorkerJobScope job(*this, false);
    QEventLoop loop;
    connect(this, &TableModel::endGetModelWithColModelSubsetLoopSignal, &loop, &QEventLoop::quit);
    emit getModelWithColModelSubsetSignal(subset, &tableData, &col_model_list, rows, cols);
    // Waiting in the loop rather than polling keeps the thread asleep until
    // the job ends; the flag guards against an early quit.
    while (!colSubsetDone)
        loop.exec();
    return subset;
}

void TableModel::onGetModelWithColSubsetFinished(bool)
{
    colSubsetDone = true;
    emit endGetModelWithColModelSubsetLoopSignal();
}

std::vector<int> TableModel::getEdgeIndexesOfSortedColumns(std::vector<int> cols, bool include_end_index)
{
    WorkerJobScope job(*this, true);
    QEventLoop loop;
    connect(this, &TableModel::endGetEdgeIndexesOfSortedColumnsLoopSignal, &loop, &QEventLoop::quit);
    emit getEdgeIndexesOfSortedColumnsSignal(cols, include_end_index, this);
    loop.exec();
    return worker->edgeIndexes;
}

std::vector<int> TableModel::getEdgeIndexesOfSortedColumn(int col, bool include_end_index)
{
    return getEdgeIndexesOfSortedColumns({col}, include_end_index);
}

void TableModel::onGetEdgeIndexesOfSortedColumnsFinished(bool) { emit endGetEdgeIndexesOfSortedColumnsLoopSignal(); }

void TableModel::removeDuplicateRows(std::vector<int> cols)
{
    if (cols.empty()) {
        cols.resize(std::size_t(std::max(columnCount(), 0)));
        for (std::size_t c = 0; c < cols.size(); ++c)
            cols[c] = int(c);
    }
    const std::vector<int> edges = getEdgeIndexesOfSortedColumns(cols, false);
    // Without the edges of a finished sort every data row would count as a
    // repeat: a cancelled sort removes nothing.
    if (!worker->edgeIndexesCompleted)
        return;
    std::vector<int> rows;
    const int first = std::max(numVisibleHeaderRows, 0);
    for (int row = first; row < rowCountModel(); ++row)
        rows.push_back(row);
    Utilities::removeItemsInVec2FromVec1(rows, edges);
    std::sort(rows.begin(), rows.end());
    removeRows(rows);
}

// ---- Selection statistics ----------------------------------------------------------

QString TableModel::getSelectionSumMeanStr()
{
    return TableModelWorker::selectionSumMeanText(tableData, selection);
}

void TableModel::updateStatusBarStats()
{
    if (readOnly)
        return;
    emit updateStatsLabelSignal(getSelectionSumMeanStr());
}

void TableModel::updateStatusBarStatsInBackground()
{
    // A newer request makes every earlier one moot, also for a read-only
    // table, whose requests end here.
    const quint64 generation = ++statsRequestGeneration;
    if (readOnly)
        return;
    TableModelWorker* job = worker;
    QMetaObject::invokeMethod(
        worker, [job, ranges = selection, generation, this] { job->computeSelectionStats(ranges, generation, this); },
        Qt::QueuedConnection);
}

void TableModel::onSelectionStatsFinished(QString stats_str, quint64 generation)
{
    if (generation != statsRequestGeneration.load() || readOnly)
        return;
    emit updateStatsLabelSignal(stats_str);
}

// ---- Pulling the selection back to the data -------------------------------------

namespace {

// The selection's ranges that lie along the axis being shrunk: cells and
// whole rows for rows, cells and whole columns for columns.
bool movesWithAxis(const Range& range, Qt::Orientation orientation)
{
    return range.type == RangeType::CELL
        || range.type == (orientation == Qt::Vertical ? RangeType::ROW : RangeType::COLUMN);
}

// The set end of a range across the axis being shrunk (a column's or block's
// end row for rows), or null when the range reaches to the end anyway.
int* boundedEnd(Range& range, Qt::Orientation orientation)
{
    const bool rows = orientation == Qt::Vertical;
    const RangeType across = rows ? RangeType::COLUMN : RangeType::ROW;
    if (range.type != across && range.type != RangeType::TABLE)
        return nullptr;
    int& end = rows ? range.end_row : range.end_col;
    return end == INT_MAX ? nullptr : &end;
}

} // namespace

void TableModel::removeExtraneousRows(bool& changed)
{
    removeExtraneousLines(Qt::Vertical, changed);
}

void TableModel::removeExtraneousCols(bool& changed)
{
    removeExtraneousLines(Qt::Horizontal, changed);
}

void TableModel::removeExtraneousLines(Qt::Orientation orientation, bool& changed)
{
    const bool rows = orientation == Qt::Vertical;
    const Range old_main = mainCell;
    auto position = [rows](Range& range) -> int& { return rows ? range.row : range.col; };

    const int model_count = rows ? rowCountModel() : columnCountModel();
    const int buffer = readOnly ? 0 : (rows ? numBufferRows : numBufferCols);
    int target = readOnly ? model_count : std::max(model_count + buffer, rows ? minNumTableRows : minNumTableCols);
    target = std::max(target, 1);
    const int concealed = rows ? tableData.numConcealedRows(false) : tableData.numConcealedCols(false);
    const int last = std::min(target - 1, std::max(concealed + target - buffer - 1, 0));

    // A block or line with a set end shrinks with the cells it holds: the
    // lines past the last fold onto the last, as single cells there do.
    bool moved = false;
    for (Range& range : selection) {
        if (movesWithAxis(range, orientation) && position(range) > last) {
            position(range) = last;
            moved = true;
        } else if (int* end = boundedEnd(range, orientation); end && *end > last) {
            *end = last;
            position(range) = std::min(position(range), last);
            moved = true;
        }
    }
    if (position(mainCell) > last) {
        position(mainCell) = last;
        moved = true;
    }
    if (moved)
        sanitizeSelection();

    enforceTableSize();

    const int displayed = rows ? rowCount() : columnCount();
    for (auto it = selection.end(); it != selection.begin();) {
        --it;
        if (movesWithAxis(*it, orientation) && position(*it) >= displayed) {
            it = selection.erase(it);
        } else if (int* end = boundedEnd(*it, orientation); end && *end >= displayed) {
            if (position(*it) >= displayed)
                it = selection.erase(it);
            else
                *end = displayed - 1;
        }
    }
    refreshSelectionLookup();

    const bool main_kept = std::any_of(selection.begin(), selection.end(), [](const Range& r) { return r.has_main_cell; });
    if (main_kept) {
        changed = mainCell.row != old_main.row || mainCell.col != old_main.col;
        if (changed)
            onMainCellChanged();
        emit selectionChangedSignal();
        return;
    }
    Range cell = rows ? Range(rowCount() - 1, mainCell.col, RangeIndexType::MODEL)
                      : Range(mainCell.row, columnCount() - 1, RangeIndexType::MODEL);
    setSelection(cell);
    changed = true;
    onMainCellChanged();
    emit selectionChangedSignal();
}
