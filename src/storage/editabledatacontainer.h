#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "abstractdatacontainer.h"
#include "cellrow.h"
#include "heldrows.h"
#include "linecopy.h"
#include "rowarena.h"
#include "rowlengths.h"

class QIODevice;

// The cell container that keeps a whole table in memory so that every cell can
// be read and changed: reading a delimited file into it, the operations that
// read, write, grow, shrink and rearrange its cells, and writing it back.
//
// Cells are byte vectors in the file's encoding at the interface. Inside, each
// stored row is one CellRow: a single heap block holding the row's cell count,
// the end offset of every cell and the cells' bytes back to back, so a table
// costs one allocation per row, not one per cell. A stored row may hold fewer
// cells than the column count (missing cells read as empty, trailing empty
// cells are not stored), and rows past the last stored row may be counted but
// not stored; every reader treats them as empty.
//
// Owned by TableData. Touched by one thread at a time: the load thread during a
// threaded load, the sort worker during a sort, otherwise the table's thread.
class EditableDataContainer : public AbstractDataContainer {
    Q_OBJECT

public:
    explicit EditableDataContainer(QObject* parent = nullptr);
    ~EditableDataContainer() override;

    std::vector<char> getValue(int row, int col, bool flag = false) const override;
    int numRows() const override;
    int numCols() const override;
    int numColsInRow(int row) const override;
    std::vector<int> emptyRows(int start, GetRowColMaskType mask, std::vector<int> const& cols) override;
    std::vector<int> emptyCols(int start, GetRowColMaskType mask, std::vector<int> const& rows) override;
    int numEmptyRowsAtEnd() override;
    int numEmptyColsAtEnd() override;
    bool setValue(int const& row, int const& col, std::vector<char> const& bytes) override;
    // Writes the cells of one row as setValue writes them one by one
    // (cells: (column, bytes), columns ascending and distinct), rebuilding
    // the stored row at most once.
    void setValuesInRow(int row, std::vector<std::pair<int, std::string_view>> const& cells);
    bool resizeRows(int n) override;
    bool resizeCols(int n) override;
    bool clear() override;
    void getRow(std::vector<std::vector<char>>& out, int row, bool flag, GetRowColMaskType mask,
                std::vector<int> const& cols) const override;
    void getCol(std::vector<std::vector<char>>& out, int col, bool flag, GetRowColMaskType mask,
                std::vector<int> const& rows) const override;
    void setRow(int row, std::vector<std::vector<char>> cells) override;
    void setCol(int col, std::vector<std::vector<char>> cells) override;
    void insertRow(int row, std::vector<std::vector<char>> cells) override;
    void insertCol(int col, std::vector<std::vector<char>> cells) override;
    void insertRows(int at, std::vector<std::vector<std::vector<char>>>& rows) override;
    void insertCols(int at, std::vector<std::vector<std::vector<char>>>& cols) override;
    bool insertEmptyRows(int at, int count) override;
    bool insertEmptyCols(int at, int count) override;
    bool removeRows(int start, int count) override;
    bool removeCols(int start, int count) override;
    bool removeRowList(std::vector<int> const& rows) override;
    bool removeColList(std::vector<int> const& cols) override;
    void insertRowList(std::vector<int> const& at, std::vector<std::vector<std::vector<char>>>& rows) override;
    void insertColList(std::vector<int> const& at, std::vector<std::vector<std::vector<char>>>& cols) override;
    void insertEmptyRowList(std::vector<int> const& at) override;
    // The list inserts above with each line given as a LineCopy: copies of
    // them go in.
    void insertRowCopies(std::vector<int> const& at, std::vector<LineCopy> const& rows);
    // A row listed in lengths (ascending by row, as removeColList records
    // them) gets no cells past its count: the columns that lay past its end
    // go back in without padding it.
    void insertColCopies(std::vector<int> const& at, std::vector<LineCopy> const& cols,
                         RowLengths const* lengths = nullptr);
    // Column col's cells, one for each stored row.
    LineCopy copyOfCol(int col) const;
    // The most cells a piece of such a copy holds. Only tests lower it, to
    // reach several pieces without a table of millions of rows.
    void setCopyPieceCells(std::size_t cells) { m_copyPieceCells = std::max<std::size_t>(cells, 1); }
    // removeRowList that moves each listed row (one that is counted but not
    // stored as an empty row) into taken, in the list's order; and its
    // inverse, which moves the rows back in at the positions at and leaves
    // rows empty. No row is copied.
    void takeRowList(std::vector<int> const& rows, std::vector<CellRow>& taken);
    void insertTakenRows(std::vector<int> const& at, std::vector<CellRow>& rows);
    bool insertColBlocks(std::vector<int> const& points, int count, std::vector<int> const& sources) override;
    // Rows built beforehand for the next change of whole stored columns
    // (insertColBlocks, removeColList, insertColCopies or a move of stored
    // columns): that change swaps them with the stored rows at their places
    // instead of rebuilding each row, and rows then keeps the rows it
    // replaced. Null withdraws them. The change takes them once.
    void offerPrebuiltRows(HeldRows* rows) { m_prebuiltRows = rows; }
    // Whether offered rows wait to be taken.
    bool hasPrebuiltRows() const { return m_prebuiltRows != nullptr; }
    // Swaps in the offered rows, if any, and answers whether it did.
    bool swapPrebuiltRows();
    void copyRowContentsToAnotherRow(int from, int to) override;
    void copyColContentsToAnotherCol(int from, int to) override;
    void getRowCSVString(std::vector<char>& out, int row, GetRowColMaskType mask,
                         std::vector<int> const& cols) const override;
    void getRowCSVStringMultiByte(std::vector<char>& out, int row, GetRowColMaskType mask,
                                  std::vector<int> const& cols) const override;
    void getColCSVString(std::vector<char>& out, int col, GetRowColMaskType mask,
                         std::vector<int> const& rows) const override;
    void getColCSVStringMultiByte(std::vector<char>& out, int col, GetRowColMaskType mask,
                                  std::vector<int> const& rows) const override;

    // The cells a stored row holds, empty ones at its end included: a row
    // of a ragged file keeps the length it was read with.
    int storedCellCount(int row) const { return isStoredRow(row) ? m_rows[row].size() : 0; }
    // Cuts a row back to `length` cells when none of the cells past them
    // holds a byte: the length an edit that wrote past the row's end found.
    void restoreRowLength(int row, int length);
    // While set, the changes of whole stored columns that rebuild the rows
    // in place (removeColList, insertColBlocks with copies,
    // copyColContentsToAnotherCol, a move or a permutation of stored
    // columns) add to *lengths each row whose count of cells their undo
    // would not give back (rowlengths.h); null stops it.
    void recordRowLengths(RowLengths* lengths) { m_rowLengths = lengths; }
    RowLengths* rowLengthsRecord() const { return m_rowLengths; }
    // Cuts each listed row back to its count where no cell past it holds a
    // byte, the last listed first: a row listed twice gets the count it had
    // before the first change.
    void restoreRowLengths(RowLengths const& lengths);
    // The bytes of a cell where they are stored, valid until the table
    // changes; empty for a cell that is not stored.
    std::string_view cellView(int row, int col) const
    {
        return isStoredRow(row) ? m_rows[row].cellOrEmpty(col) : std::string_view();
    }

    // Stored rows, for the sort worker, which rearranges whole rows.
    int numStoredRows() const { return static_cast<int>(m_rows.size()); }
    CellRow const& storedRow(int row) const { return m_rows[row]; }
    std::vector<CellRow>& storedRows() { return m_rows; }
    std::vector<CellRow> const& storedRows() const { return m_rows; }
    // The arena that holds the blocks of the rows as loaded (null when
    // none): shared with whatever keeps such rows out of the table.
    std::shared_ptr<RowArena> const& rowArena() const { return m_arena; }
    qint64 fileSize() const { return m_fileSize; }
    // What a load that replaces this table frees before its own rows take
    // their room: the row list, the blocks of the rows as loaded unless
    // something else (an undo step that keeps rows out of the table) shares
    // them, and the rows' cost where they are shown. Counted as the load
    // that read them counted them; cells written since are left out.
    std::int64_t replaceableBytes() const;
    // The bytes of the table this load replaces, counted before the load
    // began (replaceableBytes), and how much of them their free gives back
    // as room (MemoryGuard::roomGivenBackBy): the load waits until they are
    // freed, then weighs what it adds beyond what was given back.
    void setFreedBeforeLoad(std::int64_t bytes, std::int64_t givenBack)
    {
        m_freedBeforeLoad = std::max<std::int64_t>(bytes, 0);
        m_roomGivenBack = std::clamp<std::int64_t>(givenBack, 0, m_freedBeforeLoad);
    }
    // What the rows took as the last load left them, shown (as
    // estimatedShownLoadBytes counts a load): what a load of the same file
    // with the same settings takes again. Zero when no load has ended.
    std::int64_t readBytes() const { return m_readBytes; }
    // What a load of a file of fileBytes bytes, which will hold `needed`
    // bytes, weighs when the table it replaces frees `freed` first (none for
    // a fresh load): what it adds beyond them, and the buffers it reads the
    // file through beside the rows, which take no more than the file.
    static std::int64_t weighedLoadBytes(std::int64_t needed, std::int64_t freed, qint64 fileBytes)
    {
        return std::max<std::int64_t>(needed - std::max<std::int64_t>(freed, 0), 0)
            + std::min<std::int64_t>(kReadingBytes, std::max<qint64>(fileBytes, 0));
    }

    // Size of the blocks a file is read in. Only tests change it, to put a
    // chunk boundary where they need one.
    void setReadChunkSize(qint64 bytes) { m_readChunkSize = bytes > 0 ? bytes : kDefaultReadChunkSize; }
    // Size of the blocks a save gathers lines into before writing them;
    // zero (the default) chooses by the kind of write. Only tests change
    // it, to start a block where they need one.
    void setWriteBlockSize(std::size_t bytes) { m_writeBlockSize = bytes; }
    // Whether the load looks for delimiters, quotes and line ends sixteen
    // bytes at a time where the processor allows (the default) or a byte at
    // a time. Both read the same cells; only tests turn it off, to compare.
    void setVectorScan(bool on) { m_vectorScan = on; }
    // Whether the vector scan of single-byte files may compare thirty-two
    // bytes at a time where the processor has them (the default) rather than
    // sixteen. Both read the same cells; only tests turn it off, to compare.
    void setWideVectorScan(bool on) { m_wideVectorScan = on; }
    // Saves of tables read from files at least this large write whole blocks
    // straight to the disk, past the page cache. Only tests change it.
    void setDirectWriteFileSize(qint64 bytes) { m_directWriteFileSize = bytes; }
    // Whether lines are written from their rows' bytes in pieces where the
    // cells need no quotes (the default) or cell by cell through the quoting
    // test. Both write the same bytes; only tests turn it off, to compare.
    void setPieceWrites(bool on) { m_pieceWrites = on; }

    // Whether the last load refused the file for holding more rows than a
    // table can number, or a row with more cells or bytes than a row can
    // hold; the table is then empty.
    bool isTooLarge() const { return m_tooLarge; }
    // Whether the last load stopped for want of memory: the system refused
    // it memory, or the table it was reading would not fit in the room
    // there was when it began, less what other steps took and still expect
    // (memoryShortfall). What it had read is freed
    // and the table is empty.
    bool isOutOfMemory() const { return m_outOfMemory; }
    // A load weighs itself as it reads: what its rows hold so far, and what
    // the rest of the file will add, against the memory the program could
    // be given when it began, less what the other running steps have taken
    // since and still expect (MemoryGuard::Claim). One that will not fit
    // stops.
    struct MemoryShortfall {
        std::int64_t neededBytes = 0;    // about what the whole table would take, shown, beyond what the
                                         // table it replaces freed
        std::int64_t availableBytes = 0; // the room it had when it stopped
        qint64 rows = 0;                 // about how many rows the file holds, at the least
    };
    // Why the last load stopped in that way; all zero for any other end,
    // a refused allocation among them.
    MemoryShortfall memoryShortfall() const { return m_shortfall; }
    // About what a load of a file of fileBytes bytes in `rows` rows holds
    // once read: the rows' blocks (the file's bytes less its delimiters and
    // line ends, plus a header, the end offsets and the rounding of each
    // block) and the row list with the room it reserves.
    static std::int64_t estimatedLoadBytes(qint64 fileBytes, qint64 rows);
    // What a loaded row costs beyond its storage where it is shown: the
    // model and the views number every row (a header section each).
    // Measured in the window on files of ten cells a row, a million rows and
    // ten million: the file's size and 24 to 25 bytes a row beyond it (up to
    // 30 of address space), 14 to 16 of them in storage; on files of
    // one-byte lines, ten to fifty million rows: 22.4 bytes a row beyond
    // the file's size, 14.4 of them in storage, 8 where shown. A load weighs
    // it with its own rows, since a table is read to be shown.
    static constexpr std::int64_t kShownRowBytes = 10;
    // What a load holds beside its rows while it reads: its read buffers,
    // the parser's state and the rows of the chunk being taken in.
    static constexpr std::int64_t kReadingBytes = std::int64_t(5) << 20;
    // estimatedLoadBytes and the rows' cost where they are shown.
    static std::int64_t estimatedShownLoadBytes(qint64 fileBytes, qint64 rows)
    {
        return estimatedLoadBytes(fileBytes, rows) + std::max<qint64>(rows, 0) * kShownRowBytes;
    }
    // The most rows and cells per row a load accepts. Only tests lower them,
    // to reach the limits without a file of billions of rows.
    void setLineLimits(int maxRows, int maxFields)
    {
        m_maxRows = maxRows;
        m_maxFields = std::min(maxFields, CellRow::kMaxCells);
    }

    // Files at least this large report progress while they load.
    static constexpr qint64 kLargeFileSize = 25165824;
    static constexpr qint64 kProgressStep = 8388608;

public slots:
    bool loadCSV() override;
    virtual bool loadCSVByteSequence();
    virtual bool loadCSVNoDelimiter();
    virtual bool loadCSVMultiByte();
    virtual bool loadCSVNoDelimiterMultiByte();

protected:
    bool writeFile(QString const& path, bool flag, bool transposed, std::vector<int> const& rows,
                   std::vector<int> const& cols) override;

private:
    // Blocks of 1 MiB stay in the processor's cache between the read and the
    // parse, and keep the read buffer small beside the table.
    static constexpr qint64 kDefaultReadChunkSize = 1024 * 1024;
    static constexpr std::size_t kDefaultWriteBlockSize = 4 * 1024 * 1024;
    // What a save gathers lines into where a whole block does not fit.
    static constexpr std::size_t kSmallWriteBlockSize = 64 * 1024;
    // With the room a save keeps after a block, two huge pages.
    static constexpr std::size_t kDirectWriteBlockSize = 4 * 1024 * 1024 - 64 * 1024;
    static constexpr qint64 kDefaultDirectWriteFileSize = 64 * 1024 * 1024;

    enum class Reader { SingleByte, ByteSequence, NoDelimiter, MultiByte, NoDelimiterMultiByte };
    // Runs readRows; an allocation that fails ends the load as refused for
    // want of memory, with what it read freed.
    bool load(Reader reader);
    bool readRows(Reader reader, MemoryGuard::Claim& claim);
    // Whether the rows read up to file byte `read` of `size`, with what the
    // rest of the file will add, fit in the claim's room, the claim told of
    // both; when they do not, records the shortfall. sampledRows is the
    // file's rows as a sample of it told them, or negative when it has not
    // been taken.
    bool weighGrowth(qint64 read, qint64 size, MemoryGuard::Claim& claim, qint64 sampledRows);
    // What the rows read so far hold: their blocks and the row list's room.
    std::int64_t heldBytes() const;
    friend class DelimitedReader;
    // Tests reach the private steps through it.
    friend class EditableDataContainerTestAccess;

    static bool writeAll(QIODevice& device, char const* data, std::size_t size);

    void ensureStoredRow(int row);
    // Stores the counted rows up to rows (at most the counted ones): rows
    // past the stored ones read as empty, and a column inserted with a cell
    // for such a row needs the row stored to hold it.
    void storeCountedRows(std::size_t rows);
    bool refuseTooLarge();
    // Empties the row list and lets go of the arena: both are handed over
    // to be freed on the disposal thread (BackgroundDisposal), where the
    // blocks that the arena holds are not read.
    void releaseRows();
    bool isStoredRow(int row) const { return row >= 0 && row < static_cast<int>(m_rows.size()); }
    static bool cellIsEmptyAt(CellRow const& row, int col) { return row.cellOrEmpty(col).empty(); }

    // Holds the blocks of the rows as loaded; declared before the rows so
    // that it outlives them. Arena rows leave m_rows only into a HeldRows,
    // which shares the arena for as long as it keeps them.
    std::shared_ptr<RowArena> m_arena;
    std::size_t m_copyPieceCells = std::size_t(1) << 20;
    HeldRows* m_prebuiltRows = nullptr;
    RowLengths* m_rowLengths = nullptr;
    std::vector<CellRow> m_rows;
    qint64 m_fileSize = 0;
    std::int64_t m_freedBeforeLoad = 0;
    std::int64_t m_roomGivenBack = 0;
    std::int64_t m_readBytes = 0;
    // The file read had no line end after its last row; the save leaves it
    // off too, so that an unchanged table is written back byte for byte.
    bool m_lastLineUnterminated = false;
    int m_rowCount = 0;
    int m_colCount = 0;
    qint64 m_readChunkSize = kDefaultReadChunkSize;
    std::size_t m_writeBlockSize = 0;
    bool m_vectorScan = true;
    bool m_wideVectorScan = true;
    qint64 m_directWriteFileSize = kDefaultDirectWriteFileSize;
    bool m_pieceWrites = true;
    int m_maxRows = std::numeric_limits<int>::max();
    int m_maxFields = CellRow::kMaxCells;
    bool m_tooLarge = false;
    bool m_outOfMemory = false;
    MemoryShortfall m_shortfall;
};
