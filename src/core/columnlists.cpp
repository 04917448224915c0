/*
 * Turns short typed texts into numbers and lists: columns by index or by letters, a table shape,
 * plain index lists, and separators with backslash escapes. Both column parsers cut the text into
 * comma-separated pieces, pass ranges to appendRange, add single columns themselves and let
 * writeFeedback word the message. A piece that does not parse adds no column and does not stop the
 * rest. Columns come out in typed order, duplicates kept.
 */
#include "columnlists.h"

#include "locations.h"

#include <QtCore/QRegularExpression>

namespace {

// "2 - 4" and "2 -4" are read as "2-4". One regular-expression pass each
// rather than replacing pairs until none is left, which is quadratic in a long
// run of spaces.
void removeSpacesBesideHyphens(QString& text)
{
    static const QRegularExpression spaces_before(QStringLiteral(" +-"));
    static const QRegularExpression spaces_after(QStringLiteral("- +"));
    text.replace(spaces_before, QStringLiteral("-"));
    text.replace(spaces_after, QStringLiteral("-"));
}

// Adds every column from first to last (ascending) unless the range spans more
// columns than the table has: a typed "0-2000000000" must not allocate gigabytes
// on a keystroke.
void appendRange(std::vector<int>& cols, int a, int b, int column_count)
{
    int const first = std::min(a, b);
    int const last = std::max(a, b);
    // Counted in 64 bits because 0 to the largest int has one column more than an int holds. The
    // limit is on the width: with 10 columns, 3-12 spans 10 and is added, 3-13 spans 11 and is
    // dropped.
    if (qint64(last) - first + 1 > column_count)
        return;
    cols.reserve(cols.size() + std::size_t(last - first + 1));
    for (qint64 c = first; c <= last; ++c)
        cols.push_back(int(c));
}

// Without items the feedback keeps its earlier text. first_is_range matters only for a single
// item: 2-4 alone still takes the plural.
void writeFeedback(QString& feedback, QStringList const& items, bool first_is_range)
{
    if (items.isEmpty())
        return;
    if (items.size() == 1 && !first_is_range)
        feedback = QStringLiteral("Column ") + items.first();
    else
        feedback = QStringLiteral("Columns ") + items.join(QStringLiteral(", "));
}

} // namespace

namespace Utilities {

void parseColsString(std::vector<int>& cols, QString& feedback, QString const& text, int column_count, bool letters)
{
    if (letters) {
        parseColsStringColLetters(cols, feedback, text, column_count);
        return;
    }
    static const QRegularExpression range_pattern(QStringLiteral(R"(^-?\d+--?\d+$)"));

    cols.clear();
    QString normal = text;
    // Must come before spaces turn into commas, or "2 - 4" would fall into three pieces. "columns
    // 2 - 4, 7" becomes "columns 2-4, 7", then "columns,2-4,,7", then ",,2-4,,7", which leaves the
    // pieces 2-4 and 7.
    removeSpacesBesideHyphens(normal);
    normal.replace(u' ', u',');
    // Longest word first: with "col" in front, "columns" would leave "umns" behind as a piece.
    for (char const* word : {"columns", "column", "cols", "col"})
        normal.replace(QLatin1String(word), QLatin1String(","));
    normal.replace(u'c', u',');

    QStringList items;
    bool first_is_range = false;
    const QStringList pieces = normal.split(u',', Qt::SkipEmptyParts);
    for (QString const& piece : pieces) {
        if (range_pattern.match(piece).hasMatch()) {
            const QStringList ends = piece.split(u'-', Qt::SkipEmptyParts);
            bool ok_a = false;
            bool ok_b = false;
            int const a = ends.at(0).toInt(&ok_a);
            int b = ends.at(1).toInt(&ok_b);
            // The split at hyphens loses the second number's sign, and a doubled hyphen brings it
            // back: 2--4 gives b = -4, so the range is skipped below.
            if (piece.contains(QLatin1String("--")))
                b = -b;
            if (!ok_a || !ok_b || a < 0 || b < 0)
                continue;
            appendRange(cols, a, b, column_count);
            if (items.isEmpty())
                first_is_range = true;
            // Shows the ends as typed, so 4-2 stays 4-2 although its columns are added as 2, 3, 4.
            // A range too wide for appendRange is shown as well.
            items.append(QStringLiteral("%1-%2").arg(a).arg(b));
        } else {
            bool ok = false;
            int const col = piece.toInt(&ok);
            if (ok && col >= 0)
                cols.push_back(col);
            items.append(piece);
        }
    }
    writeFeedback(feedback, items, first_is_range);
}

void parseColsStringColLetters(std::vector<int>& cols, QString& feedback, QString const& text, int column_count)
{
    static const QRegularExpression range_pattern(QStringLiteral(R"(^[A-Z]+-[A-Z]+$)"));

    cols.clear();
    QString normal = text;
    // Column words are not removed here, as they are letters themselves: "col" reaches
    // convertLettersToNumber as COL.
    removeSpacesBesideHyphens(normal);
    normal.replace(u' ', u',');

    QStringList items;
    bool first_is_range = false;
    const QStringList pieces = normal.split(u',', Qt::SkipEmptyParts);
    for (QString const& raw_piece : pieces) {
        // Upper case comes before the match because the pattern takes capitals only: "a - c"
        // arrives as "a-c" and is matched as "A-C".
        const QString piece = raw_piece.toUpper().trimmed();
        if (range_pattern.match(piece).hasMatch()) {
            const qsizetype hyphen = piece.indexOf(u'-');
            const QString first = piece.left(hyphen);
            const QString last = piece.mid(hyphen + 1);
            int const a = convertLettersToNumber(first);
            int const b = convertLettersToNumber(last);
            if (a < 0 || b < 0)
                continue;
            appendRange(cols, a, b, column_count);
            if (items.isEmpty())
                first_is_range = true;
            items.append(first + u'-' + last);
        } else {
            int const col = convertLettersToNumber(piece);
            if (col >= 0)
                cols.push_back(col);
            items.append(piece);
        }
    }
    writeFeedback(feedback, items, first_is_range);
}

void parseShapeStringRowWise(int& rows, int& cols, QString const& text)
{
    // Every letter in this pattern is optional, so a bare "5" matches as a column count. The
    // closing $ keeps "5 rows" out, which the last pattern takes. Both row patterns demand at
    // least an r.
    if (captureIntValue(cols, QStringLiteral(R"(^c?o?l?u?m?n?\s*(?<col>\d+)\s*c?o?l?u?m?n?s?$)"), text,
                        QStringLiteral("col")))
        return;
    if (captureIntValue(rows, QStringLiteral(R"(^ro?w?\s*(?<row>\d+))"), text, QStringLiteral("row")))
        return;
    captureIntValue(rows, QStringLiteral(R"(^(?<row>\d+)\s*ro?w?s?)"), text, QStringLiteral("row"));
}

void parseShapeStringColWise(int& rows, int& cols, QString const& text)
{
    // The mirror of the row-wise reading: here a bare "5" matches as a row count, and the column
    // patterns demand at least a c.
    if (captureIntValue(rows, QStringLiteral(R"(^r?o?w?\s*(?<row>\d+)\s*r?o?w?s?$)"), text, QStringLiteral("row")))
        return;
    if (captureIntValue(cols, QStringLiteral(R"(^co?l?u?m?n?\s*(?<col>\d+))"), text, QStringLiteral("col")))
        return;
    captureIntValue(cols, QStringLiteral(R"(^(?<col>\d+)\s*co?l?u?m?n?s?)"), text, QStringLiteral("col"));
}

bool evaluateAndConvertIndexString(QString const& text, std::vector<int>& out)
{
    out.clear();
    QString normal = text;
    normal.replace(u',', u' ');
    // simplified() folds tabs and line breaks into single spaces, so they separate numbers too.
    // Pieces that are no integer are passed over and negative ones kept: "3, x, -1" gives 3 and
    // -1, and the result is still true.
    const QStringList pieces = normal.simplified().split(u' ', Qt::SkipEmptyParts);
    for (QString const& piece : pieces) {
        bool ok = false;
        int const value = piece.toInt(&ok);
        if (ok)
            out.push_back(value);
    }
    return true;
}

bool evaluateAndConvertSeparatorString(QString const& text, QString& out)
{
    // Doubled backslashes are cut out before the escapes are replaced, and come back as single
    // ones in the join. A typed \\n thus ends as a backslash and an n, not as a line feed.
    QStringList pieces = text.split(QLatin1String("\\\\"));
    for (QString& piece : pieces) {
        piece.replace(QLatin1String("\\n"), QLatin1String("\n"));
        piece.replace(QLatin1String("\\t"), QLatin1String("\t"));
    }
    out = pieces.join(u'\\');
    return true;
}

QStringList splitStringUseEscapeChar(QString const& text, QString const& separator)
{
    if (separator.isEmpty())
        return {text};
    // One pass instead of swapping escapes for placeholder texts: a placeholder
    // could also occur in what the user typed and would then be rewritten.
    QStringList pieces;
    QString piece;
    const QStringView view(text);
    const qsizetype size = view.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = view[i];
        if (c == u'\\' && i + 1 < size && view[i + 1] == u'\\') {
            piece.append(u'\\');
            i += 2;
        } else if (c == u'\\' && view.mid(i + 1).startsWith(separator)) {
            piece.append(separator);
            i += 1 + separator.size();
        } else if (view.mid(i).startsWith(separator)) {
            pieces.append(piece);
            piece.clear();
            i += separator.size();
        } else {
            piece.append(c);
            ++i;
        }
    }
    // Added even when empty: "a," gives a and an empty piece, and an empty text gives one empty
    // piece.
    pieces.append(piece);
    return pieces;
}

} // namespace Utilities
