// Clipboard formats: the selection copied as delimited text, plain text, an
// HTML table and Qt's item-model list, and clipboard data read back as cells.

#include "tablemodel.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QtCore/QDataStream>
#include <QtCore/QIODevice>
#include <QtCore/QMimeData>
#include <QtCore/QReadLocker>
#include <QtCore/QtEndian>

#include "cellbytes.h"
#include "memoryguard.h"
#include "pastedcells.h"
#include "pastedtables.h"
#include "selectedcellrows.h"
#include "waitprogress.h"

namespace {

const QString kItemModelListType = QStringLiteral("application/x-qabstractitemmodeldatalist");
const QString kCsvType = QStringLiteral("text/csv");
const QString kCsvMarkerType = QStringLiteral("Csv");
const QString kPlainType = QStringLiteral("text/plain");
const QString kPlainUtf8Type = QStringLiteral("text/plain;charset=utf-8");
const QString kHtmlType = QStringLiteral("text/html");

// A copy reports its progress every so many rows.
constexpr qint64 kProgressRows = 4096;

const QLatin1String kHtmlHead("<!DOCTYPE html>\n<html>\n<style>\ntable {\nborder: 1px solid black;\n"
                              "border-style: solid;\npadding: 0px;\nborder-collapse: collapse;\n}\ntd {\n"
                              "border: 1px solid black;\nborder-style: solid;\npadding: 4px;\n}\n</style>\n"
                              "<body>\n<table>\n<tr>");
const QLatin1String kHtmlTail("</table>\n</body>\n</html>\n");
const QLatin1String kHtmlEmptyCell("<td></td>");

// The three forms of one copy, written side by side in a single walk over
// the cells: every cell value is read once for both delimited texts, which
// are built as UTF-8 bytes.
class CopyWriter {
public:
    CopyWriter(bool with_csv, bool with_html)
        : with_csv(with_csv)
        , with_html(with_html)
    {
        if (with_html)
            html = kHtmlHead;
    }

    void separators(qint64 count)
    {
        for (qint64 i = 0; i < count; ++i) {
            plain += '\t';
            if (with_csv)
                csv += ',';
        }
    }

    void lineFeed()
    {
        plain += '\n';
        if (with_csv)
            csv += '\n';
    }

    void value(QByteArrayView utf8)
    {
        plain += utf8;
        // Quotes values holding a comma, quote, line feed, lone carriage
        // return or record separator: the paste parser ends a record on
        // each of the last three.
        if (with_csv)
            Utilities::appendCellValueRawQuoted(csv, utf8);
    }

    void htmlCell(QString const& text)
    {
        if (with_html)
            html += QLatin1String("<td>") + text.toHtmlEscaped() + QLatin1String("</td>\n");
    }

    void htmlEmptyCells(qint64 count)
    {
        if (!with_html)
            return;
        for (qint64 i = 0; i < count; ++i)
            html += kHtmlEmptyCell;
    }

    void htmlText(QLatin1String text)
    {
        if (with_html)
            html += text;
    }

    // Room for texts of about the sizes given, so that each is built in one
    // buffer: a text grown by appending leaves the smaller blocks it
    // outgrew behind in the heap.
    void reserve(qsizetype plain_size, qsizetype csv_size, qsizetype html_size)
    {
        plain.reserve(plain_size);
        if (with_csv)
            csv.reserve(csv_size);
        if (with_html)
            html.reserve(html_size);
    }

    bool with_csv;
    bool with_html;
    QByteArray plain;
    QByteArray csv;
    QString html;
};

// Reads the stored text of model cells as UTF-8. Cells of a UTF-8 table are
// taken as they are stored, without a round trip through QString; other
// encodings are decoded by the table.
class CellTextReader {
public:
    explicit CellTextReader(TableData const& table)
        : table(table)
        , utf8_table(table.getEncoding() == EncodingType::UTF_8)
    {
    }

    QByteArrayView read(int model_row, int model_col)
    {
        if (!utf8_table) {
            decoded = table.getValueModel(model_row, model_col).toString().toUtf8();
            return decoded;
        }
        if (model_row != cached_model_row) {
            cached_model_row = model_row;
            raw_row = table.getRawFromModelRow(model_row, false);
        }
        int const raw_col = table.getRawFromModelCol(model_col, false);
        bytes.clear();
        if (raw_row >= 0 && raw_col >= 0)
            bytes = table.getValueRawCharVec(raw_row, raw_col, false);
        if (!QByteArrayView(bytes.data(), qsizetype(bytes.size())).isValidUtf8()) {
            // What the table would show: invalid sequences replaced.
            decoded = Utilities::cellBytesToQString(std::string_view(bytes.data(), bytes.size()), EncodingType::UTF_8,
                                                    nullptr)
                          .toUtf8();
            return decoded;
        }
        return QByteArrayView(bytes.data(), qsizetype(bytes.size()));
    }

private:
    TableData const& table;
    bool const utf8_table;
    int cached_model_row = INT_MIN;
    int raw_row = -1;
    std::vector<char> bytes;
    QByteArray decoded;
};

// The text without its trailing line ends and tabs, which would read as
// empty last rows. A view: cutting the clipboard's bytes would copy them.
QByteArrayView withoutTrailingLineEnds(QByteArray const& bytes)
{
    qsizetype end = bytes.size();
    while (end > 0 && (bytes[end - 1] == '\r' || bytes[end - 1] == '\t' || bytes[end - 1] == '\n'))
        --end;
    return QByteArrayView(bytes.constData(), end);
}

// The value types an item-model list entry may carry that load without
// recursion, without a GUI, without a registry of user types and without
// sizing anything by a count read from the data. Anything else ends the
// reading: a nested list could recurse the stack away, Qt's list readers
// reserve room for whatever count the data claims, and image or user types
// run loaders that have no business with pasted text.
bool isPlainVariantType(quint32 type)
{
    switch (type) {
    case QMetaType::UnknownType:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QChar:
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return true;
    default:
        return false;
    }
}

// A list from a real item view has a handful of roles per entry and at most
// one entry per cell; these bounds are far beyond both.
constexpr qint32 kMaxRolesPerEntry = 1024;
constexpr std::size_t kMaxListEntries = std::size_t(1) << 24;

// Reads entries (row, column, role map) until the data ends or an entry is
// malformed; the entries before the fault are kept. The stream status is
// checked after every field, so a count or a length that the data does not
// back ends the reading instead of driving a loop or an allocation.
void readItemModelList(QByteArray const& bytes, PastedCells& cells)
{
    QDataStream stream(bytes);
    QIODevice* device = stream.device();
    while (!stream.atEnd() && std::size_t(cells.size()) < kMaxListEntries) {
        qint32 row = 0;
        qint32 col = 0;
        qint32 roles = 0;
        stream >> row >> col >> roles;
        if (stream.status() != QDataStream::Ok || row < 0 || col < 0 || roles < 0 || roles > kMaxRolesPerEntry)
            return;
        QVariant display;
        for (qint32 i = 0; i < roles; ++i) {
            qint32 role = 0;
            stream >> role;
            const QByteArray type = device->peek(4);
            if (stream.status() != QDataStream::Ok || type.size() < 4
                || !isPlainVariantType(qFromBigEndian<quint32>(type.constData())))
                return;
            QVariant value;
            stream >> value;
            if (stream.status() != QDataStream::Ok)
                return;
            if (role == Qt::DisplayRole)
                display = std::move(value);
        }
        cells.append(row, col, display.toString());
    }
}

// The HTML table of pasted data, parsed into cells.

QByteArray itemModelList(QString const& text)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << qint32(0) << qint32(0) << qint32(1) << qint32(Qt::DisplayRole) << QVariant(text);
    return bytes;
}

// The block a copy writes: the rectangle of the edge finders (top and left
// where the first ranges start, whole rows, columns and blocks reaching to the
// last model line), and the columns of the header row written above it.
struct CopyBlock {
    int top = 0;
    int left = 0;
    int bottom = -1;
    int right = -1;
    bool any = false;
    bool several = false;
    std::vector<int> header_cols;

    qint64 rows() const { return any ? qint64(bottom) - top + 1 : 0; }
    qint64 width() const { return any ? qint64(right) - left + 1 : 0; }
};

CopyBlock copyBlock(TableModel const& model, SelectedCellRows const& rows, bool include_header)
{
    CopyBlock block;
    block.any = rows.bounds(block.top, block.left, block.bottom, block.right);
    if (block.any) {
        // Read off the selection itself: a copy of a selection of many
        // ranges would take memory before the copy's own is weighed.
        block.top = model.findTopOccupiedRow();
        block.left = model.findLeftmostOccupiedCol();
        block.bottom = model.findBottomOccupiedRow(false);
        block.right = model.findRightmostOccupiedCol(false);
        block.any =
            block.top != INT_MAX && block.left != INT_MAX && block.bottom >= block.top && block.right >= block.left;
    }
    block.several = block.any && (block.bottom > block.top || block.right > block.left);
    int const header_rows = model.numVisibleHeaderRows;
    if (block.any && include_header && header_rows >= 1 && block.top >= header_rows) {
        model.getOrderedSetOfSelectedCols(block.header_cols, RangeIndexType::MODEL, false);
        std::erase_if(block.header_cols, [&](int col) { return col < block.left || col > block.right; });
    }
    return block;
}

// The sizes of a copy's texts: the tab and comma texts in bytes, the HTML
// table in UTF-16 code units.
struct CopyTexts {
    std::int64_t plain = 0;
    std::int64_t csv = 0;
    std::int64_t html = 0;

    std::int64_t sum() const { return plain + csv + html; }
};

// What a copy with texts of these sizes holds at its height. While they are
// built: the two texts' bytes and the HTML table, a QString; then the tab
// text decoded into a QString beside its bytes. The clipboard, handing the
// texts to another program, makes UTF-8 bytes of the text and of the HTML
// table (which is mostly ASCII), as many again; the tab text's bytes, freed
// by then, are not yet back for it when they were built on the copy's own
// thread, whose freed memory stays with that thread's heap (measured: the
// copy's peak is four times the tab text and the comma text).
std::int64_t copyHeldBytes(CopyTexts const& texts)
{
    return 4 * texts.plain + texts.csv + 3 * texts.html;
}

// The texts of a copy of `cells` in the block, before any is built: every
// field of the block ends in a tab or a line feed, in a comma or a line feed
// (the quotes that some cells need show while the text is built), and an
// HTML cell in its tags. A single cell goes out as its text and Qt's
// item-model list, made from the cell as a QString and holding it as one.
CopyTexts estimatedCopyTexts(CopyBlock const& block, TableModel::CellsSize const& cells, std::int64_t header_bytes,
                             std::int64_t html_cell_limit, std::int64_t html_frame)
{
    CopyTexts texts;
    std::int64_t const rows = block.rows() + (block.header_cols.empty() ? 0 : 1);
    std::int64_t const fields = rows * block.width();
    std::int64_t const bytes = cells.bytes + header_bytes;
    texts.plain = bytes + fields;
    if (!block.several) {
        texts.csv = 4 * bytes;
        return texts;
    }
    texts.csv = texts.plain;
    // "<td></td>" and a line feed around every field, "<tr></tr>" around
    // every row.
    if (cells.cells < html_cell_limit)
        texts.html = html_frame + bytes + 10 * fields + 10 * rows;
    return texts;
}

// The same from the selected cells' sizes; cell_count is how many cells the
// copy walks.
CopyTexts estimatedCopyTexts(TableModel const& model, CopyBlock const& block, std::int64_t& cell_count)
{
    cell_count = 0;
    if (!block.any)
        return {};
    TableModel::CellsSize const cells = model.selectedCellsSize(block.top, block.left, block.bottom, block.right);
    cell_count = cells.cells;
    std::int64_t header_bytes = 0;
    CellTextReader cell_text(model.tableData);
    for (int const col : block.header_cols)
        header_bytes += cell_text.read(model.numVisibleHeaderRows - 1, col).size();
    return estimatedCopyTexts(block, cells, header_bytes, TableModel::kCopyHtmlCellLimit,
                              kHtmlHead.size() + kHtmlTail.size());
}

} // namespace

TableModel::CellsSize TableModel::selectedCellsSize(int top, int left, int bottom, int right) const
{
    CellsSize size;
    if (bottom < top || right < left)
        return size;
    SelectedCellRows rows(selection, rowCountModel(), columnCountModel());
    QReadLocker lock(&tableData.tableLock());
    bool const spans =
        tableData.getEncoding() == EncodingType::UTF_8 && tableData.modelRowSpanBytesLocked(top, left, left) >= 0;
    // Elsewhere a cell is read as a text: every so many rows are read whole.
    constexpr std::int64_t sampled_cells = std::int64_t(1) << 14;
    std::int64_t const block_rows = std::int64_t(bottom) - top + 1;
    std::int64_t const width = std::int64_t(right) - left + 1;
    std::int64_t const stride = spans ? 1 : std::max<std::int64_t>(1, block_rows * width / sampled_cells);
    std::int64_t read_cells = 0;
    std::int64_t read_bytes = 0;
    std::string scratch;
    std::vector<int> cols;
    for (int row = top; row <= bottom; ++row) {
        rows.columnsOfRow(row, cols);
        auto first = std::lower_bound(cols.begin(), cols.end(), left);
        auto const end = std::upper_bound(first, cols.end(), right);
        size.cells += end - first;
        if (!spans) {
            if ((row - top) % stride != 0)
                continue;
            for (auto col = first; col != end; ++col)
                read_bytes += std::int64_t(tableData.getValueModelUtf8Locked(row, *col, scratch).size());
            read_cells += end - first;
            continue;
        }
        // Runs of neighbouring columns, each from two cell ends.
        while (first != end) {
            auto last = first;
            while (last + 1 != end && *(last + 1) == *last + 1)
                ++last;
            size.bytes += tableData.modelRowSpanBytesLocked(row, *first, *last);
            first = last + 1;
        }
    }
    if (!spans && read_cells > 0)
        size.bytes = std::int64_t(double(read_bytes) * double(size.cells) / double(read_cells));
    return size;
}

std::int64_t TableModel::copyBytes(bool include_header) const
{
    SelectedCellRows const rows(selection, rowCountModel(), columnCountModel());
    std::int64_t cells = 0;
    return copyHeldBytes(estimatedCopyTexts(*this, copyBlock(*this, rows, include_header), cells));
}

QMimeData* TableModel::convertCellDataToMime(bool include_header, std::int64_t available) const
{
    CopyForms forms = copyForms(include_header, available);
    return forms.outcome == CopyForms::Outcome::Built ? forms.takeMime() : nullptr;
}

QMimeData* TableModel::CopyForms::takeMime()
{
    auto* mime = new QMimeData;
    if (hasCsv)
        mime->setData(kCsvType, std::exchange(csv, QByteArray()));
    if (hasItemList)
        mime->setData(kItemModelListType, std::exchange(itemList, QByteArray()));
    mime->setText(std::exchange(text, QString()));
    if (hasHtml)
        mime->setHtml(std::exchange(html, QString()));
    return mime;
}

TableModel::CopyForms TableModel::copyForms(bool include_header, std::int64_t available, bool gui_thread,
                                            std::atomic<bool> const* stop, std::int64_t beside) const
{
    CopyForms forms;
    // The copied rectangle comes from the edge finders; the walk below
    // writes only the covered cells.
    SelectedCellRows rows(selection, rowCountModel(), columnCountModel());
    CopyBlock const block = copyBlock(*this, rows, include_header);
    int const top = block.top;
    int const left = block.left;
    int const bottom = block.bottom;
    int const right = block.right;
    bool const any = block.any;
    bool const several = block.several;
    std::vector<int> const& header_cols = block.header_cols;

    // Weighed before anything is built; the estimate of the texts is what
    // they may grow to before they are weighed again.
    std::int64_t cell_count = 0;
    CopyTexts const texts = estimatedCopyTexts(*this, block, cell_count);
    // The HTML table carries the displayed texts, which only the GUI thread
    // reads; a copy of many cells carries none.
    bool const with_html = several && cell_count < kCopyHtmlCellLimit;
    if (with_html && !gui_thread) {
        forms.outcome = CopyForms::Outcome::NeedsGuiThread;
        return forms;
    }
    std::int64_t budget = std::numeric_limits<std::int64_t>::max();
    // Its claim tells other running steps what the copy expects, and takes
    // what they expect and take meanwhile from the room it was given.
    MemoryGuard::Claim claim;
    auto const fitting = [&](std::int64_t texts_bytes) {
        std::int64_t const bytes = texts_bytes + std::max<std::int64_t>(beside, 0);
        claim.update(bytes);
        std::int64_t const shared = claim.availableBytes();
        return MemoryGuard::fits(bytes, shared < 0 ? available : std::min(available, shared));
    };
    if (available >= 0) {
        if (!fitting(copyHeldBytes(texts))) {
            forms.outcome = CopyForms::Outcome::TooLarge;
            return forms;
        }
        budget = texts.sum();
    }

    CopyWriter out(several, with_html);
    out.reserve(texts.plain, texts.csv, texts.html);
    CellTextReader cell_text(tableData);
    if (!header_cols.empty()) {
        int const header_row = numVisibleHeaderRows - 1;
        for (std::size_t i = 0; i < header_cols.size(); ++i) {
            if (i > 0) {
                const qint64 step = qint64(header_cols[i]) - header_cols[i - 1];
                out.separators(step);
                out.htmlEmptyCells(step - 1);
            }
            const QByteArrayView text = cell_text.read(header_row, header_cols[i]);
            if (with_html)
                out.htmlCell(QString::fromUtf8(text));
            out.value(text);
        }
        out.lineFeed();
        out.htmlText(QLatin1String("</tr>\n"));
    }
    // Texts larger than the estimate (cells that need quotes, HTML escapes):
    // weighed again, their sizes so far projected over the rows left.
    auto const outgrew = [&](qint64 row) {
        CopyTexts const now {out.plain.size(), out.csv.size(), out.html.size()};
        if (now.sum() <= budget)
            return false;
        double const scale = double(block.rows()) / double(row - top + 1);
        CopyTexts const projected {std::int64_t(double(now.plain) * scale), std::int64_t(double(now.csv) * scale),
                                   std::int64_t(double(now.html) * scale)};
        if (!fitting(copyHeldBytes(projected)))
            return true;
        budget = projected.sum();
        return false;
    };

    // The walk: rows of the bounds top to bottom, fields left to right. A row
    // is finished (its missing fields added) only when a later row has cells;
    // the walk stops after the cell in the bottom row and right column.
    std::vector<int> cols;
    qint64 last_row = qint64(top) - 1; // the last row that had cells
    qint64 next_col = left;            // the first column of the current row not yet written
    bool row_open = false;
    bool head_row_pending = header_cols.empty(); // the head's "<tr>" opens the first row
    const qint64 width = qint64(right) - left + 1;
    QByteArray single_value;
    for (qint64 row = top; row <= bottom; ++row) {
        rows.columnsOfRow(int(row), cols);
        // Selected cells outside the block's columns are not copied.
        std::erase_if(cols, [&](int col) { return col < left || col > right; });
        if (cols.empty())
            continue;

        if (row_open) {
            out.separators(right - next_col);
            out.lineFeed();
            out.htmlEmptyCells(right - next_col + 1);
            out.htmlText(QLatin1String("</tr>\n"));
            row_open = false;
        }
        for (qint64 empty = last_row + 1; empty < row; ++empty) {
            out.separators(width - 1);
            out.lineFeed();
            out.htmlText(head_row_pending ? QLatin1String("\n") : QLatin1String("<tr>\n"));
            out.htmlEmptyCells(width);
            out.htmlText(QLatin1String("\n</tr>\n"));
            head_row_pending = false;
        }
        if (!head_row_pending)
            out.htmlText(QLatin1String("<tr>"));
        head_row_pending = false;

        next_col = left;
        bool done = false;
        for (int const col : cols) {
            out.separators(col - next_col);
            out.htmlEmptyCells(col - next_col);
            const QByteArrayView text = cell_text.read(int(row), col);
            if (with_html)
                out.htmlCell(data(index(int(row), col), Qt::DisplayRole).toString());
            if (!several)
                single_value = text.toByteArray();
            out.value(text);
            if (col == right) {
                out.htmlText(QLatin1String("</tr>\n"));
                row_open = false;
                if (row == bottom) {
                    done = true;
                    break;
                }
                out.lineFeed();
            } else {
                out.separators(1);
                next_col = qint64(col) + 1;
                row_open = true;
            }
        }
        last_row = row;
        if (done)
            break;
        if (outgrew(row)) {
            forms.outcome = CopyForms::Outcome::TooLarge;
            return forms;
        }
        if (stop && stop->load(std::memory_order_relaxed)) {
            forms.outcome = CopyForms::Outcome::Stopped;
            return forms;
        }
        if ((row - top) % kProgressRows == 0)
            WaitProgress::setProportion(float(double(row - top) / double(block.rows())));
    }
    if (row_open) {
        out.separators(right - next_col);
        out.htmlEmptyCells(right - next_col + 1);
        out.htmlText(QLatin1String("</tr>\n"));
        row_open = false;
        if (last_row < bottom)
            out.lineFeed();
    }
    // Rows of the block below its last selected cell: the block keeps its
    // shape, down to the bottom row the edge finders give.
    if (any && last_row >= top && last_row < bottom) {
        for (qint64 empty = last_row + 1; empty <= bottom; ++empty) {
            out.separators(width - 1);
            out.lineFeed();
            out.htmlText(QLatin1String("<tr>\n"));
            out.htmlEmptyCells(width);
            out.htmlText(QLatin1String("\n</tr>\n"));
        }
        if (out.csv.endsWith('\n'))
            out.csv.chop(1);
    }

    forms.hasCsv = several;
    forms.csv = std::exchange(out.csv, QByteArray());
    if (out.plain.endsWith('\n'))
        out.plain.chop(1);
    // The list carries the cell's own text: the plain text loses a final line
    // feed of the value, and the list is what a paste reads first.
    forms.hasItemList = !several && !include_header;
    if (forms.hasItemList)
        forms.itemList = itemModelList(QString::fromUtf8(single_value));
    forms.text = QString::fromUtf8(std::exchange(out.plain, QByteArray()));
    forms.hasHtml = with_html;
    if (with_html) {
        out.html += kHtmlTail;
        forms.html = std::exchange(out.html, QString());
    }
    return forms;
}

void TableModel::convertMimeToCellData(QMimeData const* mime, PastedCells& cells)
{
    const PasteForms forms = takePasteForms(mime);
    readPasteForms(forms, cells);
    if (cells.isEmpty())
        readPastedHtmlTable(mime, forms, cells);
}

TableModel::PasteForms TableModel::takePasteForms(QMimeData const* mime)
{
    PasteForms forms;
    if (!mime)
        return forms;
    if (mime->hasFormat(kItemModelListType))
        forms.list = mime->data(kItemModelListType);
    // The delimited forms, in the order a paste prefers them.
    if (mime->hasFormat(kCsvType)) {
        forms.text = mime->data(kCsvType);
        forms.delimiter = ',';
        return forms;
    }
    forms.trimmed = true;
    // Data marked "Csv" carries its table as tab-separated plain text.
    if (mime->hasFormat(kCsvMarkerType)) {
        forms.text = mime->data(kPlainType);
        return forms;
    }
    if (!mime->hasFormat(kPlainType) && !mime->hasFormat(kPlainUtf8Type) && !mime->hasText())
        return forms;
    forms.plain = true;
    forms.text = mime->data(kPlainType);
    if (forms.text.isEmpty())
        forms.text = mime->data(kPlainUtf8Type);
    if (forms.text.isEmpty())
        forms.text = mime->text().toUtf8();
    return forms;
}

void TableModel::readPasteForms(PasteForms const& forms, PastedCells& cells)
{
    cells.clear();
    if (!forms.list.isEmpty())
        readItemModelList(forms.list, cells);
    // A list that gave no cells (one from another program whose entries carry
    // types this program does not read) leaves the texts beside it to be read.
    if (cells.isEmpty()) {
        const QByteArrayView text = forms.trimmed ? withoutTrailingLineEnds(forms.text) : QByteArrayView(forms.text);
        Utilities::parseCsvByteArray(text, cells, forms.delimiter, true);
    }
    cells.makeRelative();
}

void TableModel::readPastedHtmlTable(QMimeData const* mime, PasteForms const& forms, PastedCells& cells,
                                     bool without_text)
{
    cells.clear();
    if (!mime || (!forms.plain && !without_text))
        return;
    // Read into compact cells, weighed before they are made.
    if (mime->hasFormat(kHtmlType)) {
        const QByteArray html = mime->data(kHtmlType);
        if (Utilities::containsHtmlTable(html))
            Utilities::parseHtmlTableByteArray(QByteArrayView(html), cells);
    } else if (const QByteArrayView trimmed = withoutTrailingLineEnds(forms.text);
               Utilities::containsHtmlTable(trimmed)) {
        Utilities::parseHtmlTableByteArray(trimmed, cells);
    }
    cells.makeRelative();
}

void TableModel::convertMimeToCellData(QMimeData const* mime, RangeVector& cells)
{
    PastedCells pasted;
    convertMimeToCellData(mime, pasted);
    pasted.toRanges(cells);
}
