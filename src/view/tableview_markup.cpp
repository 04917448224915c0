// Markdown and HTML copies of the selection. Other programs read these texts
// byte for byte, so their layout is fixed: a Markdown pipe table padded to
// column widths in UTF-16 code units (at least 3) with a separator row
// without colons and no final line feed; an HTML table with a line feed after
// "<table>" and after every "</tr>", none after "</table>". Body and header
// cells are their stored texts, never the display text, which cuts long cells
// short and shows find/replace previews. Each copy weighs its text before it
// builds it: the text as a QString, and the UTF-8 bytes of it that the
// clipboard makes when it hands it to another program.

#include "tableview.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <vector>

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include "memoryguard.h"
#include "selectedcellrows.h"
#include "storedtextcells.h"
#include "tablemodel.h"
#include "waitprogress.h"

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
// left to right, and row_end(row) after each row of the block, until row_end
// returns false.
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
        if (!row_end(row))
            return;
    }
}

const QString copy_action = QStringLiteral("copy these cells");

// Whether a walk of the block's rows, at row, goes on: false once the stop
// flag is set. Reports the walk's progress every so many rows, the walk
// being the part of the whole copy from `from` to `to`.
bool walkGoesOn(MarkupBlock const& block, int row, std::atomic<bool> const* stop, float from, float to)
{
    constexpr int progress_rows = 4096;
    if ((row - block.top) % progress_rows == 0) {
        double const done = double(row - block.top) / double(qint64(block.bottom) - block.top + 1);
        WaitProgress::setProportion(from + float(done) * (to - from));
    }
    return !(stop && stop->load(std::memory_order_relaxed));
}

qsizetype escapedLength(QString const& text)
{
    return text.size() + text.count(u'|');
}

// What the UTF-8 form of text takes beyond one byte a code unit.
qsizetype utf8Extra(QString const& text)
{
    qsizetype extra = 0;
    for (QChar const c : text) {
        char16_t const unit = c.unicode();
        if (unit >= 0x80)
            extra += (unit < 0x800 || c.isSurrogate()) ? 1 : 2;
    }
    return extra;
}

// What a copy holds of a text of `units` UTF-16 code units whose UTF-8 form
// takes `utf8` bytes: the QString, then the bytes the clipboard hands over.
std::int64_t markupTextBytes(std::int64_t units, std::int64_t utf8)
{
    return 2 * units + utf8;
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

// The outcome of a markup copy's build.
enum class Built { Text, TooLarge, Stopped };

// The Markdown table into out; with out empty, TooLarge when its text would
// not fit in the memory the program can be given, Stopped once the stop flag
// is set.
Built markdownTable(TableModel const& model, MarkupBlock const& block, std::atomic<bool> const* stop, QString& out)
{
    // What the copy expects is claimed, so that other running steps weigh
    // themselves against it and it against them.
    MemoryGuard::Claim claim;
    const std::size_t width = std::size_t(block.width());
    std::vector<qsizetype> widths(width, 3);
    // First pass: the column widths and the size of the text, so that the
    // text is weighed before it is built and built in one buffer of the
    // right size.
    qsizetype text_size = 0;
    qsizetype utf8_extra = 0;
    for (std::size_t k = 0; k < width && block.withHeader(); ++k) {
        widths[k] = std::max(widths[k], escapedLength(block.header_texts[k]));
        utf8_extra += utf8Extra(block.header_texts[k]);
    }
    walkBlock(
        model, block,
        [&](int row, int col) {
            const std::size_t k = std::size_t(col - block.left);
            QString const text = StoredTextCells::storedText(model, row, col);
            widths[k] = std::max(widths[k], escapedLength(text));
            utf8_extra += utf8Extra(text);
        },
        [&](int row) { return walkGoesOn(block, row, stop, 0.0f, 0.5f); });
    if (stop && stop->load())
        return Built::Stopped;
    qsizetype line_size = 2; // "|" and the line feed
    for (const qsizetype w : widths)
        line_size += w + 3;
    text_size = line_size * (qsizetype(block.bottom) - block.top + 3);
    if (!claim.fits(markupTextBytes(text_size, text_size + utf8_extra)))
        return Built::TooLarge;

    QString const spaces(*std::max_element(widths.begin(), widths.end()), u' ');
    out.clear();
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
            return walkGoesOn(block, row, stop, 0.5f, 1.0f);
        });
    if (stop && stop->load()) {
        out = QString();
        return Built::Stopped;
    }
    out.chop(1);
    return Built::Text;
}

// The HTML table into out; with out empty, TooLarge when its text would not
// fit in the memory the program can be given (weighed before it is built, from the cells'
// bytes and the tags, and again whenever escapes make it outgrow that),
// Stopped once the stop flag is set.
Built htmlTable(TableModel const& model, MarkupBlock const& block, std::atomic<bool> const* stop, QString& out)
{
    MemoryGuard::Claim claim;
    const std::size_t width = std::size_t(block.width());
    const qsizetype rows = qsizetype(block.bottom) - block.top + 1;
    // "<td></td>" around every field, "<tr></tr>" and a line feed around
    // every row; the texts take at most a code unit a byte.
    std::int64_t texts = model.selectedCellsSize(block.top, block.left, block.bottom, block.right).bytes;
    for (std::size_t k = 0; k < width && block.withHeader(); ++k)
        texts += block.header_texts[k].size();
    std::int64_t estimate = 20 + (rows + 1) * (std::int64_t(width) * 9 + 10) + texts;
    if (!claim.fits(markupTextBytes(estimate, estimate)))
        return Built::TooLarge;
    out.clear();
    // The buffer grows only for escapes.
    out.reserve(qsizetype(estimate));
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
    bool fitting = true;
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
            if (!walkGoesOn(block, row, stop, 0.0f, 1.0f))
                return false;
            if (out.size() <= estimate)
                return true;
            // Escapes made the text outgrow the estimate: its size so far,
            // projected over the rows left, is weighed again.
            estimate = std::int64_t(double(out.size()) * double(rows) / double(row - block.top + 1));
            fitting = claim.fits(markupTextBytes(estimate, estimate), markupTextBytes(out.size(), 0));
            return fitting;
        });
    if (!fitting) {
        out = QString();
        return Built::TooLarge;
    }
    if (stop && stop->load()) {
        out = QString();
        return Built::Stopped;
    }
    out += QLatin1String("</table>");
    return Built::Text;
}

// Builds a markup copy's text with build, beside the window when the
// selection holds many cells, and puts it on the clipboard with put; tells
// the user when it cannot fit.
template <typename Build, typename Put> void copyMarkup(TableView& view, Build build, Put put)
{
    Built built = Built::Stopped;
    QString text;
    bool const ran = view.runUnlessOutOfMemory(copy_action, [&] {
        if (!view.buildCopyTexts([&](bool, std::atomic<bool> const* stop) { built = build(stop, text); }))
            return;
        if (built == Built::Text)
            put(std::move(text));
    });
    if (ran && built == Built::TooLarge)
        view.showNotEnoughMemory(copy_action);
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
    TableModel const& model = *table_model;
    copyMarkup(
        *this, [&](std::atomic<bool> const* stop, QString& text) { return markdownTable(model, block, stop, text); },
        [](QString text) { QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard); });
}

void TableView::copyCellsToHtml(bool include_header)
{
    if (!table_model)
        return;
    const MarkupBlock block = markupBlock(*table_model, include_header);
    if (block.bottom < block.top)
        return;
    TableModel const& model = *table_model;
    copyMarkup(
        *this, [&](std::atomic<bool> const* stop, QString& html) { return htmlTable(model, block, stop, html); },
        [](QString html) {
            auto* mime = new QMimeData;
            mime->setText(html);
            mime->setHtml(html);
            QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
        });
}
