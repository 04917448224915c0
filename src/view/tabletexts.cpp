/*
 * Turns clipboard bytes or other text into table cells. The parsers empty the caller's container
 * before they fill it, so nothing of an earlier parse survives. Raw cells can then be shifted to
 * the origin; no state is kept between calls.
 */
#include "tabletexts.h"

#include <algorithm>
#include <climits>

#include <QtCore/QMimeData>

#include "pastedcells.h"
#include "pastedtables.h"

namespace TableTexts {

QByteArray delimiterBytes(QString const& delimiter)
{
    if (delimiter.isEmpty())
        return QByteArrayLiteral("\t");
    // A surrogate pair is one character: both halves go into the sequence.
    const qsizetype length =
        delimiter.at(0).isHighSurrogate() && delimiter.size() > 1 && delimiter.at(1).isLowSurrogate() ? 2 : 1;
    return delimiter.left(length).toUtf8();
}

QByteArray clipboardTextBytes(QMimeData const& mime)
{
    QByteArray bytes = mime.data(QStringLiteral("text/plain"));
    // Each step tests for empty bytes, not for a missing format, so a format that is offered but
    // empty also falls through.
    if (bytes.isEmpty())
        bytes = mime.data(QStringLiteral("text/plain;charset=utf-8"));
    if (bytes.isEmpty() && mime.hasText())
        bytes = mime.text().toUtf8();
    return bytes;
}

void parseAs(QString const& format, QByteArray const& text, QString const& delimiter, RangeVector& cells)
{
    cells.clear();
    if (format == QLatin1String("Delimiter"))
        Utilities::parseCsvByteArray(text, cells, delimiterBytes(delimiter), true);
    else if (format == QLatin1String("Markdown"))
        Utilities::parseMarkdownTableByteArray(text, cells);
    else if (format == QLatin1String("HTML"))
        Utilities::parseHtmlTableByteArray(text, cells);
}

void parseAs(QString const& format, QByteArrayView text, QString const& delimiter, PastedCells& cells)
{
    cells.clear();
    if (format == QLatin1String("Delimiter")) {
        Utilities::parseCsvByteArray(text, cells, delimiterBytes(delimiter), true);
        return;
    }
    if (format == QLatin1String("Markdown"))
        Utilities::parseMarkdownTableByteArray(text, cells);
    else if (format == QLatin1String("HTML"))
        Utilities::parseHtmlTableByteArray(text, cells);
}

void parseStraightText(QByteArrayView text, PastedCells& cells)
{
    cells.clear();
    // One more than the LFs: "a\nb\n" gives three cells, the last one empty, and an empty text
    // gives one empty cell.
    const qsizetype lines = text.count('\n') + 1;
    // One cell a line, one under the other: a single run.
    cells.reserve(lines, 1, text.size());
    qsizetype start = 0;
    int row = 0;
    while (true) {
        const qsizetype end = text.indexOf('\n', start);
        QByteArrayView line = text.sliced(start, (end < 0 ? text.size() : end) - start);
        while (line.endsWith('\r'))
            line.chop(1);
        cells.append(row++, 0, line);
        if (end < 0)
            break;
        // After a final LF this equals the text's size; the next slice is then empty and ends the
        // loop.
        start = end + 1;
    }
}

void makeRelative(RangeVector& cells)
{
    if (cells.empty())
        return;
    // The two minima may come from different cells: (3, 5) and (4, 2) give top 3 and left 2, and
    // become (0, 3) and (1, 0).
    int top = INT_MAX;
    int left = INT_MAX;
    for (Range const& cell : cells) {
        top = std::min(top, cell.row);
        left = std::min(left, cell.col);
    }
    if (top == 0 && left == 0)
        return;
    for (Range& cell : cells) {
        cell.row -= top;
        cell.col -= left;
    }
}

} // namespace TableTexts
