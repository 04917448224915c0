#pragma once

#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "abstractdatacontainer.h"
#include "checkpointindex.h"

class QFile;
class QIODevice;
struct FieldScanKeys;

// The cell container for files too large to load: it never holds the cells.
// Loading scans the file once: it counts the rows and the widest row and
// keeps a checkpoint every 25 fields (the plain fields of a block of 64 bytes
// are counted by the bits of its delimiters and line ends); a cell is then
// read on demand from the strip of file bytes that starts at the checkpoint
// at or before it. Checkpoints count the fields a row really has,
// so a ragged file (a few wide rows among many short ones) costs no more than
// its fields.
//
// The file stays open for the container's life. Every read is a positioned
// read (pread) on that handle, which leaves the handle's own position alone,
// so reads from several threads do not disturb each other. The only change
// the container accepts is an order in which to show its rows and columns;
// every cell-changing operation keeps the base's do-nothing body.
//
// Owned by TableData. Loaded once, on the load thread or the caller's; read
// afterwards on any thread.
class ReadOnlyDataContainer : public AbstractDataContainer {
    Q_OBJECT

public:
    using PointerStruct = CheckpointIndex::Checkpoint;

    explicit ReadOnlyDataContainer();
    ~ReadOnlyDataContainer() override;

    void openCSV();
    void closeCSV();

    bool indexCSV();
    bool indexCSVNoDelimiter();
    bool indexCSVNoDelimiterMultiByte();
    bool indexCSVMultiByte();
    bool indexCSVByteSequence();

    std::vector<char> getValue(int row, int col, bool ignoreViewOrder = false) const override;
    std::vector<char> getValueMultiByte(int row, int col) const;
    int numRows() const override;
    int numCols() const override;
    int numColsInRow(int row) const override;
    void getRow(std::vector<std::vector<char>>& out, int row, bool ignoreViewOrder, GetRowColMaskType mask,
                std::vector<int> const& cols) const override;
    void getCol(std::vector<std::vector<char>>& out, int col, bool ignoreViewOrder, GetRowColMaskType mask,
                std::vector<int> const& rows) const override;
    void getRawCell(int row, int col, std::vector<char>& out) const;

    // Receives the cells of readRowsInOrder, in file order, on the thread
    // that reads.
    class CellVisitor {
    public:
        virtual ~CellVisitor() = default;
        // A stored cell's value as getValue reads it (view orders aside);
        // false stops the read.
        virtual bool cell(int row, int col, std::string_view value) = 0;
        // The end of stored row `row`, which holds `fields` fields; false
        // stops the read.
        virtual bool rowEnd(int row, int fields) = 0;
        // Asked before each block, with the bytes the block before it held
        // (none before the first); false stops the read.
        virtual bool keepGoing(qint64 bytes) = 0;
    };
    // Reads the cells of the stored rows first to last in file order, as
    // the index was made: the file in sequential blocks of about 1 MiB, each
    // from one checkpoint to another, one read per block rather than one per
    // cell. False when the visitor stopped it or the file no longer reads as
    // it was indexed. Any thread.
    bool readRowsInOrder(int first, int last, CellVisitor& visitor) const;

    void getRowCSVString(std::vector<char>& out, int row, GetRowColMaskType mask,
                         std::vector<int> const& cols) const override;
    void getRowCSVString(std::vector<char>& out, int row, bool ignoreViewOrder, GetRowColMaskType mask,
                         std::vector<int> const& cols) const;
    void getRowCSVStringMultiByte(std::vector<char>& out, int row, GetRowColMaskType mask,
                                  std::vector<int> const& cols) const override;
    void getColCSVString(std::vector<char>& out, int col, GetRowColMaskType mask,
                         std::vector<int> const& rows) const override;
    void getColCSVString(std::vector<char>& out, int col, bool ignoreViewOrder, GetRowColMaskType mask,
                         std::vector<int> const& rows) const;
    void getColCSVStringMultiByte(std::vector<char>& out, int col, GetRowColMaskType mask,
                                  std::vector<int> const& rows) const override;

    // The orders a sorted table is shown in: entry i is the stored row
    // (column) shown at position i. An order must name every stored line
    // once; one that does not is refused and the order in force stays.
    bool setRowViewOrder(std::vector<int> order);
    void clearRowViewOrder();
    bool setColViewOrder(std::vector<int> order);
    void clearColViewOrder();
    bool hasRowViewOrder() const { return m_rowViewOrderSet; }
    bool hasColViewOrder() const { return m_colViewOrderSet; }
    std::vector<int> const& rowViewOrder() const { return m_rowViewOrder; }
    std::vector<int> const& colViewOrder() const { return m_colViewOrder; }

    qint64 fileSize() const { return m_fileSize; }
    // Whether the open file's size or modification time differs from when
    // it was indexed: another program rewrote it in place, so the index no
    // longer points at its fields. Cells then read as empty and a save
    // fails, until the file is loaded again. (A file replaced by a rename is
    // no change: the handle still reads the file that was indexed.)
    bool fileChangedSinceIndexed() const;
    std::vector<PointerStruct> checkpoints() const { return m_index.toVector(); }
    std::size_t indexMemoryBytes() const { return m_index.memoryBytes(); }

    // Size of the blocks the indexer and readRowsInOrder read. Only tests
    // change it, to put a chunk boundary where they need one.
    void setReadChunkSize(qint64 bytes) { m_readChunkSize = bytes > 0 ? bytes : kDefaultReadChunkSize; }
    qint64 readChunkSize() const { return m_readChunkSize; }
    // Whether scans look for delimiters, quotes and line ends sixteen bytes
    // at a time where the processor allows, and the index counts the plain
    // fields of a block by their bits (the default), or a byte and a field
    // at a time. Both find the same; only tests turn it off, to compare.
    void setVectorScan(bool on) { m_vectorScan = on; }

    // Whether the last load refused the file for holding more rows, or a row
    // with more fields, than a table can number (an int); the table is then
    // empty.
    bool isTooLarge() const { return m_tooLarge; }
    // Whether the last load stopped for want of memory: the system refused
    // it memory, or its index would not fit in the room there was when it
    // began (indexShortfall). Its index is then freed and the table is empty.
    bool isOutOfMemory() const { return m_outOfMemory; }
    // The index weighs itself before the scan and as it grows: what it holds
    // so far, with the rows' share of the view, projected over the rest of
    // the file, against the memory the program could be given when the load
    // began (MemoryGuard). One that will not fit stops.
    struct IndexShortfall {
        std::int64_t neededBytes = 0;    // about what the whole index would take
        std::int64_t availableBytes = 0; // the room measured as the load began
    };
    // Why the last load stopped in that way; all zero for any other end.
    IndexShortfall indexShortfall() const { return m_shortfall; }
    // About what the index of a file of fileBytes bytes holds, with the
    // buffers of its scan: generous, since the fields' sizes are not known
    // before the scan (fields of eight bytes on average).
    static std::int64_t estimatedIndexBytes(qint64 fileBytes);
    // The most rows and fields per row a load accepts. Only tests lower them,
    // to reach the limits without a file of billions of rows.
    void setLineLimits(int maxRows, int maxFields)
    {
        m_maxRows = maxRows;
        m_maxFields = maxFields;
    }

    static constexpr int kCheckpointInterval = 25;
    // What the scan holds beside the index: its read buffer and the
    // progress reports, with room for the allocator's rounding.
    static constexpr std::int64_t kScanBufferBytes = std::int64_t(4) << 20;
    static constexpr qint64 kProgressStep = 25165824;

public slots:
    bool loadCSV() override;

protected:
    bool writeFile(QString const& path, bool flag, bool transposed, std::vector<int> const& rows,
                   std::vector<int> const& cols) override;

private:
    // Blocks of 1 MiB stay in the processor's cache between the read and the
    // scan, and keep the whole load within a small, fixed amount of memory
    // whatever the file size.
    static constexpr qint64 kDefaultReadChunkSize = 1024 * 1024;

    enum class Grammar { SingleByte, NoDelimiter, ByteSequence, MultiByte, NoDelimiterMultiByte };
    friend class IndexSink;
    friend class StripSink;
    friend class OrderedCellSink;
    friend class ReadOnlyLineWriter;

    bool runIndexer(Grammar grammar);
    bool indexFile(Grammar grammar);
    FieldScanKeys scanKeys(Grammar grammar) const;
    Grammar grammar() const;
    qint64 readAt(char* buffer, qint64 bytePos, qint64 length) const;

    // Reads the raw texts of the wanted cells (stored positions, in file
    // order) into results, which the caller sizes; cells not in the file
    // stay empty.
    void readRawCells(std::vector<std::pair<int, int>> const& wanted, std::vector<std::vector<char>>& results) const;
    std::vector<char> valueOf(std::vector<char> raw) const;
    // The value the editable container reads from a raw text: a quoted
    // field without its enclosing quotes, its doubled quotes undoubled,
    // under every standard that reads quotes.
    std::vector<char> unquotedValueOf(std::vector<char> raw) const;
    // Raw texts of stored cells, for the lines written by a save.
    void rawCellsOfRows(std::vector<int> const& storedRows, std::vector<int> const& cols,
                        std::vector<std::vector<char>>& results) const;
    // Raw texts of a column's cells at the given row positions, in their
    // order.
    void rawCellsOfCol(int col, bool ignoreViewOrder, std::vector<int> const& rowPositions,
                       std::vector<std::vector<char>>& results) const;
    std::vector<int> chosenIndexes(int count, GetRowColMaskType mask, std::vector<int> const& list) const;
    int mapRow(int row, bool ignoreViewOrder) const;
    int mapCol(int col, bool ignoreViewOrder) const;
    bool isQuotedRaw(std::vector<char> const& raw) const;
    // The quote character in the file's encoding.
    std::vector<char> quoteBytes() const;
    // A field wholly in quotes without them, its doubled quotes undoubled;
    // any other text as it stands.
    std::vector<char> withoutEnclosingQuotes(std::vector<char> raw) const;
    // A raw text the save writes as it stands: a quoted field of the file.
    // endsInDelimiterStart tells whether the save delimiter written after it
    // would be found where its end runs into it.
    bool keepsQuotes(std::vector<char> const& raw, bool endsInDelimiterStart) const;
    bool writeLines(QIODevice& device, bool transposed, std::vector<int> const& rows, std::vector<int> const& cols);

    // Size and modification time (ns) of the open file when indexing began.
    struct FileStamp {
        qint64 size = -1;
        qint64 modifiedNs = 0;
        bool operator==(FileStamp const&) const = default;
    };
    FileStamp currentStamp() const;

    QFile* m_file = nullptr;
    qint64 m_fileSize = 0;
    FileStamp m_indexedStamp;
    CheckpointIndex m_index;
    int m_checkpointInterval = kCheckpointInterval;
    int m_numRows = 0;
    int m_numCols = 0;
    std::vector<int> m_rowViewOrder;
    std::vector<int> m_colViewOrder;
    bool m_rowViewOrderSet = false;
    bool m_colViewOrderSet = false;
    qint64 m_readChunkSize = kDefaultReadChunkSize;
    bool m_vectorScan = true;
    int m_maxRows = std::numeric_limits<int>::max();
    int m_maxFields = std::numeric_limits<int>::max();
    bool m_tooLarge = false;
    bool m_outOfMemory = false;
    IndexShortfall m_shortfall;
};
