// The text targets: pasted tables, filter texts, number and date texts, cell
// locations and column lists.

#include <climits>
#include <cstring>

#include <QtCore/QDateTime>

#include "columnlists.h"
#include "datetext.h"
#include "filterdata.h"
#include "fuzztargets.h"
#include "locations.h"
#include "numbertext.h"
#include "pastedtables.h"
#include "rangevector.h"

namespace FuzzTargets {

namespace {

// The first input byte carries the options and body() hands on the rest. An empty input gives 0.
// The cast to unsigned char keeps a byte of 0x80 or more from being sign-extended where char is
// signed: 0xF0 gives 240, so shifts and remainders of it stay in the range 0 to 255.
unsigned optionByte(QByteArray const& input)
{
    return input.isEmpty() ? 0u : static_cast<unsigned char>(input[0]);
}

// An input of zero or one byte gives an empty text, since mid() past the end returns nothing. At
// most kMaxInput bytes are kept.
QByteArray body(QByteArray const& input)
{
    return input.mid(1, kMaxInput);
}

// Every parsed cell is a raw cell, in reading order, and the cells together
// hold no more text than the input: a parser may drop or unescape, never
// invent.
QString checkCells(RangeVector const& cells, qsizetype inputSize, char const* parser)
{
    qsizetype total = 0;
    // Starting at -1 lets a first cell at row 0, column 0 pass the order check.
    int lastRow = -1;
    int lastCol = -1;
    for (Range const& cell : cells) {
        if (cell.type != RangeType::CELL || cell.index_type != RangeIndexType::RAW || cell.row < 0 || cell.col < 0)
            return QStringLiteral("%1: a cell that is not a raw cell").arg(QLatin1String(parser));
        // The order is strict, so a repeated position fails as well: after (2, 5), both (2, 5) and
        // (2, 4) are errors, while (2, 6) and (3, 0) pass. Gaps are allowed.
        if (cell.row < lastRow || (cell.row == lastRow && cell.col <= lastCol))
            return QStringLiteral("%1: cell (%2, %3) out of reading order")
                .arg(QLatin1String(parser))
                .arg(cell.row)
                .arg(cell.col);
        lastRow = cell.row;
        lastCol = cell.col;
        // Byte cells count in bytes, other cells in UTF-16 units. Text decoded from UTF-8 never
        // has more units than it had bytes, so the input's byte count bounds both kinds.
        total += cell.value.typeId() == QMetaType::QByteArray ? cell.value.toByteArray().size()
                                                              : cell.value.toString().size();
    }
    if (total > inputSize)
        return QStringLiteral("%1: %2 characters of cells from %3 bytes")
            .arg(QLatin1String(parser))
            .arg(total)
            .arg(inputSize);
    return {};
}

} // namespace

// Runs all three parsers on the same text, whatever kind of table it looks like. An empty result
// means that every check held; otherwise the text says which one failed.
QString pastedTables(QByteArray const& input)
{
    QByteArray const text = body(input);
    unsigned const options = optionByte(input);
    static char const delimiters[] = {',', '\t', ';', '|', '"', '\n', ' ', '\0'};
    RangeVector cells;
    // Bit 8 asks for detection and overrides the table; otherwise the low three bits pick one of
    // its eight entries. Option byte 17 gives a tab, with bit 16 passed on to the parser; option
    // byte 9 detects.
    char const delimiter = (options & 8) ? Utilities::detectDelimiterInByteArray(text) : delimiters[options & 7];
    Utilities::parseCsvByteArray(text, cells, delimiter, options & 16);
    if (QString const e = checkCells(cells, text.size(), "delimited"); !e.isEmpty())
        return e;
    Utilities::containsMarkdownTable(text);
    // The same vector goes from parser to parser without being cleared here. Cells left over from
    // the parser before would count in the next check too, in its order and its total.
    Utilities::parseMarkdownTableByteArray(text, cells);
    if (QString const e = checkCells(cells, text.size(), "Markdown"); !e.isEmpty())
        return e;
    Utilities::containsHtmlTable(text);
    Utilities::parseHtmlTableByteArray(text, cells);
    if (QString const e = checkCells(cells, text.size(), "HTML"); !e.isEmpty())
        return e;
    QString const html = QString::fromUtf8(text);
    // Both sides are counted in UTF-16 units after decoding, so invalid UTF-8 in the input does
    // not upset the comparison.
    if (decodeHtmlEntities(html).size() > html.size() || stripHtmlTags(html).size() > html.size())
        return QStringLiteral("decoding HTML made the text longer");
    return {};
}

// Parses the text as a filter; escaped, the same text must parse to one
// literal piece that is the text itself.
QString filterExpression(QByteArray const& input)
{
    QString const text = QString::fromUtf8(body(input));
    FilterData filter;
    filter.filter_string = text;
    filter.case_sensitive = optionByte(input) & 1;
    filter.convertFilterStrToRegexList();
    // The test is on the untrimmed text: a '#' after a leading space must not set the flag.
    if (filter.is_regex != text.startsWith(QLatin1Char('#')))
        return QStringLiteral("regular expression flag wrong");

    FilterData literal;
    literal.filter_string = Utilities::applyEscapeCharsToFilterStr(text);
    literal.convertFilterStrToRegexList();
    auto const& parsed = literal.parsed_filter;
    // The sizes are tested from the outside in, which is what makes the three index steps below
    // valid.
    if (literal.is_regex || parsed.size() != 1 || parsed[0].size() != 1 || parsed[0][0].size() != 1)
        return QStringLiteral("the escaped text \"%1\" is not one literal piece").arg(literal.filter_string);
    FilterData::ParsedFilterData const& piece = parsed[0][0][0];
    // Outer whitespace may be lost, inner text may not. A text of spaces alone must still give one
    // piece, with an empty value.
    if (piece.type != FilterData::ParsedFilterData::TEXT_MATCH || piece.negate || piece.value1 != text.trimmed())
        return QStringLiteral("the escaped text \"%1\" reads as \"%2\"").arg(literal.filter_string, piece.value1);
    return {};
}

// No result is compared here, so this target reports nothing itself; it only drives the number
// functions with odd text and extreme arguments.
QString numberText(QByteArray const& input)
{
    QByteArray const bytes = body(input);
    unsigned const options = optionByte(input);
    bool const currency = options & 1;
    // The readers of raw cell text take zero-terminated bytes.
    QByteArray const terminated(bytes.constData());
    // These three see the bytes only up to the first NUL, while the QString calls below get the
    // whole body.
    Utilities::convertStringToDouble(terminated.constData(), currency);
    Utilities::convertStringToInt(terminated.constData());
    Utilities::startsWithNumChar(terminated.toStdString());

    QString const text = QString::fromUtf8(bytes);
    double const value = Utilities::convertStringToDoubleFlexible(text, currency);
    Utilities::convertNumberToString(value, options & 2);
    static int const steps[] = {1, -1, 7, INT_MAX, INT_MIN, -1000000007, 0, 99};
    // Bits 2 to 4 pick the step: option byte 12 gives index 3, INT_MAX.
    Utilities::modifyNumberInString(text, steps[(options >> 2) & 7]);
    // The top three bits give -1, 2, 5 and so on up to 20, so a negative count is tried too.
    int const decimals = int((options >> 5) & 7) * 3 - 1;
    Utilities::setNumDecimals(text, decimals);
    Utilities::removeLeadingZeros(text);
    // The width runs from -2 to 37. The remainder becomes an int before the subtraction, as an
    // unsigned 0 minus 2 would wrap around.
    Utilities::zeroFillWholeNumbers(text, int(options % 40) - 2);
    Utilities::compareNumberStrings(text, text.left(text.size() / 2));
    QString const comma =
        Utilities::convertNumberFormat(text, NumberFormatType::DOT_DECIMAL, NumberFormatType::COMMA_DECIMAL);
    if (!comma.isEmpty())
        Utilities::convertNumberFormat(comma, NumberFormatType::COMMA_DECIMAL, NumberFormatType::DOT_DECIMAL);
    Utilities::convertNumberFormat(text, NumberFormatType::COMMA_DECIMAL, NumberFormatType::DOT_DECIMAL);
    return {};
}

// The text is read in every form, with the part after the first line feed as
// the custom format. A value read in one of the exact forms is written and
// read again to the same value.
QString dateText(QByteArray const& input)
{
    QString const whole = QString::fromUtf8(body(input));
    // Only the first line feed splits; later ones stay in the format. Without one the format is
    // empty, and the custom format calls at the end are skipped.
    qsizetype const split = whole.indexOf(QLatin1Char('\n'));
    QString const text = split < 0 ? whole : whole.left(split);
    QString const format = split < 0 ? QString() : whole.mid(split + 1);
    Utilities::convertStringToDateTimeFormatType(text);
    QString const detected = Utilities::dateTimeFormatDetect(text);
    if (!detected.isEmpty())
        Utilities::convertCustomStringToDateTime(text, detected);
    // The loop relies on the forms being numbered without gaps from 0 and on EXCEL being the last.
    for (int t = 0; t <= int(DateTimeFormatType::EXCEL); ++t) {
        auto const type = DateTimeFormatType(t);
        QDateTime const value = Utilities::convertStringToDateTime(text, type, format);
        QString const written = Utilities::convertDateTimeToString(value, type, format);
        bool const exact = type == DateTimeFormatType::UNIX_SECONDS || type == DateTimeFormatType::UNIX_MILLISECONDS;
        if (exact && value.isValid() && Utilities::convertStringToDateTime(written, type, format) != value)
            return QStringLiteral("form %1: \"%2\" reads back as another time").arg(t).arg(written);
        // The target lies one to five forms further on, modulo 6, so it is never the source form.
        // With t = 5 and option byte 7 it is (5 + 1 + 2) % 6 = 2.
        Utilities::convertDateTimeFormat(text, type, DateTimeFormatType((t + 1 + int(optionByte(input) % 5)) % 6),
                                         format, format);
    }
    if (!format.isEmpty()) {
        // A fixed moment rather than the clock, so that an input behaves the same on every run.
        QDateTime const now = QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6, 7), Qt::UTC);
        Utilities::convertCustomDateTimeToString(now, format);
        Utilities::convertCustomStringToDateTime(text, format);
    }
    return {};
}

QString locationTexts(QByteArray const& input)
{
    QString const text = QString::fromUtf8(body(input));
    unsigned const options = optionByte(input);
    bool const letters = options & 1;
    // Both start at 0 so that the calls at the end get defined values even if no parser sets them.
    int row = 0;
    int col = 0;
    Utilities::parseCellLocationString(row, col, text, letters, options & 2);
    Utilities::parseCellLocationStringColLetters(row, col, text);
    Utilities::parseRowLocationString(row, text);
    Utilities::parseColLocationString(col, text, letters);
    int const number = Utilities::convertLettersToNumber(text);
    // The marker stands for text that is not a column; any other result must be non-negative and
    // lead back to the same letters, apart from case and outer spaces.
    if (number != Utilities::absent_marker) {
        if (number < 0)
            return QStringLiteral("letters \"%1\" give column %2").arg(text).arg(number);
        QString const back = Utilities::convertNumberToLetters(number);
        if (back != text.trimmed().toUpper())
            return QStringLiteral("letters \"%1\" give column %2, which is \"%3\"").arg(text).arg(number).arg(back);
    }
    // The body's first bytes as a column: its letters lead back to it.
    int c = 0;
    // The padding guarantees four bytes to copy when the body is shorter. The number depends on
    // the machine's byte order: on a little-endian one the body "A" gives 65.
    std::memcpy(&c, body(input).leftJustified(4, '\0').constData(), 4);
    if (c >= 0 && Utilities::convertLettersToNumber(Utilities::convertNumberToLetters(c)) != c)
        return QStringLiteral("column %1 does not survive its letters").arg(c);
    Utilities::computeCellRangeFeedbackString(row, col, letters);
    // The list is deliberately raw: unsorted, perhaps with duplicates, and c may be negative, as
    // only the round trip above leaves such values out.
    Utilities::makeColsStringFromCols({col, row, c}, options & 4, letters);
    return {};
}

QString columnLists(QByteArray const& input)
{
    QString const text = QString::fromUtf8(body(input));
    unsigned const options = optionByte(input);
    static int const counts[] = {0, 1, 5, 26, 1000, 16384, 100000, 1};
    // Bits 1 to 3 pick the table width, so option byte 10 gives index 5, 16384 columns. The lowest
    // bit goes to the parser separately.
    int const columnCount = counts[(options >> 1) & 7];
    std::vector<int> cols;
    QString feedback;
    Utilities::parseColsString(cols, feedback, text, columnCount, options & 1);
    for (int c : cols) {
        if (c < 0)
            return QStringLiteral("column list \"%1\" gives column %2").arg(text).arg(c);
    }
    // Only ranges within the table are expanded, so a list is never much
    // longer than its text or the table.
    if (qint64(cols.size()) > qint64(text.size()) + qint64(columnCount) * (text.size() / 3 + 1))
        return QStringLiteral("column list \"%1\" gives %2 columns").arg(text).arg(cols.size());
    int rows = -1;
    int shapeCols = -1;
    Utilities::parseShapeStringRowWise(rows, shapeCols, text);
    Utilities::parseShapeStringColWise(rows, shapeCols, text);
    std::vector<int> indexes;
    Utilities::evaluateAndConvertIndexString(text, indexes);
    QString separator;
    Utilities::evaluateAndConvertSeparatorString(text, separator);
    // Equal length passes, as a separator without anything to convert may come back as it was.
    if (separator.size() > text.size())
        return QStringLiteral("the separator grew");
    QStringList const pieces = Utilities::splitStringUseEscapeChar(text, QStringLiteral("\""));
    // Only the summed length is bounded, not the number of pieces, since empty pieces add nothing.
    qsizetype total = 0;
    for (QString const& piece : pieces)
        total += piece.size();
    if (total > text.size())
        return QStringLiteral("splitting \"%1\" made it longer").arg(text);
    return {};
}

} // namespace FuzzTargets
