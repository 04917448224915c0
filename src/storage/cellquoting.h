#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "abstractdatacontainer.h"
#include "legacycharset.h"
#include "unitfinder.h"

// The quoting test and cell writer that both containers use when they write a
// delimited file: whether a cell must be quoted under a parsing standard, and
// writing it with its quotes doubled.
namespace CellQuoting {

// What a cell holds of the characters that decide its quoting.
struct CellScan {
    bool delimiter = false;
    bool quote = false;
    bool lineBreak = false;       // CR or LF
    bool recordSeparator = false; // RS, single-byte encodings only
    bool startsWithQuote = false;
    // Ends with the start of the delimiter, so that the delimiter written
    // after it would be found earlier (also counted in delimiter).
    bool delimiterAtEnd = false;
    bool endsShifted = false; // ISO 2022-JP: ends with a double-byte set shifted in
};

enum ByteClass : unsigned char { QUOTE = 1, BREAK = 2, RS = 4, DELIM = 8 };

// Finds the characters that decide quoting, only where a character (or a code
// unit) begins, so that bytes inside a multi-byte character or a UTF-16/32
// code unit never count as a quote, delimiter or line break.
class CellScanner {
public:
    CellScanner(EncodingType encoding, int width, std::vector<char> const& delimiter,
                std::vector<char> const& quoteUnit, std::vector<char> const& crUnit, std::vector<char> const& lfUnit)
        : m_width(width)
        , m_encoding(encoding)
        , m_delimiter(delimiter)
        , m_quote(quoteUnit)
        , m_cr(crUnit)
        , m_lf(lfUnit)
    {
        m_classes.fill(0);
        m_classes[static_cast<unsigned char>('"')] |= QUOTE;
        m_classes[static_cast<unsigned char>('\r')] |= BREAK;
        m_classes[static_cast<unsigned char>('\n')] |= BREAK;
        m_classes[0x1E] |= RS;
        if (!m_delimiter.empty())
            m_classes[static_cast<unsigned char>(m_delimiter[0])] |= DELIM;
        m_legacy = LegacyCharset(encoding).isActive();
        std::uint8_t const keys[] = {'"', '\r', '\n', 0x1E,
                                     static_cast<std::uint8_t>(m_delimiter.empty() ? '"' : m_delimiter[0])};
        m_anyKey.set(keys, 5);
        // The lengths k for which the delimiter read from its k-th byte on
        // starts again with itself ("||" and "::" for k = 1, "-|-" for k = 2):
        // a cell ending in the delimiter's first k bytes would run into the
        // delimiter written after it, which a reader would then find k bytes
        // too early.
        std::size_t const n = m_delimiter.size();
        for (std::size_t k = 1; k < n; ++k) {
            if (std::memcmp(m_delimiter.data() + k, m_delimiter.data(), n - k) == 0)
                m_periods.push_back(k);
        }
    }

    // Whether text, in a single-byte encoding without multi-byte characters,
    // holds no quote, line break, record separator or delimiter byte, so that
    // none of its cells needs quotes or doubling.
    bool isPlain(std::string_view text) const
    {
        return m_width == 1 && !m_legacy && m_anyKey.find(text.data(), 0, text.size()) == text.size();
    }

    CellScan scan(std::string_view cell) const
    {
        CellScan result;
        if (cell.empty())
            return result;
        if (m_width > 1) {
            std::size_t const w = std::size_t(m_width);
            result.startsWithQuote = unitIs(cell, 0, m_quote);
            for (std::size_t i = 0; i + w <= cell.size(); i += w) {
                if (unitIs(cell, i, m_quote))
                    result.quote = true;
                else if (unitIs(cell, i, m_cr) || unitIs(cell, i, m_lf))
                    result.lineBreak = true;
                if (!result.delimiter && delimiterAt(cell, i))
                    result.delimiter = true;
            }
            return result;
        }
        result.startsWithQuote = cell[0] == '"';
        if (!m_legacy) {
            // Most cells hold none of these characters.
            if (m_anyKey.find(cell.data(), 0, cell.size()) == cell.size())
                return result;
            unsigned char seen = 0;
            for (char ch : cell)
                seen |= m_classes[static_cast<unsigned char>(ch)];
            result.quote = seen & QUOTE;
            result.lineBreak = seen & BREAK;
            result.recordSeparator = seen & RS;
            if (seen & DELIM)
                result.delimiter = m_delimiter.size() == 1
                    || cell.find(std::string_view(m_delimiter.data(), m_delimiter.size())) != std::string_view::npos;
            result.delimiterAtEnd = (seen & DELIM) && endsInDelimiterStartRaw(cell);
            result.delimiter = result.delimiter || result.delimiterAtEnd;
            return result;
        }
        // A reader of these encodings looks for the delimiter only where a
        // character begins: a trail byte equal to the delimiter's first byte
        // ("|" in Shift-JIS or Big5 before "||") neither ends the cell early
        // nor asks for quotes.
        std::size_t lastStart = cell.size();
        walkCharacters(
            cell,
            [&](std::size_t i, bool singleByte) {
                if (singleByte) {
                    unsigned char const cls = m_classes[static_cast<unsigned char>(cell[i])];
                    result.quote |= (cls & QUOTE) != 0;
                    result.lineBreak |= (cls & BREAK) != 0;
                    result.recordSeparator |= (cls & RS) != 0;
                } else {
                    lastStart = i;
                }
                if (!m_delimiter.empty() && cell[i] == m_delimiter[0]) {
                    if (delimiterAt(cell, i))
                        result.delimiter = true;
                    else if (endsInDelimiterStartAt(cell, i))
                        result.delimiterAtEnd = true;
                }
            },
            &result.endsShifted);
        result.delimiterAtEnd = result.delimiterAtEnd || swallowsDelimiter(cell, lastStart);
        result.delimiter = result.delimiter || result.delimiterAtEnd;
        return result;
    }

    // Whether the delimiter written after the text would be found where the
    // text's end runs into it, as scan's delimiterAtEnd (single-byte
    // encodings only; a multi-unit delimiter is never read in UTF-16 and
    // UTF-32).
    bool endsInDelimiterStart(std::string_view text) const
    {
        if (m_width > 1 || m_periods.empty() || text.empty())
            return false;
        if (!m_legacy)
            return endsInDelimiterStartRaw(text);
        bool found = false;
        walkCharacters(
            text,
            [&](std::size_t i, bool) {
                found = found || (text[i] == m_delimiter[0] && endsInDelimiterStartAt(text, i));
            },
            nullptr);
        return found;
    }

    // Writes the cell at w with every quote character doubled; returns the
    // end of what it wrote, at most twice the cell's size.
    char* writeDoubled(char* w, std::string_view cell) const
    {
        auto put = [&w](char const* from, std::size_t n) {
            if (n)
                std::memcpy(w, from, n);
            w += n;
        };
        if (m_width > 1) {
            std::size_t const width = std::size_t(m_width);
            for (std::size_t i = 0; i < cell.size(); i += width) {
                std::size_t const n = std::min(width, cell.size() - i);
                put(cell.data() + i, n);
                if (n == width && unitIs(cell, i, m_quote))
                    put(cell.data() + i, n);
            }
            return w;
        }
        if (!m_legacy) {
            std::size_t from = 0;
            for (;;) {
                std::size_t const q = cell.find('"', from);
                if (q == std::string_view::npos) {
                    put(cell.data() + from, cell.size() - from);
                    return w;
                }
                put(cell.data() + from, q + 1 - from);
                *w++ = '"';
                from = q + 1;
            }
        }
        std::size_t from = 0;
        walkCharacters(
            cell,
            [&](std::size_t i, bool singleByte) {
                if (singleByte && cell[i] == '"') {
                    put(cell.data() + from, i + 1 - from);
                    *w++ = '"';
                    from = i + 1;
                }
            },
            nullptr);
        put(cell.data() + from, cell.size() - from);
        return w;
    }

private:
    bool unitIs(std::string_view cell, std::size_t i, std::vector<char> const& unit) const
    {
        return !unit.empty() && i + unit.size() <= cell.size()
            && std::memcmp(cell.data() + i, unit.data(), unit.size()) == 0;
    }

    // Whether the cell ends with the start of the delimiter in a way that the
    // delimiter written after it would be found earlier (see m_periods).
    bool endsInDelimiterStartRaw(std::string_view cell) const
    {
        for (std::size_t k : m_periods) {
            if (cell.size() >= k && std::memcmp(cell.data() + cell.size() - k, m_delimiter.data(), k) == 0)
                return true;
        }
        return false;
    }

    // The same for the bytes from i to the end of the cell only.
    bool endsInDelimiterStartAt(std::string_view cell, std::size_t i) const
    {
        std::size_t const k = cell.size() - i;
        return std::find(m_periods.begin(), m_periods.end(), k) != m_periods.end()
            && std::memcmp(cell.data() + i, m_delimiter.data(), k) == 0;
    }

    bool delimiterAt(std::string_view cell, std::size_t i) const { return unitIs(cell, i, m_delimiter); }

    // Whether the cell ends in a character cut short (a stray lead byte) that
    // would take the first byte of the delimiter written after it as its
    // trail byte, so that a reader would not find that delimiter. last is
    // where the cell's last multi-byte character begins.
    bool swallowsDelimiter(std::string_view cell, std::size_t last) const
    {
        if (m_delimiter.empty() || last >= cell.size() || m_encoding == EncodingType::ISO_2022_JP)
            return false;
        std::size_t const n = cell.size() - last;
        if (n >= std::size_t(LegacyCharset::kMaxSequence))
            return false;
        unsigned char tail[LegacyCharset::kMaxSequence + 1] = {};
        std::memcpy(tail, cell.data() + last, n);
        tail[n] = static_cast<unsigned char>(m_delimiter[0]);
        // Walked again with the delimiter after it: a character cut short
        // by the end may now end earlier, and leave a lead byte before it.
        LegacyCharset charset(m_encoding);
        std::size_t i = 0;
        while (i < n)
            i += charset.opensSequence(tail[i]) ? std::size_t(std::max(1, charset.sequenceLength(tail + i, n + 1 - i)))
                                                : 1;
        return i > n;
    }

    // Calls visit(i, singleByte) for every position i where a character
    // begins and a reader would look for a delimiter: singleByte is true for
    // a character of one byte, false for the start of a multi-byte character
    // or shift sequence. The halves of ISO 2022-JP characters are skipped.
    template <typename Visit> void walkCharacters(std::string_view cell, Visit visit, bool* endsShifted) const
    {
        LegacyCharset charset(m_encoding);
        auto const* bytes = reinterpret_cast<unsigned char const*>(cell.data());
        std::size_t i = 0;
        while (i < cell.size()) {
            unsigned char const b = bytes[i];
            if (charset.isShifted() && b >= 0x21 && b <= 0x7E) {
                ++i;
            } else if (charset.opensSequence(b)) {
                visit(i, false);
                i += std::size_t(std::max(1, charset.sequenceLength(bytes + i, cell.size() - i)));
            } else {
                visit(i, true);
                ++i;
            }
        }
        if (endsShifted)
            *endsShifted = charset.isShifted();
    }

    int m_width;
    EncodingType m_encoding;
    std::vector<char> m_delimiter;
    std::vector<std::size_t> m_periods;
    std::vector<char> m_quote;
    std::vector<char> m_cr;
    std::vector<char> m_lf;
    std::array<unsigned char, 256> m_classes {};
    bool m_legacy = false;
    UnitFinder<std::uint8_t, 5> m_anyKey;
};

struct KeyUnits {
    std::vector<char> delimiter, saveDelimiter, cr {'\r'}, lf {'\n'}, rs {'\x1e'}, quote {'"'}, doubledQuote {'"', '"'};
    // What a reader takes for a byte-order mark at the start of the file.
    std::vector<std::vector<char>> marks;
};

inline KeyUnits keyUnitsOf(AbstractDataContainer const& container)
{
    KeyUnits keys;
    container.setKeyCharVecs(keys.delimiter, keys.saveDelimiter, keys.cr, keys.lf, keys.rs, keys.quote,
                             keys.doubledQuote);
    keys.marks = container.marksReadAtStart();
    return keys;
}

// The most bytes writeCell writes for a cell of cellSize bytes: every quote
// doubled, two enclosing quotes, a shift back to ASCII and the delimiter.
inline std::size_t cellBound(std::size_t cellSize, KeyUnits const& keys, std::vector<char> const& saveDelimiter)
{
    return 2 * cellSize + 2 * keys.quote.size() + sizeof(LegacyCharset::kAsciiReset) + saveDelimiter.size();
}

// Whether a cell begins with bytes that a reader takes for a byte-order mark
// when they start the file.
inline bool beginsWithMark(std::string_view cell, KeyUnits const& keys)
{
    return std::any_of(keys.marks.begin(), keys.marks.end(), [cell](std::vector<char> const& mark) {
        return !mark.empty() && cell.size() >= mark.size() && std::memcmp(cell.data(), mark.data(), mark.size()) == 0;
    });
}

// Writes one cell and the save delimiter after it at w, which has room for
// cellBound bytes: quoted or not by the parsing standard, unchanged when there
// is no save delimiter. Returns the end of what it wrote. A leading cell, the
// first of the file, is also quoted where it begins with a byte-order mark.
// In UTF-16 and UTF-32 a cell that ends in part of a code unit has that part
// written as a whole U+FFFD unit, the character it shows as, unless
// keepPartialUnit (the cell ends the file) and the cell is written without
// quotes.
char* writeCell(char* w, std::string_view cell, std::vector<char> const& saveDelimiter, ParsingStandard standard,
                bool singleByte, CellScanner const& scanner, KeyUnits const& keys, bool iso2022, bool leading = false,
                bool keepPartialUnit = false);

// The same, appended to out.
inline void writeCell(std::vector<char>& out, std::string_view cell, std::vector<char> const& saveDelimiter,
                      ParsingStandard standard, bool singleByte, CellScanner const& scanner, KeyUnits const& keys,
                      bool iso2022, bool leading = false)
{
    std::size_t const start = out.size();
    out.resize(start + cellBound(cell.size(), keys, saveDelimiter));
    char* const end =
        writeCell(out.data() + start, cell, saveDelimiter, standard, singleByte, scanner, keys, iso2022, leading);
    out.resize(std::size_t(end - out.data()));
}

} // namespace CellQuoting
