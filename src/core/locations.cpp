/*
 * Turns typed locations into row and column numbers by trying regular expressions in a fixed
 * order, and turns numbers back into text. The row-only and column-only parsers run the general
 * parser and drop the half they don't need. With letters on, parsing goes to a separate set of
 * patterns. The absent marker travels through both directions: a parser stores it for a missing
 * half, and the feedback builder leaves that half out of its text.
 */
#include "locations.h"

#include "rangevector.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

#include <climits>

namespace {

bool present(int index)
{
    return index != Utilities::absent_marker;
}

// Members initialise in declaration order, so row and col must stay above the patterns that are
// built from them. The key letters match in lower case only.
struct NumberPatterns {
    QString row = QStringLiteral(R"(ro?w?\s*(?<row>-?\d+))");
    QString col = QStringLiteral(R"(co?l?u?m?n?\s*(?<col>-?\d+))");
    QString row_and_col = QStringLiteral(R"((?<row>-?\d+)\s+(?<col>-?\d+))");
    QString row_before_col = QStringLiteral(R"((?<row>-?\d+).*)") + col;
    // The \D keeps one number from being split in two: without it, "c12" could backtrack into
    // column 1 and row 2.
    QString row_after_col = col + QStringLiteral(R"(.*\D(?<row>-?\d+))");
    QString col_before_row = QStringLiteral(R"((?<col>-?\d+).*)") + row;
    QString col_after_row = row + QStringLiteral(R"(\s+(?<col>-?\d+))");
    QString row_only = QStringLiteral(R"(^(?<row>-?\d+))");
    QString col_only = QStringLiteral(R"(^(?<col>-?\d+))");
};

// Built on the first call, which C++ makes thread-safe for a local static, and only read
// afterwards.
NumberPatterns const& numberPatterns()
{
    static const NumberPatterns patterns;
    return patterns;
}

} // namespace

namespace Utilities {

QString convertNumberToLetters(int col)
{
    if (col < 0)
        return {};
    // Seven letters reach the largest int.
    QChar buffer[8];
    // Letters come out last first, so the buffer fills from its end.
    int start = 8;
    int n = col;
    while (true) {
        buffer[--start] = QChar(u'A' + n % 26);
        if (n < 26)
            break;
        // The minus one is there because no letter stands for zero: 27 gives B, then 27 / 26 - 1 =
        // 0 gives A, hence "AB".
        n = n / 26 - 1;
    }
    return QString(buffer + start, 8 - start);
}

int convertLettersToNumber(QString const& letters)
{
    const QString text = letters.trimmed();
    // Eight letters already exceed the largest int, so a longer text can only
    // give the absent marker; the cut also keeps the sum far from overflow.
    if (text.isEmpty() || text.size() > 8)
        return absent_marker;
    qint64 sum = 0;
    qint64 place = 1;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        char16_t c = text.at(i).unicode();
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - u'a' + u'A');
        if (c < u'A' || c > u'Z')
            return absent_marker;
        // A counts as 1 here, so "AB" sums to 2 + 26 = 28, and taking one off below gives column
        // 27.
        sum += (c - u'A' + 1) * place;
        place *= 26;
    }
    const qint64 result = sum - 1;
    return result > INT_MAX ? absent_marker : int(result);
}

bool captureIntValue(int& out, QString const& pattern, QString const& text, QString const& group)
{
    const QRegularExpression expression(pattern);
    const QRegularExpressionMatch match = expression.match(text);
    if (match.hasMatch() && match.hasCaptured(group)) {
        bool ok = false;
        int const value = match.captured(group).toInt(&ok);
        // A number too long for an int still counts as found, so callers don't go on to their
        // fallback patterns.
        out = ok ? value : 0;
        return true;
    }
    out = absent_marker;
    return false;
}

void parseCellLocationString(int& row, int& col, QString const& text, bool letters, bool lone_number_is_row)
{
    if (letters) {
        parseCellLocationStringColLetters(row, col, text);
        return;
    }
    NumberPatterns const& p = numberPatterns();
    const QString row_group = QStringLiteral("row");
    const QString col_group = QStringLiteral("col");

    // Both calls write their output even on failure, which clears whatever the caller had in row
    // and col.
    bool has_row = captureIntValue(row, p.row, text, row_group);
    bool has_col = captureIntValue(col, p.col, text, col_group);
    // Two bare numbers are row then column: "5 3" is row 5, column 3. One pattern serves both
    // calls, so they succeed or fail together.
    if (!has_row && !has_col) {
        has_row = captureIntValue(row, p.row_and_col, text, row_group);
        has_col = captureIntValue(col, p.row_and_col, text, col_group);
    }
    if (has_row && has_col)
        return;
    // Only one half has its key letter, so a bare number before it is tried first, then one after
    // it: "3 r5" and "r5 3" both give column 3.
    if (has_row) {
        if (!captureIntValue(col, p.col_before_row, text, col_group))
            captureIntValue(col, p.col_after_row, text, col_group);
    } else if (has_col) {
        if (!captureIntValue(row, p.row_before_col, text, row_group))
            captureIntValue(row, p.row_after_col, text, row_group);
    } else if (lone_number_is_row) {
        // The pattern is anchored, so the number must open the text; otherwise row stays absent.
        captureIntValue(row, p.row_only, text, row_group);
    } else {
        captureIntValue(col, p.col_only, text, col_group);
    }
}

void parseCellLocationStringColLetters(int& row, int& col, QString const& text)
{
    // The order matters, since the first match ends the search: the pairs must precede the single
    // forms, or "b12" would lose its row. A minus sign counts as a separator, so "b-12" gives row
    // 12.
    static const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral(R"((?<col>[a-z]+)[^0-9a-z]*(?<row>\d+))")),
        QRegularExpression(QStringLiteral(R"((?<row>\d+)[^0-9a-z]*(?<col>[a-z]+))")),
        QRegularExpression(QStringLiteral(R"((?<col>[a-z]+))")),
        QRegularExpression(QStringLiteral(R"((?<row>\d+))")),
    };
    const QString lower = text.toLower();
    for (QRegularExpression const& pattern : patterns) {
        const QRegularExpressionMatch match = pattern.match(lower);
        if (!match.hasMatch())
            continue;
        if (match.hasCaptured(u"row")) {
            bool ok = false;
            int const value = match.captured(u"row").toInt(&ok);
            row = ok ? value : 0;
        }
        if (match.hasCaptured(u"col"))
            col = convertLettersToNumber(match.captured(u"col"));
        return;
    }
}

void parseRowLocationString(int& row, QString const& text)
{
    int col = absent_marker;
    parseCellLocationString(row, col, text, false, true);
}

void parseColLocationString(int& col, QString const& text, bool letters)
{
    // Receives the unwanted row. With letters on, a text such as "12" sets only this, and the
    // caller's col is left as it was.
    int row = absent_marker;
    parseCellLocationString(row, col, text, letters, false);
}

QString computeCellRangeFeedbackString(int row, int col, bool letters)
{
    QString result;
    if (present(row) && present(col)) {
        result = letters ? QStringLiteral("Cell ") + convertNumberToLetters(col) + QString::number(row)
                         : QStringLiteral("Row %1, Column %2").arg(row).arg(col);
    } else if (present(row)) {
        result = QStringLiteral("Row ") + QString::number(row);
    } else if (present(col)) {
        result = QStringLiteral("Column ") + (letters ? convertNumberToLetters(col) : QString::number(col));
    }
    if (result.isEmpty())
        result = QStringLiteral("(No cell selected)");
    return result;
}

QString computeRowRangeFeedbackString(int row)
{
    return computeCellRangeFeedbackString(row, absent_marker, false);
}

QString computeColRangeFeedbackString(int col, bool letters)
{
    return computeCellRangeFeedbackString(absent_marker, col, letters);
}

namespace {

QString columnName(int col, bool letters)
{
    return letters ? convertNumberToLetters(col) : QString::number(col);
}

} // namespace

QString makeColsStringFromCol(int col, bool prefix, bool letters)
{
    return (prefix ? QStringLiteral("Column ") : QString()) + columnName(col, letters);
}

QString makeColsStringFromCols(std::vector<int> cols, bool prefix, bool letters)
{
    if (cols.empty())
        return {};
    const std::vector<std::pair<int, int>> runs = Utilities::getBlockPairs(cols);
    QStringList items;
    items.reserve(qsizetype(runs.size()));
    for (auto const& [first, last] : runs) {
        items.append(first == last
                         ? columnName(first, letters)
                         : QStringLiteral("%1-%2").arg(columnName(first, letters), columnName(last, letters)));
    }
    // Only a single run of one column takes the singular: 4 alone gives "Column 4", while 4 and 5
    // give "Columns 4-5".
    if (runs.size() == 1 && runs.front().first == runs.front().second)
        return (prefix ? QStringLiteral("Column ") : QString()) + items.front();
    return (prefix ? QStringLiteral("Columns ") : QString()) + items.join(QStringLiteral(", "));
}

// Keeps the given order and any duplicates; an empty list gives an empty string.
QString convertNumberListsToString(std::vector<int> const& numbers)
{
    QStringList parts;
    parts.reserve(qsizetype(numbers.size()));
    for (int n : numbers)
        parts.append(QString::number(n));
    return parts.join(QStringLiteral(", "));
}

} // namespace Utilities
