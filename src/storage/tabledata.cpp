#include "tabledata.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <utility>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMetaObject>
#include <QtCore/QReadLocker>
#include <QtCore5Compat/QTextCodec>

#include "cellbytes.h"
#include "editabledatacontainer.h"
#include "memoryguard.h"
#include "offthreadstep.h"
#include "readonlydatacontainer.h"
#include "rowsample.h"
#include "storedcell.h"
#include "tabledataworker.h"

namespace {

constexpr qint64 bytes_per_mb = 1024 * 1024;

// What an editable load of a file of size bytes and rows rows takes, shown.
std::int64_t editableBytes(qint64 size, qint64 rows)
{
    return EditableDataContainer::estimatedShownLoadBytes(size, rows);
}

QString fitsReadOnlyText()
{
    return TableData::tr("It can be opened read-only, which keeps only an index of the file in memory.");
}

QString notReadOnlyEitherText()
{
    return TableData::tr("It does not fit read-only either.");
}

// The sentence that says whether the file can be opened read-only instead,
// weighed against `available`.
QString readOnlyAdvice(qint64 size, qint64 rows, std::int64_t available)
{
    std::int64_t const readOnly =
        ReadOnlyDataContainer::estimatedIndexBytes(size) + rows * EditableDataContainer::kShownRowBytes;
    // Told, not weighed: nothing is built for it, and the figures kept of
    // the steps' weighings must stay the step's own.
    if (MemoryGuard::withMargin(readOnly) <= available)
        return fitsReadOnlyText();
    return notReadOnlyEitherText();
}

// reason without the sentence of readOnlyAdvice: for a table that is
// read-only already, it would advise what the user has just left.
QString withoutReadOnlyAdvice(QString reason)
{
    for (QString const& advice : {fitsReadOnlyText(), notReadOnlyEitherText()}) {
        if (reason.endsWith(QLatin1Char(' ') + advice)) {
            reason.chop(advice.size() + 1);
            break;
        }
    }
    return reason;
}

// Why an editable load of a file of size bytes in about `rows` rows, which
// needs about `needed` bytes shown, is not made in `available`, for the user.
// The need is told with the room kept beside it, which is what refused it:
// told alone, it could read as less than what is available.
QString shortfallReason(qint64 size, qint64 rows, std::int64_t needed, std::int64_t available)
{
    std::int64_t const withRoom = MemoryGuard::withMargin(needed);
    return TableData::tr("The file needs about %1 MB of memory in edit mode, with the room the program keeps free "
                         "beside it, more than can be spared now (%2 MB are available).")
               .arg((withRoom + bytes_per_mb - 1) / bytes_per_mb)
               .arg(available / bytes_per_mb)
        + QLatin1Char(' ') + readOnlyAdvice(size, rows, available);
}

// Why an editable load of path would not fit in `available` (as
// MemoryGuard::availableBytes answers), for the user, when the free of the
// table it replaces gives `freed` bytes back as room before it reads (none
// for a fresh load): what it adds beyond them and its read buffers are weighed
// (EditableDataContainer::weighedLoadBytes), and told. What the load holds
// once shown is `known` where a table that read the same bytes the same way
// tells it (negative: a sample of the file tells). Empty when it fits, and
// for a load that cannot be weighed (no regular file, no measure) or needs no
// weighing (read-only).
QString loadRefusal(QString const& path, TableData::DataContainerType type, std::int64_t freed, std::int64_t available,
                    std::int64_t known = -1)
{
    if (type == TableData::DataContainerType::READ_ONLY || path.isEmpty())
        return {};
    QFileInfo const info(path);
    if (!info.isFile() || info.size() == 0)
        return {};
    if (available < 0)
        return {};
    qint64 const size = info.size();
    qint64 const rows = RowSample::of(path).rows();
    std::int64_t const needed =
        EditableDataContainer::weighedLoadBytes(known >= 0 ? known : editableBytes(size, rows), freed, size);
    if (MemoryGuard::fits(needed, available))
        return {};
    return shortfallReason(size, rows, needed, available);
}

// What a load of path takes in all once shown, as far as a sample of the file
// tells: the share of the memory it claims as it begins.
std::int64_t expectedLoadBytes(QString const& path, TableData::DataContainerType type)
{
    QFileInfo const info(path);
    if (path.isEmpty() || !info.isFile() || info.size() == 0)
        return 0;
    qint64 const size = info.size();
    qint64 const rows = RowSample::of(path).rows();
    if (type == TableData::DataContainerType::READ_ONLY)
        return ReadOnlyDataContainer::estimatedIndexBytes(size)
            + std::max<qint64>(rows, 0) * EditableDataContainer::kShownRowBytes;
    return editableBytes(size, rows);
}

// Why a read-only load whose index would need about `needed` bytes is not
// made in `available`, for the user: the need with the room the program keeps
// beside it, which is what did not fit.
QString indexShortfallReason(std::int64_t needed, std::int64_t available)
{
    return TableData::tr("The file's index needs about %1 MB of memory in read-only mode, more than can be spared "
                         "now (%2 MB are available).")
        .arg((MemoryGuard::withMargin(needed) + bytes_per_mb - 1) / bytes_per_mb)
        .arg(available / bytes_per_mb);
}

// Why a load ran out of memory, for the user.
QString outOfMemoryReason(QString const& path, bool readOnly)
{
    if (readOnly)
        return TableData::tr("The memory ran out while the file was indexed.");
    QString reason = TableData::tr("The memory ran out while the file was read in edit mode.");
    qint64 const size = QFileInfo(path).size();
    std::int64_t const available = MemoryGuard::availableBytes();
    if (available >= 0)
        reason += QLatin1Char(' ') + readOnlyAdvice(size, RowSample::of(path).rows(), available);
    return reason;
}

// Why a load of path into container did not give a table, or an empty text
// when it did.
QString loadFailure(AbstractDataContainer const* container, QString const& path)
{
    QFileInfo const info(path);
    if (!info.exists())
        return TableData::tr("The file does not exist.");
    if (info.isDir())
        return TableData::tr("The path names a folder, not a file.");
    if (!info.isReadable())
        return TableData::tr("The file cannot be read.");
    // Loaders refuse a file with more rows or fields than an int can number
    // whole, and still end with their finished signal.
    bool tooLarge = false;
    if (auto const* editable = dynamic_cast<EditableDataContainer const*>(container)) {
        // A load that stopped because it would not fit says so as a load
        // refused before it began does.
        if (auto const shortfall = editable->memoryShortfall(); shortfall.neededBytes > 0)
            return shortfallReason(info.size(), shortfall.rows, shortfall.neededBytes, shortfall.availableBytes);
        if (editable->isOutOfMemory())
            return outOfMemoryReason(path, false);
        tooLarge = editable->isTooLarge();
    } else if (auto const* readOnly = dynamic_cast<ReadOnlyDataContainer const*>(container)) {
        if (auto const shortfall = readOnly->indexShortfall(); shortfall.neededBytes > 0)
            return indexShortfallReason(shortfall.neededBytes, shortfall.availableBytes);
        if (readOnly->isOutOfMemory())
            return outOfMemoryReason(path, true);
        tooLarge = readOnly->isTooLarge();
    }
    if (tooLarge)
        return TableData::tr("The file has more rows or fields than a table can hold.");
    return {};
}

// A loader that returned without its finished signal read a file it could not
// open, or one with nothing in it (the read-only indexer ends an empty file
// that way): the second is an empty table, not a failure.
bool unfinishedLoadIsEmptyTable(AbstractDataContainer const* container, QString const& path)
{
    return loadFailure(container, path).isEmpty() && container->numRows() == 0;
}

QString unfinishedLoadReason(AbstractDataContainer const* container, QString const& path)
{
    QString const reason = loadFailure(container, path);
    return reason.isEmpty() ? TableData::tr("The file cannot be read.") : reason;
}

AbstractDataContainer* newContainer(TableData::DataContainerType type)
{
    if (type == TableData::DataContainerType::READ_ONLY)
        return new ReadOnlyDataContainer();
    return new EditableDataContainer();
}

bool samePath(QString const& a, QString const& b)
{
    return !a.isEmpty() && !b.isEmpty() && QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

TableData::TableData(QObject* parent)
    : QObject(parent)
    , m_dataContainer(new EditableDataContainer())
{
    m_dataContainer->setGuardsOutsideChanges(true);
    setDelimiter(QStringLiteral(","), QStringLiteral(","));
    setEncoding(EncodingType::UTF_8, false);
    // Hyphen-minus, low line and carriage return are deliberately absent:
    // "well-known" and "snake_case" stay single words.
    m_wordDelimiters = QStringLiteral("`~!@#$%^&*()+=\t[]{}\\|;:'\",\n./?<> ");
    rebuildWordDelimiterLookup();
    createSortWorkers();
    m_workerThread.start(QThread::InheritPriority);
}

TableData::~TableData()
{
    // The threaded worker is deleted on its own thread as that thread ends.
    // Its connections with this table go first, so that its destruction
    // there reads nothing of this object, which is being destroyed here.
    if (m_threadedWorker) {
        disconnect(this, nullptr, m_threadedWorker, nullptr);
        disconnect(m_threadedWorker, nullptr, this, nullptr);
    }
    m_workerThread.quit();
    m_workerThread.wait();
    stopLoadThread(true);
    delete m_dataContainer;
    delete m_keptReadOnly;
    deleteRetiredContainers();
    deleteSortWorkers();
    m_cancelFlag.reset();
    m_cancelMutex.reset();
}

void TableData::rebuildWordDelimiterLookup()
{
    m_wordDelimiterLookup.fill(false);
    for (QChar c : std::as_const(m_wordDelimiters)) {
        if (c.unicode() < m_wordDelimiterLookup.size())
            m_wordDelimiterLookup[c.unicode()] = true;
    }
}

// ---------------------------------------------------------------- loading

void TableData::configureContainer(AbstractDataContainer* container, QString const& path) const
{
    container->setProgressMutex(m_progressMutex);
    container->setProgressWaitCondition(m_progressWaitCondition);
    container->setGuardsOutsideChanges(true);
    container->setFilepath(path);
    container->setDelimiter(m_delimiter, m_saveDelimiter);
    container->setLineEnding(m_lineEnding);
    container->setEncoding(m_encoding);
    container->setParsingStandard(m_parsingStandard);
    container->setSaveWithTrailingDelimiters(m_saveWithTrailingDelimiters);
}

void TableData::retireContainer()
{
    retire(std::exchange(m_dataContainer, nullptr));
}

void TableData::retire(AbstractDataContainer* old)
{
    if (!old)
        return;
    // The rows go with it: a step started for them sees a new generation.
    ++m_loadGeneration;
    if (old->thread() == thread() && !old->property("gridlarkThreaded").toBool()) {
        delete old;
        return;
    }
    // A container that loaded on a thread may still have signals on their way
    // here. It is freed after them, so that no new container can be given its
    // address while they are pending; its cells go now.
    old->clear();
    m_retiredContainers.push_back(old);
    QMetaObject::invokeMethod(
        this,
        [this, old] {
            auto it = std::find(m_retiredContainers.begin(), m_retiredContainers.end(), old);
            if (it != m_retiredContainers.end()) {
                m_retiredContainers.erase(it);
                delete old;
            }
        },
        Qt::QueuedConnection);
}

void TableData::deleteRetiredContainers()
{
    for (AbstractDataContainer* retired : m_retiredContainers)
        delete retired;
    m_retiredContainers.clear();
}

QString TableData::memoryRefusal(QString const& path, DataContainerType type)
{
    return loadRefusal(path, type, 0, MemoryGuard::availableBytes());
}

bool TableData::refuseLoadThatCannotFit(QString const& path, DataContainerType type,
                                        AbstractDataContainer::ReadSettings const* settings)
{
    m_weighedReload = WeighedReload();
    QString reason;
    auto const* editable = dynamic_cast<EditableDataContainer const*>(m_dataContainer);
    std::int64_t const freed = editable && !m_loading ? editable->replaceableBytes() : 0;
    if (type == DataContainerType::EDITABLE && freed > 0) {
        // The same bytes read the same way make the same rows: what the
        // table's rows took as read, where a sample's guess of the rows and
        // their cost would be a little off either way. Edits since do not
        // count: the load reads the file, not the table.
        std::int64_t const known = settings && editable->readBytes() > 0 && editable->holdsFileAsRead(path, *settings)
            ? editable->readBytes()
            : -1;
        // The room is measured now, with the rows that the load frees still
        // held, and kept for the load. Their free counts only as far as it
        // gives room back: the rest of the load is weighed in full.
        auto claim = std::make_shared<MemoryGuard::Claim>();
        std::int64_t const room = claim->availableBytes();
        std::int64_t const givenBack = MemoryGuard::roomGivenBackBy(freed);
        reason = loadRefusal(path, type, givenBack, room, known);
        if (reason.isEmpty())
            m_weighedReload = {path, m_dataContainer, freed, givenBack, std::move(claim)};
    } else {
        reason = memoryRefusal(path, type);
    }
    if (reason.isEmpty())
        return false;
    if (leavesReadOnly(path, type))
        reason = withoutReadOnlyAdvice(reason);
    if (getFilepath().isEmpty() && m_numRawRows == 0 && m_numRawCols == 0) {
        // Nothing to keep: the table stands for the file it did not read,
        // so that it is not saved over that file.
        failLoad(path, reason);
        return true;
    }
    m_loadError = reason;
    emit loadRefusedSignal();
    return true;
}

bool TableData::leavesReadOnly(QString const& path, DataContainerType type) const
{
    return type == DataContainerType::EDITABLE && m_dataContainerType == DataContainerType::READ_ONLY && m_dataContainer
        && m_loadComplete && !m_loading && !path.isEmpty() && path == getFilepath();
}

void TableData::loadCSV(QString path, bool threaded, DataContainerType type, QString delimiter, QString saveDelimiter,
                        EncodingType encoding, ParsingStandard parsingStandard)
{
    // The switch of a read-only table to edit mode keeps the read-only
    // container until the editable one holds the file: a load that ends
    // without it (it grows past the room, runs out of memory, or is stopped)
    // gives the read-only table back as it was, rather than leave an empty
    // editable one. Its index is in memory already: the load was weighed
    // beside it.
    bool const keep = leavesReadOnly(path, type);
    if (m_dataContainer)
        disconnect(m_dataContainer, nullptr, this, nullptr);
    stopLoadThread(true);
    {
        TableLock::Writer lock(m_tableLock);
        retire(std::exchange(m_keptReadOnly, nullptr));
        if (keep) {
            m_keptReadOnly = std::exchange(m_dataContainer, nullptr);
            m_keptRows = m_numRawRows;
            m_keptCols = m_numRawCols;
            ++m_loadGeneration;
        }
    }
    // A load that cannot fit is not begun. Callers that mean to keep the
    // table then weigh before they change anything of it
    // (refuseLoadThatCannotFit); here the table may have been emptied for
    // the load already, and ends as after a failed one, which is not saved
    // over the file.
    // A load that replaces the rows that refuseLoadThatCannotFit weighed it
    // against goes by that weighing: the caller has emptied the table since.
    WeighedReload weighed = std::exchange(m_weighedReload, WeighedReload());
    if (type != DataContainerType::EDITABLE || weighed.path != path || weighed.container != m_dataContainer)
        weighed = WeighedReload();
    if (QString const refusal = weighed.claim ? QString() : memoryRefusal(path, type); !refusal.isEmpty()) {
        {
            // The container goes, as it does for a load that begins.
            TableLock::Writer lock(m_tableLock);
            m_dataContainerType = type;
            m_transposed = false;
            ++m_loadGeneration;
        }
        failLoad(path, refusal);
        return;
    }

    // With no room for a thread, the load runs here, and the window waits.
    if (threaded && !MemoryGuard::roomForAThread(MemoryGuard::availableBytes()))
        threaded = false;

    AbstractDataContainer* container = nullptr;
    quint64 generation = 0;
    {
        TableLock::Writer lock(m_tableLock);
        retireContainer();
        m_numRawRows = 0;
        m_numRawCols = 0;
        m_dataContainerType = type;
        m_delimiter = delimiter;
        m_saveDelimiter = saveDelimiter;
        m_encoding = encoding;
        m_codecName = Utilities::convertEncodingTypeToCodecName(encoding).toUtf8();
        m_codec = QTextCodec::codecForName(m_codecName);
        m_parsingStandard = parsingStandard;
        container = newContainer(type);
        configureContainer(container, path);
        // Claimed before the load begins, so that a load begun next (a file
        // opened after this one) counts it even before this one reads; its
        // room is measured now (for a load that replaces rows, when they
        // were weighed), and a step begun later is taken from it.
        m_loadClaim = weighed.claim ? std::move(weighed.claim) : std::make_shared<MemoryGuard::Claim>();
        m_loadClaim->update(expectedLoadBytes(path, type));
        m_loadClaim->availableBytes();
        container->setMemoryClaim(m_loadClaim);
        if (auto* editable = dynamic_cast<EditableDataContainer*>(container))
            editable->setFreedBeforeLoad(weighed.freed, weighed.givenBack);
        m_dataContainer = container;
        // Cleared before the load ends, so that the sizes it announces are
        // already in the new orientation.
        m_transposed = false;
        m_loadComplete = false;
        generation = ++m_loadGeneration;
        m_loading = threaded;
    }

    auto loadHere = [this, container, &path] {
        bool finished = false;
        auto const watch = connect(
            container, &AbstractDataContainer::loadFinishedSignal, this, [&finished] { finished = true; },
            Qt::DirectConnection);
        container->loadCSV();
        disconnect(watch);
        // An empty path loads nothing: the new, empty table of an untitled file.
        if (finished || path.isEmpty() || unfinishedLoadIsEmptyTable(container, path))
            finishLoad();
        else
            failLoad(path, unfinishedLoadReason(container, path));
    };
    if (!threaded) {
        loadHere();
        return;
    }

    // The thread is started before the container moves to it: one the
    // system does not give (short of memory for its stack, or of threads)
    // would hold the container and never load it.
    m_loadThread = new QThread();
    m_loadThread->start(QThread::InheritPriority);
    if (!m_loadThread->isRunning() && !m_loadThread->isFinished()) {
        delete m_loadThread;
        m_loadThread = nullptr;
        {
            TableLock::Writer lock(m_tableLock);
            m_loading = false;
        }
        loadHere();
        return;
    }
    container->setProperty("gridlarkThreaded", true);
    container->moveToThread(m_loadThread);
    connect(container, SIGNAL(startProgressUpdateSignal()), this, SIGNAL(startProgressUpdateSignal()),
            Qt::QueuedConnection);
    connect(container, SIGNAL(loadProgressUpdateSignal(int, int, int)), this,
            SIGNAL(loadProgressUpdateSignal(int, int, int)), Qt::QueuedConnection);
    connect(container, SIGNAL(loadFinishedSignal()), this, SLOT(onLoadFinished()), Qt::QueuedConnection);
    // Runs on the load thread. When the loader returns, the container comes
    // back to this thread, which calls it directly from now on, and a loader
    // that returned without its finished signal is reported as failed.
    QThread* const owner = thread();
    QMetaObject::invokeMethod(
        container,
        [this, container, owner, generation] {
            container->loadCSV();
            container->moveToThread(owner);
            QMetaObject::invokeMethod(
                this, [this, generation] { onLoaderReturned(generation); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void TableData::stopLoadThread(bool setQuit)
{
    bool const wasLoading = m_loading;
    if (setQuit && wasLoading && m_dataContainer)
        m_dataContainer->setQuit(true);
    if (m_loadThread) {
        if (m_loadThread->isRunning())
            m_loadThread->quit();
        m_loadThread->wait();
        delete m_loadThread;
        m_loadThread = nullptr;
    }
    TableLock::Writer lock(m_tableLock);
    m_loading = false;
    if (setQuit && wasLoading)
        m_loadClaim.reset();
    if (setQuit && wasLoading && m_dataContainer) {
        // The rows read before the stop are not the file: drop them, so that
        // neither the view nor a save can take them for the table.
        QString const path = m_dataContainer->getFilepath();
        retireContainer();
        m_dataContainer = newContainer(m_dataContainerType);
        configureContainer(m_dataContainer, path);
        m_numRawRows = 0;
        m_numRawCols = 0;
        m_loadComplete = false;
        m_unloadedPath = path;
    }
}

void TableData::onLoadFinished()
{
    QObject* const origin = sender();
    if (origin && origin != m_dataContainer)
        return;
    finishLoad();
}

void TableData::finishLoad()
{
    stopLoadThread(false);
    QString const path = getFilepath();
    // The read-only indexer takes a file it cannot open for an empty one.
    if (!path.isEmpty()) {
        QString const reason = loadFailure(m_dataContainer, path);
        if (!reason.isEmpty()) {
            failLoad(path, reason);
            return;
        }
    }
    {
        TableLock::Writer lock(m_tableLock);
        m_numRawRows = m_dataContainer->numRows();
        m_numRawCols = m_dataContainer->numCols();
        m_loadComplete = true;
        m_unloadedPath.clear();
        m_loadError.clear();
    }
    // Taking in the rows of a large table holds the window for a moment
    // more (the view's headers count every row): a last report, past the
    // end, says so before it starts.
    try {
        if (m_numRawRows >= kOffThreadRows)
            emit loadProgressUpdateSignal(1, 0, 0);
        emit loadFinishedSignal();
        emitTableSize();
    } catch (std::bad_alloc const&) {
        // The model and its views could not take in the rows: the load ends
        // as one that ran out of memory, its rows freed, rather than the
        // exception ending the process from the event loop.
        failLoad(path, outOfMemoryReason(path, isReadOnly()));
        return;
    }
    // The rows are shown: the load takes no more, and a read-only table it
    // switched to edit mode goes.
    m_loadClaim.reset();
    if (m_keptReadOnly) {
        TableLock::Writer lock(m_tableLock);
        retire(std::exchange(m_keptReadOnly, nullptr));
    }
}

void TableData::onLoaderReturned(quint64 generation)
{
    // The finished signal of a load that succeeded has been handled before,
    // since the loader posted it first.
    if (generation != m_loadGeneration || !m_loading)
        return;
    QString const path = getFilepath();
    if (path.isEmpty() || unfinishedLoadIsEmptyTable(m_dataContainer, path))
        finishLoad();
    else
        failLoad(path, unfinishedLoadReason(m_dataContainer, path));
}

void TableData::failLoad(QString const& path, QString const& reason)
{
    if (m_keptReadOnly) {
        restoreReadOnly(reason);
        return;
    }
    m_loadError = reason;
    stopLoadThread(false);
    {
        TableLock::Writer lock(m_tableLock);
        retireContainer();
        m_dataContainer = newContainer(m_dataContainerType);
        configureContainer(m_dataContainer, path);
        m_numRawRows = 0;
        m_numRawCols = 0;
        m_loadComplete = false;
        m_unloadedPath = path;
    }
    m_loadClaim.reset();
    emit loadFailedSignal();
    emitTableSize();
}

void TableData::restoreReadOnly(QString const& reason)
{
    stopLoadThread(false);
    {
        // What the editable load read goes now; the read-only table is back
        // whole, its rows as they were.
        TableLock::Writer lock(m_tableLock);
        retireContainer();
        m_dataContainer = std::exchange(m_keptReadOnly, nullptr);
        m_dataContainerType = DataContainerType::READ_ONLY;
        m_numRawRows = m_keptRows;
        m_numRawCols = m_keptCols;
        m_transposed = false;
        m_loadComplete = true;
        m_unloadedPath.clear();
    }
    m_loadClaim.reset();
    // Told as a finished load (the model and its views take the rows back)
    // and then as a refusal, with the reason the switch failed; the advice to
    // open the file read-only would name what it is.
    m_loadError.clear();
    emit loadFinishedSignal();
    emitTableSize();
    m_loadError = withoutReadOnlyAdvice(reason);
    emit loadRefusedSignal();
}

void TableData::setDataContainerType(DataContainerType type)
{
    if (type == m_dataContainerType)
        return;
    QString const path = m_dataContainer ? m_dataContainer->getFilepath() : QString();
    if (refuseLoadThatCannotFit(path, type))
        return;
    loadCSV(path, true, type, m_delimiter, m_saveDelimiter, m_encoding, m_parsingStandard);
}

void TableData::setProgressUpdateMutex(QMutex* mutex, QWaitCondition* condition)
{
    m_progressMutex = mutex;
    m_progressWaitCondition = condition;
}

void TableData::setCancelPointers(std::shared_ptr<bool> flag, std::shared_ptr<QMutex> mutex)
{
    QMutex* const held = mutex.get();
    if (held)
        held->lock();
    m_cancelMutex = mutex;
    m_cancelFlag = flag;
    if (held)
        held->unlock();
    m_threadedWorker->setCancelPointers(flag, mutex);
}

void TableData::initiateProgressUpdate()
{
    if (!m_cancelFlag)
        return;
    if (m_cancelMutex) {
        QMutexLocker lock(m_cancelMutex.get());
        *m_cancelFlag = false;
    } else {
        *m_cancelFlag = false;
    }
}

bool TableData::isLoading() const
{
    return m_loading;
}

bool TableData::isLoadComplete() const
{
    return m_loadComplete;
}

QString TableData::getLastLoadError() const
{
    return m_loadError;
}

// ---------------------------------------------------------------- settings

void TableData::setExtension(QString extension)
{
    m_extension = extension;
}

void TableData::setDelimiter(QString delimiter, QString saveDelimiter)
{
    TableLock::Writer lock(m_tableLock);
    m_delimiter = delimiter;
    m_saveDelimiter = saveDelimiter;
    if (m_dataContainer && !m_loading)
        m_dataContainer->setDelimiter(delimiter, saveDelimiter);
}

void TableData::setLineEnding(LineEndingType lineEnding)
{
    TableLock::Writer lock(m_tableLock);
    m_lineEnding = lineEnding;
    if (m_dataContainer && !m_loading)
        m_dataContainer->setLineEnding(lineEnding);
}

void TableData::setParsingStandard(ParsingStandard parsingStandard)
{
    TableLock::Writer lock(m_tableLock);
    m_parsingStandard = parsingStandard;
    if (m_dataContainer && !m_loading)
        m_dataContainer->setParsingStandard(parsingStandard);
}

void TableData::setSaveWithTrailingDelimiters(bool save)
{
    TableLock::Writer lock(m_tableLock);
    m_saveWithTrailingDelimiters = save;
    if (m_dataContainer && !m_loading)
        m_dataContainer->setSaveWithTrailingDelimiters(save);
}

void TableData::setCaseSensitiveSorting(bool caseSensitive)
{
    TableLock::Writer lock(m_tableLock);
    m_caseSensitiveSorting = caseSensitive;
}

std::vector<char> TableData::encodeText(QString const& text, EncodingType encoding, QTextCodec* codec) const
{
    QByteArray bytes;
    if (encoding == EncodingType::UTF_8 || !codec) {
        bytes = text.toUtf8();
    } else if (encoding == EncodingType::ISO_8859_1) {
        bytes = text.toLatin1();
    } else {
        // A cell never carries a byte-order mark.
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        bytes = codec->fromUnicode(text.constData(), int(text.size()), &state);
    }
    return std::vector<char>(bytes.begin(), bytes.end());
}

QString TableData::decodeCell(std::vector<char> const& bytes) const
{
    if (bytes.empty())
        return QString();
    return Utilities::charVecToQString(bytes, m_encoding, m_codec);
}

bool TableData::setEncoding(EncodingType encoding, bool reencode)
{
    QByteArray const newName = Utilities::convertEncodingTypeToCodecName(encoding).toUtf8();
    QTextCodec* const newCodec = QTextCodec::codecForName(newName);
    bool const changes = encoding != m_encoding;
    {
        TableLock::Writer lock(m_tableLock);
        m_encodingError.clear();
        if (reencode && changes && m_loading) {
            m_encodingError = tr("The table is still loading.");
            return false;
        }
        if (reencode && changes && isReadOnly() && m_numRawRows > 0) {
            m_encodingError = tr("A read-only table cannot be converted to another encoding. "
                                 "Reload the file with the encoding instead.");
            return false;
        }

        auto* editable = qobject_cast<EditableDataContainer*>(m_dataContainer);
        if (reencode && changes && editable) {
            QTextCodec* const oldCodec = QTextCodec::codecForName(m_codecName);
            EncodingType const oldEncoding = m_encoding;
            int const rows = std::min(m_numRawRows, editable->numStoredRows());
            std::vector<std::vector<char>> cells;
            // Checked in full before anything is written, so that a refusal
            // leaves every cell as it was.
            for (int r = 0; r < rows; ++r) {
                cells.clear();
                editable->getRow(cells, r, false, GetRowColMaskType::ALL, {});
                for (std::size_t c = 0; c < cells.size(); ++c) {
                    if (cells[c].empty())
                        continue;
                    QString const text = Utilities::charVecToQString(cells[c], oldEncoding, oldCodec);
                    std::vector<char> const converted = encodeText(text, encoding, newCodec);
                    if (Utilities::charVecToQString(converted, encoding, newCodec) != text) {
                        m_encodingError = tr("The cell in row %1, column %2 holds a character that %3 cannot "
                                             "represent; the encoding was not changed.")
                                              .arg(r + 1)
                                              .arg(c + 1)
                                              .arg(Utilities::convertEncodingTypeToString(encoding));
                        return false;
                    }
                }
            }
            for (int r = 0; r < rows; ++r) {
                cells.clear();
                editable->getRow(cells, r, false, GetRowColMaskType::ALL, {});
                bool any = false;
                for (auto& cell : cells) {
                    if (cell.empty())
                        continue;
                    cell = encodeText(Utilities::charVecToQString(cell, oldEncoding, oldCodec), encoding, newCodec);
                    any = true;
                }
                if (any)
                    editable->setRow(r, std::move(cells));
            }
        }

        m_encoding = encoding;
        m_codecName = newName;
        m_codec = newCodec;
        if (m_dataContainer && !m_loading)
            m_dataContainer->setEncoding(encoding);
    }
    return true;
}

QString TableData::getLastEncodingError() const
{
    return m_encodingError;
}

QString TableData::getExtension() const
{
    return m_extension;
}

QString TableData::getDelimiter() const
{
    return m_delimiter;
}

QString TableData::getSaveDelimiter() const
{
    return m_saveDelimiter;
}

LineEndingType TableData::getLineEnding() const
{
    return m_lineEnding;
}

ParsingStandard TableData::getParsingStandard() const
{
    return m_parsingStandard;
}

EncodingType TableData::getEncoding() const
{
    return m_encoding;
}

QTextCodec* TableData::getCodec() const
{
    return m_codec;
}

bool TableData::getSaveWithTrailingDelimiters() const
{
    return m_saveWithTrailingDelimiters;
}

bool TableData::getCaseSensitiveSorting() const
{
    return m_caseSensitiveSorting;
}

TableData::DataContainerType TableData::getDataContainerType() const
{
    return m_dataContainerType;
}

bool TableData::isReadOnly() const
{
    return m_dataContainerType == DataContainerType::READ_ONLY;
}

AbstractDataContainer* TableData::getDataContainer() const
{
    return m_dataContainer;
}

QString TableData::getFilepath() const
{
    return m_dataContainer ? m_dataContainer->getFilepath() : QString();
}

QString TableData::getLastSaveError() const
{
    if (!m_saveError.isEmpty())
        return m_saveError;
    return m_dataContainer ? m_dataContainer->getLastSaveError() : QString();
}

// ---------------------------------------------------------------- cells

QVariant TableData::valueRawLocked(int row, int col) const
{
    if (!m_dataContainer)
        return QVariant();
    if (m_loading || row < 0 || col < 0)
        return QVariant(QString());
    if (m_transposed)
        std::swap(row, col);
    if (m_dataContainerType != DataContainerType::READ_ONLY) {
        // Decoded where the cell is stored: a copy first would cost as much
        // memory again as the cell, hundreds of megabytes for a huge one.
        std::string_view const bytes = static_cast<EditableDataContainer const*>(m_dataContainer)->cellView(row, col);
        return QVariant(bytes.empty() ? QString() : Utilities::cellBytesToQString(bytes, m_encoding, m_codec));
    }
    std::vector<char> const bytes = m_dataContainer->getValue(row, col, false);
    return QVariant(bytes.empty() ? QString() : decodeCell(bytes));
}

QVariant TableData::storedValueRawLocked(int row, int col) const
{
    if (!m_dataContainer || m_loading || row < 0 || col < 0 || m_dataContainerType == DataContainerType::READ_ONLY)
        return valueRawLocked(row, col);
    if (m_transposed)
        std::swap(row, col);
    auto const* const editable = static_cast<EditableDataContainer const*>(m_dataContainer);
    std::string_view const bytes = editable->cellView(row, col);
    if (bytes.empty()) {
        // A cell past the end of a row of the table: a write of it back
        // into the row gives the row its length back, so that an edit that
        // wrote there and grew the row is undone to the row's own length.
        int const held = editable->storedCellCount(row);
        if (col >= held && row < editable->numRows())
            return StoredCells::pastRowEnd(row, held);
        return QVariant(QString());
    }
    QString text = Utilities::cellBytesToQString(bytes, m_encoding, m_codec);
    if (textGivesBack(text, bytes))
        return QVariant(std::move(text));
    return StoredCells::keep(std::move(text), QByteArray(bytes.data(), qsizetype(bytes.size())));
}

QVariant TableData::getStoredValueRaw(int row, int col) const
{
    QReadLocker lock(&m_tableLock);
    return storedValueRawLocked(row, col);
}

QVariant TableData::getStoredValueModel(int row, int col) const
{
    QReadLocker lock(&m_tableLock);
    return getStoredValueModelLocked(row, col);
}

QVariant TableData::getStoredValueModelLocked(int row, int col) const
{
    return storedValueRawLocked(rawFromModel(dimOf(Dim::Row, false), row), rawFromModel(dimOf(Dim::Col, false), col));
}

QVariant TableData::valueModelLocked(int row, int col) const
{
    Dim const rowDim = dimOf(Dim::Row, false);
    Dim const colDim = dimOf(Dim::Col, false);
    return valueRawLocked(rawFromModel(rowDim, row), rawFromModel(colDim, col));
}

bool TableData::cellPopulatedLocked(int row, int col) const
{
    QVariant const value = valueModelLocked(row, col);
    return value.isValid() && !value.toString().isEmpty();
}

QVariant TableData::getValueRaw(int row, int col) const
{
    QReadLocker lock(&m_tableLock);
    return valueRawLocked(row, col);
}

QVariant TableData::getValueModel(int row, int col) const
{
    QReadLocker lock(&m_tableLock);
    return valueModelLocked(row, col);
}

std::vector<QString> TableData::getModelColumnTexts(int col, std::vector<int> const& rows) const
{
    QReadLocker lock(&m_tableLock);
    std::vector<QString> texts;
    texts.reserve(rows.size());
    Dim const rowDim = dimOf(Dim::Row, false);
    Dim const colDim = dimOf(Dim::Col, false);
    if (m_dataContainerType != DataContainerType::READ_ONLY || m_transposed || m_loading || !m_dataContainer) {
        for (int row : rows)
            texts.push_back(valueModelLocked(row, col).toString());
        return texts;
    }
    int const rawCol = rawFromModel(colDim, col);
    int const rawRows = rawCount(rowDim);
    std::vector<int> raws;
    raws.reserve(rows.size());
    for (int row : rows)
        raws.push_back(rawFromModel(rowDim, row));
    // The column read takes only rows inside the table: the others stay
    // empty, as a cell read gives them.
    std::vector<int> inside;
    std::vector<std::size_t> targets;
    for (std::size_t i = 0; i < raws.size(); ++i) {
        if (raws[i] >= 0 && raws[i] < rawRows && rawCol >= 0) {
            inside.push_back(raws[i]);
            targets.push_back(i);
        }
    }
    texts.resize(rows.size());
    std::vector<std::vector<char>> cells;
    m_dataContainer->getCol(cells, rawCol, false, GetRowColMaskType::ONLY_LISTED, inside);
    for (std::size_t i = 0; i < cells.size() && i < targets.size(); ++i)
        texts[targets[i]] = decodeCell(cells[i]);
    return texts;
}

std::vector<char> TableData::getValueRawCharVec(int row, int col, bool ignoreViewOrder) const
{
    QReadLocker lock(&m_tableLock);
    if (!m_dataContainer || m_loading)
        return {};
    if (m_transposed)
        std::swap(row, col);
    return m_dataContainer->getValue(row, col, ignoreViewOrder);
}

bool TableData::isCellPopulated(int row, int col) const
{
    QReadLocker lock(&m_tableLock);
    return cellPopulatedLocked(row, col);
}

bool TableData::prepareCellWrite(int row, int col, bool empty, bool& grew)
{
    grew = false;
    if (!m_dataContainer || m_loading || row < 0 || col < 0 || isReadOnly())
        return false;
    if (row >= m_numRawRows) {
        if (empty)
            return false;
        m_numRawRows = row + 1;
        m_numRawCols = std::max(m_numRawCols, col + 1);
        grew = true;
    } else if (col >= m_numRawCols) {
        if (empty)
            return false;
        m_numRawCols = col + 1;
        grew = true;
    }
    return true;
}

bool TableData::bytesReadAs(std::string_view bytes, QString const& text) const
{
    if (bytes.empty() || text.isEmpty())
        return false;
    switch (m_encoding) {
    case EncodingType::UTF_8:
        // Valid UTF-8 reads as a text written as those very bytes: other
        // bytes can only read as a text holding the replacement character.
        if (!text.contains(QChar::ReplacementCharacter))
            return false;
        break;
    case EncodingType::ISO_8859_1:
        return false;
    default:
        break;
    }
    return Utilities::cellBytesToQString(bytes, m_encoding, m_codec) == text;
}

bool TableData::textGivesBack(QString const& text, std::string_view bytes) const
{
    switch (m_encoding) {
    case EncodingType::UTF_8:
        // Bytes that are not UTF-8 read as the replacement character; a cell
        // that holds that character itself keeps its bytes too, which writes
        // the same.
        return !text.contains(QChar::ReplacementCharacter);
    case EncodingType::ISO_8859_1:
        return true;
    default: {
        std::vector<char> const back = encodeText(text, m_encoding, m_codec);
        return std::string_view(back.data(), back.size()) == bytes;
    }
    }
}

bool TableData::setValueStorage(int row, int col, QString const& text, bool& grew)
{
    if (!prepareCellWrite(row, col, text.isEmpty(), grew))
        return false;
    std::vector<char> const bytes = encodeText(text, m_encoding, m_codec);
    // Compared where it is stored: a copy of the old value would cost an
    // allocation per cell on edits of whole columns. A cell that already
    // reads as the text keeps its bytes, whatever the text would be written
    // as: an edit writes only the cells whose text it changes.
    std::string_view const old = static_cast<EditableDataContainer const*>(m_dataContainer)->cellView(row, col);
    bool const changed = old != std::string_view(bytes.data(), bytes.size());
    if (changed && bytesReadAs(old, text))
        return false;
    m_dataContainer->setValue(row, col, bytes);
    return changed;
}

bool TableData::setBytesStorage(int row, int col, std::string_view bytes, bool& grew)
{
    if (!prepareCellWrite(row, col, bytes.empty(), grew))
        return false;
    bool const changed = static_cast<EditableDataContainer const*>(m_dataContainer)->cellView(row, col) != bytes;
    m_dataContainer->setValue(row, col, std::vector<char>(bytes.begin(), bytes.end()));
    return changed;
}

void TableData::storagePlaceOfModel(int row, int col, int& rawRow, int& rawCol) const
{
    if (m_transposed) {
        rawRow = rawFromModel(Dim::Row, col);
        rawCol = rawFromModel(Dim::Col, row);
    } else {
        rawRow = rawFromModel(Dim::Row, row);
        rawCol = rawFromModel(Dim::Col, col);
    }
}

template <typename Write> bool TableData::writeRawCell(int row, int col, bool ignoreTranspose, Write write)
{
    bool changed = false;
    bool grew = false;
    {
        TableLock::Writer lock(m_tableLock);
        if (m_transposed && !ignoreTranspose)
            std::swap(row, col);
        changed = write(row, col, grew);
    }
    if (grew)
        emitTableSize();
    return changed;
}

template <typename Write> bool TableData::writeModelCell(int row, int col, Write write)
{
    bool changed = false;
    bool grew = false;
    {
        TableLock::Writer lock(m_tableLock);
        int rawRow = 0;
        int rawCol = 0;
        storagePlaceOfModel(row, col, rawRow, rawCol);
        changed = write(rawRow, rawCol, grew);
    }
    if (grew)
        emitTableSize();
    return changed;
}

bool TableData::setValueRaw(int row, int col, QString text, bool ignoreTranspose)
{
    return writeRawCell(row, col, ignoreTranspose,
                        [&](int r, int c, bool& grew) { return setValueStorage(r, c, text, grew); });
}

bool TableData::setValueModel(int row, int col, QString text)
{
    return writeModelCell(row, col, [&](int r, int c, bool& grew) { return setValueStorage(r, c, text, grew); });
}

bool TableData::setStoredValueRaw(int row, int col, QVariant const& value, bool ignoreTranspose)
{
    QByteArray const* bytes = StoredCells::bytesOf(value);
    if (!bytes)
        return setValueRaw(row, col, value.toString(), ignoreTranspose);
    std::string_view const view(bytes->constData(), std::size_t(bytes->size()));
    return writeRawCell(row, col, ignoreTranspose, [&](int r, int c, bool& grew) {
        bool const changed = setBytesStorage(r, c, view, grew);
        restoreRowLength(r, StoredCells::rowLengthOf(value, r));
        return changed;
    });
}

bool TableData::setStoredValueModel(int row, int col, QVariant const& value)
{
    QByteArray const* bytes = StoredCells::bytesOf(value);
    if (!bytes)
        return setValueModel(row, col, value.toString());
    std::string_view const view(bytes->constData(), std::size_t(bytes->size()));
    return writeModelCell(row, col, [&](int r, int c, bool& grew) {
        bool const changed = setBytesStorage(r, c, view, grew);
        restoreRowLength(r, StoredCells::rowLengthOf(value, r));
        return changed;
    });
}

void TableData::restoreRowLength(int row, int length)
{
    if (length >= 0 && !m_loading && m_dataContainerType != DataContainerType::READ_ONLY && m_dataContainer)
        static_cast<EditableDataContainer*>(m_dataContainer)->restoreRowLength(row, length);
}

bool TableData::setBytesModel(int row, int col, std::string_view bytes)
{
    return writeModelCell(row, col, [&](int r, int c, bool& grew) { return setBytesStorage(r, c, bytes, grew); });
}

void TableData::setStoredValuesModel(std::vector<StoredWrite> const& writes)
{
    if (writes.empty())
        return;
    if (writes.size() == 1) {
        setStoredValueModel(writes.front().row, writes.front().col, *writes.front().value);
        return;
    }
    // Each write's storage place and bytes: text is encoded as a single
    // write encodes it, and a cell that already reads as its text keeps its
    // bytes (no write). Encoded bytes go into one buffer, a place holding
    // their offset there until the buffer is complete; a value's own bytes
    // are used where they are.
    struct Place {
        int row;
        int col;
        char const* bytes; // null: `offset` into the buffer
        std::size_t offset;
        std::size_t size;
    };
    std::vector<Place> places;
    places.reserve(writes.size());
    std::string encoded;
    // A few bytes a cell, to spare most of its regrowth.
    encoded.reserve(writes.size() * 8);
    bool grew = false;
    {
        TableLock::Writer lock(m_tableLock);
        auto const* const editable = static_cast<EditableDataContainer const*>(m_dataContainer);
        // Plain ASCII text is its own UTF-8 or Latin-1 bytes: those are
        // copied a character at a time rather than converted.
        bool const ascii_as_is =
            m_encoding == EncodingType::UTF_8 || m_encoding == EncodingType::ISO_8859_1 || !m_codec;
        QString converted;
        for (StoredWrite const& write : writes) {
            int row = 0;
            int col = 0;
            storagePlaceOfModel(write.row, write.col, row, col);
            QByteArray const* stored = StoredCells::bytesOf(*write.value);
            if (stored) {
                bool cell_grew = false;
                if (!prepareCellWrite(row, col, stored->isEmpty(), cell_grew))
                    continue;
                grew = grew || cell_grew;
                places.push_back({row, col, stored->constData(), 0, std::size_t(stored->size())});
                continue;
            }
            // The text itself where the value holds one, without a copy.
            // A value holding nothing writes as empty text.
            static const QString none;
            QString const* text = &converted;
            if (!write.value->isValid())
                text = &none;
            else if (write.value->metaType() == QMetaType::fromType<QString>())
                text = static_cast<QString const*>(write.value->constData());
            else
                converted = write.value->toString();
            bool cell_grew = false;
            if (!prepareCellWrite(row, col, text->isEmpty(), cell_grew))
                continue;
            grew = grew || cell_grew;
            // Empty text is written as no bytes, with nothing to encode.
            if (text->isEmpty()) {
                places.push_back({row, col, "", 0, 0});
                continue;
            }
            std::size_t const offset = encoded.size();
            auto const* const chars = reinterpret_cast<char16_t const*>(text->constData());
            qsizetype const length = text->size();
            bool const ascii = ascii_as_is && std::all_of(chars, chars + length, [](char16_t c) { return c < 0x80; });
            if (ascii) {
                encoded.resize(offset + std::size_t(length));
                std::transform(chars, chars + length, encoded.begin() + std::ptrdiff_t(offset),
                               [](char16_t c) { return char(c); });
            } else {
                std::vector<char> const bytes = encodeText(*text, m_encoding, m_codec);
                encoded.append(bytes.data(), bytes.size());
            }
            std::size_t const size = encoded.size() - offset;
            std::string_view const old = editable->cellView(row, col);
            if (old != std::string_view(encoded.data() + offset, size) && bytesReadAs(old, *text)) {
                encoded.resize(offset);
                continue;
            }
            places.push_back({row, col, nullptr, offset, size});
        }
        // The writes mostly come in storage order already.
        auto const before = [](Place const& a, Place const& b) {
            return a.row != b.row ? a.row < b.row : a.col < b.col;
        };
        if (!std::is_sorted(places.begin(), places.end(), before))
            std::sort(places.begin(), places.end(), before);
        auto* const container = static_cast<EditableDataContainer*>(m_dataContainer);
        std::vector<std::pair<int, std::string_view>> cells;
        cells.reserve(places.size());
        for (std::size_t i = 0; i < places.size();) {
            int const row = places[i].row;
            cells.clear();
            for (; i < places.size() && places[i].row == row; ++i) {
                Place const& place = places[i];
                char const* const bytes = place.bytes ? place.bytes : encoded.data() + place.offset;
                cells.emplace_back(place.col, std::string_view(bytes, place.size));
            }
            container->setValuesInRow(row, cells);
        }
        // Cells that lay past the end of their rows give the rows their
        // lengths back once every write is in.
        for (StoredWrite const& write : writes) {
            if (!StoredCells::bytesOf(*write.value))
                continue;
            int row = 0;
            int col = 0;
            storagePlaceOfModel(write.row, write.col, row, col);
            container->restoreRowLength(row, StoredCells::rowLengthOf(*write.value, row));
        }
    }
    if (grew)
        emitTableSize();
}

bool TableData::setRowUtf8(int row, std::vector<std::string_view> const& cells)
{
    TableLock::Writer lock(m_tableLock);
    auto* editable = dynamic_cast<EditableDataContainer*>(m_dataContainer);
    if (!editable || m_loading || m_transposed || m_encoding != EncodingType::UTF_8 || !m_concealedRawRows.empty()
        || !m_concealedRawCols.empty() || row < 0 || row >= m_numRawRows || int(cells.size()) > m_numRawCols)
        return false;
    std::vector<CellRow>& rows = editable->storedRows();
    if (row >= int(rows.size()))
        rows.resize(std::size_t(row) + 1);
    // Trailing empty cells are not stored, as a cell write leaves them.
    std::size_t used = cells.size();
    while (used > 0 && cells[used - 1].empty())
        --used;
    if (used == cells.size()) {
        rows[std::size_t(row)] = CellRow::fromCells(cells);
    } else {
        std::vector<std::string_view> const kept(cells.begin(), cells.begin() + std::ptrdiff_t(used));
        rows[std::size_t(row)] = CellRow::fromCells(kept);
    }
    return true;
}

void TableData::getRow(std::vector<std::vector<char>>& out, int index, bool flag, GetRowColMaskType mask,
                       std::vector<int> const& list) const
{
    QReadLocker lock(&m_tableLock);
    if (m_dataContainer && !m_loading)
        m_dataContainer->getRow(out, index, flag, mask, list);
}

void TableData::getCol(std::vector<std::vector<char>>& out, int index, bool flag, GetRowColMaskType mask,
                       std::vector<int> const& list) const
{
    QReadLocker lock(&m_tableLock);
    if (m_dataContainer && !m_loading)
        m_dataContainer->getCol(out, index, flag, mask, list);
}

void TableData::lineString(Dim dim, std::string& out, int index, GetRowColMaskType mask,
                           std::vector<int> const& list) const
{
    out.clear();
    if (!m_dataContainer || m_loading)
        return;
    std::vector<std::vector<char>> cells;
    Dim const across = dim == Dim::Row ? Dim::Col : Dim::Row;
    bool const exceptConcealed = mask == GetRowColMaskType::ALL_EXCEPT_CONCEALED;
    GetRowColMaskType const used = exceptConcealed ? GetRowColMaskType::ALL_EXCEPT_LISTED : mask;
    std::vector<int> const& indexes = exceptConcealed ? concealedOf(across) : list;
    if (dim == Dim::Row)
        m_dataContainer->getRow(cells, index, false, used, indexes);
    else
        m_dataContainer->getCol(cells, index, false, used, indexes);
    std::size_t total = 0;
    for (auto const& cell : cells)
        total += cell.size();
    out.reserve(total);
    for (auto const& cell : cells)
        out.append(cell.data(), cell.size());
}

void TableData::getRowString(std::string& out, int row, GetRowColMaskType mask, std::vector<int> const& list,
                             bool ignoreTranspose) const
{
    QReadLocker lock(&m_tableLock);
    lineString(dimOf(Dim::Row, ignoreTranspose), out, row, mask, list);
}

void TableData::getColString(std::string& out, int col, GetRowColMaskType mask, std::vector<int> const& list,
                             bool ignoreTranspose) const
{
    QReadLocker lock(&m_tableLock);
    lineString(dimOf(Dim::Col, ignoreTranspose), out, col, mask, list);
}

void TableData::lineKeys(Dim dim, std::vector<std::string>& out, std::vector<int> const& indexes,
                         GetRowColMaskType mask, std::vector<int> const& list) const
{
    out.assign(indexes.size(), std::string());
    if (!m_dataContainer || m_loading)
        return;
    Dim const across = dim == Dim::Row ? Dim::Col : Dim::Row;
    bool const exceptConcealed = mask == GetRowColMaskType::ALL_EXCEPT_CONCEALED;
    GetRowColMaskType const used = exceptConcealed ? GetRowColMaskType::ALL_EXCEPT_LISTED : mask;
    std::vector<int> const& listed = exceptConcealed ? concealedOf(across) : list;
    int const count = rawCount(dim);
    auto appendKey = [](std::string& key, std::vector<std::string_view> const& cells) {
        std::size_t kept = cells.size();
        while (kept > 0 && cells[kept - 1].empty())
            --kept;
        std::size_t total = 0;
        for (std::size_t c = 0; c < kept; ++c)
            total += 4 + cells[c].size();
        key.reserve(total);
        for (std::size_t c = 0; c < kept; ++c) {
            auto const length = std::uint32_t(cells[c].size());
            char const prefix[4] = {char(length >> 24), char(length >> 16), char(length >> 8), char(length)};
            key.append(prefix, 4);
            key.append(cells[c].data(), cells[c].size());
        }
    };
    if (dim == Dim::Row && m_dataContainerType == DataContainerType::EDITABLE) {
        // The stored rows' cells are read in place: no copy of any cell.
        auto const* editable = static_cast<EditableDataContainer const*>(m_dataContainer);
        bool const all = listed.empty() || used == GetRowColMaskType::ALL;
        std::vector<std::string_view> views;
        for (std::size_t i = 0; i < indexes.size(); ++i) {
            int const index = indexes[i];
            if (index < 0 || index >= count || index >= editable->numStoredRows())
                continue;
            CellRow const& row = editable->storedRow(index);
            views.clear();
            if (all) {
                for (int c = 0; c < row.size(); ++c)
                    views.push_back(row.cell(c));
            } else if (used == GetRowColMaskType::ONLY_LISTED) {
                for (int c : listed)
                    views.push_back(row.cellOrEmpty(c));
            } else {
                // Every cell but the listed (ascending) ones.
                std::size_t next = 0;
                for (int c = 0; c < row.size(); ++c) {
                    while (next < listed.size() && listed[next] < c)
                        ++next;
                    if (next < listed.size() && listed[next] == c)
                        continue;
                    views.push_back(row.cell(c));
                }
            }
            appendKey(out[i], views);
        }
        return;
    }
    std::vector<std::vector<char>> cells;
    std::vector<std::string_view> views;
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        int const index = indexes[i];
        if (index < 0 || index >= count)
            continue;
        cells.clear();
        if (dim == Dim::Row)
            m_dataContainer->getRow(cells, index, false, used, listed);
        else
            m_dataContainer->getCol(cells, index, false, used, listed);
        views.clear();
        for (auto const& cell : cells)
            views.emplace_back(cell.data(), cell.size());
        appendKey(out[i], views);
    }
}

void TableData::getRowKeys(std::vector<std::string>& out, std::vector<int> const& rows, GetRowColMaskType mask,
                           std::vector<int> const& list, bool ignoreTranspose) const
{
    QReadLocker lock(&m_tableLock);
    lineKeys(dimOf(Dim::Row, ignoreTranspose), out, rows, mask, list);
}

void TableData::getColKeys(std::vector<std::string>& out, std::vector<int> const& cols, GetRowColMaskType mask,
                           std::vector<int> const& list, bool ignoreTranspose) const
{
    QReadLocker lock(&m_tableLock);
    lineKeys(dimOf(Dim::Col, ignoreTranspose), out, cols, mask, list);
}

void TableData::clear()
{
    TableLock::Writer lock(m_tableLock);
    // Emptied rows are no longer the table a step on another thread (a
    // save's write) was started for: the step tells by the generation.
    if (m_dataContainer && !m_loading && m_dataContainer->clear())
        ++m_loadGeneration;
}

bool TableData::areColumnsInRowBlank(std::vector<std::string> cells, int first, int last) const
{
    if (cells.empty())
        return true;
    int const end = int(cells.size()) - 1;
    if (first < 0)
        first = 0;
    if (last < -1)
        last = end;
    if (first > last)
        std::swap(first, last);
    for (int i = std::max(first, 0); i <= std::min(last, end); ++i) {
        if (!cells[std::size_t(i)].empty())
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- saving

bool TableData::saveTo(QString const* path, bool flag, bool excludeConcealed)
{
    QString const before = getFilepath();
    QString const target = path ? *path : before;
    emit saveStartedSignal(before);
    bool ok = false;
    m_saveError.clear();
    if (m_loading) {
        m_saveError = tr("The table is still loading.");
    } else if (!m_unloadedPath.isEmpty() && samePath(target, m_unloadedPath)) {
        m_saveError = tr("The file did not finish loading, so saving now would overwrite it with an "
                         "incomplete table.");
    } else if (m_dataContainer) {
        quint64 const generation = m_loadGeneration;
        auto write = [&] {
            QReadLocker lock(&m_tableLock);
            // Replaced before the write began: the table to save is gone.
            if (m_loadGeneration != generation || m_loading)
                return;
            static std::vector<int> const none;
            std::vector<int> const& rows = excludeConcealed ? m_concealedRawRows : none;
            std::vector<int> const& cols = excludeConcealed ? m_concealedRawCols : none;
            ok = m_dataContainer->writeCSV(target, flag, m_transposed, rows, cols);
        };
        // Writing a large table takes seconds: it goes on a thread of its own
        // while the window waits, painting, with the user's input held. The
        // table is only read meanwhile, under the read lock that thread
        // holds; this thread holds none while it waits, so that its reads
        // (the paint, the file's name and state in the window) share the
        // table with the write. The written file becomes the table's own
        // only once the write has ended, back on this thread. With too
        // little room left for a thread's stack, the write runs here, as a
        // load does.
        if ((m_dataContainerType == DataContainerType::READ_ONLY || m_numRawRows >= kOffThreadRows)
            && MemoryGuard::roomForAThread(MemoryGuard::availableBytes()))
            OffThreadStep::run(tr("Saving..."), write);
        else
            write();
        // A load during the wait has replaced the table: the file holds the
        // old table or is as it was, and the new table must not take it for
        // its own.
        if (generation != m_loadGeneration) {
            ok = false;
            m_saveError = tr("The table was reloaded while it was being saved.");
        }
        if (ok) {
            TableLock::Writer lock(m_tableLock);
            m_dataContainer->adoptWrittenFile(target);
        }
    }
    emit saveFinishedSignal(getFilepath());
    return ok;
}

bool TableData::fileChangedOnDisk() const
{
    QReadLocker lock(&m_tableLock);
    return m_dataContainer && !m_loading && m_dataContainer->fileChangedOnDisk();
}

void TableData::acceptFileOnDisk()
{
    TableLock::Writer lock(m_tableLock);
    if (m_dataContainer && !m_loading)
        m_dataContainer->acceptFileOnDisk();
}

bool TableData::lastSaveMetOutsideChange() const
{
    return m_saveError.isEmpty() && m_dataContainer && m_dataContainer->lastSaveMetOutsideChange();
}

QString TableData::getLastSaveWarning() const
{
    return m_saveError.isEmpty() && m_dataContainer ? m_dataContainer->getLastSaveWarning() : QString();
}

bool TableData::saveCSV(bool flag, bool excludeConcealed)
{
    return saveTo(nullptr, flag, excludeConcealed);
}

bool TableData::saveCSV(QString path, bool flag, bool excludeConcealed)
{
    return saveTo(&path, flag, excludeConcealed);
}

// ---------------------------------------------------------------- signals

void TableData::emitTableSize()
{
    int rawRows = 0;
    int rawCols = 0;
    int modelRows = 0;
    int modelCols = 0;
    {
        QReadLocker lock(&m_tableLock);
        rawRows = m_numRawRows;
        rawCols = m_numRawCols;
        modelRows = m_numRawRows - int(m_concealedRawRows.size());
        modelCols = m_numRawCols - int(m_concealedRawCols.size());
        if (m_transposed) {
            std::swap(rawRows, rawCols);
            std::swap(modelRows, modelCols);
        }
    }
    emit tableSizeChangedSignal(rawRows, rawCols, modelRows, modelCols);
}
