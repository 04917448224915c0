// Markdown and HTML copies of the selection. Other programs read these texts
// byte for byte, so their layout is fixed: a Markdown pipe table padded to
// column widths in UTF-16 code units (at least 3) with a separator row
// without colons and no final line feed; an HTML table with a line feed after
// "<table>" and after every "</tr>", none after "</table>". Body and header
// cells are their stored texts, never the display text, which cuts long cells
// short and shows find/replace previews.

#include "tableview.h"

#include <algorithm>
#include <climits>
#include <vector>

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include "selectedcellrows.h"
#include "storedtextcells.h"
#include "tablemodel.h"

namespace {

// The occupied block of the selection with its optional header cells, and a
// walk over the selected cells of each of its rows.
struct MarkupBlock {
    int top = 0;
    int left = 0;
    int bottom = -1;
    int right = -1;
    int header_row = -1;
    // For every block column: whether it has a header cell, and its text.
    std::vector<char> has_header;
    std::vector<QString> header_texts;

    int width() const { return right - left + 1; }
    bool withHeader() const { return header_row >= 0; }
};

bool offersHeader(TableModel const& model, int top)
{
    int const h = model.numVisibleHeaderRows;
    return h >= 1 && top >= h;
}

MarkupBlock markupBlock(TableModel const& model, bool include_header)
{
    MarkupBlock block;
    RangeVector ranges = model.selection;
    block.top = model.findTopOccupiedRow(ranges);
    block.left = model.findLeftmostOccupiedCol(ranges);
    block.bottom = model.findBottomOccupiedRow(ranges, false);
    block.right = model.findRightmostOccupiedCol(ranges, false);
    if (block.top == INT_MAX || block.left == INT_MAX || block.bottom < block.top || block.right < block.left) {
        block.bottom = block.top - 1;
        return block;
    }
    if (include_header && offersHeader(model, block.top)) {
        block.header_row = model.numVisibleHeaderRows - 1;
        block.has_header.assign(std::size_t(block.width()), 0);
        block.header_texts.assign(std::size_t(block.width()), QString());
        std::vector<int> cols;
        model.getOrderedSetOfSelectedCols(cols, RangeIndexType::MODEL, false);
        for (int const col : cols) {
            if (col < block.left || col > block.right)
                continue;
            const std::size_t k = std::size_t(col - block.left);
            block.has_header[k] = 1;
            block.header_texts[k] = StoredTextCells::storedText(model, block.header_row, col);
        }
    }
    return block;
}

// Calls visit(row, col) for every selected cell of the block, row by row and
// left to right, and row_end(row) after each row of the block.
template <typename Visit, typename RowEnd>
void walkBlock(TableModel const& model, MarkupBlock const& block, Visit visit, RowEnd row_end)
{
    SelectedCellRows rows(model.selection, model.rowCountModel(), model.columnCountModel());
    std::vector<int> cols;
    for (int row = block.top; row <= block.bottom; ++row) {
        rows.columnsOfRow(row, cols);
        for (int const col : cols) {
            if (col >= block.left && col <= block.right)
                visit(row, col);
        }
        row_end(row);
    }
}

qsizetype escapedLength(QString const& text)
{
    return text.size() + text.count(u'|');
}

void appendEscaped(QString& out, QString const& text)
{
    if (!text.contains(u'|')) {
        out += text;
        return;
    }
    for (QChar const c : text) {
        if (c == u'|')
            out += u'\\';
        out += c;
    }
}

// Padding is appended from a run of spaces as wide as the widest column.
void appendMarkdownCell(QString& out, QString const& text, qsizetype width, QString const& spaces)
{
    out += u' ';
    appendEscaped(out, text);
    out.append(spaces.constData(), width - escapedLength(text));
    out += QLatin1String(" |");
}

QString markdownTable(TableModel const& model, MarkupBlock const& block)
{
    const std::size_t width = std::size_t(block.width());
    std::vector<qsizetype> widths(width, 3);
    // First pass: the column widths and the size of the text, so that the
    // text is built in one buffer of the right size.
    qsizetype text_size = 0;
    for (std::size_t k = 0; k < width && block.withHeader(); ++k)
        widths[k] = std::max(widths[k], escapedLength(block.header_texts[k]));
    walkBlock(
        model, block,
        [&](int row, int col) {
            const std::size_t k = std::size_t(col - block.left);
            widths[k] = std::max(widths[k], escapedLength(StoredTextCells::storedText(model, row, col)));
        },
        [](int) {});
    qsizetype line_size = 2; // "|" and the line feed
    for (const qsizetype w : widths)
        line_size += w + 3;
    text_size = line_size * (qsizetype(block.bottom) - block.top + 3);

    QString const spaces(*std::max_element(widths.begin(), widths.end()), u' ');
    QString out;
    out.reserve(text_size);
    QString const empty;
    out += u'|';
    for (std::size_t k = 0; k < width; ++k)
        appendMarkdownCell(out, block.withHeader() ? block.header_texts[k] : empty, widths[k], spaces);
    out += u'\n';
    out += u'|';
    for (std::size_t k = 0; k < width; ++k) {
        out += u' ';
        out.append(QString(widths[k], u'-'));
        out += QLatin1String(" |");
    }
    out += u'\n';

    std::size_t next = 0; // the first block column of the current row not yet written
    out += u'|';
    walkBlock(
        model, block,
        [&](int row, int col) {
            const std::size_t k = std::size_t(col - block.left);
            for (; next < k; ++next)
                appendMarkdownCell(out, empty, widths[next], spaces);
            appendMarkdownCell(out, StoredTextCells::storedText(model, row, col), widths[k], spaces);
            next = k + 1;
        },
        [&](int row) {
            for (; next < width; ++next)
                appendMarkdownCell(out, empty, widths[next], spaces);
            out += u'\n';
            if (row < block.bottom)
                out += u'|';
            next = 0;
        });
    out.chop(1);
    return out;
}

QString htmlTable(TableModel const& model, MarkupBlock const& block)
{
    const std::size_t width = std::size_t(block.width());
    QString out;
    // Tags and an estimate of the texts; the buffer grows only for long cells.
    out.reserve((qsizetype(block.bottom) - block.top + 2) * (qsizetype(width) * 24 + 10) + 16);
    out += QLatin1String("<table>\n");
    if (block.withHeader()) {
        out += QLatin1String("<tr>");
        for (std::size_t k = 0; k < width; ++k) {
            out += QLatin1String("<th>");
            if (block.has_header[k])
                out += block.header_texts[k].toHtmlEscaped();
            out += QLatin1String("</th>");
        }
        out += QLatin1String("</tr>\n");
    }
    std::size_t next = 0;
    out += QLatin1String("<tr>");
    walkBlock(
        model, block,
        [&](int row, int col) {
            const std::size_t k = std::size_t(col - block.left);
            for (; next < k; ++next)
                out += QLatin1String("<td></td>");
            out += QLatin1String("<td>");
            out += StoredTextCells::storedText(model, row, col).toHtmlEscaped();
            out += QLatin1String("</td>");
            next = k + 1;
        },
        [&](int row) {
            for (; next < width; ++next)
                out += QLatin1String("<td></td>");
            out += QLatin1String("</tr>\n");
            if (row < block.bottom)
                out += QLatin1String("<tr>");
            next = 0;
        });
    out += QLatin1String("</table>");
    return out;
}

} // namespace

bool TableView::copyToMarkupOffersHeader() const
{
    if (!table_model)
        return false;
    int const top = table_model->findTopOccupiedRow();
    return top != INT_MAX && offersHeader(*table_model, top);
}

void TableView::copyCellsToMarkdown(bool include_header)
{
    if (!table_model)
        return;
    const MarkupBlock block = markupBlock(*table_model, include_header);
    if (block.bottom < block.top)
        return;
    QGuiApplication::clipboard()->setText(markdownTable(*table_model, block), QClipboard::Clipboard);
}

void TableView::copyCellsToHtml(bool include_header)
{
    if (!table_model)
        return;
    const MarkupBlock block = markupBlock(*table_model, include_header);
    if (block.bottom < block.top)
        return;
    const QString html = htmlTable(*table_model, block);
    auto* mime = new QMimeData;
    mime->setText(html);
    mime->setHtml(html);
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
}
