#include "cellquoting.h"

namespace CellQuoting {

// Writes one cell and the save delimiter after it: quoted or not by the
// parsing standard, unchanged when there is no save delimiter.
void writeCell(std::vector<char>& out, std::string_view cell, std::vector<char> const& saveDelimiter,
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
    // With the quote as delimiter a quote can only ever be read as a
    // delimiter, so quoting would split the cell at its own quotes.
    if (quoted && saveDelimiter == keys.quote)
        quoted = false;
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

} // namespace CellQuoting
