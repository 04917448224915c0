#include "cellquoting.h"

namespace CellQuoting {

namespace {

char* copy(char* w, char const* from, std::size_t n)
{
    // An empty cell may have no data pointer at all.
    if (n)
        std::memcpy(w, from, n);
    return w + n;
}

char* put(char* w, std::vector<char> const& bytes)
{
    if (bytes.size() == 1) {
        *w = bytes[0];
        return w + 1;
    }
    return copy(w, bytes.data(), bytes.size());
}

} // namespace

namespace {

// A cell of a UTF-16 or UTF-32 file that ends in part of a code unit (the
// last cell of a file of an odd length) shows that part as a replacement
// character. Where something is written after it, the part gives way to a
// whole U+FFFD unit, so that the units after it stay whole and the cell
// reads back as the text that was shown. w is the end of the cell's bytes
// as written.
char* fillPartialUnit(char* w, std::string_view cell, bool singleByte, KeyUnits const& keys, bool keepPartialUnit)
{
    std::size_t const width = keys.lf.size();
    if (singleByte || keepPartialUnit || width < 2 || cell.size() % width == 0)
        return w;
    w -= cell.size() % width;
    // The line feed's unit tells the byte order: its low byte comes first
    // in little-endian files.
    bool const littleEndian = keys.lf.front() == '\n';
    char const low = static_cast<char>(0xFD);
    char const high = static_cast<char>(0xFF);
    std::memset(w, 0, width);
    if (littleEndian) {
        w[0] = low;
        w[1] = high;
    } else {
        w[width - 2] = high;
        w[width - 1] = low;
    }
    return w + width;
}

} // namespace

char* writeCell(char* w, std::string_view cell, std::vector<char> const& saveDelimiter, ParsingStandard standard,
                bool singleByte, CellScanner const& scanner, KeyUnits const& keys, bool iso2022, bool leading,
                bool keepPartialUnit)
{
    if (saveDelimiter.empty())
        return fillPartialUnit(copy(w, cell.data(), cell.size()), cell, singleByte, keys, keepPartialUnit);
    bool const needScan =
        iso2022 || (standard != ParsingStandard::DELIMITER_ONLY && standard != ParsingStandard::ALL_QUOTES);
    CellScan const scan = needScan ? scanner.scan(cell) : CellScan();
    bool quoted = false;
    switch (standard) {
    case ParsingStandard::DELIMITER_ONLY:
        break;
    case ParsingStandard::ASCII_SEPARATED_VALUES:
        // Delimiters and line breaks in a cell stay unquoted, but a cell
        // without them must read back as itself: a leading quote would open
        // a quoted field, and an end that runs into the delimiter after it
        // would split the cell elsewhere.
        quoted = scan.startsWithQuote || scan.delimiterAtEnd;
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
    // Unquoted at the very start of the file, a leading U+FEFF would be read
    // back as the file's byte-order mark and dropped from the cell; every
    // standard that reads quotes keeps it inside them.
    if (leading && standard != ParsingStandard::DELIMITER_ONLY && beginsWithMark(cell, keys))
        quoted = true;
    // With the quote as delimiter a quote can only ever be read as a
    // delimiter, so quoting would split the cell at its own quotes.
    if (quoted && saveDelimiter == keys.quote)
        quoted = false;
    if (quoted) {
        w = put(w, keys.quote);
        w = scanner.writeDoubled(w, cell);
    } else {
        w = copy(w, cell.data(), cell.size());
    }
    // Kept only where nothing follows it: not before a closing quote.
    w = fillPartialUnit(w, cell, singleByte, keys, keepPartialUnit && !quoted);
    // A cell that leaves ISO 2022-JP in a double-byte set is shifted back, so
    // that the quote and delimiter after it are read as such.
    if (iso2022 && scan.endsShifted) {
        std::memcpy(w, LegacyCharset::kAsciiReset, sizeof(LegacyCharset::kAsciiReset));
        w += sizeof(LegacyCharset::kAsciiReset);
    }
    if (quoted)
        w = put(w, keys.quote);
    return put(w, saveDelimiter);
}

} // namespace CellQuoting
