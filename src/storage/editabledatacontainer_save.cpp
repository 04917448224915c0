// Writing an EditableDataContainer as delimited text.

#include "editabledatacontainer.h"
#include "skipcursor.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include <QtCore/QSaveFile>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cellquoting.h"
#include "legacycharset.h"
#include "memoryguard.h"
#include "waitprogress.h"

using namespace CellQuoting;

namespace {

// Written bytes are handed to the disk in steps of this size.
constexpr std::size_t kSyncStep = 16 * 1024 * 1024;
// Large saves write whole blocks of this size straight to the disk (see
// saveCSV); the room for the lines starts on such a boundary.
constexpr std::size_t kDirectAlignment = 4096;

// Room for the lines of a save before they are written, on a page boundary;
// never cleared, since every byte written out was put there by a line.
//
// A block of some size is mapped on its own and unmapped as the save ends:
// taken from the heap, its pages would stay with the process after the save
// (the allocator keeps a block of that size for the next one), beside what
// the step after the save was weighed for, such as the table a visible-only
// save opens.
//
// A block for writes straight to the disk lies in huge pages where the
// system allows: the kernel then pins and hands the disk a few large pieces
// of memory per write instead of one per 4 KiB page, which costs it several
// times less processor time (and in a virtual machine, disk time).
struct WriteBlock {
    WriteBlock(std::size_t initial, bool huge)
        : huge(huge)
    {
        reserve(initial);
    }
    ~WriteBlock() { release(data, size, mapped); }
    WriteBlock(WriteBlock const&) = delete;
    WriteBlock& operator=(WriteBlock const&) = delete;
    void reserve(std::size_t wanted)
    {
        if (wanted <= size)
            return;
        bool const mapHuge = huge && wanted >= kHugePage;
        bool const map = mapHuge || wanted >= kMappedSize;
        std::size_t const unit = mapHuge ? kHugePage : kDirectAlignment;
        std::size_t const rounded = (wanted + unit - 1) & ~(unit - 1);
        char* const grown = mapHuge ? mapHugePages(rounded)
            : map                   ? mapPages(rounded)
                                    : static_cast<char*>(std::aligned_alloc(kDirectAlignment, rounded));
        if (!grown)
            throw std::bad_alloc();
        if (used)
            std::memcpy(grown, data, used);
        release(data, size, mapped);
        data = grown;
        size = rounded;
        mapped = map;
    }
    // Drops the first n bytes written out.
    void consume(std::size_t n)
    {
        std::memmove(data, data + n, used - n);
        used -= n;
    }
    char* data = nullptr;
    std::size_t size = 0;
    std::size_t used = 0;

private:
    static constexpr std::size_t kHugePage = 2 * 1024 * 1024;
    // Blocks from this size on are mapped on their own.
    static constexpr std::size_t kMappedSize = 256 * 1024;

    // size bytes (a multiple of the page size), or null.
    static char* mapPages(std::size_t size)
    {
        void* const mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return mapped == MAP_FAILED ? nullptr : static_cast<char*>(mapped);
    }
    // size bytes (a multiple of kHugePage) on a huge-page boundary, or null:
    // maps a huge page more and gives back the ends.
    static char* mapHugePages(std::size_t size)
    {
        std::size_t const padded = size + kHugePage;
        void* const mapped = ::mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            return nullptr;
        char* const start = static_cast<char*>(mapped);
        auto const address = reinterpret_cast<std::uintptr_t>(start);
        std::size_t const head = ((address + kHugePage - 1) & ~(kHugePage - 1)) - address;
        if (head)
            ::munmap(start, head);
        if (kHugePage - head)
            ::munmap(start + head + size, kHugePage - head);
#ifdef MADV_HUGEPAGE
        // Only advice: without huge pages the block works the same, slower.
        ::madvise(start + head, size, MADV_HUGEPAGE);
#endif
        return start + head;
    }
    static void release(char* data, std::size_t size, bool mapped)
    {
        if (mapped)
            ::munmap(data, size);
        else
            std::free(data);
    }

    bool huge = false;
    bool mapped = false;
};

// Turns writing straight to the disk on or off for fd; false when the system
// or the file system refuses.
bool setDirectWrites(int fd, bool on)
{
#if defined(O_DIRECT)
    int const flags = ::fcntl(fd, F_GETFL);
    if (flags < 0)
        return false;
    return ::fcntl(fd, F_SETFL, on ? (flags | O_DIRECT) : (flags & ~O_DIRECT)) == 0;
#else
    Q_UNUSED(fd);
    return !on;
#endif
}

// Starts writing a range of the file to the disk without waiting for it;
// only advice, so a system without it loses nothing but time.
void startWriteback(int fd, qint64 offset, qint64 length)
{
#if defined(SYNC_FILE_RANGE_WRITE)
    ::sync_file_range(fd, off64_t(offset), off64_t(length), SYNC_FILE_RANGE_WRITE);
#else
    Q_UNUSED(fd);
    Q_UNUSED(offset);
    Q_UNUSED(length);
#endif
}

} // namespace

// Everything a line writer needs, prepared once per save instead of per line.
class LineWriter {
public:
    // With pieces false every cell goes through the quoting test (see
    // EditableDataContainer::setPieceWrites).
    explicit LineWriter(EditableDataContainer const& c, std::vector<char> const& saveDelimiter, EncodingType encoding,
                        int width, ParsingStandard standard, LineEndingType lineEnding, bool trailing,
                        bool pieces = true)
        : m_keys(keyUnitsOf(c))
        , m_scanner(encoding, width, saveDelimiter, m_keys.quote, m_keys.cr, m_keys.lf)
        , m_saveDelimiter(saveDelimiter)
        , m_standard(standard)
        , m_singleByte(width == 1)
        , m_iso2022(encoding == EncodingType::ISO_2022_JP)
        , m_trailing(trailing)
    {
        if (!m_singleByte) {
            m_rowEnd = lineEnding == LineEndingType::WINDOWS ? m_keys.cr : std::vector<char>();
            m_rowEnd.insert(m_rowEnd.end(), m_keys.lf.begin(), m_keys.lf.end());
        } else if (lineEnding == LineEndingType::WINDOWS) {
            m_rowEnd = {'\r', '\n'};
        } else if (lineEnding == LineEndingType::RECORD_SEPARATOR) {
            m_rowEnd = {'\x1e'};
        } else {
            m_rowEnd = {'\n'};
        }
        m_columnEnd = m_keys.lf;
        m_fill = m_saveDelimiter;
        if (standard == ParsingStandard::ALL_QUOTES)
            m_fill.insert(m_fill.begin(), m_keys.doubledQuote.begin(), m_keys.doubledQuote.end());
        m_cellExtra = std::max(cellBound(0, m_keys, m_saveDelimiter), m_fill.size());
        // Cells written as they are: without quoting, or (under the standards
        // that quote only what needs it) where the row holds nothing to quote.
        bool const unquoted = standard == ParsingStandard::DELIMITER_ONLY;
        m_neverQuoted = !m_saveDelimiter.empty() && unquoted && !m_iso2022;
        m_plainWhenClean = !m_saveDelimiter.empty() && !unquoted && standard != ParsingStandard::ALL_QUOTES;
        // Rows go out in pieces (pieceRow) where a cell's bytes alone tell
        // whether it is written as it is: one-byte delimiters in single-byte
        // encodings whose every byte is a character of its own.
        bool const byteText = m_singleByte && !LegacyCharset(encoding).isActive();
        m_plainRows = pieces;
        if (pieces && m_saveDelimiter.size() == 1) {
            m_delimiterByte = m_saveDelimiter[0];
#if defined(__SSE2__)
            m_delimiterVector = _mm_set1_epi8(m_delimiterByte);
#endif
            if (m_neverQuoted)
                m_pieces = Pieces::Unchecked;
            else if (m_plainWhenClean && byteText)
                m_pieces = Pieces::Checked;
        }
        m_shortRowEnd = m_rowEnd.size() <= sizeof m_rowEndBytes;
        if (m_shortRowEnd)
            std::memcpy(m_rowEndBytes, m_rowEnd.data(), m_rowEnd.size());
    }

    std::vector<char> const& rowEnd() const
    {
        return m_rowEnd;
    }

    void cell(std::vector<char>& out, std::string_view bytes, bool leading = false) const
    {
        writeCell(out, bytes, m_saveDelimiter, m_standard, m_singleByte, m_scanner, m_keys, m_iso2022, leading);
    }

    void row(std::vector<char>& out, CellRow const& stored, int colCount, GetRowColMaskType mask,
             std::vector<int> const& cols) const
    {
        std::size_t const lineStart = out.size();
        out.resize(lineStart + rowBound(stored, colCount, mask, cols));
        char* const end = rowInto(out.data() + lineStart, stored, colCount, mask, cols);
        out.resize(std::size_t(end - out.data()));
    }

    // The most bytes the line of a stored row can take.
    std::size_t rowBound(CellRow const& stored, int colCount, GetRowColMaskType mask,
                         std::vector<int> const& cols) const
    {
        if (mask == GetRowColMaskType::ONLY_LISTED) {
            std::size_t cellBytes = 0;
            for (int c : cols)
                cellBytes += 2 * stored.cellOrEmpty(c).size();
            return cellBytes + cols.size() * m_cellExtra + m_rowEnd.size();
        }
        std::size_t const cellCount = std::size_t(std::max(stored.size(), colCount));
        return 2 * stored.bytes().size() + cellCount * m_cellExtra + m_rowEnd.size() + kPiece;
    }

    // Writes the line of a stored row at w, into room of rowBound bytes;
    // returns the end of what it wrote. A leading line is the first of the
    // file (see writeCell). A line that ends the file without a line end
    // keeps a last cell that ends in part of a code unit as it is, and is
    // not filled up with delimiters after it, so that the file ends as it
    // did when it was read.
    char* rowInto(char* w, CellRow const& stored, int colCount, GetRowColMaskType mask, std::vector<int> const& cols,
                  bool leading = false, bool endsFile = false) const
    {
        int n = stored.size();
        if (m_singleByte && !m_trailing)
            n = stored.lengthWithoutTrailingEmpty();
        bool const partialLast =
            endsFile && !m_singleByte && n > 0 && stored.cell(n - 1).size() % m_keys.lf.size() != 0;
        char* const start = w;
        if (mask == GetRowColMaskType::ONLY_LISTED) {
            for (int c : cols) {
                w = cell(w, stored.cellOrEmpty(c), leading);
                leading = false;
            }
        } else if (mask == GetRowColMaskType::ALL || mask == GetRowColMaskType::ALL_EXCEPT_LISTED) {
            bool const skipListed = mask == GetRowColMaskType::ALL_EXCEPT_LISTED && !cols.empty();
            SkipCursor cursor(cols);
            if (m_pieces != Pieces::None && !skipListed && n > 0
                && !(leading && beginsWithMark(stored.cell(0), m_keys))) {
                w = m_pieces == Pieces::Checked ? pieceRow<true>(w, stored, n) : pieceRow<false>(w, stored, n);
            } else {
                // Most rows need no quotes at all: one scan of the row's
                // bytes spares the test of every cell.
                // In UTF-16 and UTF-32 every cell goes through writeCell,
                // which keeps the code units whole.
                bool const plain = m_plainRows && m_singleByte
                    && (m_neverQuoted || (m_plainWhenClean && m_scanner.isPlain(stored.bytes())));
                for (int c = 0; c < n; ++c) {
                    if (skipListed && cursor.skip(c))
                        continue;
                    std::string_view const bytes = stored.cell(c);
                    bool const keepPartialUnit = partialLast && c == n - 1;
                    if (leading && beginsWithMark(bytes, m_keys))
                        w = cell(w, bytes, true, keepPartialUnit);
                    else
                        w = plain ? plainCell(w, bytes) : cell(w, bytes, false, keepPartialUnit);
                    leading = false;
                }
            }
            bool const fill = !m_saveDelimiter.empty() && !partialLast
                && (m_trailing || (!m_singleByte && mask == GetRowColMaskType::ALL));
            if (fill) {
                for (int c = n; c < colCount; ++c) {
                    if (skipListed && cursor.skip(c))
                        continue;
                    std::memcpy(w, m_fill.data(), m_fill.size());
                    w += m_fill.size();
                }
            }
        }
        std::size_t const d = m_saveDelimiter.size();
        if (d > 0 && std::size_t(w - start) >= d)
            w -= d;
        // A line end of one or two bytes is stored whole, whatever its
        // length: rowBound leaves room behind the line.
        if (m_shortRowEnd)
            std::memcpy(w, m_rowEndBytes, sizeof m_rowEndBytes);
        else
            std::memcpy(w, m_rowEnd.data(), m_rowEnd.size());
        return w + m_rowEnd.size();
    }

    template <typename CellAt>
    void column(std::vector<char>& out, int rowCount, CellAt cellAt, GetRowColMaskType mask,
                std::vector<int> const& rows, bool leading = false) const
    {
        std::size_t const lineStart = out.size();
        if (mask == GetRowColMaskType::ONLY_LISTED) {
            for (int r : rows) {
                cell(out, cellAt(r), leading);
                leading = false;
            }
        } else if (mask == GetRowColMaskType::ALL || mask == GetRowColMaskType::ALL_EXCEPT_LISTED) {
            bool const skipListed = mask == GetRowColMaskType::ALL_EXCEPT_LISTED;
            SkipCursor cursor(rows);
            for (int r = 0; r < rowCount; ++r) {
                if (skipListed && cursor.skip(r))
                    continue;
                cell(out, cellAt(r), leading);
                leading = false;
            }
        }
        dropFinalDelimiter(out, lineStart);
        out.insert(out.end(), m_columnEnd.begin(), m_columnEnd.end());
    }

private:
    // The size of the pieces pieceRow copies cells in.
    static constexpr std::size_t kPiece = 16;

    // The first n cells of a row, each followed by the one-byte delimiter.
    // The cells lie back to back in the row, so most of the line is the
    // row's bytes with a delimiter put in at every cell end.
    //
    // Cells are short, and a copy of a length known only at run time costs
    // more than the bytes it moves: every cell goes in whole pieces of
    // kPiece bytes instead, the last piece running past the cell's end into
    // room the next cell or the line end then writes over (rowBound leaves
    // kPiece bytes for the last one). Pieces never read past the row's own
    // bytes: the last kPiece of them (a shorter row whole) are read from a
    // copy with room behind it.
    //
    // Checked, each piece is also searched for the bytes that can ask for
    // quotes as it passes (isKeyByte): a cell holding one is written again
    // over its pieces through the quoting test, every other cell as it is.
    // Unchecked ("Delimiter Only"), no cell is ever quoted.
    template <bool Checked> char* pieceRow(char* w, CellRow const& stored, int n) const
    {
        std::string_view const bytes = stored.bytes();
        RowBytes row {bytes.data(), bytes.size(), bytes.size() > kPiece ? bytes.size() - kPiece : 0, {}};
        if (row.total >= kPiece)
            std::memcpy(row.tail, row.src + row.tailStart, kPiece);
        else if (row.total > 0)
            std::memcpy(row.tail, row.src, row.total);
        stored.withCellEnds([&](auto ends) { w = pieceCells<Checked>(w, ends, n, row); });
        return w;
    }

    // A row's bytes as pieceRow reads them.
    struct RowBytes {
        char const* src;
        std::size_t total;
        // Where the copy of the last bytes starts among them.
        std::size_t tailStart;
        char tail[2 * kPiece];
    };

    // pieceRow's loop for one width of cell end offsets; kept apart from the
    // lambda that picks the width so that its state stays in registers.
    template <bool Checked, typename Ends>
    char* pieceCells(char* w, Ends const ends, int const n, RowBytes const& row) const
    {
        char const* const src = row.src;
        std::size_t const total = row.total;
        char const delimiter = m_delimiterByte;
#if defined(__SSE2__)
        __m128i const control = _mm_set1_epi8(0x1F);
        __m128i const quote = _mm_set1_epi8('"');
        __m128i const separator = _mm_load_si128(&m_delimiterVector);
#endif
        std::size_t begin = 0;
        for (int i = 0; i < n; ++i) {
            std::size_t const end = ends[i];
            char* const cellStart = w;
            std::uint32_t found = 0;
            for (std::size_t from = begin; from < end; from += kPiece, w += kPiece) {
                char const* const piece = from + kPiece <= total ? src + from : row.tail + (from - row.tailStart);
#if defined(__SSE2__)
                __m128i const v = _mm_loadu_si128(reinterpret_cast<__m128i const*>(piece));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(w), v);
                if constexpr (Checked) {
                    __m128i const keys =
                        _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, control), v),
                                     _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, separator)));
                    // Only the bytes of this cell count.
                    std::size_t const inCell = std::min(end - from, kPiece);
                    found |= std::uint32_t(_mm_movemask_epi8(keys)) & ((1u << inCell) - 1);
                }
#else
                std::memcpy(w, piece, kPiece);
                if constexpr (Checked) {
                    std::size_t const inCell = std::min(end - from, kPiece);
                    for (std::size_t k = 0; k < inCell; ++k)
                        found |= isKeyByte(piece[k], delimiter);
                }
#endif
            }
            if (Checked && found) {
                w = cell(cellStart, std::string_view(src + begin, end - begin));
            } else {
                w = cellStart + (end - begin);
                *w++ = delimiter;
            }
            begin = end;
        }
        return w;
    }

    // The bytes pieceRow looks for: every control character (among them line
    // breaks and the record separator), the quote and the delimiter. A cell
    // without any is written as it is under every standard that quotes only
    // what needs it; one with some is left to the quoting test, which also
    // writes most of them as they are.
    static bool isKeyByte(char b, char delimiter)
    {
        return static_cast<unsigned char>(b) <= 0x1F || b == '"' || b == delimiter;
    }

    char* plainCell(char* w, std::string_view bytes) const
    {
        if (!bytes.empty()) {
            std::memcpy(w, bytes.data(), bytes.size());
            w += bytes.size();
        }
        if (m_saveDelimiter.size() == 1) {
            *w = m_saveDelimiter[0];
            return w + 1;
        }
        std::memcpy(w, m_saveDelimiter.data(), m_saveDelimiter.size());
        return w + m_saveDelimiter.size();
    }

    char* cell(char* w, std::string_view bytes, bool leading = false, bool keepPartialUnit = false) const
    {
        return writeCell(w, bytes, m_saveDelimiter, m_standard, m_singleByte, m_scanner, m_keys, m_iso2022, leading,
                         keepPartialUnit);
    }

    void dropFinalDelimiter(std::vector<char>& out, std::size_t lineStart) const
    {
        std::size_t const n = m_saveDelimiter.size();
        if (n > 0 && out.size() - lineStart >= n)
            out.resize(out.size() - n);
    }

    KeyUnits m_keys;
    CellScanner m_scanner;
    std::vector<char> m_saveDelimiter;
    ParsingStandard m_standard;
    bool m_singleByte;
    bool m_iso2022;
    bool m_trailing;
    std::vector<char> m_rowEnd;
    std::vector<char> m_columnEnd;
    std::vector<char> m_fill;
    // Room a cell takes beyond twice its bytes, at most.
    std::size_t m_cellExtra = 0;
    bool m_neverQuoted = false;
    bool m_plainWhenClean = false;
    // Whether rows go out in pieces (pieceRow) and whether their cells are
    // checked for bytes that can ask for quotes.
    enum class Pieces { None, Checked, Unchecked };
    Pieces m_pieces = Pieces::None;
    // The one-byte delimiter pieceRow writes, alone and in every byte of a
    // vector.
    char m_delimiterByte = 0;
#if defined(__SSE2__)
    __m128i m_delimiterVector {};
#endif
    // Whether rows that need no quotes skip the quoting test of each cell.
    bool m_plainRows = true;
    // The line end when it fits in two bytes (always in single-byte
    // encodings), stored as one two-byte write.
    bool m_shortRowEnd = false;
    char m_rowEndBytes[2] = {};
};

namespace {

CellRow const& emptyRow()
{
    static CellRow const row;
    return row;
}

} // namespace

void EditableDataContainer::getRowCSVString(std::vector<char>& out, int row, GetRowColMaskType mask,
                                            std::vector<int> const& cols) const
{
    if (numBytesPerChar >= 2) {
        getRowCSVStringMultiByte(out, row, mask, cols);
        return;
    }
    LineWriter const writer(*this, saveDelimiterBytes, encoding, numBytesPerChar, parsingStandard, lineEnding,
                            saveWithTrailingDelimiters, m_pieceWrites);
    writer.row(out, isStoredRow(row) ? m_rows[row] : emptyRow(), m_colCount, mask, cols);
}

void EditableDataContainer::getRowCSVStringMultiByte(std::vector<char>& out, int row, GetRowColMaskType mask,
                                                     std::vector<int> const& cols) const
{
    LineWriter const writer(*this, saveDelimiterBytes, encoding, numBytesPerChar, parsingStandard, lineEnding,
                            saveWithTrailingDelimiters, m_pieceWrites);
    writer.row(out, isStoredRow(row) ? m_rows[row] : emptyRow(), m_colCount, mask, cols);
}

void EditableDataContainer::getColCSVString(std::vector<char>& out, int col, GetRowColMaskType mask,
                                            std::vector<int> const& rows) const
{
    if (numBytesPerChar >= 2) {
        getColCSVStringMultiByte(out, col, mask, rows);
        return;
    }
    LineWriter const writer(*this, saveDelimiterBytes, encoding, numBytesPerChar, parsingStandard, lineEnding,
                            saveWithTrailingDelimiters, m_pieceWrites);
    writer.column(
        out, m_rowCount,
        [this, col](int r) { return isStoredRow(r) ? m_rows[r].cellOrEmpty(col) : std::string_view(); }, mask, rows);
}

void EditableDataContainer::getColCSVStringMultiByte(std::vector<char>& out, int col, GetRowColMaskType mask,
                                                     std::vector<int> const& rows) const
{
    LineWriter const writer(*this, saveDelimiterBytes, encoding, numBytesPerChar, parsingStandard, lineEnding,
                            saveWithTrailingDelimiters, m_pieceWrites);
    writer.column(
        out, m_rowCount,
        [this, col](int r) { return isStoredRow(r) ? m_rows[r].cellOrEmpty(col) : std::string_view(); }, mask, rows);
}

bool EditableDataContainer::writeAll(QIODevice& device, char const* data, std::size_t size)
{
    return device.write(data, qint64(size)) == qint64(size);
}

bool EditableDataContainer::writeFile(QString const& path, bool, bool transposed, std::vector<int> const& rows,
                                      std::vector<int> const& cols)
{
    if (!checkNoOutsideChange())
        return false;
    QSaveFile file(path);
    // Unbuffered: the lines go out in blocks of several megabytes already.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        lastSaveError =
            formatSaveErrorReason(file.errorString(), QStringLiteral("The file could not be opened for writing."));
        return false;
    }
    keepOwnershipOf(file);
    auto failWrite = [&]() {
        lastSaveError =
            formatSaveErrorReason(file.errorString(), QStringLiteral("The file could not be written completely."));
        file.cancelWriting();
        return false;
    };
    bool const markWritten = hasBom && !bom.empty() && isBomConsistentWithEncoding(bom, encoding);
    if (markWritten) {
        if (!writeAll(file, bom.data(), bom.size()))
            return failWrite();
    }

    LineWriter const writer(*this, saveDelimiterBytes, encoding, numBytesPerChar, parsingStandard, lineEnding,
                            saveWithTrailingDelimiters, m_pieceWrites);
    int const fd = file.handle();
    qint64 written = markWritten ? qint64(bom.size()) : 0;
    qint64 syncedTo = written;
    // A large save writes whole aligned blocks straight to the disk, past
    // the page cache: copying gigabytes into fresh cache pages costs the
    // kernel more than making the lines, and the sync at the end would write
    // them out all the same. The bytes before the first aligned offset and
    // after the last whole block go the usual way. A file system that
    // refuses gets the usual writes throughout.
    bool direct = fd >= 0 && m_fileSize >= m_directWriteFileSize;
    // Lines are gathered into blocks before they are written; sized by the
    // file read, so that saving a small table does not take a whole block.
    // A block for writes straight to the disk fills two huge pages: a larger
    // one writes no faster, and the kernel clears every page of a block
    // before its first use.
    std::size_t blockSize =
        m_writeBlockSize > 0 ? m_writeBlockSize : (direct ? kDirectWriteBlockSize : kDefaultWriteBlockSize);
    // Where the room left is less than a whole block, the lines go out in
    // small ones, the usual way: the save still ends, writing more often,
    // and leaves the room to what follows it (the table a visible-only save
    // opens is weighed after it).
    if (m_writeBlockSize == 0
        && !MemoryGuard::fits(std::int64_t(std::min<qint64>(qint64(blockSize), m_fileSize)),
                              MemoryGuard::availableBytes())) {
        blockSize = kSmallWriteBlockSize;
        direct = false;
    }
    WriteBlock block(std::size_t(std::min<qint64>(qint64(blockSize), m_fileSize))
                         + std::min<std::size_t>(64 * 1024, blockSize),
                     direct);
    bool directOn = false;
    int directError = 0;
    auto writeRaw = [&](char const* data, std::size_t n) {
        while (n > 0) {
            ssize_t const w = ::write(fd, data, n);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                directError = w < 0 ? errno : ENOSPC;
                return false;
            }
            data += w;
            n -= std::size_t(w);
            written += qint64(w);
        }
        return true;
    };
    auto flushDirect = [&](bool last) {
        if (written % qint64(kDirectAlignment) != 0) {
            // Up to the first aligned offset the usual way.
            std::size_t const head = std::min(block.used, std::size_t(kDirectAlignment - written % kDirectAlignment));
            if (!writeRaw(block.data, head))
                return false;
            block.consume(head);
        }
        std::size_t const whole = block.used & ~(kDirectAlignment - 1);
        if (whole > 0 && direct) {
            if (!directOn)
                directOn = setDirectWrites(fd, true);
            qint64 const before = written;
            bool const ok = directOn && writeRaw(block.data, whole);
            if (!ok && (!directOn || (directError == EINVAL && written == before))) {
                // Not for this file system: the usual writes from here on.
                direct = false;
                if (directOn && !setDirectWrites(fd, false))
                    return false;
                directOn = false;
                directError = 0;
                if (!writeRaw(block.data, whole))
                    return false;
            } else if (!ok) {
                return false;
            }
            block.consume(whole);
        }
        if (last && block.used > 0) {
            if (directOn && !setDirectWrites(fd, false))
                return false;
            directOn = false;
            if (!writeRaw(block.data, block.used))
                return false;
            block.used = 0;
        }
        return true;
    };
    auto failDirect = [&]() {
        lastSaveError = formatSaveErrorReason(QString::fromLocal8Bit(std::strerror(directError)),
                                              QStringLiteral("The file could not be written completely."));
        file.cancelWriting();
        return false;
    };
    auto flush = [&]() {
        if (block.used == 0)
            return true;
        if (direct)
            return flushDirect(false);
        if (!writeAll(file, block.data, block.used))
            return false;
        written += qint64(block.used);
        block.used = 0;
        // Hands what was written to the disk now rather than all of it at
        // the sync that ends the save: the disk works while the next lines
        // are made, and the final sync finds little left to do.
        if (fd >= 0 && written - syncedTo >= qint64(kSyncStep)) {
            startWriteback(fd, syncedTo, written - syncedTo);
            syncedTo = written;
        }
        return true;
    };
    SkipCursor skipRows(rows);
    SkipCursor skipCols(cols);
    if (!transposed) {
        // Rows counted but not stored (after resizeRows or insertEmptyRows at
        // the end) are empty rows and are written as such.
        int const last = std::max(m_rowCount, static_cast<int>(m_rows.size()));
        std::size_t lastLineStart = 0;
        bool leading = true;
        for (int r = 0; r < last; ++r) {
            if ((r & 0xFFFF) == 0)
                WaitProgress::setProportion(float(r) / float(last));
            if (skipRows.skip(r))
                continue;
            CellRow const& stored = isStoredRow(r) ? m_rows[r] : emptyRow();
            std::size_t const bound = writer.rowBound(stored, m_colCount, GetRowColMaskType::ALL_EXCEPT_LISTED, cols);
            // Flushed before a row, so that the last line is still in the
            // block below.
            if (block.used > 0 && block.used + bound > block.size && !flush())
                return directError ? failDirect() : failWrite();
            block.reserve(block.used + bound);
            lastLineStart = block.used;
            block.used = std::size_t(writer.rowInto(block.data + block.used, stored, m_colCount,
                                                    GetRowColMaskType::ALL_EXCEPT_LISTED, cols, leading,
                                                    m_lastLineUnterminated && r == last - 1)
                                     - block.data);
            leading = false;
        }
        // A last line that came out empty keeps its line end: without it the
        // row would not be read back at all. Only a mark alone reads back as
        // one empty row.
        std::vector<char> const& rowEnd = writer.rowEnd();
        bool const emptyLast = block.used <= lastLineStart + rowEnd.size();
        if (m_lastLineUnterminated
            && (!emptyLast || (markWritten && lastLineStart == 0 && written == qint64(bom.size())))
            && block.used >= rowEnd.size()
            && std::equal(rowEnd.begin(), rowEnd.end(), block.data + block.used - rowEnd.size()))
            block.used -= rowEnd.size();
    } else {
        std::vector<char> line;
        bool leading = true;
        for (int c = 0; c < m_colCount; ++c) {
            if (skipCols.skip(c))
                continue;
            line.clear();
            writer.column(
                line, m_rowCount,
                [this, c](int r) { return isStoredRow(r) ? m_rows[r].cellOrEmpty(c) : std::string_view(); },
                GetRowColMaskType::ALL_EXCEPT_LISTED, rows, leading);
            leading = false;
            if (block.used > 0 && block.used + line.size() > block.size && !flush())
                return directError ? failDirect() : failWrite();
            block.reserve(block.used + line.size());
            std::memcpy(block.data + block.used, line.data(), line.size());
            block.used += line.size();
        }
    }
    if (direct ? !flushDirect(true) : !flush())
        return directError ? failDirect() : failWrite();
    // The last moment before the file is replaced: another program may have
    // written it while the lines were made.
    if (!checkNoOutsideChange()) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        lastSaveError = formatSaveErrorReason(
            file.errorString(), QStringLiteral("The temporary save file could not replace the original file."));
        return false;
    }
    lastSaveError.clear();
    return true;
}
