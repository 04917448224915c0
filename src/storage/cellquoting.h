#pragma once

#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "abstractdatacontainer.h"
#include "legacycharset.h"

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
    bool endsShifted = false;     // ISO 2022-JP: ends with a double-byte set shifted in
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
        // The lengths k at which the delimiter's first k bytes are also its
        // last k ("||", "::", "aba"): a cell ending in them would run into
        // the delimiter written after it and read back split elsewhere.
        for (std::size_t k = 1; k < m_delimiter.size(); ++k) {
            if (std::memcmp(m_delimiter.data(), m_delimiter.data() + m_delimiter.size() - k, k) == 0)
                m_borders.push_back(k);
        }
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
            unsigned char seen = 0;
            for (char ch : cell)
                seen |= m_classes[static_cast<unsigned char>(ch)];
            result.quote = seen & QUOTE;
            result.lineBreak = seen & BREAK;
            result.recordSeparator = seen & RS;
            if (seen & DELIM)
                result.delimiter = m_delimiter.size() == 1
                    || cell.find(std::string_view(m_delimiter.data(), m_delimiter.size())) != std::string_view::npos;
            result.delimiter = result.delimiter || endsInDelimiterStart(cell);
            return result;
        }
        walkCharacters(cell, [&](std::size_t i) {
            unsigned char const cls = m_classes[static_cast<unsigned char>(cell[i])];
            result.quote |= (cls & QUOTE) != 0;
            result.lineBreak |= (cls & BREAK) != 0;
            result.recordSeparator |= (cls & RS) != 0;
            if ((cls & DELIM) && delimiterAt(cell, i))
                result.delimiter = true;
        }, &result.endsShifted);
        result.delimiter = result.delimiter || endsInDelimiterStart(cell);
        return result;
    }

    // Appends the cell with every quote character doubled.
    void appendDoubled(std::vector<char>& out, std::string_view cell) const
    {
        if (m_width > 1) {
            std::size_t const w = std::size_t(m_width);
            for (std::size_t i = 0; i < cell.size(); i += w) {
                std::size_t const n = std::min(w, cell.size() - i);
                out.insert(out.end(), cell.data() + i, cell.data() + i + n);
                if (n == w && unitIs(cell, i, m_quote))
                    out.insert(out.end(), cell.data() + i, cell.data() + i + n);
            }
            return;
        }
        if (!m_legacy) {
            std::size_t from = 0;
            for (;;) {
                std::size_t const q = cell.find('"', from);
                if (q == std::string_view::npos) {
                    out.insert(out.end(), cell.data() + from, cell.data() + cell.size());
                    return;
                }
                out.insert(out.end(), cell.data() + from, cell.data() + q + 1);
                out.push_back('"');
                from = q + 1;
            }
        }
        std::size_t from = 0;
        walkCharacters(cell, [&](std::size_t i) {
            if (cell[i] == '"') {
                out.insert(out.end(), cell.data() + from, cell.data() + i + 1);
                out.push_back('"');
                from = i + 1;
            }
        }, nullptr);
        out.insert(out.end(), cell.data() + from, cell.data() + cell.size());
    }

private:
    bool unitIs(std::string_view cell, std::size_t i, std::vector<char> const& unit) const
    {
        return !unit.empty() && i + unit.size() <= cell.size() && std::memcmp(cell.data() + i, unit.data(), unit.size()) == 0;
    }

    // Whether the cell ends with the start of the delimiter in a way that the
    // delimiter written after it would be found earlier (see m_borders).
    bool endsInDelimiterStart(std::string_view cell) const
    {
        for (std::size_t k : m_borders) {
            if (cell.size() >= k && std::memcmp(cell.data() + cell.size() - k, m_delimiter.data(), k) == 0)
                return true;
        }
        return false;
    }

    bool delimiterAt(std::string_view cell, std::size_t i) const
    {
        return unitIs(cell, i, m_delimiter);
    }

    // Calls visit(i) for every position i where a single-byte character
    // stands outside a multi-byte sequence.
    template <typename Visit>
    void walkCharacters(std::string_view cell, Visit visit, bool* endsShifted) const
    {
        LegacyCharset charset(m_encoding);
        auto const* bytes = reinterpret_cast<unsigned char const*>(cell.data());
        std::size_t i = 0;
        while (i < cell.size()) {
            unsigned char const b = bytes[i];
            if (charset.isShifted() && b >= 0x21 && b <= 0x7E) {
                ++i;
            } else if (charset.opensSequence(b)) {
                i += std::size_t(std::max(1, charset.sequenceLength(bytes + i, cell.size() - i)));
            } else {
                visit(i);
                ++i;
            }
        }
        if (endsShifted)
            *endsShifted = charset.isShifted();
    }

    int m_width;
    EncodingType m_encoding;
    std::vector<char> m_delimiter;
    std::vector<std::size_t> m_borders;
    std::vector<char> m_quote;
    std::vector<char> m_cr;
    std::vector<char> m_lf;
    std::array<unsigned char, 256> m_classes{};
    bool m_legacy = false;
};

struct KeyUnits {
    std::vector<char> delimiter, saveDelimiter, cr{'\r'}, lf{'\n'}, rs{'\x1e'}, quote{'"'}, doubledQuote{'"', '"'};
};

inline KeyUnits keyUnitsOf(AbstractDataContainer const& container)
{
    KeyUnits keys;
    container.setKeyCharVecs(keys.delimiter, keys.saveDelimiter, keys.cr, keys.lf, keys.rs, keys.quote,
                             keys.doubledQuote);
    return keys;
}

// Writes one cell and the save delimiter after it: quoted or not by the
// parsing standard, unchanged when there is no save delimiter.
void writeCell(std::vector<char>& out, std::string_view cell, std::vector<char> const& saveDelimiter,
               ParsingStandard standard, bool singleByte, CellScanner const& scanner, KeyUnits const& keys,
               bool iso2022);

} // namespace CellQuoting
