#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <QtCore/QtGlobal>

#include "legacycharset.h"
#include "stopmasks.h"
#include "unitfinder.h"

// The characters a read-only scan looks for, as code units of the file's
// encoding. Built once per scan from the container's settings.
struct FieldScanKeys {
    std::vector<char> delimiter; // empty: every row is one field
    std::vector<char> cr {'\r'};
    std::vector<char> lf {'\n'};
    std::vector<char> quote {'"'};
    bool quotes = true;          // a field may open with a quote
    bool recordSeparator = true; // RS ends a row (single-byte encodings only)
    // Rows and fields per row a scan can number; a file with more stops the
    // scan (see FieldScanner::tooLarge). Lowered only by tests.
    int maxRows = std::numeric_limits<int>::max();
    int maxFields = std::numeric_limits<int>::max();
    // Single-byte scans: the encoding whose multi-byte characters hide the
    // bytes inside them, as the editable loader reads them.
    EncodingType encoding = EncodingType::UTF_8;
    // Whether the scan compares sixteen bytes at a time where the processor
    // allows, and hands a sink that takes them the plain fields of a block
    // at once; off only in tests, which compare the two.
    bool vector = true;
};

// The field grammar of a delimited file, run over code units of type Unit
// (1, 2 or 4 bytes). It finds exactly the rows and fields the editable loader
// finds: one delimiter (a byte, a code unit or a byte sequence), quoted fields
// with doubled quotes, text after a closing quote continuing the field, and
// CR, LF, CR LF and (single-byte) RS as line ends. In the legacy multi-byte
// encodings it looks for them only where a character begins, and every field
// starts outside ISO 2022-JP's double-byte sets.
//
// The scanner only reports positions; the sink decides what to keep:
//   bool rowStart(qint64 lastConsumed)             false: stop (cancelled)
//   void fieldStart(int row, int col, qint64 pos)
//   bool fieldEnd(int row, int col, qint64 end)    false: stop (done)
//   bool rowEnd(int row, int fields, qint64 term)  false: stop (done)
// A sink whose fieldEnd keeps nothing and never stops may also offer
//   bool plainRun(std::uint64_t delimiters, std::uint64_t lineFeeds,
//                 qint64 blockPos, int& row, int& col)
// for the delimiters and LF line ends at blockPos + i for each set bit i of
// a 64-byte block, each followed by a field that is not quoted: it does what
// the calls above would do for each in turn and moves the row and the column
// on as they would (false: stop, cancelled). The fast scan then takes the
// plain fields of a file a block at a time.
// Positions are absolute, in code units. The state carries from one window to
// the next; a window's caller keeps carryUnits() units back (except at the end
// of the data) so that no token is cut in two.
//
// A plain value type used on one thread at a time.
template <typename Unit, typename Sink> class FieldScanner {
public:
    enum class State { ROW_START, FIELD_START, IN_FIELD, IN_QUOTED, QUOTE_IN_QUOTED };

    FieldScanner(FieldScanKeys const& keys, Sink& sink)
        : m_sink(sink)
        , m_delimiter(keys.delimiter)
        , m_quotes(keys.quotes)
        , m_legacy(sizeof(Unit) == 1 ? keys.encoding : EncodingType::UTF_8)
        , m_maxRows(keys.maxRows)
        , m_maxFields(keys.maxFields)
    {
        if constexpr (sizeof(Unit) == 1) {
            m_rs = keys.recordSeparator;
            auto mark = [](std::array<bool, 256>& table, unsigned char b) { table[b] = true; };
            m_fieldStops.fill(false);
            m_quotedStops.fill(false);
            if (!m_delimiter.empty())
                mark(m_fieldStops, static_cast<unsigned char>(m_delimiter[0]));
            mark(m_fieldStops, '\r');
            mark(m_fieldStops, '\n');
            if (m_rs)
                mark(m_fieldStops, 0x1E);
            std::uint8_t stops[4];
            std::size_t n = 0;
            if (!m_delimiter.empty())
                stops[n++] = static_cast<std::uint8_t>(m_delimiter[0]);
            stops[n++] = '\r';
            stops[n++] = '\n';
            if (m_rs)
                stops[n++] = 0x1E;
            m_fieldFinder.set(stops, n);
            m_masks.set(stops, n, '"', m_quotes);
            m_masks.setVector(keys.vector);
            if (m_delimiter.size() > 1) {
                // A delimiter of several bytes is a token of its own, also
                // inside a quoted field, and hides any quote within it.
                std::uint8_t const quotedStops[] = {'"', static_cast<std::uint8_t>(m_delimiter[0]), '\r'};
                m_quotedFinder.set(quotedStops, 3);
            } else {
                std::uint8_t const quote = '"';
                m_quotedFinder.set(&quote, 1);
            }
            mark(m_quotedStops, '"');
            if (m_delimiter.size() > 1) {
                mark(m_quotedStops, static_cast<unsigned char>(m_delimiter[0]));
                mark(m_quotedStops, '\r');
            }
            // The plain-field loop looks at single bytes, which legacy
            // multi-byte characters can hide.
            m_plainFields = m_delimiter.size() == 1 && !m_legacy.isActive();
            m_plainBulk = kBulkSink && keys.vector && m_plainFields;
            if (m_plainFields) {
                m_delimiterByte = static_cast<unsigned char>(m_delimiter[0]);
                m_startStops = m_fieldStops;
                if (m_quotes)
                    m_startStops['"'] = true;
            }
            if (m_legacy.isActive()) {
                for (int b = 0; b < 256; ++b) {
                    if (m_legacy.opensSequence(static_cast<unsigned char>(b))) {
                        m_fieldStops[b] = true;
                        m_quotedStops[b] = true;
                    }
                }
            }
            // While ISO 2022-JP has a double-byte set shifted in, printable
            // bytes are halves of characters and never end anything.
            m_shiftedFieldStops = m_fieldStops;
            m_shiftedQuotedStops = m_quotedStops;
            for (int b = 0x21; b <= 0x7E; ++b) {
                m_shiftedFieldStops[b] = false;
                m_shiftedQuotedStops[b] = false;
            }
        } else {
            m_delimiterMatches = m_delimiter.size() == sizeof(Unit);
            m_d = unitOf(m_delimiter);
            m_cr = unitOf(keys.cr);
            m_lf = unitOf(keys.lf);
            m_q = unitOf(keys.quote);
            if (m_delimiterMatches) {
                Unit const stops[] = {m_d, m_cr, m_lf};
                m_fieldFinder.set(stops, 3);
            } else {
                Unit const stops[] = {m_cr, m_lf};
                m_fieldFinder.set(stops, 2);
            }
            m_quotedFinder.set(&m_q, 1);
        }
        m_fieldFinder.setVector(keys.vector);
        m_quotedFinder.setVector(keys.vector);
    }

    // Starts at the first field of the row after `row` (a whole file).
    void startAtRow(int row)
    {
        m_state = State::ROW_START;
        m_row = row;
        m_col = -1;
        m_legacy.reset();
    }

    // Starts at the start of field (row, col) (a strip from a checkpoint).
    void startAtField(int row, int col)
    {
        m_state = State::FIELD_START;
        m_row = row;
        m_col = col;
        m_anyToken = true;
        m_legacy.reset();
    }

    int carryUnits() const
    {
        int longest = 2; // CR LF
        if constexpr (sizeof(Unit) == 1) {
            longest = std::max<int>(longest, static_cast<int>(m_delimiter.size()));
            if (m_legacy.isActive())
                longest = std::max(longest, LegacyCharset::kMaxSequence);
        }
        return longest - 1;
    }

    bool sawAnyToken() const { return m_anyToken; }
    // Whether the scan stopped because the data holds more rows, or a row
    // more fields, than an int can number.
    bool tooLarge() const { return m_tooLarge; }
    State state() const { return m_state; }

    // Scans units [0, count) of data, taking tokens at positions below limit.
    // Returns the units consumed, or -1 when the sink stopped the scan.
    qint64 run(char const* data, std::size_t count, std::size_t limit, qint64 base)
    {
        std::size_t p = 0;
        std::size_t length = 1;
        // The marks of the last window belong to other bytes now.
        m_maskBase = kNoMask;
        while (p < limit) {
            switch (m_state) {
            case State::ROW_START:
                if (!beginRow(base + qint64(p) - 1))
                    return -1;
                m_state = State::FIELD_START;
                [[fallthrough]];
            case State::FIELD_START: {
                m_anyToken = true;
                // Every field begins in ASCII, as each cell is decoded on its
                // own; so a strip can start at any field.
                m_legacy.reset();
                m_sink.fieldStart(m_row, m_col, base + qint64(p));
                Kind const kind = classify(data, p, count, length);
                if (kind == Kind::DELIMITER) {
                    if (!m_sink.fieldEnd(m_row, m_col, base + qint64(p)))
                        return -1;
                    if (!nextColumn())
                        return -1;
                } else if (kind == Kind::LINE_END) {
                    if (!endRow(base + qint64(p)))
                        return -1;
                } else {
                    m_state = kind == Kind::QUOTE ? State::IN_QUOTED : State::IN_FIELD;
                }
                p += length;
                break;
            }
            case State::IN_FIELD: {
                if constexpr (sizeof(Unit) == 1) {
                    if (m_plainFields) {
                        int const taken = takePlainFields(data, p, count, limit, base);
                        if (taken < 0)
                            return -1;
                        if (taken == 0)
                            break;
                        // On a CR or an RS: a line end, CR LF taken whole.
                        classify(data, p, count, length);
                        if (!endRow(base + qint64(p)))
                            return -1;
                        p += length;
                        break;
                    }
                }
                p = scan(data, p, limit, false);
                if (p >= limit)
                    break;
                Kind const kind = classify(data, p, count, length);
                if (kind == Kind::DELIMITER) {
                    if (!m_sink.fieldEnd(m_row, m_col, base + qint64(p)))
                        return -1;
                    if (!nextColumn())
                        return -1;
                    m_state = State::FIELD_START;
                } else if (kind == Kind::LINE_END) {
                    if (!endRow(base + qint64(p)))
                        return -1;
                }
                p += length;
                break;
            }
            case State::IN_QUOTED: {
                p = scan(data, p, limit, true);
                if (p >= limit)
                    break;
                if (classify(data, p, count, length) == Kind::QUOTE)
                    m_state = State::QUOTE_IN_QUOTED;
                p += length;
                break;
            }
            case State::QUOTE_IN_QUOTED: {
                Kind const kind = classify(data, p, count, length);
                if (kind == Kind::DELIMITER) {
                    if (!m_sink.fieldEnd(m_row, m_col, base + qint64(p)))
                        return -1;
                    if (!nextColumn())
                        return -1;
                    m_state = State::FIELD_START;
                } else if (kind == Kind::LINE_END) {
                    if (!endRow(base + qint64(p)))
                        return -1;
                } else {
                    // A doubled quote goes back inside the quotes; any other
                    // text after the closing quote continues the field.
                    m_state = kind == Kind::QUOTE ? State::IN_QUOTED : State::IN_FIELD;
                }
                p += length;
                break;
            }
            }
        }
        return qint64(p);
    }

    // The end of the data at position end: the last field ends there without
    // a line end. A delimiter just before the end opens a last, empty field,
    // as it does before a line end. Returns false when the sink stopped.
    bool finish(qint64 end)
    {
        if (m_state == State::ROW_START)
            return true;
        if (m_state == State::FIELD_START)
            m_sink.fieldStart(m_row, m_col, end);
        if (!m_sink.fieldEnd(m_row, m_col, end))
            return false;
        m_state = State::ROW_START;
        return m_sink.rowEnd(m_row, m_col + 1, end);
    }

    // The end of data whose last code unit, at position end, is cut short
    // (a UTF-16 or UTF-32 file of an odd length): that part of a unit is
    // text of the field it follows, or opens a field of its own after a
    // delimiter or a line end, and the data ends at end + 1. Returns false
    // when the sink stopped.
    bool finishAfterPartialUnit(qint64 end)
    {
        switch (m_state) {
        case State::ROW_START:
            if (!beginRow(end - 1))
                return false;
            [[fallthrough]];
        case State::FIELD_START:
            m_anyToken = true;
            m_sink.fieldStart(m_row, m_col, end);
            m_state = State::IN_FIELD;
            break;
        case State::QUOTE_IN_QUOTED:
            // Text after the closing quote, as any other unit there.
            m_state = State::IN_FIELD;
            break;
        case State::IN_FIELD:
        case State::IN_QUOTED:
            break;
        }
        return finish(end + 1);
    }

private:
    enum class Kind { DELIMITER, LINE_END, QUOTE, OTHER };

    static Unit unitAt(char const* data, std::size_t i)
    {
        Unit u;
        std::memcpy(&u, data + i * sizeof(Unit), sizeof(Unit));
        return u;
    }

    static Unit unitOf(std::vector<char> const& bytes)
    {
        Unit u = 0;
        if (bytes.size() == sizeof(Unit))
            std::memcpy(&u, bytes.data(), sizeof(Unit));
        return u;
    }

    // With a one-byte delimiter, the unquoted fields of a row follow one
    // another in one loop, without going back through the machine for every
    // field; so do rows that end in LF and start with plain text. Returns 1
    // at any other line end (p on it, still in the field), 0 when the window
    // ran out or the next field does not start with plain text (the state
    // says which), -1 when the sink stopped.
    int takePlainFields(char const* data, std::size_t& p, std::size_t count, std::size_t limit, qint64 base)
    {
        auto const* bytes = reinterpret_cast<unsigned char const*>(data);
        for (;;) {
            if constexpr (kBulkSink) {
                if (m_plainBulk && !takeBlockStops(data, p, count, limit, base))
                    return -1;
            }
            p = nextStop(data, p, count, limit);
            if (p >= limit)
                return 0;
            if (bytes[p] != m_delimiterByte) {
                if (bytes[p] != '\n')
                    return 1;
                // The steps of the machine for LF, the row start and the
                // first field's start, in the same order.
                if (!endRow(base + qint64(p)))
                    return -1;
                ++p;
                if (p >= limit || startsNonPlainField(bytes, p))
                    return 0;
                if (!beginRow(base + qint64(p) - 1))
                    return -1;
                m_state = State::IN_FIELD;
                m_sink.fieldStart(m_row, m_col, base + qint64(p));
                continue;
            }
            if (!m_sink.fieldEnd(m_row, m_col, base + qint64(p)))
                return -1;
            if (!nextColumn())
                return -1;
            ++p;
            if (p >= limit || startsNonPlainField(bytes, p)) {
                m_state = State::FIELD_START;
                return 0;
            }
            m_sink.fieldStart(m_row, m_col, base + qint64(p));
        }
    }

    // The first stop (delimiter, CR, LF, RS) from p below limit, or limit.
    // The stops of a block of 64 bytes are marked in one go and kept, so
    // that the fields of a row go by counting bits: a field costs no compare
    // of its own and no branch on its length. The last bytes of the data,
    // short of a whole block, are searched as they come.
    std::size_t nextStop(char const* data, std::size_t p, std::size_t count, std::size_t limit)
    {
        std::size_t block = p & ~(StopMasks::kBlock - 1);
        for (;;) {
            if (block + StopMasks::kBlock > count)
                return m_fieldFinder.find(data, p, limit);
            if (block != m_maskBase)
                markBlock(data, block);
            std::uint64_t const bits = m_stopBits & (~std::uint64_t(0) << (p - block));
            if (bits != 0) {
                std::size_t const at = block + std::size_t(std::countr_zero(bits));
                return at < limit ? at : limit;
            }
            block += StopMasks::kBlock;
            p = block;
            if (block >= limit)
                return limit;
        }
    }

    void markBlock(char const* data, std::size_t block)
    {
        if (m_plainBulk) {
            StopMasks::Split marks;
            m_masks.split(data + block, marks);
            m_stopBits = marks.stops;
            m_delimiterBits = marks.first;
            m_lineFeedBits = marks.lineFeeds;
            m_quoteBits = marks.quotes;
            m_startBits = marks.stops | marks.quotes;
        } else {
            std::uint64_t quotes = 0;
            m_masks.block(data + block, m_stopBits, quotes);
            m_startBits = m_stopBits | quotes;
        }
        m_maskBase = block;
    }

    // Within a field whose start is reported, takes the delimiters and LF
    // line ends from p on a block at a time: the sink hears of all those of
    // a block at once, by their bits. It leaves to the loop that takes one
    // stop at a time the first stop that needs more: a CR or an RS, a stop
    // before a quote (a quoted field may open there), a stop at the last
    // position below the limit, and every stop near the row and field
    // limits, which that loop checks one at a time. On return p is in a
    // field whose start is reported. False when the sink stopped the scan.
    bool takeBlockStops(char const* data, std::size_t& p, std::size_t count, std::size_t limit, qint64 base)
    {
        constexpr std::size_t kBlock = StopMasks::kBlock;
        constexpr int kMostStops = int(kBlock);
        int const rowBound = m_maxRows - kMostStops;
        int const colBound = m_maxFields - kMostStops;
        // Kept in registers through the loop, and given back on the way out.
        int row = m_row;
        int col = m_col;
        std::size_t at = p;
        StopMasks::Split marks {m_stopBits, m_delimiterBits, m_lineFeedBits, m_quoteBits};
        std::size_t marked = m_maskBase;
        bool going = true;
        for (;;) {
            std::size_t const block = at & ~(kBlock - 1);
            if (at >= limit || block + kBlock > count || row >= rowBound || col >= colBound)
                break;
            if (block != marked) {
                m_masks.split(data + block, marks);
                marked = block;
            }
            std::size_t const end = std::min(block + kBlock, limit);
            unsigned const to = unsigned(end - block); // 1 to 64
            std::uint64_t const below = to == kBlock ? ~std::uint64_t(0) : (std::uint64_t(1) << to) - 1;
            std::uint64_t const stops = marks.stops & below & (~std::uint64_t(0) << (at - block));
            // The field after a stop on the block's last byte starts in the
            // next block, whose first byte is read here.
            bool const lastHeld = end == limit || (m_quotes && data[end] == '"');
            std::uint64_t const held = (stops & ~(marks.first | marks.lineFeeds)) | (stops & (marks.quotes >> 1))
                | (lastHeld ? stops & (std::uint64_t(1) << (to - 1)) : 0);
            std::uint64_t const taken = held != 0 ? stops & ((held & (0 - held)) - 1) : stops;
            if (taken != 0) {
                if (!m_sink.plainRun(taken & marks.first, taken & marks.lineFeeds, base + qint64(block), row, col)) {
                    going = false;
                    break;
                }
                at = block + kBlock - std::size_t(std::countl_zero(taken));
            }
            if (held != 0)
                break;
            // The field runs on to the end of the block, or of the window.
            at = end;
            if (end == limit)
                break;
        }
        p = at;
        m_row = row;
        m_col = col;
        if (marked != m_maskBase) {
            m_maskBase = marked;
            m_stopBits = marks.stops;
            m_delimiterBits = marks.first;
            m_lineFeedBits = marks.lineFeeds;
            m_quoteBits = marks.quotes;
            m_startBits = marks.stops | marks.quotes;
        }
        return going;
    }

    // Counts a new row and tells the sink where it starts; false when the
    // table would grow past its row limit or the sink stops the scan.
    bool beginRow(qint64 start)
    {
        if (m_row + 1 >= m_maxRows) {
            m_tooLarge = true;
            return false;
        }
        ++m_row;
        m_col = 0;
        return m_sink.rowStart(start);
    }

    bool startsNonPlainField(unsigned char const* bytes, std::size_t p) const
    {
        std::size_t const at = p - m_maskBase;
        if (m_maskBase != kNoMask && at < StopMasks::kBlock)
            return (m_startBits >> at) & 1;
        return m_startStops[bytes[p]];
    }

    bool nextColumn()
    {
        if (m_col + 1 >= m_maxFields) {
            m_tooLarge = true;
            return false;
        }
        ++m_col;
        return true;
    }

    bool endRow(qint64 terminator)
    {
        if (!m_sink.fieldEnd(m_row, m_col, terminator))
            return false;
        m_state = State::ROW_START;
        return m_sink.rowEnd(m_row, m_col + 1, terminator);
    }

    // Not const: a character of ISO 2022-JP may move the shift state.
    Kind classify(char const* data, std::size_t p, std::size_t count, std::size_t& length)
    {
        length = 1;
        if constexpr (sizeof(Unit) == 1) {
            auto const b = static_cast<unsigned char>(data[p]);
            if (m_legacy.isShifted() && b >= 0x21 && b <= 0x7E)
                return Kind::OTHER;
            if (!m_delimiter.empty() && b == static_cast<unsigned char>(m_delimiter[0])
                && (m_delimiter.size() == 1
                    || (p + m_delimiter.size() <= count
                        && std::memcmp(data + p, m_delimiter.data(), m_delimiter.size()) == 0))) {
                length = m_delimiter.size();
                return Kind::DELIMITER;
            }
            if (m_legacy.isActive() && m_legacy.opensSequence(b)) {
                length =
                    std::size_t(m_legacy.sequenceLength(reinterpret_cast<unsigned char const*>(data) + p, count - p));
                return Kind::OTHER;
            }
            if (b == '\r') {
                if (p + 1 < count && data[p + 1] == '\n')
                    length = 2;
                return Kind::LINE_END;
            }
            if (b == '\n' || (m_rs && b == 0x1E))
                return Kind::LINE_END;
            if (b == '"' && m_quotes)
                return Kind::QUOTE;
            return Kind::OTHER;
        } else {
            Unit const u = unitAt(data, p);
            if (m_delimiterMatches && u == m_d)
                return Kind::DELIMITER;
            if (u == m_cr) {
                if (p + 1 < count && unitAt(data, p + 1) == m_lf)
                    length = 2;
                return Kind::LINE_END;
            }
            if (u == m_lf)
                return Kind::LINE_END;
            if (m_quotes && u == m_q)
                return Kind::QUOTE;
            return Kind::OTHER;
        }
    }

    // The first position from p below limit whose unit may end the run the
    // scanner is in (an unquoted or a quoted field).
    std::size_t scan(char const* data, std::size_t p, std::size_t limit, bool quoted) const
    {
        if constexpr (sizeof(Unit) == 1) {
            if (m_legacy.isActive()) {
                // Legacy multi-byte text: bytes that open a character hide
                // what follows, and while ISO 2022-JP is shifted in printable
                // bytes are halves of characters.
                auto const* bytes = reinterpret_cast<unsigned char const*>(data);
                bool const shifted = m_legacy.isShifted();
                std::array<bool, 256> const& stops = quoted ? (shifted ? m_shiftedQuotedStops : m_quotedStops)
                                                            : (shifted ? m_shiftedFieldStops : m_fieldStops);
                while (p < limit && !stops[bytes[p]])
                    ++p;
                return p;
            }
        }
        return quoted ? m_quotedFinder.find(data, p, limit) : m_fieldFinder.find(data, p, limit);
    }

    Sink& m_sink;
    std::vector<char> m_delimiter;
    bool m_quotes = true;
    LegacyCharset m_legacy;
    bool m_rs = false;
    bool m_delimiterMatches = false;
    Unit m_d = 0, m_cr = 0, m_lf = 0, m_q = 0;
    std::array<bool, 256> m_fieldStops {};
    std::array<bool, 256> m_startStops {}; // bytes that end a field or open a quoted one
    UnitFinder<Unit> m_fieldFinder;
    UnitFinder<Unit> m_quotedFinder;
    bool m_plainFields = false;
    unsigned char m_delimiterByte = 0;
    // The stops of the block of data at m_maskBase, for takePlainFields.
    static constexpr std::size_t kNoMask = std::numeric_limits<std::size_t>::max();
    StopMasks m_masks;
    std::size_t m_maskBase = kNoMask;
    std::uint64_t m_stopBits = 0;
    std::uint64_t m_startBits = 0; // the stops and, where fields may be quoted, the quotes
    // For the fast scan, the block's stops told apart.
    std::uint64_t m_delimiterBits = 0;
    std::uint64_t m_lineFeedBits = 0;
    std::uint64_t m_quoteBits = 0;
    static constexpr bool kBulkSink = requires(Sink & sink, int& line)
    {
        sink.plainRun(std::uint64_t(0), std::uint64_t(0), qint64(0), line, line);
    };
    // Whether takePlainFields counts bits (the fast scan, for a sink that
    // takes runs of fields).
    bool m_plainBulk = false;
    std::array<bool, 256> m_quotedStops {};
    std::array<bool, 256> m_shiftedFieldStops {};
    std::array<bool, 256> m_shiftedQuotedStops {};

    State m_state = State::ROW_START;
    int m_maxRows;
    int m_maxFields;
    bool m_tooLarge = false;
    int m_row = -1;
    int m_col = -1;
    bool m_anyToken = false;
};
