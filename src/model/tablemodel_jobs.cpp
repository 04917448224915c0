#include "tablemodel.h"

#include <algorithm>
#include <new>
#include <tuple>
#include <utility>

#include <QtCore/QEventLoop>

#include "heaptrim.h"
#include "localwait.h"
#include "memoryguard.h"
#include "offthreadstep.h"
#include "tablemodelworker.h"
#include "threadhandoff.h"
#include "userinputhold.h"

// Table-wide jobs of the model and the selection statistics.

namespace {

// Waits on the GUI thread, in a local event loop, for the end of one request
// to the worker: request() sends it, and take() receives the end signal's
// arguments once the signal carries the generation (its last argument) of
// that request. The end of any other request, such as a job started from
// within this wait by an event it handled, is not ours and is left to its own
// caller. The end signal reaches this thread queued, so the loop is running
// (or our result is already taken) when it comes. The user's input waits
// until the job has ended: the model refuses edits while a job runs, and
// what was typed would be lost.
template <typename... Args, typename Request, typename Take>
void waitForWorkerJob(TableModelWorker* worker, void (TableModelWorker::*end_signal)(Args...), quint64 generation,
                      Request request, Take take)
{
    bool ended = false;
    UserInputHold const hold;
    QEventLoop loop;
    QObject::connect(worker, end_signal, &loop, [&](Args... args) {
        if (std::get<sizeof...(Args) - 1>(std::forward_as_tuple(args...)) != generation)
            return;
        ThreadHandoff::acquire(worker);
        take(args...);
        ended = true;
        loop.quit();
    });
    ThreadHandoff::release(worker);
    request();
    // The job writes into the caller's frame: only our own end lets us go.
    LocalWait::until(loop, ended);
}

} // namespace

class TableModel::WorkerJobScope {
public:
    WorkerJobScope(TableModel& model, bool reorders_rows)
        : m_model(model)
        , m_reordersRows(reorders_rows)
        , m_generation(++model.workerJobGeneration)
    {
        ++m_model.runningWorkerJobs;
        if (m_reordersRows)
            ++m_model.workerJobsReorderingRows;
    }
    ~WorkerJobScope()
    {
        if (m_reordersRows) {
            --m_model.workerJobsReorderingRows;
            // The view was shown no texts while the rows moved.
            m_model.refreshView(0, 0, m_model.rowCount() - 1, m_model.columnCount() - 1);
        }
        --m_model.runningWorkerJobs;
    }
    WorkerJobScope(WorkerJobScope const&) = delete;
    WorkerJobScope& operator=(WorkerJobScope const&) = delete;

    quint64 generation() const { return m_generation; }

private:
    TableModel& m_model;
    bool m_reordersRows;
    quint64 m_generation;
};

// ---- Jobs on the worker thread ---------------------------------------------------

void TableModel::runReadingStep(QString const& label, std::function<void()> const& step, std::int64_t cells)
{
    if (rowCountRaw() < TableData::kOffThreadRows && cells < kOffThreadCells) {
        step();
        return;
    }
    WorkerJobScope job(*this, false);
    OffThreadStep::run(label, step);
}

void TableModel::runStoppableReadingStep(QString const& label, std::atomic<bool>& stop,
                                         std::function<void()> const& step)
{
    WorkerJobScope job(*this, false);
    OffThreadStep::run(label, step, &stop);
}

void TableModel::runMovingRowsStep(std::function<void()> const& step)
{
    WorkerJobScope job(*this, true);
    step();
}

bool TableModel::isColumnAllNumbers(int col_model)
{
    WorkerJobScope job(*this, false);
    bool all_numbers = false;
    waitForWorkerJob(
        worker, &TableModelWorker::isColumnAllNumbersFinishedSignal, job.generation(),
        [&] {
            emit isColumnAllNumbersSignal(col_model, std::max(numVisibleHeaderRows, 0), &tableData, job.generation());
        },
        [&](bool, bool answer, quint64) { all_numbers = answer; });
    return all_numbers;
}

void TableModel::onIsColumnAllNumbersFinished(bool)
{
    emit endIsColumnAllNumbersSignal();
}

TableModel* TableModel::getModelWithColModelSubset(std::vector<int> col_model_list)
{
    auto* subset = new TableModel(false);
    int const rows = rowCountModel();
    int const cols = int(col_model_list.size());
    subset->insertRows(0, rows);
    subset->insertColumns(0, cols);
    subset->setNumberOfHeaderRows(numVisibleHeaderRows);
    // Cancelling this job stops the copy into the new table as well.
    subset->setCancelPointers(cancelFlag, cancelMutex);
    initiateProgressUpdate();
    colSubsetDone = false;

    WorkerJobScope job(*this, false);
    // The worker writes only the new table's storage, which nothing else
    // knows until this returns.
    waitForWorkerJob(
        worker, &TableModelWorker::getModelWithColSubsetFinishedSignal, job.generation(),
        [&] {
            emit getModelWithColModelSubsetSignal(&subset->tableData, &tableData, col_model_list, rows, cols,
                                                  job.generation());
        },
        [](bool, quint64) {});
    return subset;
}

void TableModel::onGetModelWithColSubsetFinished(bool)
{
    colSubsetDone = true;
    emit endGetModelWithColModelSubsetLoopSignal();
}

std::vector<int> TableModel::getEdgeIndexesOfSortedColumns(std::vector<int> cols, bool include_end_index)
{
    bool completed = false;
    return sortRowsAndFindEdges(std::move(cols), include_end_index, completed);
}

std::vector<int> TableModel::sortRowsAndFindEdges(std::vector<int> cols, bool include_end_index, bool& completed)
{
    completed = false;
    // The job reorders the rows: a second one from within this wait would
    // move them under the first, whose moves the model has not followed yet.
    if (isWorkerJobRunning())
        return {};
    SortedRowEdges result;
    {
        WorkerJobScope job(*this, true);
        waitForWorkerJob(
            worker, &TableModelWorker::getEdgeIndexesOfSortedColumnsFinishedSignal, job.generation(),
            [&] {
                emit getEdgeIndexesOfSortedColumnsSignal(cols, include_end_index, numHeaderRows,
                                                         std::max(numVisibleHeaderRows, 0), &tableData,
                                                         job.generation());
            },
            [&](bool, SortedRowEdges edges, quint64) { result = std::move(edges); });
        // Before the scope ends, which repaints: the lists must name the
        // rows' new places first.
        followRowsSortedByWorker(result.moved, result.last_sorted_col);
    }
    completed = result.completed;
    return completed ? std::move(result.edges) : std::vector<int>();
}

void TableModel::followRowsSortedByWorker(std::vector<int> const& moved, int last_sorted_col)
{
    if (last_sorted_col < 0)
        return;
    row_sort_data = SortData {SortType::ASCENDING, Axis::VERTICAL, last_sorted_col};
    if (!moved.empty()) {
        std::vector<int> order = moved;
        carryStoredIndexes(Qt::Vertical, order);
        // Storage moved its concealment with the rows; applying the carried
        // lists rebuilds the model's own record of what the filters conceal.
        if (!filter_list.empty() || !hidden_rows.empty() || !hidden_cols.empty())
            setAndApplyFilterAndHiddenArraysList(filter_list, hidden_rows, hidden_cols);
    }
    // The cells follow when the job's scope ends and repaints every one.
    emit refreshHeadersSignal();
}

std::vector<int> TableModel::getEdgeIndexesOfSortedColumn(int col, bool include_end_index)
{
    return getEdgeIndexesOfSortedColumns({col}, include_end_index);
}

void TableModel::onGetEdgeIndexesOfSortedColumnsFinished(bool)
{
    emit endGetEdgeIndexesOfSortedColumnsLoopSignal();
}

void TableModel::removeDuplicateRows(std::vector<int> cols)
{
    if (cols.empty()) {
        cols.resize(std::size_t(std::max(columnCount(), 0)));
        for (std::size_t c = 0; c < cols.size(); ++c)
            cols[c] = int(c);
    }
    bool completed = false;
    const std::vector<int> edges = sortRowsAndFindEdges(cols, false, completed);
    // Without the edges of a finished sort every data row would count as a
    // repeat: a cancelled sort removes nothing.
    if (!completed)
        return;
    std::vector<int> rows;
    int const first = std::max(numVisibleHeaderRows, 0);
    for (int row = first; row < rowCountModel(); ++row)
        rows.push_back(row);
    Utilities::removeItemsInVec2FromVec1(rows, edges);
    std::sort(rows.begin(), rows.end());
    // The repeats of a combination are neighbours after the sort: each run
    // of them goes in one removal, last run first, instead of row by row,
    // which costs a pass over the table per row.
    std::size_t end = rows.size();
    while (end > 0) {
        std::size_t begin = end - 1;
        while (begin > 0 && rows[begin - 1] + 1 == rows[begin])
            --begin;
        removeRows(rows[begin], int(end - begin));
        end = begin;
    }
}

// ---- Finds of a read-only table ----------------------------------------------------

TableData::FindAnswer TableModel::runFindJob(TableData::FindRequest request)
{
    TableData::FindAnswer answer;
    // A second search from within this one's wait is refused, not answered
    // with another's result.
    if (findJobRunning) {
        answer.completed = false;
        lastFindDone = false;
        return answer;
    }
    findJobRunning = true;
    findCancel.store(false);
    quint64 const generation = tableData.loadGeneration();
    {
        WorkerJobScope job(*this, false);
        emit findJobStartedSignal();
        waitForWorkerJob(
            worker, &TableModelWorker::findFinishedSignal, job.generation(),
            [&] { emit findSignal(std::move(request), &tableData, &findCancel, job.generation()); },
            [&](SharedFindAnswer found, quint64) {
                if (found)
                    answer = std::move(*found);
            });
    }
    // A load during the wait replaced the table searched: its match names a
    // cell of rows that are gone.
    if (tableData.loadGeneration() != generation) {
        answer = TableData::FindAnswer();
        answer.completed = false;
    }
    findJobRunning = false;
    lastFindDone = answer.completed;
    emit findJobEndedSignal();
    // The search ran out of memory on the worker: the caller hears of it as
    // of a search on this thread that did.
    if (answer.outOfMemory)
        throw std::bad_alloc();
    return answer;
}

void TableModel::cancelFind()
{
    if (findJobRunning)
        findCancel.store(true);
}

// ---- Repeated lines ------------------------------------------------------------------

RepeatedLinesAnswer TableModel::findRepeatedLines(RepeatedLinesRequest request)
{
    int const across_count = request.rows ? columnCountRaw() : rowCountRaw();
    if (rowCountRaw() < TableData::kOffThreadRows && std::int64_t(across_count) * request.count < kOffThreadCells)
        return TableModelWorker::repeatedLinesOf(tableData, request);
    RepeatedLinesAnswer answer;
    answer.completed = false;
    // A second search from within this one's wait is refused.
    if (repeatsJobRunning)
        return answer;
    repeatsJobRunning = true;
    repeatsCancel.store(false);
    quint64 const generation = tableData.loadGeneration();
    {
        WorkerJobScope job(*this, false);
        emit repeatedLinesJobStartedSignal();
        waitForWorkerJob(
            worker, &TableModelWorker::repeatedLinesFinishedSignal, job.generation(),
            [&] { emit repeatedLinesSignal(std::move(request), &tableData, &repeatsCancel, job.generation()); },
            [&](SharedRepeatedLinesAnswer found, quint64) {
                if (found)
                    answer = std::move(*found);
            });
    }
    // A load during the wait replaced the table searched: its lines are gone.
    if (tableData.loadGeneration() != generation) {
        answer = RepeatedLinesAnswer();
        answer.completed = false;
    }
    repeatsJobRunning = false;
    emit repeatedLinesJobEndedSignal();
    if (answer.outOfMemory)
        throw std::bad_alloc();
    return answer;
}

void TableModel::cancelRepeatedLines()
{
    if (repeatsJobRunning)
        repeatsCancel.store(true);
}

// ---- Selection statistics ----------------------------------------------------------

QString TableModel::getSelectionSumMeanStr()
{
    return TableModelWorker::selectionSumMeanText(tableData, selection);
}

void TableModel::updateStatusBarStats()
{
    // The text computed here belongs to the selection of now: a sum still
    // running beside for an older one is moot, and its result is dropped.
    ++statsRequestGeneration;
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
    // The job gets the selection's rectangles, the storage and the request
    // counter, never the model. A selection whose rectangles would not fit
    // beside it gets no sum: the status bar keeps its dots.
    if (!MemoryGuard::fits(TableModelWorker::statsSelectionBytes(selection), MemoryGuard::availableBytes()))
        return;
    TableModelWorker::SharedStatsSelection shape;
    try {
        shape = std::make_shared<TableModelWorker::StatsSelection const>(TableModelWorker::statsSelectionOf(selection));
    } catch (std::bad_alloc const&) {
        HeapTrim::schedule();
        return;
    }
    sendSelectionStats(std::move(shape), generation);
}

void TableModel::sendSelectionStats(TableModelWorker::SharedStatsSelection shape, quint64 generation)
{
    ThreadHandoff::release(worker);
    emit selectionStatsSignal(std::move(shape), generation, &tableData, &statsRequestGeneration);
}

TableModel::StatsRequest TableModel::requestSelectionStats(int threshold)
{
    // The statistics prepared with the selection beside the window, if this
    // is the selection they were prepared for, in a table of the same size.
    if (TableModelWorker::SharedStatsSelection handed = std::exchange(handedStats, {}); handed
        && handedStatsRevision == selectionRevisionNumber && handedStatsRows == std::max(rowCount(), rowCountModel())
        && handedStatsCols == std::max(columnCount(), columnCountModel())) {
        const quint64 generation = ++statsRequestGeneration;
        if (handedStatsCells < threshold) {
            if (!readOnly)
                emit updateStatsLabelSignal(TableModelWorker::selectionSumMeanText(tableData, *handed));
            return StatsRequest::AtOnce;
        }
        if (!readOnly)
            sendSelectionStats(std::move(handed), generation);
        return StatsRequest::Beside;
    }
    // A list of fewer ranges than the threshold is counted first: a walk of
    // it costs nothing, and a few ranges may hold millions of cells.
    if (selection.size() < std::size_t(std::max(threshold, 0))) {
        if (numSelectedCells() < threshold) {
            updateStatusBarStats();
            return StatsRequest::AtOnce;
        }
        updateStatusBarStatsInBackground();
        return StatsRequest::Beside;
    }
    // A list of many ranges (the cells of millions of matches) takes a good
    // part of a second to walk: its count and its rectangles come from one
    // walk, weighed as the background request weighs them, the rectangles
    // first and each range's exclusions as they are met.
    const quint64 generation = ++statsRequestGeneration;
    if (auto* watch = selectionWorkWatch.load())
        watch(selection.size());
    std::int64_t const room = MemoryGuard::availableBytes();
    std::int64_t bytes = TableModelWorker::statsRangesBytes(std::int64_t(selection.size()));
    int const rows = std::max(rowCount(), rowCountModel());
    int const cols = std::max(columnCount(), columnCountModel());
    qint64 cells = 0;
    std::shared_ptr<TableModelWorker::StatsSelection> shape;
    bool weighed = MemoryGuard::fits(bytes, room);
    try {
        if (weighed) {
            shape = std::make_shared<TableModelWorker::StatsSelection>();
            shape->rects.reserve(selection.size());
        }
        for (Range const& range : selection) {
            cells += cellsCountedIn(range, rows, cols);
            if (!weighed)
                continue;
            if (std::int64_t const cut = TableModelWorker::statsExclusionBytes(range); cut > 0) {
                bytes += cut;
                weighed = MemoryGuard::fits(bytes, room);
                if (!weighed) {
                    shape.reset();
                    continue;
                }
            }
            shape->add(range);
        }
    } catch (std::bad_alloc const&) {
        // The walk stopped short: counted again, as a request with no room
        // for the rectangles.
        shape.reset();
        HeapTrim::schedule();
        if (numSelectedCells() < threshold) {
            updateStatusBarStats();
            return StatsRequest::AtOnce;
        }
        return StatsRequest::Beside;
    }
    if (cells < threshold) {
        // As updateStatusBarStats, which walks its own rectangles when there
        // was no room for these.
        if (!shape) {
            updateStatusBarStats();
            return StatsRequest::AtOnce;
        }
        if (!readOnly)
            emit updateStatsLabelSignal(TableModelWorker::selectionSumMeanText(tableData, *shape));
        return StatsRequest::AtOnce;
    }
    // A selection whose rectangles would not fit beside it gets no sum: the
    // status bar keeps its dots.
    if (readOnly || !shape)
        return StatsRequest::Beside;
    sendSelectionStats(std::move(shape), generation);
    return StatsRequest::Beside;
}

void TableModel::onSelectionStatsFinished(QString stats_str, quint64 generation)
{
    if (generation != statsRequestGeneration.load() || readOnly)
        return;
    ThreadHandoff::acquire(worker);
    emit updateStatsLabelSignal(stats_str);
}

// ---- Pulling the selection back to the data -------------------------------------

namespace {

// The selection's ranges that lie along the axis being shrunk: cells and
// whole rows for rows, cells and whole columns for columns.
bool movesWithAxis(Range const& range, Qt::Orientation orientation)
{
    return range.type == RangeType::CELL
        || range.type == (orientation == Qt::Vertical ? RangeType::ROW : RangeType::COLUMN);
}

// The set end of a range across the axis being shrunk (a column's or block's
// end row for rows), or null when the range reaches to the end anyway.
int* boundedEnd(Range& range, Qt::Orientation orientation)
{
    bool const rows = orientation == Qt::Vertical;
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
    bool const rows = orientation == Qt::Vertical;
    const Range old_main = mainCell;
    auto position = [rows](Range& range) -> int& { return rows ? range.row : range.col; };

    int const model_count = rows ? rowCountModel() : columnCountModel();
    int const buffer = readOnly ? 0 : (rows ? numBufferRows : numBufferCols);
    int target = readOnly ? model_count : std::max(model_count + buffer, rows ? minNumTableRows : minNumTableCols);
    target = std::max(target, 1);
    int const concealed = rows ? tableData.numConcealedRows(false) : tableData.numConcealedCols(false);
    int const last = std::min(target - 1, std::max(concealed + target - buffer - 1, 0));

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

    int const displayed = rows ? rowCount() : columnCount();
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

    bool const main_kept =
        std::any_of(selection.begin(), selection.end(), [](Range const& r) { return r.has_main_cell; });
    if (main_kept) {
        changed = mainCell.row != old_main.row || mainCell.col != old_main.col;
        if (changed)
            onMainCellChanged();
        ++selectionRevisionNumber;
        emit selectionChangedSignal();
        return;
    }
    Range cell = rows ? Range(rowCount() - 1, mainCell.col, RangeIndexType::MODEL)
                      : Range(mainCell.row, columnCount() - 1, RangeIndexType::MODEL);
    setSelection(cell);
    changed = true;
    onMainCellChanged();
    ++selectionRevisionNumber;
    emit selectionChangedSignal();
}
