// Reading a delimited file into an EditableDataContainer.

#include "editabledatacontainer.h"

#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

#include <future>
#include <system_error>

#include <QtCore/QFile>
#include <QtCore/QMutex>
#include <QtCore/QWaitCondition>

#include "backgrounddisposal.h"
#include "heaptrim.h"
#include "legacycharset.h"
#include "memoryguard.h"
#include "rowsample.h"
#include "unitfinder.h"
#include "windowmasks.h"

// Whether the whole-row road has a version for processors with the bit
// counting instructions, chosen when the load starts.
#if defined(__x86_64__) && defined(__GNUC__)
#define GRIDLARK_BIT_INSTRUCTIONS 1
#else
#define GRIDLARK_BIT_INSTRUCTIONS 0
#endif

namespace {

enum class TokenKind { DELIMITER = 0, LINE_END = 1, QUOTE = 2, OTHER = 3 };

constexpr qint64 kProgressReportBytes = 8388608;
constexpr qint64 kMegabyte = 1048576;
// How much of the file a load reads between two weighings of its growth:
// few enough to cost nothing beside the parse, often enough that the rows of
// one step cannot take the margin the weighing keeps.
constexpr qint64 kWeighingStep = 4 * kMegabyte;
// Readable bytes the loader keeps after the data of every window it feeds:
// short spans are copied sixteen bytes at a time, past their end.
constexpr std::size_t kWindowPadding = 64;

template <typename Unit> Unit unitAt(char const* data, std::size_t i)
{
    Unit u;
    std::memcpy(&u, data + i * sizeof(Unit), sizeof(Unit));
    return u;
}

template <typename Unit> Unit unitFromBytes(std::vector<char> const& bytes)
{
    Unit u = 0;
    if (bytes.size() == sizeof(Unit))
        std::memcpy(&u, bytes.data(), sizeof(Unit));
    return u;
}

void adviseHugePages(std::uintptr_t from, std::uintptr_t to)
{
#if defined(MADV_HUGEPAGE)
    ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    Q_UNUSED(from);
    Q_UNUSED(to);
#endif
}

// The buffer a file is read into, zeroed. A large one is mapped on a
// huge-page boundary with huge pages advised: filled a small page at a time,
// its first use takes a page fault every 4 KiB, which inside some virtual
// machines costs as much as parsing the bytes of a hundred pages. Owned by
// the load that reads into it.
class ReadBuffer {
public:
    explicit ReadBuffer(std::size_t size)
        : m_size(size)
    {
#if defined(MADV_HUGEPAGE)
        constexpr std::size_t kHugePage = 2 * 1024 * 1024;
        if (size >= kHugePage / 4) {
            std::size_t const mapped = (size + kHugePage - 1) & ~(kHugePage - 1);
            void* const area =
                ::mmap(nullptr, mapped + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (area != MAP_FAILED) {
                auto const address = reinterpret_cast<std::uintptr_t>(area);
                std::size_t const head = ((address + kHugePage - 1) & ~(kHugePage - 1)) - address;
                if (head)
                    ::munmap(area, head);
                if (kHugePage - head)
                    ::munmap(static_cast<char*>(area) + head + mapped, kHugePage - head);
                m_mapped = static_cast<char*>(area) + head;
                m_mappedSize = mapped;
                // Only advice: without it the buffer works the same.
                ::madvise(m_mapped, m_mappedSize, MADV_HUGEPAGE);
                return;
            }
        }
#endif
        m_heap.resize(size);
    }
    ~ReadBuffer()
    {
        if (m_mapped)
            ::munmap(m_mapped, m_mappedSize);
    }
    ReadBuffer(ReadBuffer const&) = delete;
    ReadBuffer& operator=(ReadBuffer const&) = delete;

    char* data()
    {
        return m_mapped ? m_mapped : m_heap.data();
    }
    std::size_t size() const
    {
        return m_size;
    }

private:
    std::size_t m_size;
    char* m_mapped = nullptr;
    std::size_t m_mappedSize = 0;
    std::vector<char> m_heap;
};

// Has the kernel supply the pages of the free room of rows on a helper
// thread, without writing to them: the first touch of a fresh page costs
// more than the parse of the bytes it will hold, and the loader would
// otherwise pay it for every 512 rows. The returned future waits for the
// helper when it goes.
std::future<void> populateRowRoom(std::vector<CellRow>& rows)
{
#if defined(MADV_POPULATE_WRITE)
    auto const page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    auto const from = (reinterpret_cast<std::uintptr_t>(rows.data() + rows.size()) + page - 1) & ~(page - 1);
    auto const to = reinterpret_cast<std::uintptr_t>(rows.data() + rows.capacity()) & ~(page - 1);
    if (to <= from)
        return {};
    try {
        return std::async(std::launch::async, [from, to] {
            // Only advice: without it the pages come as the rows do. Huge
            // pages, where the system gives them, spare the loader a first
            // write to a fresh small page every 512 rows, which costs far
            // more than the write itself on some machines.
            adviseHugePages(from, to);
            ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
        });
    } catch (std::system_error const&) {
        // No thread to spare.
    }
#else
    Q_UNUSED(rows);
#endif
    return {};
}

} // namespace

// The field machine shared by all five loaders: one delimiter (one byte, one
// code unit or a byte sequence), the quote, and CR, LF, CR LF and (single-byte
// encodings) RS as line ends. It runs over windows of the file in code units
// of type Unit and keeps its state between windows, so a field, a quoted field
// or a CR LF pair may cross a chunk boundary; the caller carries the last few
// units of each window into the next so that no token is cut.
//
// Each row is gathered in a scratch buffer (the cells' bytes back to back and
// their end offsets) and stored in one piece when it ends, with its trailing
// empty cells left out. Inside a field the machine looks for the next unit
// that can end it sixteen bytes at a time (UnitFinder; by table in legacy
// multi-byte encodings) and appends the span before it at once.
//
// Single-byte files with a delimiter of at most one byte (nearly every file)
// take a faster road through the same machine: the delimiters, line ends and
// quotes of each 64-byte block are marked in three bit masks (WindowMasks),
// and the machine goes from one marked byte to the next without looking at
// the bytes between. On that road a row without quotes that ends inside the
// window skips the machine and the scratch buffer altogether: its delimiters
// and line end are read off the masks, a block's delimiters at once, and its
// cells copied straight from the window into the row's block (takeRow). The
// data fed must be followed by kWindowPadding readable bytes.
class DelimitedReader {
    // Inside the class, not in the file's unnamed namespace: the container
    // names the reader as a friend, so the reader is no file-local type.
    enum class LoadState { AT_ROW_START, AT_FIELD_START, IN_FIELD, IN_QUOTED_FIELD, QUOTE_IN_QUOTED_FIELD };

public:
    DelimitedReader(EditableDataContainer& container, bool withDelimiter, bool withQuotes)
        : c(container)
        , m_width(container.numBytesPerChar)
        , m_legacy(container.numBytesPerChar == 1 ? container.encoding : EncodingType::UTF_8)
    {
        std::vector<char> unused;
        std::vector<char> cr {'\r'}, lf {'\n'}, rs {'\x1e'}, quote {'"'}, doubled {'"', '"'};
        c.setKeyCharVecs(m_delimiter, unused, cr, lf, rs, quote, doubled);
        if (!withDelimiter)
            m_delimiter.clear();
        m_quotes = withQuotes && c.parsingStandard != ParsingStandard::DELIMITER_ONLY;
        m_cr = cr;
        m_lf = lf;
        m_quote = quote;
        if (m_width == 1) {
            buildTables();
            m_masked = !m_legacy.isActive() && m_delimiter.size() <= 1;
            if (m_masked)
                buildMasks();
        } else {
            // In 2- and 4-byte encodings only a delimiter of exactly one code
            // unit is ever found; a longer one never matches.
            m_delimiterMatches = m_delimiter.size() == std::size_t(m_width);
            if (m_width == 2)
                buildFinders<std::uint16_t>(m_fieldFinder16, m_quotedFinder16);
            else
                buildFinders<std::uint32_t>(m_fieldFinder32, m_quotedFinder32);
        }
        bool const vector = c.m_vectorScan;
        for (auto* finder : {&m_fieldFinder8, &m_quotedFinder8})
            finder->setVector(vector);
        for (auto* finder : {&m_fieldFinder16, &m_quotedFinder16})
            finder->setVector(vector);
        for (auto* finder : {&m_fieldFinder32, &m_quotedFinder32})
            finder->setVector(vector);
        m_masks.setLevel(!vector                  ? WindowMasks::Level::Portable
                             : c.m_wideVectorScan ? WindowMasks::bestLevel()
                                                  : WindowMasks::Level::Sse2);
#if GRIDLARK_BIT_INSTRUCTIONS
        m_bitInstructions = vector && c.m_wideVectorScan && __builtin_cpu_supports("popcnt")
            && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
#endif
    }

    // Units the caller keeps back at the end of a window, so that a token
    // starting before them always lies whole in the window.
    int carryUnits() const
    {
        int longest = 2; // CR LF
        if (m_width == 1) {
            longest = std::max<int>(longest, static_cast<int>(m_delimiter.size()));
            if (m_legacy.isActive())
                longest = std::max(longest, LegacyCharset::kMaxSequence);
        }
        return longest - 1;
    }

    // Feeds the units [0, count) of data; tokens are taken at positions before
    // limit. Returns the number of units consumed, or -1 when the load is to
    // stop. firstUnit is the file position of data[0] in units.
    qint64 feed(char const* data, std::size_t count, std::size_t limit, qint64 firstUnit)
    {
        switch (m_width) {
        case 2:
            return run<std::uint16_t>(data, count, limit, firstUnit);
        case 4:
            return run<std::uint32_t>(data, count, limit, firstUnit);
        default:
            if (m_masked)
                return runMasked(data, count, limit, firstUnit);
            return run<std::uint8_t>(data, count, limit, firstUnit);
        }
    }

    // The end of the data: the last field is stored whether or not a line end
    // follows it.
    void finish()
    {
        switch (m_state) {
        case LoadState::AT_ROW_START:
            if (!m_anyToken) {
                // Nothing but a byte-order mark: one row of one empty cell.
                c.m_rows.emplace_back();
                c.m_rowCount = std::max(c.m_rowCount, 1);
                c.m_colCount = std::max(c.m_colCount, 1);
                c.m_lastLineUnterminated = true;
            }
            return;
        case LoadState::AT_FIELD_START:
            // A delimiter just before the end still opens a last, empty field,
            // as it does before a line end: "a,b," has three fields.
        case LoadState::IN_FIELD:
        case LoadState::IN_QUOTED_FIELD:
            storeCell();
            break;
        case LoadState::QUOTE_IN_QUOTED_FIELD:
            storeQuotedCell();
            break;
        }
        endRow();
        c.m_lastLineUnterminated = true;
    }

    // The bytes after the last whole code unit of a UTF-16 or UTF-32 file,
    // fewer than a unit: text of the field they follow (or of a field of
    // their own after a delimiter or a line end), so that the cell keeps
    // them and a save writes them back. unitPos is where they start. False
    // when the load is to stop.
    bool appendTail(char const* bytes, std::size_t n, qint64 unitPos)
    {
        if (n == 0)
            return true;
        switch (m_state) {
        case LoadState::AT_ROW_START:
            if (!startRow(unitPos))
                return false;
            [[fallthrough]];
        case LoadState::AT_FIELD_START:
            m_anyToken = true;
            m_cellStart = m_used;
            m_state = LoadState::IN_FIELD;
            break;
        case LoadState::QUOTE_IN_QUOTED_FIELD:
            // Text after the closing quote, as any other unit there.
            m_state = LoadState::IN_FIELD;
            break;
        case LoadState::IN_FIELD:
        case LoadState::IN_QUOTED_FIELD:
            break;
        }
        if (m_used + n > m_bytes.size())
            m_bytes.grow(std::max(2 * m_bytes.size(), m_used + n));
        std::memcpy(m_bytes.data() + m_used, bytes, n);
        m_used += n;
        return true;
    }

    // Whether the load stopped at a file with more rows, or a row with more
    // cells or bytes, than a table can hold.
    bool tooLarge() const
    {
        return m_tooLarge;
    }

    void setProgress(qint64 fileSize, bool large)
    {
        m_fileSize = fileSize;
        m_large = large;
        m_progressStep = kProgressReportBytes / m_width;
    }

private:
    void buildTables()
    {
        auto mark = [](std::array<bool, 256>& table, char ch) { table[static_cast<unsigned char>(ch)] = true; };
        m_fieldStops.fill(false);
        m_quotedStops.fill(false);
        if (!m_delimiter.empty())
            mark(m_fieldStops, m_delimiter[0]);
        mark(m_fieldStops, '\r');
        mark(m_fieldStops, '\n');
        mark(m_fieldStops, '\x1e');
        mark(m_quotedStops, '"');
        if (m_delimiter.size() > 1) {
            // A delimiter of several bytes is a token of its own, also inside
            // a quoted field, and hides any quote within it.
            mark(m_quotedStops, m_delimiter[0]);
            mark(m_quotedStops, '\r');
        }
        if (m_legacy.isActive()) {
            for (int b = 0; b < 256; ++b) {
                if (m_legacy.opensSequence(static_cast<unsigned char>(b))) {
                    m_fieldStops[b] = true;
                    m_quotedStops[b] = true;
                }
            }
        }
        std::uint8_t const cr = '\r', lf = '\n', rs = 0x1E, quote = '"';
        if (m_delimiter.empty()) {
            std::uint8_t const stops[] = {cr, lf, rs};
            m_fieldFinder8.set(stops, 3);
        } else {
            std::uint8_t const stops[] = {static_cast<std::uint8_t>(m_delimiter[0]), cr, lf, rs};
            m_fieldFinder8.set(stops, 4);
        }
        if (m_delimiter.size() > 1) {
            std::uint8_t const stops[] = {quote, static_cast<std::uint8_t>(m_delimiter[0]), cr};
            m_quotedFinder8.set(stops, 3);
        } else {
            m_quotedFinder8.set(&quote, 1);
        }
        m_plainFields = !m_legacy.isActive() && m_delimiter.size() == 1;
        if (m_plainFields) {
            m_delimiterByte = static_cast<unsigned char>(m_delimiter[0]);
            // Bytes that make a field's start more than plain text.
            m_startStops = m_fieldStops;
            if (m_quotes)
                m_startStops['"'] = true;
        }
        // While ISO 2022-JP has a double-byte set shifted in, printable bytes
        // are halves of characters and never end anything.
        m_shiftedFieldStops = m_fieldStops;
        m_shiftedQuotedStops = m_quotedStops;
        for (int b = 0x21; b <= 0x7E; ++b) {
            m_shiftedFieldStops[b] = false;
            m_shiftedQuotedStops[b] = false;
        }
    }

    void buildMasks()
    {
        m_delimiterByte = m_delimiter.empty() ? -1 : static_cast<unsigned char>(m_delimiter[0]);
        m_masks.set(m_delimiterByte, '"', m_quotes);
        m_startStops = m_fieldStops;
        if (m_quotes)
            m_startStops['"'] = true;
    }

    template <typename Unit> void buildFinders(UnitFinder<Unit>& field, UnitFinder<Unit>& quoted)
    {
        Unit const cr = unitFromBytes<Unit>(m_cr);
        Unit const lf = unitFromBytes<Unit>(m_lf);
        Unit const q = unitFromBytes<Unit>(m_quote);
        if (m_delimiterMatches) {
            Unit const stops[] = {unitFromBytes<Unit>(m_delimiter), cr, lf};
            field.set(stops, 3);
        } else {
            Unit const stops[] = {cr, lf};
            field.set(stops, 2);
        }
        quoted.set(&q, 1);
    }

    template <typename Unit> TokenKind classify(char const* data, std::size_t p, std::size_t count, std::size_t& length)
    {
        length = 1;
        if constexpr (sizeof(Unit) == 1) {
            auto const* bytes = reinterpret_cast<unsigned char const*>(data);
            unsigned char const b = bytes[p];
            if (m_legacy.isShifted() && b >= 0x21 && b <= 0x7E)
                return TokenKind::OTHER;
            if (!m_delimiter.empty() && b == static_cast<unsigned char>(m_delimiter[0])
                && (m_delimiter.size() == 1
                    || (p + m_delimiter.size() <= count
                        && std::memcmp(data + p, m_delimiter.data(), m_delimiter.size()) == 0))) {
                length = m_delimiter.size();
                return TokenKind::DELIMITER;
            }
            if (m_legacy.isActive() && m_legacy.opensSequence(b)) {
                length = std::size_t(m_legacy.sequenceLength(bytes + p, count - p));
                return TokenKind::OTHER;
            }
            if (b == '\r') {
                if (p + 1 < count && bytes[p + 1] == '\n')
                    length = 2;
                return TokenKind::LINE_END;
            }
            if (b == '\n' || b == 0x1E)
                return TokenKind::LINE_END;
            if (b == '"' && m_quotes)
                return TokenKind::QUOTE;
            return TokenKind::OTHER;
        } else {
            Unit const u = unitAt<Unit>(data, p);
            if (m_delimiterMatches && u == unitFromBytes<Unit>(m_delimiter))
                return TokenKind::DELIMITER;
            if (u == unitFromBytes<Unit>(m_cr)) {
                if (p + 1 < count && unitAt<Unit>(data, p + 1) == unitFromBytes<Unit>(m_lf))
                    length = 2;
                return TokenKind::LINE_END;
            }
            if (u == unitFromBytes<Unit>(m_lf))
                return TokenKind::LINE_END;
            if (m_quotes && u == unitFromBytes<Unit>(m_quote))
                return TokenKind::QUOTE;
            return TokenKind::OTHER;
        }
    }

    // The first position from p below limit whose unit may end the run the
    // machine is in (an unquoted or a quoted field).
    template <typename Unit> std::size_t scan(char const* data, std::size_t p, std::size_t limit, bool quoted) const
    {
        if constexpr (sizeof(Unit) == 1) {
            if (!m_legacy.isActive())
                return quoted ? m_quotedFinder8.find(data, p, limit) : m_fieldFinder8.find(data, p, limit);
            // Lead bytes of multi-byte characters stop the scan too, so that
            // the bytes after them are taken a whole character at a time.
            auto const* bytes = reinterpret_cast<unsigned char const*>(data);
            bool const shifted = m_legacy.isShifted();
            std::array<bool, 256> const& stops = quoted ? (shifted ? m_shiftedQuotedStops : m_quotedStops)
                                                        : (shifted ? m_shiftedFieldStops : m_fieldStops);
            while (p < limit && !stops[bytes[p]])
                ++p;
            return p;
        } else if constexpr (sizeof(Unit) == 2) {
            return quoted ? m_quotedFinder16.find(data, p, limit) : m_fieldFinder16.find(data, p, limit);
        } else {
            return quoted ? m_quotedFinder32.find(data, p, limit) : m_fieldFinder32.find(data, p, limit);
        }
    }

    void append(char const* data, std::size_t fromUnit, std::size_t units)
    {
        std::size_t const n = units * std::size_t(m_width);
        if (n == 0)
            return;
        if (m_used + n > m_bytes.size())
            m_bytes.grow(std::max(2 * m_bytes.size(), m_used + n));
        std::memcpy(m_bytes.data() + m_used, data + fromUnit * std::size_t(m_width), n);
        m_used += n;
    }

    template <typename Unit> qint64 run(char const* data, std::size_t count, std::size_t limit, qint64 firstUnit)
    {
        std::size_t p = 0;
        std::size_t length = 0;
        while (p < limit) {
            switch (m_state) {
            case LoadState::AT_ROW_START:
                if (!startRow(firstUnit + qint64(p)))
                    return -1;
                m_state = LoadState::AT_FIELD_START;
                [[fallthrough]];
            case LoadState::AT_FIELD_START: {
                m_anyToken = true;
                // Each cell is decoded on its own, from ASCII: a double-byte
                // set of ISO 2022-JP left shifted in by the field before (a
                // broken escape, a tab or line end inside the set) does not
                // reach into the next one.
                m_legacy.reset();
                m_cellStart = m_used;
                TokenKind const kind = classify<Unit>(data, p, count, length);
                if (kind == TokenKind::DELIMITER) {
                    storeCell();
                } else if (kind == TokenKind::LINE_END) {
                    storeCell();
                    endRow();
                    m_state = LoadState::AT_ROW_START;
                } else if (kind == TokenKind::QUOTE) {
                    append(data, p, length);
                    m_doubledQuotes.clear();
                    m_state = LoadState::IN_QUOTED_FIELD;
                } else {
                    // Plain text: the field's scan takes it from here.
                    m_state = LoadState::IN_FIELD;
                    break;
                }
                p += length;
                break;
            }
            case LoadState::IN_FIELD: {
                if constexpr (sizeof(Unit) == 1) {
                    if (m_plainFields && !takePlainFields(data, p, limit))
                        break;
                }
                std::size_t const stop = scan<Unit>(data, p, limit, false);
                append(data, p, stop - p);
                p = stop;
                if (p >= limit)
                    break;
                TokenKind const kind = classify<Unit>(data, p, count, length);
                if (kind == TokenKind::DELIMITER) {
                    storeCell();
                    m_state = LoadState::AT_FIELD_START;
                } else if (kind == TokenKind::LINE_END) {
                    storeCell();
                    endRow();
                    m_state = LoadState::AT_ROW_START;
                } else {
                    append(data, p, length);
                }
                p += length;
                break;
            }
            case LoadState::IN_QUOTED_FIELD: {
                std::size_t const stop = scan<Unit>(data, p, limit, true);
                append(data, p, stop - p);
                p = stop;
                if (p >= limit)
                    break;
                TokenKind const kind = classify<Unit>(data, p, count, length);
                append(data, p, length);
                if (kind == TokenKind::QUOTE)
                    m_state = LoadState::QUOTE_IN_QUOTED_FIELD;
                p += length;
                break;
            }
            case LoadState::QUOTE_IN_QUOTED_FIELD: {
                TokenKind const kind = classify<Unit>(data, p, count, length);
                if (kind == TokenKind::DELIMITER) {
                    storeQuotedCell();
                    m_state = LoadState::AT_FIELD_START;
                } else if (kind == TokenKind::LINE_END) {
                    storeQuotedCell();
                    endRow();
                    m_state = LoadState::AT_ROW_START;
                } else if (kind == TokenKind::QUOTE) {
                    // The second quote of a doubled pair; remembered so that
                    // stripping drops exactly the quotes the reader paired.
                    m_doubledQuotes.push_back(static_cast<std::uint32_t>(m_used - m_cellStart));
                    append(data, p, length);
                    m_state = LoadState::IN_QUOTED_FIELD;
                } else {
                    // Text after the closing quote: the field goes on unquoted
                    // and keeps all its quotes.
                    append(data, p, length);
                    m_state = LoadState::IN_FIELD;
                }
                p += length;
                break;
            }
            }
        }
        return qint64(p);
    }

    // The common case of a single-byte file with a one-byte delimiter: the
    // unquoted fields of a row follow one another in one loop, without going
    // back through the machine for every field. Returns true at a line end
    // (p on it, still in the field), false when the window ran out or the
    // next field does not start with plain text (the state says which).
    bool takePlainFields(char const* data, std::size_t& p, std::size_t limit)
    {
        auto const* bytes = reinterpret_cast<unsigned char const*>(data);
        for (;;) {
            std::size_t const stop = m_fieldFinder8.find(data, p, limit);
            append(data, p, stop - p);
            p = stop;
            if (p >= limit)
                return false;
            if (int(bytes[p]) != m_delimiterByte)
                return true;
            storeCell();
            ++p;
            m_cellStart = m_used;
            if (p >= limit || m_startStops[bytes[p]]) {
                m_state = LoadState::AT_FIELD_START;
                return false;
            }
        }
    }

    static bool isLineEnd(unsigned b)
    {
        return b == '\r' || b == '\n' || b == 0x1E;
    }

    // The units a line end at p takes: CR LF is one.
    static std::size_t lineEndLength(unsigned char const* bytes, std::size_t p, std::size_t count)
    {
        return bytes[p] == '\r' && p + 1 < count && bytes[p + 1] == '\n' ? 2 : 1;
    }

    // Appends n bytes of a window, which is followed by kWindowPadding
    // readable bytes: a short span goes in one sixteen-byte move.
    void appendSpan(char const* from, std::size_t n)
    {
        if (m_used + n + 16 > m_bytes.size())
            m_bytes.grow(std::max(2 * m_bytes.size(), m_used + n + 16));
        char* const to = m_bytes.data() + m_used;
        if (n <= 16)
            std::memcpy(to, from, 16);
        else
            std::memcpy(to, from, n);
        m_used += n;
    }

    void loadMasks(std::size_t base)
    {
        m_maskBase = base;
        WindowMasks::Word const& word = m_masks.word(base / WindowMasks::kBlock);
        m_stopBits = word.delimiters | word.lineEnds;
        m_quoteBits = word.quotes;
    }

    // The first position from p below limit that is a stop (or, for Quote, a
    // quote), or limit.
    template <bool Quote> std::size_t nextMarked(std::size_t p, std::size_t limit)
    {
        std::size_t base = p & ~(WindowMasks::kBlock - 1);
        if (base != m_maskBase)
            loadMasks(base);
        std::uint64_t bits = (Quote ? m_quoteBits : m_stopBits) & (~std::uint64_t(0) << (p - base));
        while (bits == 0) {
            base += WindowMasks::kBlock;
            if (base >= limit)
                return limit;
            loadMasks(base);
            bits = Quote ? m_quoteBits : m_stopBits;
        }
        std::size_t const at = base + std::size_t(std::countr_zero(bits));
        return at < limit ? at : limit;
    }

    // The row starting at p when it holds no quote and ends before limit (as
    // nearly every row of a large file does): its cells are cut at the
    // delimiters and stored straight from the window, without the machine
    // and without gathering them first. Returns where the next row starts,
    // or kNotTaken, having stored nothing, for any other row, which the
    // machine then reads from p.
    __attribute__((always_inline)) std::size_t takeRow(unsigned char const* bytes, std::size_t p, std::size_t limit,
                                                       std::size_t count)
    {
        constexpr std::size_t kBlock = WindowMasks::kBlock;
        std::size_t w = p / kBlock;
        std::size_t const lastWord = (limit - 1) / kBlock;
        std::uint64_t const fromP = ~std::uint64_t(0) << (p % kBlock);
        WindowMasks::Word const* word = &m_masks.word(w);
        std::uint64_t ends = word->lineEnds & fromP;
        std::uint64_t quotes = word->quotes & fromP;
        std::uint64_t delimiters = word->delimiters & fromP;
        std::uint32_t* const cuts = m_cuts.data();
        int n = 0;
        std::size_t end = 0;
        for (;;) {
            // The bits before the row's end, or all when it ends later.
            std::uint64_t const before = ends != 0 ? (ends & (0 - ends)) - 1 : ~std::uint64_t(0);
            if ((quotes & before) != 0 || n + int(kBlock) >= int(m_cuts.size()))
                return kNotTaken;
            std::uint64_t d = delimiters & before;
            // Eight cuts are written whether or not there are as many, so
            // that the block of a usual row costs no branch per cell; those
            // past the count are overwritten or never read.
            auto const base = static_cast<std::uint32_t>(w * kBlock - p);
            int const found = std::popcount(d);
#pragma GCC unroll 8
            for (int i = 0; i < 8; ++i) {
                cuts[n + i] = base + std::uint32_t(std::countr_zero(d));
                d &= d - 1;
            }
            for (int i = 8; d != 0; ++i) {
                cuts[n + i] = base + std::uint32_t(std::countr_zero(d));
                d &= d - 1;
            }
            n += found;
            if (ends != 0) {
                end = w * kBlock + std::size_t(std::countr_zero(ends));
                break;
            }
            if (++w > lastWord)
                return kNotTaken;
            word = &m_masks.word(w);
            ends = word->lineEnds;
            quotes = word->quotes;
            delimiters = word->delimiters;
        }
        if (end >= limit || end - p > kMaxTakenRow)
            return kNotTaken;
        cuts[n] = static_cast<std::uint32_t>(end - p);
        int cells = n + 1;
        if (cells > c.m_maxFields)
            return kNotTaken; // the machine refuses it
        c.m_colCount = std::max(c.m_colCount, cells);
        // Trailing empty cells are not stored but count as columns.
        while (cells > 0 && cuts[cells - 1] == (cells > 1 ? cuts[cells - 2] + 1 : 0u))
            --cells;
        if (cells > 0)
            c.m_rows.push_back(CellRow::fromCuts(m_window + p, cuts, cells, *c.m_arena));
        else
            c.m_rows.emplace_back();
        c.m_rowCount = m_row + 1;
        m_anyToken = true;
        return end + lineEndLength(bytes, end, count);
    }

    // How a run of rows on the whole-row road ended.
    enum class Taken {
        WINDOW_END, // at limit, with no row started
        MACHINE,    // at a started row that the machine is to read
        STOP,       // the load is to stop
    };

    // Takes rows from p, the first of them already started, for as long as
    // the whole-row road can.
    Taken takeRows(unsigned char const* bytes, std::size_t& p, std::size_t limit, std::size_t count, qint64 firstUnit)
    {
#if GRIDLARK_BIT_INSTRUCTIONS
        if (m_bitInstructions)
            return takeRowsWithBitInstructions(bytes, p, limit, count, firstUnit);
#endif
        return takeRowsBody(bytes, p, limit, count, firstUnit);
    }

#if GRIDLARK_BIT_INSTRUCTIONS
    // The same, compiled for processors with the counting instructions of
    // BMI and POPCNT, which the loop over the delimiters leans on.
    __attribute__((target("popcnt,bmi,bmi2"))) Taken takeRowsWithBitInstructions(unsigned char const* bytes,
                                                                                 std::size_t& p, std::size_t limit,
                                                                                 std::size_t count, qint64 firstUnit)
    {
        return takeRowsBody(bytes, p, limit, count, firstUnit);
    }
#endif

    __attribute__((always_inline)) Taken takeRowsBody(unsigned char const* bytes, std::size_t& p, std::size_t limit,
                                                      std::size_t count, qint64 firstUnit)
    {
        // The position is kept in a register rather than read back through
        // p after every store of a row.
        std::size_t at = p;
        Taken taken = Taken::MACHINE;
        for (;;) {
            std::size_t const next = takeRow(bytes, at, limit, count);
            if (next == kNotTaken)
                break;
            at = next;
            if (at >= limit) {
                taken = Taken::WINDOW_END;
                break;
            }
            if (!startRow(firstUnit + qint64(at))) {
                taken = Taken::STOP;
                break;
            }
        }
        p = at;
        return taken;
    }

    // The machine of run for single-byte files with a delimiter of at most
    // one byte, going from one marked byte to the next.
    qint64 runMasked(char const* data, std::size_t count, std::size_t limit, qint64 firstUnit)
    {
        auto const* bytes = reinterpret_cast<unsigned char const*>(data);
        m_window = data;
        m_maskBase = std::size_t(-1);
        m_masks.startWindow(data, count);
        std::size_t p = 0;
        while (p < limit) {
            switch (m_state) {
            case LoadState::AT_ROW_START:
                if (!startRow(firstUnit + qint64(p)))
                    return -1;
                switch (takeRows(bytes, p, limit, count, firstUnit)) {
                case Taken::WINDOW_END:
                    continue;
                case Taken::STOP:
                    return -1;
                case Taken::MACHINE:
                    break;
                }
                m_state = LoadState::AT_FIELD_START;
                [[fallthrough]];
            case LoadState::AT_FIELD_START: {
                m_anyToken = true;
                m_cellStart = m_used;
                unsigned const b = bytes[p];
                if (int(b) == m_delimiterByte) {
                    storeCell();
                    ++p;
                    break;
                }
                if (isLineEnd(b)) {
                    storeCell();
                    endRow();
                    m_state = LoadState::AT_ROW_START;
                    p += lineEndLength(bytes, p, count);
                    break;
                }
                if (m_quotes && b == '"') {
                    appendSpan(data + p, 1);
                    m_doubledQuotes.clear();
                    m_state = LoadState::IN_QUOTED_FIELD;
                    ++p;
                    break;
                }
                m_state = LoadState::IN_FIELD;
                [[fallthrough]];
            }
            case LoadState::IN_FIELD:
                // The plain fields of a row, one after another.
                for (;;) {
                    std::size_t const stop = nextMarked<false>(p, limit);
                    appendSpan(data + p, stop - p);
                    p = stop;
                    if (p >= limit)
                        break;
                    unsigned const b = bytes[p];
                    storeCell();
                    if (int(b) == m_delimiterByte) {
                        ++p;
                        m_cellStart = m_used;
                        if (p < limit && !m_startStops[bytes[p]])
                            continue;
                        m_state = LoadState::AT_FIELD_START;
                        break;
                    }
                    endRow();
                    m_state = LoadState::AT_ROW_START;
                    p += lineEndLength(bytes, p, count);
                    break;
                }
                break;
            case LoadState::IN_QUOTED_FIELD: {
                std::size_t const stop = nextMarked<true>(p, limit);
                if (stop >= limit) {
                    appendSpan(data + p, limit - p);
                    p = limit;
                    break;
                }
                // The span and the quote that ends it.
                appendSpan(data + p, stop + 1 - p);
                m_state = LoadState::QUOTE_IN_QUOTED_FIELD;
                p = stop + 1;
                break;
            }
            case LoadState::QUOTE_IN_QUOTED_FIELD: {
                unsigned const b = bytes[p];
                if (int(b) == m_delimiterByte) {
                    storeQuotedCell();
                    m_state = LoadState::AT_FIELD_START;
                    ++p;
                } else if (isLineEnd(b)) {
                    storeQuotedCell();
                    endRow();
                    m_state = LoadState::AT_ROW_START;
                    p += lineEndLength(bytes, p, count);
                } else {
                    if (b == '"') {
                        // The second quote of a doubled pair.
                        m_doubledQuotes.push_back(static_cast<std::uint32_t>(m_used - m_cellStart));
                        m_state = LoadState::IN_QUOTED_FIELD;
                    } else {
                        // Text after the closing quote: the field goes on
                        // unquoted and keeps all its quotes.
                        m_state = LoadState::IN_FIELD;
                    }
                    appendSpan(data + p, 1);
                    ++p;
                }
                break;
            }
            }
        }
        return qint64(p);
    }

    // Stop and progress, looked at before the first character of every row.
    __attribute__((always_inline)) bool startRow(qint64 unitPos)
    {
        // Past the rows a table can number, or after a row too large to
        // store, the load stops.
        if (m_tooLarge || m_row + 1 >= c.m_maxRows) {
            m_tooLarge = true;
            return false;
        }
        ++m_row;
        if (c.quit.load(std::memory_order_relaxed))
            return false;
        qint64 const lastConsumed = m_row == 0 ? -1 : unitPos - 1;
        if (m_large && lastConsumed > m_threshold)
            reportProgress(lastConsumed);
        return true;
    }

    // Tells the owner how far the load has come, once every progress step.
    // The lock is let go also when the report fails to allocate its event.
    void reportProgress(qint64 lastConsumed)
    {
        QMutexLocker const lock(c.progressMutex);
        m_threshold += m_progressStep;
        emit c.loadProgressUpdateSignal(static_cast<int>(lastConsumed / m_progressStep),
                                        static_cast<int>(m_fileSize / kProgressReportBytes + 1),
                                        static_cast<int>(m_fileSize / kMegabyte));
        if (c.progressMutex && c.progressWaitCondition)
            c.progressWaitCondition->wait(c.progressMutex, 1);
    }

    void storeCell()
    {
        m_ends.push_back(static_cast<std::uint32_t>(m_used));
    }

    // Drops the opening and the closing quote and the second quote of every
    // doubled pair, on code-unit boundaries.
    void storeQuotedCell()
    {
        std::size_t const w = std::size_t(m_width);
        std::size_t const size = m_used - m_cellStart;
        if (size >= 2 * w) {
            char* cell = m_bytes.data() + m_cellStart;
            std::size_t out = 0;
            std::size_t in = w;
            for (std::uint32_t skip : m_doubledQuotes) {
                std::size_t const n = skip - in;
                std::memmove(cell + out, cell + in, n);
                out += n;
                in = skip + w;
            }
            std::size_t const n = size - w - in;
            std::memmove(cell + out, cell + in, n);
            out += n;
            m_used = m_cellStart + out;
        }
        m_doubledQuotes.clear();
        storeCell();
    }

    void endRow()
    {
        std::size_t count = m_ends.size();
        // A row keeps its cell count and its byte offsets in 32 bits.
        if (count > std::size_t(c.m_maxFields) || m_used > std::numeric_limits<std::uint32_t>::max()) {
            m_tooLarge = true;
            m_used = 0;
            m_ends.clear();
            return;
        }
        // Trailing empty cells are not stored but count as columns.
        if (count > std::size_t(c.m_colCount))
            c.m_colCount = static_cast<int>(count);
        while (count > 0 && m_ends[count - 1] == (count > 1 ? m_ends[count - 2] : 0u))
            --count;
        if (count > 0)
            c.m_rows.push_back(
                CellRow::fromPacked(m_bytes.data(), m_ends.data(), static_cast<int>(count), c.m_arena.get()));
        else
            c.m_rows.emplace_back();
        c.m_rowCount = m_row + 1;
        m_used = 0;
        m_ends.clear();
    }

    EditableDataContainer& c;
    int m_width;
    LegacyCharset m_legacy;
    std::vector<char> m_delimiter;
    std::vector<char> m_cr {'\r'};
    std::vector<char> m_lf {'\n'};
    std::vector<char> m_quote {'"'};
    bool m_delimiterMatches = true;
    bool m_quotes = true;
    std::array<bool, 256> m_fieldStops {};
    std::array<bool, 256> m_quotedStops {};
    std::array<bool, 256> m_shiftedFieldStops {};
    std::array<bool, 256> m_shiftedQuotedStops {};
    UnitFinder<std::uint8_t> m_fieldFinder8, m_quotedFinder8;
    bool m_plainFields = false;
    int m_delimiterByte = -1; // -1: no one-byte delimiter
    std::array<bool, 256> m_startStops {};
    UnitFinder<std::uint16_t> m_fieldFinder16, m_quotedFinder16;
    // The masked road (see runMasked) and the masks of the block it is in.
    bool m_masked = false;
    WindowMasks m_masks;
    bool m_bitInstructions = false;
    char const* m_window = nullptr;
    std::size_t m_maskBase = std::size_t(-1);
    std::uint64_t m_stopBits = 0;
    std::uint64_t m_quoteBits = 0;
    // Where takeRow cuts the row it stores; rows of more cells, or longer
    // than kMaxTakenRow, go through the machine.
    std::array<std::uint32_t, 512> m_cuts {};
    static constexpr std::size_t kMaxTakenRow = 1 << 20;
    static constexpr std::size_t kNotTaken = std::size_t(-1);
    UnitFinder<std::uint32_t> m_fieldFinder32, m_quotedFinder32;

    LoadState m_state = LoadState::AT_ROW_START;
    int m_row = -1;
    bool m_tooLarge = false;
    bool m_anyToken = false;
    // Room for the bytes of the row being read. It grows by realloc and its
    // fresh room is never cleared: a large block then moves by remapping its
    // pages instead of copying them, and only the bytes written cost memory,
    // so a single line of hundreds of megabytes costs its own size while it
    // is read rather than nearly three times that.
    class RowBytes {
    public:
        RowBytes() { grow(4096); }
        ~RowBytes() { std::free(m_data); }
        RowBytes(RowBytes const&) = delete;
        RowBytes& operator=(RowBytes const&) = delete;
        char* data() { return m_data; }
        std::size_t size() const { return m_size; }
        void grow(std::size_t size)
        {
            auto* const grown = static_cast<char*>(std::realloc(m_data, size));
            if (!grown)
                throw std::bad_alloc();
            m_data = grown;
            m_size = size;
        }

    private:
        char* m_data = nullptr;
        std::size_t m_size = 0;
    };

    // The row being read: its cells' bytes back to back in m_bytes[0, m_used)
    // and the cells' end offsets.
    RowBytes m_bytes;
    std::size_t m_used = 0;
    std::vector<std::uint32_t> m_ends;
    std::size_t m_cellStart = 0;
    std::vector<std::uint32_t> m_doubledQuotes;

    qint64 m_fileSize = 0;
    bool m_large = false;
    qint64 m_threshold = -1;
    qint64 m_progressStep = kProgressReportBytes;
};

bool EditableDataContainer::loadCSV()
{
    if (numBytesPerChar == 1) {
        if (delimiterBytes.empty())
            return loadCSVNoDelimiter();
        if (delimiterBytes.size() == 1)
            return load(Reader::SingleByte);
        return loadCSVByteSequence();
    }
    return loadCSVMultiByte();
}

bool EditableDataContainer::loadCSVByteSequence()
{
    if (delimiterBytes.empty())
        return loadCSVNoDelimiter();
    return load(Reader::ByteSequence);
}

bool EditableDataContainer::loadCSVNoDelimiter()
{
    return load(Reader::NoDelimiter);
}

bool EditableDataContainer::loadCSVMultiByte()
{
    if (delimiterBytes.empty())
        return loadCSVNoDelimiterMultiByte();
    return load(Reader::MultiByte);
}

bool EditableDataContainer::loadCSVNoDelimiterMultiByte()
{
    return load(Reader::NoDelimiterMultiByte);
}

std::int64_t EditableDataContainer::estimatedLoadBytes(qint64 fileBytes, qint64 rows)
{
    // Each row's block has a header of four bytes and rounds up to four;
    // its end offsets (one byte each in a row of at most 255 bytes) take
    // about the room of the delimiters and the line end they replace. The
    // row list holds eight bytes a row with a twentieth more reserved.
    // Measured on files of ten cells a row, a million rows and ten million:
    // the file's size and 14 to 16 bytes a row beyond it; on files of
    // one-byte lines, 14.4 (a block of eight bytes for the two of the line).
    constexpr std::int64_t bytes_per_row = 15;
    return std::max<std::int64_t>(fileBytes, 0) + std::max<std::int64_t>(rows, 0) * bytes_per_row;
}

bool EditableDataContainer::load(Reader reader)
{
    m_outOfMemory = false;
    m_readBytes = 0;
    m_shortfall = MemoryShortfall();
    // The share of the memory the load holds while it reads: the owner's,
    // claimed before the load began, or one of its own. Let go of here as the
    // load ends; the owner keeps its own until the rows are shown.
    std::shared_ptr<MemoryGuard::Claim> const claim =
        memoryClaim ? std::move(memoryClaim) : std::make_shared<MemoryGuard::Claim>();
    memoryClaim.reset();
    // The rows of the table this load replaces are freed on the disposal
    // thread: the load, weighed as taking their room, reads once they are
    // gone, so that both are never held at once.
    if (m_freedBeforeLoad > 0)
        BackgroundDisposal::waitUntilDone();
    try {
        bool const loaded = readRows(reader, *claim);
        // Stopped by its own weighing, the load ends as one the system
        // refused memory.
        if (!m_outOfMemory)
            return loaded;
    } catch (std::bad_alloc const&) {
        // Left here the reader, its buffers and the file, as the stack
        // unwound. On the load thread nothing may throw past the loader: an
        // exception there ends the process.
        m_outOfMemory = true;
    }
    // The rows read so far are freed here, and the heap trimmed, before the
    // owner hears of the failure: its message and whatever the user does
    // next need that memory back at once, not once the disposal thread has
    // got to it. A large file loads on a thread of its own, so this holds
    // nothing of the window; a small one frees little.
    m_rows = std::vector<CellRow>();
    m_arena.reset();
    HeapTrim::now();
    m_rowCount = 0;
    m_colCount = 0;
    m_lastLineUnterminated = false;
    // Nothing held, nothing more to come.
    claim->update(0, 0);
    // Without the finished signal: the owner takes the load for failed and
    // asks why (isOutOfMemory).
    return false;
}

bool EditableDataContainer::readRows(Reader reader, MemoryGuard::Claim& claim)
{
    QFile file(filepath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    rememberFileRead(file.handle());
    qint64 const size = file.size();
    m_fileSize = size;
    if (size == 0) {
        file.close();
        emit loadFinishedSignal();
        return true;
    }
    bool const large = size >= kLargeFileSize;
    if (large) {
        QMutexLocker const lock(progressMutex);
        emit startProgressUpdateSignal();
        // The owner puts up its progress display on its own thread when the
        // load lasts; the loader only gives it the moment to take the news.
        if (progressMutex && progressWaitCondition)
            progressWaitCondition->wait(progressMutex, 1);
    }

    releaseRows();
    m_lastLineUnterminated = false;
    m_tooLarge = false;
    m_arena = std::make_shared<RowArena>();
    // The rows take about the file's size: blocks are prepared from the
    // start, and the figure is made exact after the first block is read.
    if (large)
        m_arena->setExpectedBytes(std::size_t(size));
    m_rowCount = 0;
    m_colCount = 0;
    // The room the load weighs itself against as it reads, measured once and
    // less what other steps take meanwhile: in a memory cgroup an allocation
    // past it does not fail but gets the process killed.
    bool const weighed = claim.availableBytes() >= 0;
    qint64 nextWeighing = kWeighingStep;
    qint64 sampledRows = -1;

    bool const withDelimiter = reader != Reader::NoDelimiter && reader != Reader::NoDelimiterMultiByte;
    DelimitedReader parser(*this, withDelimiter, withDelimiter);
    parser.setProgress(size, large);

    std::size_t const width = std::size_t(numBytesPerChar);
    std::size_t const chunk = std::size_t(std::min(size, m_readChunkSize));
    std::size_t const carryBytes = std::size_t(parser.carryUnits()) * width + width;
    ReadBuffer buffer(std::max<std::size_t>(chunk, 8) + carryBytes + kWindowPadding);
    std::size_t const bufferData = buffer.size() - kWindowPadding;
    std::size_t held = 0; // bytes in the buffer not yet consumed
    qint64 unitPos = 0;   // file position of buffer[0], in units
    bool first = true;
    bool reservedRows = false;
    std::future<void> rowRoom;

    for (;;) {
        std::size_t const room = bufferData - held;
        qint64 const got = file.read(buffer.data() + held, qint64(std::min(room, chunk)));
        bool const atEnd = got <= 0;
        if (!atEnd)
            held += std::size_t(got);
        std::size_t start = 0;
        if (first) {
            // The mark is looked for in the file's first bytes.
            if (!atEnd && held < 4 && held < std::size_t(size))
                continue;
            first = false;
            start = std::size_t(computeTableBomOffset(buffer.data(), held, true)) / width;
        }
        std::size_t const units = held / width;
        std::size_t const keep = atEnd ? 0 : std::size_t(parser.carryUnits());
        if (units > start + keep || (atEnd && units > start)) {
            std::size_t const limit = units - keep;
            qint64 const consumed =
                parser.feed(buffer.data() + start * width, units - start, limit - start, unitPos + qint64(start));
            if (consumed < 0) {
                file.close();
                if (parser.tooLarge())
                    return refuseTooLarge();
                return false;
            }
            start += std::size_t(consumed);
        }
        if (atEnd)
            break;
        if (!reservedRows && m_rowCount > 16 && unitPos == 0 && size > qint64(chunk)) {
            // Sized from the first chunk and a sample of the whole file, so
            // that the row list does not grow by copying while a large file
            // loads. The lesser of the two: a head of short lines before long
            // ones would reserve room for rows that never come, and a sample
            // counts the line breaks inside quoted cells as rows.
            reservedRows = true;
            double const perRow = double(start * width) / m_rowCount;
            double rows = double(size) / perRow;
            sampledRows = RowSample::of(filepath).rows();
            if (sampledRows > 0)
                rows = std::min(rows, double(sampledRows));
            m_rows.reserve(std::size_t(rows * 1.05) + 16);
            rowRoom = populateRowRoom(m_rows);
            // Likewise the room the rows will take, which the arena prepares
            // ahead of need.
            m_arena->setExpectedBytes(std::size_t(double(m_arena->usedBytes()) / double(start * width) * double(size)));
        }
        if (qint64 const read = (unitPos + qint64(start)) * qint64(width); weighed && read >= nextWeighing) {
            nextWeighing = read + kWeighingStep;
            if (sampledRows < 0)
                sampledRows = RowSample::of(filepath).rows();
            if (!weighGrowth(read, size, claim, sampledRows)) {
                file.close();
                m_outOfMemory = true;
                return false;
            }
        }
        std::size_t const consumedBytes = start * width;
        std::memmove(buffer.data(), buffer.data() + consumedBytes, held - consumedBytes);
        held -= consumedBytes;
        unitPos += qint64(start);
    }
    // A UTF-16 or UTF-32 file may end in part of a code unit.
    std::size_t const wholeBytes = held / width * width;
    if (held > wholeBytes
        && !parser.appendTail(buffer.data() + wholeBytes, held - wholeBytes, unitPos + qint64(held / width))) {
        file.close();
        if (parser.tooLarge())
            return refuseTooLarge();
        return false;
    }
    parser.finish();
    file.close();
    m_arena->dropPrepared();
    if (parser.tooLarge())
        return refuseTooLarge();
    // What is left to come is the display's share of the rows.
    std::int64_t const heldNow = heldBytes();
    m_readBytes = heldNow + std::int64_t(m_rows.size()) * kShownRowBytes;
    claim.update(m_readBytes, heldNow);
    emit loadFinishedSignal();
    return true;
}

std::int64_t EditableDataContainer::heldBytes() const
{
    return std::int64_t(m_arena ? m_arena->usedBytes() : 0)
        + std::int64_t(m_rows.capacity()) * std::int64_t(sizeof(CellRow));
}

bool EditableDataContainer::weighGrowth(qint64 read, qint64 size, MemoryGuard::Claim& claim, qint64 sampledRows)
{
    if (read <= 0 || size <= 0)
        return true;
    double const rows = double(m_rows.size());
    double const held =
        double(m_arena ? m_arena->usedBytes() : 0) + rows * double(std::int64_t(sizeof(CellRow)) + kShownRowBytes);
    // The rest of the file is taken to cost what the part read did, byte for
    // byte, or what the sample of the whole file told if that is less: a
    // head of short lines before long ones is not the rest. A part read that
    // costs more than the sample told (short lines that the sample missed)
    // counts whole all the same, and stops the load once it cannot fit.
    double rate = held / double(read);
    double rowRate = rows / double(read);
    if (sampledRows >= 0) {
        rate = std::min(rate, double(estimatedShownLoadBytes(size, sampledRows)) / double(size));
        rowRate = std::min(rowRate, double(sampledRows) / double(size));
    }
    double const rest = double(std::max<qint64>(size - read, 0));
    double const expectedRows = rows + rest * rowRate;
    double needed = held + rest * rate;
    // The row list holds what it reserved beyond the rows; one that has to
    // grow holds its old room beside the new while it copies.
    double const capacity = double(m_rows.capacity());
    if (expectedRows > capacity)
        needed += expectedRows * double(sizeof(CellRow));
    else
        needed += (capacity - expectedRows) * double(sizeof(CellRow));
    // Other steps count the whole; a load that replaces a table needs room
    // for what it adds beyond the rows it freed. (A fresh load weighs its
    // rows as it reads, the margin kept beside them covering its buffers.)
    claim.update(std::int64_t(needed), heldBytes());
    std::int64_t const room = claim.availableBytes();
    auto weighed = [this, size](std::int64_t bytes) {
        return m_freedBeforeLoad > 0 ? weighedLoadBytes(bytes, m_roomGivenBack, size) : bytes;
    };
    if (MemoryGuard::fits(weighed(std::int64_t(needed)), room))
        return true;
    // Stopped on the lesser figure; told with what the whole file takes at
    // the cost of what was read, the one cost the load has seen for itself
    // (a sample that missed the rows it met would tell far less). The rows
    // stay the lesser figure: they only judge whether the file fits
    // read-only, which a part denser than the rest must not deny.
    double const rowsAtReadRate = std::max(expectedRows, rows / double(read) * double(size));
    double projected = held / double(read) * double(size);
    if (rowsAtReadRate > capacity)
        projected += rowsAtReadRate * double(sizeof(CellRow));
    else
        projected += (capacity - rowsAtReadRate) * double(sizeof(CellRow));
    // A load that replaces a table tells what it adds beyond it, which is
    // what the room was weighed against.
    m_shortfall = {weighed(std::int64_t(std::max(needed, projected))), room, qint64(expectedRows)};
    return false;
}

bool EditableDataContainer::refuseTooLarge()
{
    // Refused whole rather than shown cut short: the load ends with an empty
    // table, and the owner learns why from isTooLarge.
    m_tooLarge = true;
    releaseRows();
    m_rows.shrink_to_fit();
    m_arena.reset();
    m_rowCount = 0;
    m_colCount = 0;
    m_lastLineUnterminated = false;
    emit loadFinishedSignal();
    return false;
}
