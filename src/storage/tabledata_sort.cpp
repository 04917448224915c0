// Sorting: computing an order on a sort worker and applying it to the table.
#include "tabledata.h"

#include <algorithm>
#include <new>
#include <numeric>

#include <QtCore/QEventLoop>
#include <QtCore/QReadLocker>

#include "backgrounddisposal.h"
#include "editabledatacontainer.h"
#include "offthreadstep.h"
#include "readonlydatacontainer.h"
#include "tabledataworker.h"
#include "userinputhold.h"
#include "waitprogress.h"

void TableData::createSortWorkers()
{
    // Queued calls carry these by value across threads.
    qRegisterMetaType<Axis>("Axis");
    qRegisterMetaType<SortType>("SortType");
    qRegisterMetaType<TableData const*>("const TableData*");
    qRegisterMetaType<EditableDataContainer*>("EditableDataContainer*");

    m_threadedWorker = new TableDataWorker();
    m_threadedWorker->setTableLock(&m_tableLock);
    m_threadedWorker->moveToThread(&m_workerThread);
    m_directWorker = new TableDataWorker();
    m_directWorker->setTableLock(&m_tableLock);

    connect(m_threadedWorker, &Worker::updateProgressSignal, this, &TableData::updateProgressSignal,
            Qt::QueuedConnection);
    connect(this, &TableData::sortRowsEditableSignal, m_threadedWorker, &TableDataWorker::runSortRowsEditableJob,
            Qt::QueuedConnection);
    connect(this, &TableData::getSortIndexesSignal, m_threadedWorker, &TableDataWorker::runSortIndexesJob,
            Qt::QueuedConnection);
    connect(m_threadedWorker, &TableDataWorker::sortJobFinishedSignal, this, &TableData::sortJobFinishedSignal,
            Qt::QueuedConnection);
    connect(&m_workerThread, &QThread::finished, m_threadedWorker, &QObject::deleteLater, Qt::UniqueConnection);
}

void TableData::deleteSortWorkers()
{
    // The threaded worker goes with its thread (deleteLater on finished).
    delete m_directWorker;
    m_directWorker = nullptr;
}

std::shared_ptr<SortJob> TableData::sortJob(quint64 id) const
{
    std::lock_guard<std::mutex> lock(m_sortJobsMutex);
    auto const found = m_sortJobs.find(id);
    return found == m_sortJobs.end() ? nullptr : found->second;
}

bool TableData::runSortJob(std::shared_ptr<SortJob> const& job, std::function<void()> const& request,
                           QString const& label)
{
    job->id = ++m_sortJobCounter;
    {
        std::lock_guard<std::mutex> lock(m_sortJobsMutex);
        m_sortJobs[job->id] = job;
    }
    // Each wait ends with its own job only: the end of another job (one that
    // an outer wait started, or one started from an event of this wait)
    // leaves this loop running. The user's input waits until the job has
    // ended: an edit made meanwhile would move the lines under the order.
    UserInputHold const hold;
    WaitProgress const progress(label);
    QEventLoop loop;
    connect(this, &TableData::sortJobFinishedSignal, &loop, [&loop, id = job->id](quint64 finished) {
        if (finished == id)
            loop.quit();
    });
    connect(this, &TableData::updateProgressSignal, &loop,
            [](float proportion) { WaitProgress::setProportion(proportion); });
    request();
    if (!job->done.load(std::memory_order_acquire))
        loop.exec();
    {
        std::lock_guard<std::mutex> lock(m_sortJobsMutex);
        m_sortJobs.erase(job->id);
    }
    return job->done.load(std::memory_order_acquire);
}

void TableData::getSortIndexes(std::vector<int>& indexes, int index, Axis sort_axis, SortType sort_type,
                               int num_header_rows_or_cols, bool async) const
{
    m_sortOutOfMemory = false;
    if (!async) {
        m_directWorker->getSortIndexes(&indexes, index, sort_axis, sort_type, num_header_rows_or_cols, this);
        m_sortOutOfMemory = m_directWorker->ranOutOfMemory();
        return;
    }
    // Signals are not const; emitting them changes nothing of the table.
    auto* self = const_cast<TableData*>(this);
    auto job = std::make_shared<SortJob>();
    bool const done = self->runSortJob(
        job,
        [&] { emit self->getSortIndexesSignal(job->id, index, sort_axis, sort_type, num_header_rows_or_cols, this); },
        tr("Sorting..."));
    // An order the worker has not finished is no order.
    if (done)
        indexes = std::move(job->indexes);
    else
        indexes.clear();
    m_sortOutOfMemory = done && job->outOfMemory;
}

void TableData::sortRows(std::vector<int>& indexes, bool ignoreTranspose, bool async)
{
    if (m_transposed && !ignoreTranspose) {
        sortCols(indexes, true, async);
        return;
    }
    applyOrder(true, indexes, async);
}

void TableData::sortCols(std::vector<int>& indexes, bool ignoreTranspose, bool async)
{
    if (m_transposed && !ignoreTranspose) {
        sortRows(indexes, true, async);
        return;
    }
    applyOrder(false, indexes, async);
}

void TableData::applyOrder(bool storageRows, std::vector<int>& indexes, bool async, bool inverse)
{
    m_sortOutOfMemory = false;
    AbstractDataContainer* container = nullptr;
    bool readOnly = false;
    {
        QReadLocker lock(&m_tableLock);
        // A container still loading belongs to the load thread.
        if (m_loading || !m_dataContainer)
            return;
        container = m_dataContainer;
        readOnly = m_dataContainerType == DataContainerType::READ_ONLY;
    }

    if (readOnly) {
        // The file is never rewritten: the order becomes the order the lines
        // are shown in. One that does not name every line once is refused.
        TableLock::Writer lock(m_tableLock);
        auto* readOnly = static_cast<ReadOnlyDataContainer*>(container);
        // The container copies the order whole before it takes it.
        try {
            if (storageRows)
                readOnly->setRowViewOrder(indexes);
            else
                readOnly->setColViewOrder(indexes);
        } catch (std::bad_alloc const&) {
            m_sortOutOfMemory = true;
        }
        return;
    }

    auto* editable = static_cast<EditableDataContainer*>(container);
    if (!storageRows || !async) {
        // Each way allocates what it needs before the first line moves.
        try {
            std::vector<int> inverted;
            if (inverse)
                inverted = TableDataWorker::inverseOrder(indexes);
            std::vector<int>& order = inverse ? inverted : indexes;
            if (storageRows) {
                m_directWorker->sortRowsEditable(&order, editable);
                m_sortOutOfMemory = m_directWorker->ranOutOfMemory();
            } else if (!async) {
                TableLock::Writer lock(m_tableLock);
                TableDataWorker::permuteCols(*editable, order);
            } else {
                // Every stored row is built anew: beside the window, reading
                // the table under the read lock that the window's reads share,
                // then swapped in at once here. The rows swapped out are freed
                // beside the window too. A load during the wait replaced the
                // rows the new ones were built from: they are dropped.
                quint64 const generation = m_loadGeneration;
                std::vector<CellRow> rebuilt;
                bool valid = false;
                OffThreadStep::run(tr("Moving columns..."), [&] {
                    QReadLocker lock(&m_tableLock);
                    valid = TableDataWorker::permutedColRows(*editable, order, rebuilt);
                });
                if (valid && generation == m_loadGeneration && m_dataContainer == container) {
                    TableLock::Writer lock(m_tableLock);
                    TableDataWorker::swapInRows(*editable, rebuilt);
                }
                BackgroundDisposal::dispose(std::move(rebuilt));
            }
        } catch (std::bad_alloc const&) {
            m_sortOutOfMemory = true;
        }
        return;
    }
    // The order travels to the worker and back rather than being copied:
    // copying (and inverting) an order of millions of lines takes the GUI
    // thread a noticeable time, and the caller waits for the job anyway. A
    // wait ended early (the application quitting) leaves the order with the
    // job, which the worker only reads: the caller gets a copy then.
    auto job = std::make_shared<SortJob>();
    job->indexes = std::move(indexes);
    job->inverse = inverse;
    job->loadGeneration = m_loadGeneration;
    bool const done = runSortJob(
        job, [&] { emit sortRowsEditableSignal(job->id, editable, this); }, tr("Moving rows..."));
    if (done)
        indexes = std::move(job->indexes);
    else
        indexes = job->indexes;
    m_sortOutOfMemory = done && job->outOfMemory;
}

void TableData::unsortRows(std::vector<int>& indexes, bool ignoreTranspose, bool async)
{
    if (m_transposed && !ignoreTranspose) {
        unsortCols(indexes, true, async);
        return;
    }
    if (m_dataContainerType == DataContainerType::READ_ONLY) {
        m_sortOutOfMemory = false;
        TableLock::Writer lock(m_tableLock);
        if (!m_loading && m_dataContainer)
            static_cast<ReadOnlyDataContainer*>(m_dataContainer)->clearRowViewOrder();
        return;
    }
    applyOrder(true, indexes, async, true);
}

void TableData::unsortCols(std::vector<int>& indexes, bool ignoreTranspose, bool async)
{
    if (m_transposed && !ignoreTranspose) {
        unsortRows(indexes, true, async);
        return;
    }
    if (m_dataContainerType == DataContainerType::READ_ONLY) {
        m_sortOutOfMemory = false;
        TableLock::Writer lock(m_tableLock);
        if (!m_loading && m_dataContainer)
            static_cast<ReadOnlyDataContainer*>(m_dataContainer)->clearColViewOrder();
        return;
    }
    applyOrder(false, indexes, async, true);
}

namespace {

// Where the line shown at each position under the view order `before` is
// shown under `after`; both name the stored line shown at each position.
std::vector<int> movedBetweenViews(std::vector<int> const& before, std::vector<int> const& after)
{
    // Computed before the new order is taken, which refuses an order that
    // does not name every line once: such an order is read without harm.
    std::vector<int> position(after.size(), -1);
    for (std::size_t p = 0; p < after.size(); ++p) {
        if (after[p] >= 0 && std::size_t(after[p]) < position.size())
            position[std::size_t(after[p])] = int(p);
    }
    std::vector<int> moved(before.size());
    for (std::size_t q = 0; q < before.size(); ++q)
        moved[q] = before[q] >= 0 && std::size_t(before[q]) < position.size() ? position[std::size_t(before[q])] : -1;
    return moved;
}

} // namespace

bool TableData::sortRowsWithWorker(TableDataWorker& sorter, int col, SortType sort_type, int num_header_rows,
                                   std::vector<int>& moved)
{
    moved.clear();
    std::vector<int> order;
    // Takes the read lock while it copies the keys, and none while it sorts.
    sorter.getSortIndexes(&order, col, Axis::VERTICAL, sort_type, num_header_rows, this);
    if (sorter.ranOutOfMemory())
        return false;

    // What follows allocates before it changes anything, and throws
    // std::bad_alloc when the system refuses, with the table as it was.
    TableLock::Writer lock(m_tableLock);
    // Checked once, here, under the lock: an order is either applied whole,
    // concealment included, or not at all.
    if (sorter.isCanceled() || m_loading || !m_dataContainer)
        return false;
    // A key line without cells orders nothing.
    if (order.empty())
        return true;
    Dim const dim = dimOf(Dim::Row, false);
    bool const storageRows = dim == Dim::Row;
    int const lines = rawCount(dim);

    if (m_dataContainerType == DataContainerType::READ_ONLY) {
        auto* container = static_cast<ReadOnlyDataContainer*>(m_dataContainer);
        if (order.size() != std::size_t(lines))
            return false;
        bool const hadOrder = storageRows ? container->hasRowViewOrder() : container->hasColViewOrder();
        std::vector<int> before =
            hadOrder ? (storageRows ? container->rowViewOrder() : container->colViewOrder()) : std::vector<int>();
        if (before.size() != order.size()) {
            before.resize(order.size());
            std::iota(before.begin(), before.end(), 0);
        }
        std::vector<int> carried = movedBetweenViews(before, order);
        bool const set = storageRows ? container->setRowViewOrder(order) : container->setColViewOrder(order);
        if (!set)
            return false;
        moved = std::move(carried);
    } else {
        auto* container = static_cast<EditableDataContainer*>(m_dataContainer);
        if (order.size() > std::size_t(lines))
            return false;
        bool const applied =
            storageRows ? sorter.permuteRows(*container, order) : TableDataWorker::permuteCols(*container, order);
        if (!applied)
            return false;
        moved = std::move(order);
    }

    std::vector<int>& concealed = concealedOf(dim);
    for (int& line : concealed) {
        if (line >= 0 && std::size_t(line) < moved.size())
            line = moved[std::size_t(line)];
    }
    std::sort(concealed.begin(), concealed.end());
    return true;
}
