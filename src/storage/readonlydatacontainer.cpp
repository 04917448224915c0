// The life cycle of a ReadOnlyDataContainer and the indexing of its file.

#include "readonlydatacontainer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

#include <QtCore/QFile>
#include <QtCore/QMutex>
#include <QtCore/QWaitCondition>

#include "editabledatacontainer.h"
#include "fieldscanner.h"
#include "heaptrim.h"
#include "memoryguard.h"

namespace {
constexpr qint64 kMegabyte = 1048576;
} // namespace

// Receives the fields of the indexing pass: counts rows and the widest row,
// lays a checkpoint every 25 fields, checks the quit flag and makes the
// progress reports at every row start. One pass over the file does all of it.
class IndexSink {
public:
    IndexSink(ReadOnlyDataContainer& container, int width, std::int64_t room)
        : c(container)
        , m_room(room)
        , m_step(ReadOnlyDataContainer::kProgressStep / width)
        , m_reportCount(int(container.m_fileSize / ReadOnlyDataContainer::kProgressStep + 1))
        , m_shown(container.m_fileSize > ReadOnlyDataContainer::kProgressStep - 1)
    {
    }

    bool rowStart(qint64 lastConsumed)
    {
        if (c.quit.load(std::memory_order_relaxed))
            return false;
        if (m_shown && lastConsumed > m_next)
            report(lastConsumed);
        return true;
    }

    void fieldStart(int row, int col, qint64 pos)
    {
        if (--m_untilCheckpoint == 0) {
            m_untilCheckpoint = ReadOnlyDataContainer::kCheckpointInterval;
            c.m_index.append({row, col, pos});
        }
    }

    // The delimiters and LF line ends of a block, each followed by a plain
    // field: the checkpoints, rows, widest row and reports of one call for
    // each, with few branches for a block that ends at most one row.
    bool plainRun(std::uint64_t delimiters, std::uint64_t lineFeeds, qint64 blockPos, int& row, int& col)
    {
        if ((lineFeeds & (lineFeeds - 1)) != 0)
            return plainRows(delimiters, lineFeeds, blockPos, row, col);
        int const total = StopMasks::bitCount(delimiters);
        bool const ended = lineFeeds != 0;
        int const fields = total + int(ended);
        if (fields >= m_untilCheckpoint)
            placeCheckpoints(delimiters, lineFeeds, blockPos, row, col);
        else
            m_untilCheckpoint -= fields;
        // Delimiters before the line end (all of them when there is none).
        int const lead = StopMasks::bitCount(delimiters & (lineFeeds - 1));
        m_widest = std::max(m_widest, ended ? col + lead + 1 : 0);
        row += int(ended);
        col = ended ? total - lead : col + total;
        m_rows = ended ? row : m_rows;
        return !ended || rowsBegun(lineFeeds, blockPos);
    }

    bool fieldEnd(int, int, qint64) { return true; }

    bool rowEnd(int row, int fields, qint64)
    {
        m_rows = row + 1;
        m_widest = std::max(m_widest, fields);
        return true;
    }

    int rows() const { return m_rows; }
    int widest() const { return m_widest; }

    // Whether the index, as it has grown over the first `read` bytes of the
    // file, can still be held whole: what it fills with its rows' share of
    // the view, projected over the rest of the file at the rate of the part
    // read, the room it keeps beyond that, and the scan's buffers. A file of
    // empty fields makes an index of up to a sixth of its size, one of long
    // fields a small fraction.
    bool weigh(qint64 read)
    {
        if (m_room < 0 || read <= 0)
            return true;
        std::size_t const used = c.m_index.usedBytes();
        double const filled = double(used) + double(m_rows) * double(EditableDataContainer::kShownRowBytes);
        double const whole =
            filled * double(std::max(c.m_fileSize, read)) / double(read) + double(c.m_index.memoryBytes() - used);
        auto const needed = std::int64_t(std::min(whole, 0x1p62)) + ReadOnlyDataContainer::kScanBufferBytes;
        if (MemoryGuard::fits(needed, m_room))
            return true;
        c.m_shortfall = {needed, m_room};
        return false;
    }

private:
    // plainRun for a block that ends several rows.
    bool plainRows(std::uint64_t delimiters, std::uint64_t lineFeeds, qint64 blockPos, int& row, int& col)
    {
        int const fields = StopMasks::bitCount(delimiters) + StopMasks::bitCount(lineFeeds);
        if (fields >= m_untilCheckpoint)
            placeCheckpoints(delimiters, lineFeeds, blockPos, row, col);
        else
            m_untilCheckpoint -= fields;
        std::uint64_t rest = lineFeeds;
        std::uint64_t done = 0; // the bits up to the last line end taken
        while (rest != 0) {
            std::uint64_t const lineFeed = rest & (0 - rest);
            std::uint64_t const upTo = lineFeed | (lineFeed - 1);
            m_widest = std::max(m_widest, col + StopMasks::bitCount(delimiters & upTo & ~done) + 1);
            col = 0;
            ++row;
            done = upTo;
            rest &= rest - 1;
        }
        col += StopMasks::bitCount(delimiters & ~done);
        m_rows = row;
        return rowsBegun(lineFeeds, blockPos);
    }

    // The row starts after the line ends of a block: the quit flag, and a
    // report at the first of them past the next report's place.
    bool rowsBegun(std::uint64_t lineFeeds, qint64 blockPos)
    {
        if (c.quit.load(std::memory_order_relaxed))
            return false;
        qint64 const last = blockPos + 63 - std::countl_zero(lineFeeds);
        if (m_shown && last > m_next) {
            std::uint64_t rest = lineFeeds;
            while (blockPos + std::countr_zero(rest) <= m_next)
                rest &= rest - 1;
            report(blockPos + std::countr_zero(rest));
        }
        return true;
    }

    // Lays the checkpoints that fall on the fields after the delimiters and
    // line ends of a block; row and col are those of the field the block
    // starts in.
    void placeCheckpoints(std::uint64_t delimiters, std::uint64_t lineFeeds, qint64 blockPos, int row, int col)
    {
        std::uint64_t starts = delimiters | lineFeeds;
        int fields = StopMasks::bitCount(starts);
        while (fields >= m_untilCheckpoint) {
            for (int skipped = 1; skipped < m_untilCheckpoint; ++skipped)
                starts &= starts - 1;
            std::uint64_t const at = starts & (0 - starts);
            std::uint64_t const upTo = at | (at - 1);
            std::uint64_t const ended = lineFeeds & upTo;
            // The column counts from the last line end at or before the stop
            // when there is one, without a branch on it: `through` marks the
            // bits up to that line end, or none.
            std::uint64_t const through =
                (~std::uint64_t(0) >> std::countl_zero(ended | 1)) & (0 - std::uint64_t(ended != 0));
            int const fieldRow = row + StopMasks::bitCount(ended);
            int const fieldCol = (ended != 0 ? 0 : col) + StopMasks::bitCount(delimiters & upTo & ~through);
            c.m_index.append({fieldRow, fieldCol, blockPos + std::countr_zero(at) + 1});
            starts &= starts - 1;
            fields -= m_untilCheckpoint;
            m_untilCheckpoint = ReadOnlyDataContainer::kCheckpointInterval;
        }
        m_untilCheckpoint -= fields;
    }

    // The lock is let go also when the report fails to allocate its event.
    void report(qint64 lastConsumed)
    {
        bool const handshake = c.progressMutex && c.progressWaitCondition;
        QMutexLocker const lock(handshake ? c.progressMutex : nullptr);
        m_next += m_step;
        emit c.loadProgressUpdateSignal(int(lastConsumed / m_step), m_reportCount, int(c.m_fileSize / kMegabyte));
        if (handshake)
            c.progressWaitCondition->wait(c.progressMutex, 1);
    }

    ReadOnlyDataContainer& c;
    std::int64_t m_room;
    qint64 m_step;
    int m_reportCount;
    bool m_shown;
    qint64 m_next = -1;
    // Fields to go before the next checkpoint, this field included: the
    // first field of the file gets one, then every 25th.
    int m_untilCheckpoint = 1;
    int m_rows = 0;
    int m_widest = 0;
};

namespace {

enum class PassResult { Done, Cancelled, TooLarge, OutOfRoom };

// One pass over the file from unit startUnit, in windows of chunkBytes.
// partialUnit: the file ends in part of a code unit after fileUnits whole ones.
template <typename Unit>
PassResult scanFile(int fd, qint64 fileUnits, bool partialUnit, qint64 startUnit, qint64 chunkBytes,
                    FieldScanKeys const& keys, IndexSink& sink)
{
    FieldScanner<Unit, IndexSink> scanner(keys, sink);
    scanner.startAtRow(-1);
    std::size_t const width = sizeof(Unit);
    std::size_t const carry = std::size_t(scanner.carryUnits());
    std::size_t const chunkUnits = std::max<std::size_t>(std::size_t(chunkBytes) / width, 4);
    // Not cleared: the scan looks only at the units a read put there.
    std::unique_ptr<char[]> const buffer(new char[(chunkUnits + carry) * width]);
    qint64 next = startUnit; // the next unit to read
    qint64 base = startUnit; // the file position of buffer[0]
    std::size_t held = 0;    // units in the buffer
    for (;;) {
        std::size_t const want = std::size_t(std::min<qint64>(qint64(chunkUnits), fileUnits - next));
        std::size_t got = 0;
        while (got < want * width) {
            ssize_t const n = ::pread(fd, buffer.get() + held * width + got, want * width - got,
                                      off_t((next)*qint64(width) + qint64(got)));
            if (n <= 0)
                break;
            got += std::size_t(n);
        }
        std::size_t const units = got / width;
        next += qint64(units);
        held += units;
        // A short read ends the pass as if the file ended there.
        bool const atEnd = units < want || next >= fileUnits;
        std::size_t const keep = atEnd ? 0 : carry;
        std::size_t consumed = 0;
        if (held > keep) {
            qint64 const n = scanner.run(buffer.get(), held, held - keep, base);
            if (n < 0)
                return scanner.tooLarge() ? PassResult::TooLarge : PassResult::Cancelled;
            consumed = std::size_t(n);
        }
        if (!sink.weigh(next * qint64(width)))
            return PassResult::OutOfRoom;
        if (atEnd) {
            if (partialUnit && next >= fileUnits)
                scanner.finishAfterPartialUnit(base + qint64(held));
            else
                scanner.finish(base + qint64(held));
            return PassResult::Done;
        }
        std::memmove(buffer.get(), buffer.get() + consumed * width, (held - consumed) * width);
        held -= consumed;
        base += qint64(consumed);
    }
}

} // namespace

ReadOnlyDataContainer::ReadOnlyDataContainer()
    : AbstractDataContainer(nullptr)
{
    readOnly = true;
}

ReadOnlyDataContainer::~ReadOnlyDataContainer()
{
    closeCSV();
}

void ReadOnlyDataContainer::openCSV()
{
    if (m_file)
        return;
    m_file = new QFile(filepath);
    // Unbuffered: every read is a positioned read of its own, and a buffer
    // refilled after every seek would only cost time. A file that fails to
    // open reads as empty.
    m_file->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void ReadOnlyDataContainer::closeCSV()
{
    if (!m_file)
        return;
    m_file->close();
    delete m_file;
    m_file = nullptr;
}

bool ReadOnlyDataContainer::loadCSV()
{
    m_outOfMemory = false;
    // The index the owner claimed for this load stays claimed while the file
    // is indexed: the index weighs itself against what the other running
    // steps leave (indexFile), never against its own claim.
    struct ClaimRelease {
        std::shared_ptr<MemoryGuard::Claim>& held;
        ~ClaimRelease() { held.reset(); }
    } const release {memoryClaim};
    try {
        openCSV();
        indexCSV();
    } catch (std::bad_alloc const&) {
        // On the load thread nothing may throw past the loader: an exception
        // there ends the process. The load ends without its finished signal,
        // and the owner asks why (isOutOfMemory).
        m_outOfMemory = true;
        m_index = CheckpointIndex();
        m_numRows = 0;
        m_numCols = 0;
        return false;
    }
    // The outcome reaches the owner by loadFinishedSignal, or by its own quit
    // request.
    return true;
}

std::int64_t ReadOnlyDataContainer::estimatedIndexBytes(qint64 fileBytes)
{
    // A checkpoint every 25 fields, packed in about four bytes with its
    // share of the block headers; the scan reads blocks of 1 MiB.
    constexpr std::int64_t field_bytes = 8;
    constexpr std::int64_t checkpoint_bytes = 4;
    return std::max<std::int64_t>(fileBytes, 0) / (field_bytes * kCheckpointInterval) * checkpoint_bytes
        + kScanBufferBytes;
}

ReadOnlyDataContainer::Grammar ReadOnlyDataContainer::grammar() const
{
    if (numBytesPerChar > 1)
        return delimiterBytes.empty() ? Grammar::NoDelimiterMultiByte : Grammar::MultiByte;
    if (delimiterBytes.empty())
        return Grammar::NoDelimiter;
    return delimiterBytes.size() == 1 ? Grammar::SingleByte : Grammar::ByteSequence;
}

bool ReadOnlyDataContainer::indexCSV()
{
    switch (grammar()) {
    case Grammar::NoDelimiter:
        return indexCSVNoDelimiter();
    case Grammar::ByteSequence:
        return indexCSVByteSequence();
    case Grammar::MultiByte:
        return indexCSVMultiByte();
    case Grammar::NoDelimiterMultiByte:
        return indexCSVNoDelimiterMultiByte();
    case Grammar::SingleByte:
        break;
    }
    return runIndexer(Grammar::SingleByte);
}

bool ReadOnlyDataContainer::indexCSVNoDelimiter()
{
    return runIndexer(Grammar::NoDelimiter);
}

bool ReadOnlyDataContainer::indexCSVNoDelimiterMultiByte()
{
    return runIndexer(Grammar::NoDelimiterMultiByte);
}

bool ReadOnlyDataContainer::indexCSVMultiByte()
{
    return runIndexer(Grammar::MultiByte);
}

bool ReadOnlyDataContainer::indexCSVByteSequence()
{
    return runIndexer(Grammar::ByteSequence);
}

FieldScanKeys ReadOnlyDataContainer::scanKeys(Grammar g) const
{
    FieldScanKeys keys;
    keys.vector = m_vectorScan;
    keys.maxRows = m_maxRows;
    keys.maxFields = m_maxFields;
    std::vector<char> saveDelimiterUnused, rs, doubled;
    setKeyCharVecs(keys.delimiter, saveDelimiterUnused, keys.cr, keys.lf, rs, keys.quote, doubled);
    bool const noDelimiter = g == Grammar::NoDelimiter || g == Grammar::NoDelimiterMultiByte;
    if (noDelimiter)
        keys.delimiter.clear();
    keys.quotes = !noDelimiter && parsingStandard != ParsingStandard::DELIMITER_ONLY;
    keys.recordSeparator = numBytesPerChar == 1;
    keys.encoding = encoding;
    return keys;
}

ReadOnlyDataContainer::FileStamp ReadOnlyDataContainer::currentStamp() const
{
    FileStamp stamp;
    struct stat info;
    if (!m_file || !m_file->isOpen() || ::fstat(m_file->handle(), &info) != 0)
        return stamp;
    stamp.size = qint64(info.st_size);
    stamp.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + qint64(info.st_mtim.tv_nsec);
    return stamp;
}

bool ReadOnlyDataContainer::fileChangedSinceIndexed() const
{
    return m_file && m_file->isOpen() && !(currentStamp() == m_indexedStamp);
}

qint64 ReadOnlyDataContainer::readAt(char* buffer, qint64 bytePos, qint64 length) const
{
    if (!m_file || !m_file->isOpen())
        return 0;
    int const fd = m_file->handle();
    qint64 got = 0;
    while (got < length) {
        ssize_t const n = ::pread(fd, buffer + got, std::size_t(length - got), off_t(bytePos + got));
        if (n <= 0)
            break;
        got += n;
    }
    return got;
}

bool ReadOnlyDataContainer::runIndexer(Grammar g)
{
    if (m_file && m_file->isOpen())
        rememberFileRead(m_file->handle());
    bool const indexed = indexFile(g);
    // Taken after the last read: a file cut short while it was read is
    // indexed as far as it was read and stays readable there; any later
    // change counts.
    m_indexedStamp = currentStamp();
    return indexed;
}

bool ReadOnlyDataContainer::indexFile(Grammar g)
{
    if (!m_file)
        return false;
    m_index.clear();
    m_numRows = 0;
    m_numCols = 0;
    m_tooLarge = false;
    m_shortfall = IndexShortfall();
    m_fileSize = m_file->isOpen() ? m_file->size() : 0;
    if (m_fileSize == 0) {
        // An empty or unreadable file is an empty table; the load still ends
        // with its signal, so that the owner does not wait for it forever.
        emit loadFinishedSignal();
        return true;
    }

    // The room the index weighs itself against, measured once: in a memory
    // cgroup an allocation past it does not fail but gets the process
    // killed. Weighed first by an index of fields of a common size, then as
    // it grows by what the file really makes of it.
    std::int64_t const room = memoryClaim ? memoryClaim->availableBytes() : MemoryGuard::availableBytes();
    if (std::int64_t const estimate = estimatedIndexBytes(m_fileSize); !MemoryGuard::fits(estimate, room)) {
        m_shortfall = {estimate, room};
        m_outOfMemory = true;
        return false;
    }

    bool const progressShown = m_fileSize > kProgressStep - 1;
    if (progressShown) {
        bool const handshake = progressMutex && progressWaitCondition;
        QMutexLocker const lock(handshake ? progressMutex : nullptr);
        emit startProgressUpdateSignal();
        // The owner puts up its progress display on its own thread when the
        // load lasts; the loader does not wait for it.
        if (handshake)
            progressWaitCondition->wait(progressMutex, 1);
    }

    char head[4] = {};
    qint64 const headSize = readAt(head, 0, std::min<qint64>(4, m_fileSize));
    int const width = numBytesPerChar;
    qint64 const startUnit = computeTableBomOffset(head, std::size_t(headSize), true) / width;
    FieldScanKeys const keys = scanKeys(g);
    qint64 const fileUnits = m_fileSize / width;
    bool const partialUnit = m_fileSize % width != 0;
    qint64 const chunk = std::min(m_fileSize, m_readChunkSize);
    int const fd = m_file->handle();

    IndexSink sink(*this, width, room);
    PassResult result = PassResult::Done;
    switch (width) {
    case 2:
        result = scanFile<std::uint16_t>(fd, fileUnits, partialUnit, startUnit, chunk, keys, sink);
        break;
    case 4:
        result = scanFile<std::uint32_t>(fd, fileUnits, partialUnit, startUnit, chunk, keys, sink);
        break;
    default:
        result = scanFile<std::uint8_t>(fd, fileUnits, partialUnit, startUnit, chunk, keys, sink);
        break;
    }
    if (result != PassResult::Done) {
        // A file with more rows, or a row with more fields, than the table
        // can number is refused whole rather than shown cut short or with
        // cells out of place: the load ends with an empty table. A cancelled
        // load keeps no index either.
        m_index = CheckpointIndex();
        m_numRows = 0;
        m_numCols = 0;
        if (result == PassResult::Cancelled)
            return false;
        if (result == PassResult::OutOfRoom) {
            // Ends as a load the system refused memory does: without its
            // finished signal, the owner asking why (isOutOfMemory).
            m_outOfMemory = true;
            HeapTrim::schedule();
            return false;
        }
        m_tooLarge = true;
        emit loadFinishedSignal();
        return false;
    }
    m_numRows = sink.rows();
    m_numCols = sink.widest();
    m_index.squeeze();
    emit loadFinishedSignal();
    return true;
}

int ReadOnlyDataContainer::numRows() const
{
    return m_numRows;
}

int ReadOnlyDataContainer::numCols() const
{
    return m_numCols;
}

int ReadOnlyDataContainer::numColsInRow(int) const
{
    return m_numCols;
}
