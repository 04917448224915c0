// Copy, cut and paste through the system clipboard (its Clipboard mode, never
// the selection buffer). The model builds and reads the clipboard data (a
// large text parsed beside the window). A paste is one undo step: a block of
// many cells goes the way of other edits of many cells (its rows built
// beside the window and swapped in), anything else is one PasteCommand,
// which reads the values it overwrites itself.
// Copies weigh their texts before they build them, and a paste from another
// program weighs the text offered before Qt takes any of it in: under a
// memory cgroup an allocation past the limit ends the process instead of
// failing. A paste is weighed as a whole against the room there was before
// it took anything: what taking the clipboard's forms makes, before they are
// taken; those and the cells, before the cells are read (a first pass that
// holds nothing counts them); and with them what writing the cells takes,
// before it is written.

#include "tableview.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>
#include <utility>

#include <QtCore/QMimeData>
#include <QtCore/QReadLocker>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include "clipboardoffer.h"
#include "memoryguard.h"
#include "msgbox.h"
#include "pastecommand.h"
#include "pastedcells.h"
#include "pastedtables.h"
#include "tablemodel.h"
#include "tabletexts.h"

namespace {

// Puts the selection on the clipboard. False, with the user told under
// action, when its texts cannot fit beside the `beside` bytes that the step
// goes on to take, or the system refuses them memory, and when the user
// stopped the copy; the clipboard then keeps what it had.
bool putSelectionOnClipboard(TableView& view, bool with_header, QString const& action, std::int64_t beside = 0)
{
    TableModel& model = *view.getModel();
    TableModel::CopyForms forms;
    bool built = false;
    bool const ran = view.runUnlessOutOfMemory(action, [&] {
        std::int64_t const available = MemoryGuard::availableBytes();
        built = view.buildCopyTexts([&](bool gui_thread, std::atomic<bool> const* stop) {
            forms = model.copyForms(with_header, available, gui_thread, stop, beside);
        });
        // A copy whose HTML table reads displayed texts holds few cells: it
        // is built on the window's thread.
        if (built && forms.outcome == TableModel::CopyForms::Outcome::NeedsGuiThread)
            forms = model.copyForms(with_header, available, true, nullptr, beside);
        if (built && forms.outcome == TableModel::CopyForms::Outcome::Built)
            QGuiApplication::clipboard()->setMimeData(forms.takeMime(), QClipboard::Clipboard);
    });
    if (ran && built && forms.outcome == TableModel::CopyForms::Outcome::TooLarge)
        view.showNotEnoughMemory(action);
    return ran && built && forms.outcome == TableModel::CopyForms::Outcome::Built;
}

const QString paste_action = QStringLiteral("paste these cells");

// The places of block's cells, laid with its cell (0, 0) at (row, col), as
// bands of rows, when a walk of the bands visits the cells in the block's
// own order: row by row and left to right, each place once. Empty when it
// would not, or when a cell lies outside the lines the grid shows.
CellBands bandsOfBlock(TableModel const& model, PastedCells const& block, int row, int col)
{
    qint64 const last_row = qint64(row) + block.lastRow();
    qint64 const last_col = qint64(col) + block.lastCol();
    if (row < 0 || col < 0 || last_row >= model.rowCount() || last_col >= model.columnCount())
        return {};
    CellBands bands;
    // The runs of the row being gathered.
    std::vector<std::pair<int, int>> runs;
    int current = -1;
    auto endRow = [&] {
        if (current < 0)
            return;
        if (!bands.empty() && bands.back().lastRow + 1 == current && bands.back().runs == runs)
            bands.back().lastRow = current;
        else
            bands.push_back({current, current, runs});
    };
    bool in_order = true;
    block.forEachCell([&](qsizetype, qint64 block_row, qint64 block_col) {
        int const r = int(row + block_row);
        int const c = int(col + block_col);
        if (!in_order || r < current || (r == current && c <= runs.back().second)) {
            in_order = false;
            return;
        }
        if (r != current) {
            endRow();
            current = r;
            runs.assign(1, {c, c});
        } else if (c == runs.back().second + 1) {
            runs.back().second = c;
        } else {
            runs.emplace_back(c, c);
        }
    });
    if (!in_order)
        return {};
    endRow();
    return bands;
}

// Lays a block of many cells the way other edits of many cells go: its
// rows built beside the window and swapped in, the rows they replace kept
// for undo. False when the block's cells do not lie in row order within the
// lines the grid shows, or the table cannot take the edit row by row: it
// then goes cell by cell.
bool pasteManyCells(TableView& view, PastedCells const& block)
{
    TableModel const& model = *view.getModel();
    if (block.size() < view.manyCellsThreshold())
        return false;
    const CellBands bands = bandsOfBlock(model, block, model.mainCell.row, model.mainCell.col);
    if (bands.empty())
        return false;
    CellRewrite rewrite;
    CellTexts const& texts = block.texts();
    rewrite.makeUtf8 = [&texts](std::int64_t k) { return texts.utf8(qsizetype(k)); };
    rewrite.readsOldText = false;
    return view.rewriteCellBands(bands, rewrite, paste_action, true);
}

// The clipboard's text in the forms asked for, taken from the program that
// holds it once and weighed as it arrives: it is then the text pasted (its
// state Unknown where nothing could tell, and Qt reads the clipboard).
// Nothing when the paste ends here.
std::optional<ClipboardOffer::Taken> takeClipboardText(TableView& view, ClipboardOffer::Forms forms)
{
    return ClipboardOffer::takeTextOrTell(
        MemoryGuard::availableBytes(), forms, [&view] { view.showNotEnoughMemory(paste_action); },
        [&view] { view.showClipboardNotRead(); });
}

// The program's own clipboard data, as set: the value stored for a form,
// without the conversion that QMimeData::data makes of a text. Another
// program's data, which Qt reads on request, is never asked here.
class StoredMime : public QMimeData {
public:
    static QVariant stored(QMimeData const& mime, QString const& format)
    {
        return (mime.*(&StoredMime::retrieveData))(format, QMetaType());
    }
};

// The bytes of text in UTF-8, counted without making them.
std::int64_t utf8Bytes(QStringView text)
{
    std::int64_t bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t const unit = text[i].unicode();
        if (unit < 0x80) {
            bytes += 1;
        } else if (unit < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size()
                   && QChar::isLowSurrogate(text[i + 1].unicode())) {
            bytes += 4;
            ++i;
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

// What taking the formats out of the clipboard's data makes anew: nothing
// for bytes that the program's own data holds as they are (they are
// shared); for a text that it holds as a text, its UTF-8 bytes, twice (Qt's
// conversion holds a copy of them for a while). Negative for another
// program's data, which Qt reads whole to answer anything.
std::int64_t takenBytes(QMimeData const& mime, std::initializer_list<QString> formats)
{
    if (mime.metaObject() != &QMimeData::staticMetaObject)
        return -1;
    std::int64_t bytes = 0;
    for (QString const& format : formats) {
        if (!mime.hasFormat(format))
            continue;
        QVariant const value = StoredMime::stored(mime, format);
        if (value.metaType().id() == QMetaType::QString)
            bytes += 2 * utf8Bytes(value.toString());
    }
    return bytes;
}

// The texts that the program's own clipboard data holds as texts for the
// formats, shared, not converted: a paste makes them UTF-8 where it reads
// them, beside the window for a large one. Empty for another program's data
// and where a format is held as bytes or missing.
QStringList storedTexts(QMimeData const& mime, std::initializer_list<QString> formats)
{
    QStringList texts;
    if (mime.metaObject() != &QMimeData::staticMetaObject)
        return texts;
    for (QString const& format : formats) {
        if (!mime.hasFormat(format))
            continue;
        QVariant const value = StoredMime::stored(mime, format);
        if (value.metaType().id() == QMetaType::QString)
            texts << value.toString();
    }
    return texts;
}

// What making the texts UTF-8 takes, as takenBytes counts it.
std::int64_t madeBytes(QStringList const& texts)
{
    std::int64_t bytes = 0;
    for (QString const& text : texts)
        bytes += 2 * utf8Bytes(text);
    return bytes;
}

const QString list_type = QStringLiteral("application/x-qabstractitemmodeldatalist");
const QString csv_type = QStringLiteral("text/csv");
const QString plain_type = QStringLiteral("text/plain");
const QString plain_utf8_type = QStringLiteral("text/plain;charset=utf-8");
const QString html_type = QStringLiteral("text/html");

// A paste's share of the room, measured before it took anything: what it
// holds (the forms it took, then the cells read from them) and what it is
// about to build beside them.
class PasteWeight {
public:
    // The paste holds `bytes` already (a text another program sent).
    void holds(std::int64_t bytes)
    {
        m_held = std::max<std::int64_t>(bytes, 0);
        m_claim.update(m_held, m_held);
    }
    std::int64_t held() const { return m_held; }
    // The paste made or took a text of `bytes` to read its cells from. The
    // text goes once its cells are read, but its memory stays with the heap
    // the write then grows, which reuses only some of it: what the
    // write holds is weighed beside it (as measured on pastes of HTML, where
    // the text is several times the cells).
    void readsText(std::int64_t bytes) { m_text = std::max(m_text, bytes); }
    std::int64_t textBytes() const { return m_text; }
    // Whether `more` bytes beside those held fit; the step then holds them
    // (as far as other steps can tell: it is about to build them).
    bool take(std::int64_t more)
    {
        std::int64_t const total = m_held + std::max<std::int64_t>(more, 0);
        if (!m_claim.fits(total, m_held)) {
            m_claim.update(m_held, m_held);
            return false;
        }
        holds(total);
        return true;
    }
    // take, for a step that reports failing memory as std::bad_alloc.
    void takeOrThrow(std::int64_t more)
    {
        if (!take(more))
            throw std::bad_alloc();
    }
    // What the write will hold, weighed beside what the paste holds, then
    // left to the write to weigh again as it builds.
    bool fitsBeside(std::int64_t more)
    {
        bool const fits = m_claim.fits(m_held + std::max<std::int64_t>(more, 0), m_held);
        m_claim.update(m_held, m_held);
        return fits;
    }

private:
    MemoryGuard::Claim m_claim;
    std::int64_t m_held = 0;
    std::int64_t m_text = 0;
};

// What reading a text into cells holds, as its reader counts it.
std::int64_t cellsBytes(PastedCells::Size const& size)
{
    return PastedCells::bytesFor(size);
}

// What the block holds.
std::int64_t cellsBytes(PastedCells const& block)
{
    return PastedCells::bytesFor({block.size(), qsizetype(block.runs().size()), block.texts().byteSize(), 0});
}

// The text without the line ends and tabs that end it.
QByteArrayView withoutTrailingLineEnds(QByteArrayView text)
{
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1] == '\r' || text[end - 1] == '\t' || text[end - 1] == '\n'))
        --end;
    return text.first(end);
}

// What the cells of a paste's forms hold, counted as their readers count
// them: the delimited text's; an item list's at most its own size (each
// entry carries its text in UTF-16 beside its place and type, more than
// the cell keeps of it).
PastedCells::Size formsSize(TableModel::PasteForms const& forms)
{
    QByteArrayView const text = forms.trimmed ? withoutTrailingLineEnds(forms.text) : QByteArrayView(forms.text);
    PastedCells::Size size = Utilities::measureCsvByteArray(text, QByteArrayView(&forms.delimiter, 1), true);
    size.bytes += forms.list.size();
    return size;
}

// What the cells of a formatted paste's text hold, as its reader counts
// them.
PastedCells::Size formattedSize(QString const& format, QByteArrayView text, QString const& delimiter)
{
    if (format == QLatin1String("Delimiter"))
        return Utilities::measureCsvByteArray(text, TableTexts::delimiterBytes(delimiter), true);
    if (format == QLatin1String("Markdown"))
        return Utilities::measureMarkdownTableByteArray(text);
    if (format == QLatin1String("HTML"))
        return Utilities::measureHtmlTableByteArray(text);
    if (format == QLatin1String("Straight Text") && !text.isEmpty()) {
        // A cell a line, one under the other.
        return {text.count('\n') + 1, 1, text.size(), 0};
    }
    return {};
}

// Reads the text of a formatted paste into block, relative to its top-left
// cell; html when the text is the clipboard's HTML. The cells are counted,
// and weighed beside what the paste holds, before they are read.
void readFormattedText(QString const& format, QString const& delimiter, QByteArray const& bytes, bool html,
                       PastedCells& block, PasteWeight& weight)
{
    if (html) {
        weight.takeOrThrow(cellsBytes(formattedSize(format, bytes, delimiter)));
        TableTexts::parseAs(format, bytes, delimiter, block);
        block.makeRelative();
        return;
    }
    // Trailing line ends and tabs cut off through a view: cutting the
    // clipboard's own bytes would copy them.
    qsizetype end = bytes.size();
    while (end > 0 && (bytes[end - 1] == '\r' || bytes[end - 1] == '\t' || bytes[end - 1] == '\n'))
        --end;
    const QByteArrayView text(bytes.constData(), end);
    if (format == QLatin1String("Straight Text")) {
        if (!text.isEmpty()) {
            weight.takeOrThrow(cellsBytes(formattedSize(format, text, delimiter)));
            TableTexts::parseStraightText(text, block);
        }
    } else {
        weight.takeOrThrow(cellsBytes(formattedSize(format, text, delimiter)));
        TableTexts::parseAs(format, text, delimiter, block);
    }
    block.makeRelative();
}

// About what a stored row of the model takes around `first`, and what its
// columns left..right take of that: from up to 1,024 rows spread over the
// next `count`. Zero where the table does not keep its rows as the model
// shows them.
struct RowBytes {
    std::int64_t row = 0;
    std::int64_t span = 0;
};
RowBytes rowBytes(TableModel& model, int first, int count, int left, int right)
{
    RowBytes bytes;
    int const rows = model.rowCountModel();
    int const cols = model.columnCountModel();
    first = std::max(first, 0);
    count = std::min(count, rows - first);
    if (count <= 0 || cols <= 0)
        return bytes;
    constexpr int samples = 1024;
    int const stride = std::max(1, count / samples);
    std::int64_t sampled = 0;
    QReadLocker lock(&model.tableData.tableLock());
    for (int row = first; row < first + count; row += stride) {
        std::int64_t const whole = model.tableData.modelRowSpanBytesLocked(row, 0, cols - 1);
        if (whole < 0)
            return {};
        bytes.row += whole;
        if (left < cols)
            bytes.span += model.tableData.modelRowSpanBytesLocked(row, left, std::min(right, cols - 1));
        ++sampled;
    }
    bytes.row = bytes.row / sampled;
    bytes.span = bytes.span / sampled;
    return bytes;
}

// About the memory that a paste of block takes beyond the block itself, cell
// by cell. The texts the block covers are kept for undo, each with its end;
// each row the block reaches is stored anew, whole, its new texts in place of
// the old, with an end offset for each cell and the heap's header and
// rounding. Where the table does not keep its rows as the model shows them,
// the old texts are taken to be about the block's size and each cell to cost
// the step's entry beside them. One value goes into every selected cell,
// each of which keeps its old value and the new one for undo.
std::int64_t pasteBytes(TableModel& model, PastedCells const& block)
{
    std::int64_t const bytes = block.texts().byteSize();
    if (block.size() == 1)
        return TableView::cellWritesBytes(model.numSelectedCells(), bytes);
    std::int64_t const cells = block.size();
    constexpr std::int64_t kept_end = sizeof(qsizetype);
    constexpr std::int64_t stored_end = 4;
    int const rows = block.lastRow() + 1;
    int const cols = block.lastCol() + 1;
    int const col = model.mainCell.col;
    RowBytes const old = rowBytes(model, model.mainCell.row, rows, col, col + cols - 1);
    if (old.row <= 0) {
        // The step's own entry for each cell beside its texts (the old
        // text's header in the undo list, the cell's place): a paste of
        // thousands of cells peaks at 60 to 200 bytes a cell in all,
        // measured.
        constexpr std::int64_t step_entry = 160;
        return 2 * bytes + cells * (kept_end + stored_end + step_entry);
    }
    // A row's block header, and the heap's own around it, a row stored anew.
    constexpr std::int64_t row_overhead = 64;
    std::int64_t const width = std::max<std::int64_t>(model.columnCountModel(), std::int64_t(col) + cols);
    std::int64_t const kept = std::max<std::int64_t>(old.row - old.span, 0);
    // The list of old texts starts at the block's size and grows by
    // doubling: at its last growth it holds its texts twice.
    std::int64_t const old_texts = 2 * std::int64_t(rows) * old.span + cells * kept_end;
    return old_texts + bytes + std::int64_t(rows) * (kept + stored_end * width + row_overhead);
}

// What writing the block at the main cell takes beside it, as the write then
// builds it: the rows it reaches anew (each row whole, its new texts in place
// of the old, with its cell ends and its entry in the step's lists), or,
// cell by cell, the step's entries.
std::int64_t blockWriteBytes(TableView& view, PastedCells const& block)
{
    TableModel& model = *view.getModel();
    if (block.size() < view.manyCellsThreshold())
        return pasteBytes(model, block);
    int const rows = block.lastRow() + 1;
    int const cols = block.lastCol() + 1;
    int const col = model.mainCell.col;
    RowBytes const old = rowBytes(model, model.mainCell.row, rows, col, col + cols - 1);
    // A row's block header and its entries in the step's lists, the heap's
    // own header and rounding of each row built anew (about 32 bytes, as
    // measured on a paste of 50,000 rows), and two bytes of cell end a cell.
    constexpr std::int64_t row_overhead = 96;
    std::int64_t const width = std::max<std::int64_t>(model.columnCountModel(), std::int64_t(col) + cols);
    std::int64_t const kept = std::max<std::int64_t>(old.row - old.span, 0);
    return block.texts().byteSize() + std::int64_t(rows) * (kept + 2 * width + row_overhead);
}

// What clearing the selected cells holds at its height, weighed before it:
// a few cells go one by one, each with its old and new value kept; many go
// line by line, each line they reach built anew (at most one a cell, and
// every line of the table), its bytes with a cell end for each column and
// the step's entry for the line.
std::int64_t clearedCellsBytes(TableView& view)
{
    TableModel& model = *view.getModel();
    std::int64_t const cells = model.numSelectedCells();
    if (cells < view.manyCellsThreshold())
        return cells * TableView::kCellByCellEditBytes;
    int const rows = model.rowCountModel();
    int const cols = model.columnCountModel();
    RowBytes const line = rowBytes(model, 0, rows, 0, cols - 1);
    constexpr std::int64_t line_entry = 64;
    return std::min<std::int64_t>(cells, rows) * (line.row + 2 * std::int64_t(cols) + line_entry);
}

// A pasted text of at least this many bytes is read into cells beside the
// window.
constexpr qsizetype kReadBesideWindowBytes = 4 << 20;

// Runs read, which turns `bytes` of pasted text into cells, beside the
// window with the wait shown and a way to stop it when the text is large
// (the table kept from edits meanwhile), and at once otherwise. False when
// the user stopped it: the paste then ends, what was read dropped, nothing
// written.
bool readPastedText(TableModel& model, qsizetype bytes, std::function<void()> const& read)
{
    if (bytes < kReadBesideWindowBytes) {
        read();
        return true;
    }
    std::atomic<bool> stop {false};
    model.runStoppableReadingStep(QStringLiteral("Reading the pasted cells..."), stop, [&] {
        if (!stop.load())
            read();
    });
    return !stop.load();
}

void pasteBlock(TableView& view, PastedCells block, PasteWeight& weight)
{
    if (block.isEmpty())
        return;
    TableModel* model = view.getModel();
    // One value into many selected cells goes row by row, weighed there.
    if (block.size() == 1
        && view.rewriteManyCells(model->selection, CellRewrite::oneText(block.texts().text(0)),
                                 StoredTextCells::Reach::Displayed))
        return;
    if (block.size() > 1 && !weight.fitsBeside(blockWriteBytes(view, block))) {
        view.showNotEnoughMemory(paste_action);
        return;
    }
    if (block.size() > 1 && pasteManyCells(view, block))
        return;
    if (!MemoryGuard::fits(pasteBytes(*model, block), MemoryGuard::availableBytes())) {
        view.showNotEnoughMemory(paste_action);
        return;
    }
    // The step reads the texts under the block before anything is written;
    // its push takes back a redo that runs out of memory.
    PasteCommand* command = nullptr;
    if (view.runUnlessOutOfMemory(paste_action,
                                  [&] { command = new PasteCommand(model, model->selection, std::move(block), true); }))
        view.pushUndoCommand(command);
}

} // namespace

bool TableView::buildCopyTexts(std::function<void(bool gui_thread, std::atomic<bool> const* stop)> const& build)
{
    std::int64_t const beside_window = std::max(many_cells_threshold, TableModel::kCopyHtmlCellLimit);
    if (!table_model || table_model->numSelectedCells() < beside_window) {
        build(true, nullptr);
        return true;
    }
    // Nothing the user does reaches the table meanwhile, but a reload
    // begun by other means would leave texts of a table that is gone.
    quint64 const generation = table_model->tableData.loadGeneration();
    std::atomic<bool> stop {false};
    table_model->runStoppableReadingStep(QStringLiteral("Copying cells..."), stop, [&] { build(false, &stop); });
    return !stop.load() && table_model->tableData.loadGeneration() == generation;
}

void TableView::showClipboardNotRead()
{
    MsgBox box;
    box.setTheme(theme);
    box.setTextFormat(Qt::PlainText);
    box.setText(ClipboardOffer::notReadText());
    box.addButton(QMessageBox::Ok);
    box.conditionButtons();
    box.exec();
}

void TableView::copyCells(bool with_header)
{
    if (!table_model)
        return;
    // An analysis window that holds the focus copies its own selection.
    if (file_analysis_window && !hasFocus() && file_analysis_window->metaObject()->indexOfMethod("onCopy()") >= 0) {
        QMetaObject::invokeMethod(file_analysis_window, "onCopy", Qt::DirectConnection);
        return;
    }
    putSelectionOnClipboard(*this, with_header, QStringLiteral("copy these cells"));
}

void TableView::cutCells()
{
    if (!table_model)
        return;
    // Not copyCells: from the command launcher the view lacks the focus, and
    // the cut cells would never reach the clipboard before they are deleted.
    // The copy is weighed with the clear that follows it, which runs while
    // the clipboard holds the texts: a cut that cannot do both does neither.
    if (putSelectionOnClipboard(*this, false, QStringLiteral("cut these cells"), clearedCellsBytes(*this)))
        deleteCells();
}

void TableView::pasteCells()
{
    if (!table_model)
        return;
    std::optional<ClipboardOffer::Taken> offer = takeClipboardText(*this, ClipboardOffer::Forms::Paste);
    if (!offer)
        return;
    ClipboardOffer::Taken& taken = *offer;
    bool const taken_text = taken.state == ClipboardOffer::Taken::State::Text;
    // An empty text may stand beside a table offered as HTML alone: Qt reads
    // that one, unless the holder says it offers HTML, which is then taken
    // as the paste of HTML takes it.
    bool const own_text = taken_text && (!taken.text.isEmpty() || taken.html || taken.offersHtml);
    PasteWeight weight;
    QMimeData taken_mime;
    if (own_text) {
        weight.holds(taken.text.size());
        weight.readsText(taken.text.size());
        if (taken.html) {
            taken_mime.setData(html_type, taken.text);
        } else if (taken.csv) {
            taken_mime.setData(csv_type, taken.text);
        } else {
            taken_mime.setData(plain_type, taken.text);
            if (taken.marked)
                taken_mime.setData(QStringLiteral("Csv"), QByteArray());
        }
        taken.text = QByteArray();
    }
    QMimeData const* mime = own_text ? &taken_mime : QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!mime)
        return;
    // What taking the forms makes (the program's own text made UTF-8),
    // weighed before it is made.
    std::int64_t const made = own_text ? 0 : takenBytes(*mime, {list_type, csv_type, plain_type, plain_utf8_type});
    if (made > 0 && !weight.take(made)) {
        showNotEnoughMemory(paste_action);
        return;
    }
    PastedCells block;
    TableModel::PasteForms forms;
    // The HTML table of data whose text gave no cells: its text taken (and
    // weighed first, where it is made) and its cells counted and weighed
    // before they are read, beside the window when the text is large. A
    // stop there ends the paste.
    bool stopped = false;
    auto readHtmlTable = [&](QMimeData const& data, TableModel::PasteForms const& text_forms) {
        QMimeData html_mime;
        QByteArray html;
        bool const has_html = data.hasFormat(html_type);
        // The clipboard's data is taken on the window's thread; the
        // program's own text is made UTF-8 where it is read.
        QStringList const own_html = has_html ? storedTexts(data, {html_type}) : QStringList();
        if (has_html && own_html.isEmpty()) {
            std::int64_t const html_made = takenBytes(data, {html_type});
            if (html_made > 0)
                weight.takeOrThrow(html_made);
            html = data.data(html_type);
            if (html_made < 0)
                weight.holds(weight.held() + html.size());
            if (html_made != 0)
                weight.readsText(html.size());
            html_mime.setData(html_type, html);
        }
        qsizetype const size = !own_html.isEmpty() ? own_html.front().size()
            : has_html                             ? html.size()
                                                   : withoutTrailingLineEnds(text_forms.text).size();
        stopped = !readPastedText(*table_model, size, [&] {
            if (!own_html.isEmpty()) {
                weight.takeOrThrow(madeBytes(own_html));
                html = own_html.front().toUtf8();
                weight.readsText(html.size());
                html_mime.setData(html_type, html);
            }
            QByteArrayView const text = has_html ? QByteArrayView(html) : withoutTrailingLineEnds(text_forms.text);
            if (Utilities::containsHtmlTable(text))
                weight.takeOrThrow(cellsBytes(Utilities::measureHtmlTableByteArray(text)));
            TableModel::readPastedHtmlTable(&html_mime, text_forms, block, true);
        });
        if (stopped)
            block.clear();
    };
    bool const read = runUnlessOutOfMemory(paste_action, [&] {
        forms = TableModel::takePasteForms(mime);
        if (made < 0)
            weight.holds(weight.held() + forms.bytes());
        if (made != 0)
            weight.readsText(forms.bytes());
        stopped = !readPastedText(*table_model, forms.bytes(), [&] {
            weight.takeOrThrow(cellsBytes(formsSize(forms)));
            TableModel::readPasteForms(forms, block);
        });
        if (stopped) {
            block.clear();
            return;
        }
        // The clipboard may have changed hands while the text was parsed.
        if (block.isEmpty() && (!own_text || taken.html || !taken.offersHtml))
            readHtmlTable(*mime, forms);
    });
    if (!read || stopped)
        return;
    if (block.isEmpty() && own_text && !taken.html && taken.offersHtml) {
        // The holder's text gave no cells: its HTML is taken, once, and
        // weighed as it arrives, as the paste of HTML takes it.
        std::optional<ClipboardOffer::Taken> html = takeClipboardText(*this, ClipboardOffer::Forms::Html);
        if (!html || html->state != ClipboardOffer::Taken::State::Text)
            return;
        weight.holds(weight.held() + html->text.size());
        weight.readsText(html->text.size());
        QMimeData html_mime;
        html_mime.setData(html->html ? html_type : plain_type, std::exchange(html->text, QByteArray()));
        if (!runUnlessOutOfMemory(paste_action,
                                  [&] { readHtmlTable(html_mime, TableModel::takePasteForms(&html_mime)); })
            || stopped)
            return;
    }
    // The texts taken go before the cells are written. An item list's
    // cells are read without a count of them first: their lists grew by
    // doubling, and may hold up to twice what they need.
    bool const from_list = !forms.list.isEmpty();
    forms = TableModel::PasteForms();
    taken_mime.clear();
    weight.holds((from_list ? 2 : 1) * cellsBytes(block) + weight.textBytes());
    pasteBlock(*this, std::move(block), weight);
}

void TableView::pasteCellsWithFormat(QString const& format, QString const& delimiter)
{
    if (!table_model)
        return;
    // An HTML table is read from the clipboard's HTML where it offers some,
    // and then only that form is taken in.
    bool const html = format == QLatin1String("HTML");
    std::optional<ClipboardOffer::Taken> offer =
        takeClipboardText(*this, html ? ClipboardOffer::Forms::Html : ClipboardOffer::Forms::PlainText);
    if (!offer)
        return;
    PastedCells block;
    PasteWeight weight;
    // A large text is read beside the window; stopped, the paste ends.
    bool stopped = false;
    auto read = [&](QByteArray const& bytes, bool from_html) {
        stopped = !readPastedText(*table_model, bytes.size(),
                                  [&] { readFormattedText(format, delimiter, bytes, from_html, block, weight); });
        if (stopped)
            block.clear();
    };
    // The reading weighs its cells, and what it holds beside them, before it
    // makes them.
    bool const parsed = runUnlessOutOfMemory(paste_action, [&] {
        if (offer->state == ClipboardOffer::Taken::State::Text) {
            QByteArray const bytes = std::exchange(offer->text, QByteArray());
            weight.holds(bytes.size());
            weight.readsText(bytes.size());
            read(bytes, offer->html);
            return;
        }
        // Qt asks the clipboard's holder which forms it offers, and takes
        // none of them in, until a form's data is asked for.
        QMimeData const* mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        if (!mime)
            return;
        bool const from_html = html && mime->hasHtml();
        // The program's own text, held as a text, is made UTF-8 where it is
        // read, weighed first.
        QStringList const own = from_html      ? storedTexts(*mime, {html_type})
            : mime->hasFormat(plain_utf8_type) ? QStringList()
                                               : storedTexts(*mime, {plain_type});
        if (!own.isEmpty() && (from_html || !own.front().isEmpty())) {
            stopped = !readPastedText(*table_model, own.front().size(), [&] {
                weight.takeOrThrow(madeBytes(own));
                QByteArray const bytes = own.front().toUtf8();
                weight.readsText(bytes.size());
                readFormattedText(format, delimiter, bytes, from_html, block, weight);
            });
            if (stopped)
                block.clear();
            return;
        }
        // What taking the text makes (another program's text, or bytes),
        // weighed before it is made.
        std::int64_t const made =
            from_html ? takenBytes(*mime, {html_type}) : takenBytes(*mime, {plain_type, plain_utf8_type});
        if (made > 0)
            weight.takeOrThrow(made);
        const QByteArray bytes = from_html ? mime->data(html_type) : TableTexts::clipboardTextBytes(*mime);
        if (made < 0)
            weight.holds(bytes.size());
        if (made != 0)
            weight.readsText(bytes.size());
        read(bytes, from_html);
    });
    if (!parsed || stopped)
        return;
    // The text went once its cells were read.
    weight.holds(cellsBytes(block) + weight.textBytes());
    pasteBlock(*this, std::move(block), weight);
}
