// Writing an EditableDataContainer as delimited text.

#include "editabledatacontainer.h"

#include <array>
#include <cstring>

#include <QtCore/QSaveFile>

#include "legacycharset.h"

namespace {

// Lines are gathered into blocks of this size before they are written.
constexpr std::size_t kWriteBlock = 4 * 1024 * 1024;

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

class SkipCursor {
public:
    explicit SkipCursor(std::vector<int> const& list) : m_list(list) {}
    bool skip(int index)
    {
        if (m_next < m_list.size() && m_list[m_next] == index) {
            ++m_next;
            return true;
        }
        return false;
    }

private:
    std::vector<int> const& m_list;
    std::size_t m_next = 0;
};

} // namespace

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
    std::vector<char> m_quote;
    std::vector<char> m_cr;
    std::vector<char> m_lf;
    std::array<unsigned char, 256> m_classes{};
    bool m_legacy = false;
};

namespace {

struct KeyUnits {
    std::vector<char> delimiter, saveDelimiter, cr{'\r'}, lf{'\n'}, rs{'\x1e'}, quote{'"'}, doubledQuote{'"', '"'};
};

} // namespace

// Writes one cell and the save delimiter after it: quoted or not by the
// parsing standard, unchanged when there is no save delimiter.
static void writeCell(std::vector<char>& out, std::string_view cell, std::vector<char> const& saveDelimiter,
                      ParsingStandard standard, bool singleByte, CellScanner const& scanner, KeyUnits const& keys,
                      bool iso2022)
{
    if (saveDelimiter.empty()) {
        out.insert(out.end(), cell.begin(), cell.end());
        return;
    }
    bool const needScan = iso2022
        || (standard != ParsingStandard::DELIMITER_ONLY && standard != ParsingStandard::ASCII_SEPARATED_VALUES
            && standard != ParsingStandard::ALL_QUOTES);
    CellScan const scan = needScan ? scanner.scan(cell) : CellScan();
    bool quoted = false;
    switch (standard) {
    case ParsingStandard::DELIMITER_ONLY:
    case ParsingStandard::ASCII_SEPARATED_VALUES:
        break;
    case ParsingStandard::ALL_QUOTES:
        quoted = true;
        break;
    case ParsingStandard::SPARSE_QUOTES:
        // A leading quote would open a quoted field on reading, and a record
        // separator would end the row: both must be quoted to survive.
        quoted = scan.delimiter || scan.lineBreak || scan.startsWithQuote || (singleByte && scan.recordSeparator);
        break;
    default:
        quoted = scan.delimiter || scan.quote || scan.lineBreak || (singleByte && scan.recordSeparator);
        break;
    }
    if (quoted) {
        out.insert(out.end(), keys.quote.begin(), keys.quote.end());
        scanner.appendDoubled(out, cell);
    } else {
        out.insert(out.end(), cell.begin(), cell.end());
    }
    // A cell that leaves ISO 2022-JP in a double-byte set is shifted back, so
    // that the quote and delimiter after it are read as such.
    if (iso2022 && scan.endsShifted)
        out.insert(out.end(), std::begin(LegacyCharset::kAsciiReset), std::end(LegacyCharset::kAsciiReset));
    if (quoted)
        out.insert(out.end(), keys.quote.begin(), keys.quote.end());
    out.insert(out.end(), saveDelimiter.begin(), saveDelimiter.end());
}

namespace {

KeyUnits keyUnitsOf(AbstractDataContainer const& container)
{
    KeyUnits keys;
    container.setKeyCharVecs(keys.delimiter, keys.saveDelimiter, keys.cr, keys.lf, keys.rs, keys.quote,
                             keys.doubledQuote);
    return keys;
}

} // namespace

// Everything a line writer needs, prepared once per save instead of per line.
class LineWriter {
public:
    explicit LineWriter(EditableDataContainer const& c, std::vector<char> const& saveDelimiter, EncodingType encoding,
                        int width, ParsingStandard standard, LineEndingType lineEnding, bool trailing)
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
    }

    std::vector<char> const& rowEnd() const { return m_rowEnd; }

    void cell(std::vector<char>& out, std::string_view bytes) const
    {
        writeCell(out, bytes, m_saveDelimiter, m_standard, m_singleByte, m_scanner, m_keys, m_iso2022);
    }

    void row(std::vector<char>& out, CellRow const& stored, int colCount, GetRowColMaskType mask,
             std::vector<int> const& cols) const
    {
        std::size_t const lineStart = out.size();
        int n = stored.size();
        if (m_singleByte && !m_trailing)
            n = stored.lengthWithoutTrailingEmpty();
        if (mask == GetRowColMaskType::ONLY_LISTED) {
            for (int c : cols)
                cell(out, stored.cellOrEmpty(c));
        } else if (mask == GetRowColMaskType::ALL || mask == GetRowColMaskType::ALL_EXCEPT_LISTED) {
            bool const skipListed = mask == GetRowColMaskType::ALL_EXCEPT_LISTED;
            SkipCursor cursor(cols);
            for (int c = 0; c < n; ++c) {
                if (skipListed && cursor.skip(c))
                    continue;
                cell(out, stored.cell(c));
            }
            bool const fill = !m_saveDelimiter.empty()
                && (m_trailing || (!m_singleByte && mask == GetRowColMaskType::ALL));
            if (fill) {
                for (int c = n; c < colCount; ++c) {
                    if (skipListed && cursor.skip(c))
                        continue;
                    out.insert(out.end(), m_fill.begin(), m_fill.end());
                }
            }
        }
        dropFinalDelimiter(out, lineStart);
        out.insert(out.end(), m_rowEnd.begin(), m_rowEnd.end());
    }

    template <typename CellAt>
    void column(std::vector<char>& out, int rowCount, CellAt cellAt, GetRowColMaskType mask,
                std::vector<int> const& rows) const
    {
        std::size_t const lineStart = out.size();
        if (mask == GetRowColMaskType::ONLY_LISTED) {
            for (int r : rows)
                cell(out, cellAt(r));
        } else if (mask == GetRowColMaskType::ALL || mask == GetRowColMaskType::ALL_EXCEPT_LISTED) {
            bool const skipListed = mask == GetRowColMaskType::ALL_EXCEPT_LISTED;
            SkipCursor cursor(rows);
            for (int r = 0; r < rowCount; ++r) {
                if (skipListed && cursor.skip(r))
                    continue;
                cell(out, cellAt(r));
            }
        }
        dropFinalDelimiter(out, lineStart);
        out.insert(out.end(), m_columnEnd.begin(), m_columnEnd.end());
    }

private:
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
                            saveWithTrailingDelimiters);
    writer.row(out, isStoredRow(row) ? m_rows[row] : emptyRow(), m_colCount, mask, cols);
}

void EditableDataContainer::getRowCSVStringMultiByte(std::vector<char>& out, int row, GetRowColMaskType mask,
                                                     std::vector<int> const& cols) const
{
    LineWriter const writer(*this, saveDelimiterBytes, encoding, numBytesPerChar, parsingStandard, lineEnding,
                            saveWithTrailingDelimiters);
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
                            saveWithTrailingDelimiters);
    writer.column(out, m_rowCount, [this, col](int r) {
        return isStoredRow(r) ? m_rows[r].cellOrEmpty(col) : std::string_view();
    }, mask, rows);
}

void EditableDataContainer::getColCSVStringMultiByte(std::vector<char>& out, int col, GetRowColMaskType mask,
                                                     std::vector<int> const& rows) const
{
    LineWriter const writer(*this, saveDelimiterBytes, encoding, numBytesPerChar, parsingStandard, lineEnding,
                            saveWithTrailingDelimiters);
    writer.column(out, m_rowCount, [this, col](int r) {
        return isStoredRow(r) ? m_rows[r].cellOrEmpty(col) : std::string_view();
    }, mask, rows);
}

bool EditableDataContainer::writeAll(QIODevice& device, char const* data, std::size_t size)
{
    return device.write(data, qint64(size)) == qint64(size);
}

bool EditableDataContainer::saveCSV(bool, bool transposed, std::vector<int> const& rows, std::vector<int> const& cols)
{
    lastSaveError.clear();
    if (filepath.isEmpty()) {
        lastSaveError = QStringLiteral("No file path was specified.");
        return false;
    }
    QSaveFile file(filepath);
    if (!file.open(QIODevice::WriteOnly)) {
        lastSaveError = formatSaveErrorReason(file.errorString(), QStringLiteral("The file could not be opened for writing."));
        return false;
    }
    auto failWrite = [&]() {
        lastSaveError = formatSaveErrorReason(file.errorString(), QStringLiteral("The file could not be written completely."));
        file.cancelWriting();
        return false;
    };
    if (hasBom && !bom.empty() && isBomConsistentWithEncoding(bom, encoding)) {
        if (!writeAll(file, bom.data(), bom.size()))
            return failWrite();
    }

    LineWriter const writer(*this, saveDelimiterBytes, encoding, numBytesPerChar, parsingStandard, lineEnding,
                            saveWithTrailingDelimiters);
    std::vector<char> block;
    block.reserve(kWriteBlock + 64 * 1024);
    auto flush = [&]() {
        bool const ok = block.empty() || writeAll(file, block.data(), block.size());
        block.clear();
        return ok;
    };
    SkipCursor skipRows(rows);
    SkipCursor skipCols(cols);
    if (!transposed) {
        // Rows counted but not stored (after resizeRows or insertEmptyRows at
        // the end) are empty rows and are written as such.
        int const last = std::max(m_rowCount, static_cast<int>(m_rows.size()));
        for (int r = 0; r < last; ++r) {
            if (skipRows.skip(r))
                continue;
            // Flushed before a row, so that the last line is still in the
            // block below.
            if (block.size() >= kWriteBlock && !flush())
                return failWrite();
            writer.row(block, isStoredRow(r) ? m_rows[r] : emptyRow(), m_colCount,
                       GetRowColMaskType::ALL_EXCEPT_LISTED, cols);
        }
        std::vector<char> const& rowEnd = writer.rowEnd();
        if (m_lastLineUnterminated && block.size() >= rowEnd.size()
            && std::equal(rowEnd.begin(), rowEnd.end(), block.end() - std::ptrdiff_t(rowEnd.size())))
            block.resize(block.size() - rowEnd.size());
    } else {
        for (int c = 0; c < m_colCount; ++c) {
            if (skipCols.skip(c))
                continue;
            writer.column(block, m_rowCount, [this, c](int r) {
                return isStoredRow(r) ? m_rows[r].cellOrEmpty(c) : std::string_view();
            }, GetRowColMaskType::ALL_EXCEPT_LISTED, rows);
            if (block.size() >= kWriteBlock && !flush())
                return failWrite();
        }
    }
    if (!flush())
        return failWrite();
    if (!file.commit()) {
        lastSaveError = formatSaveErrorReason(file.errorString(),
                                              QStringLiteral("The temporary save file could not replace the original file."));
        return false;
    }
    lastSaveError.clear();
    return true;
}

bool EditableDataContainer::saveCSV(QString path, bool flag, bool transposed, std::vector<int> const& rows,
                                    std::vector<int> const& cols)
{
    QString const previous = filepath;
    filepath = path;
    bool const ok = saveCSV(flag, transposed, rows, cols);
    if (!ok)
        filepath = previous;
    return ok;
}
