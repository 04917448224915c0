// Copy, cut and paste through the system clipboard (its Clipboard mode, never
// the selection buffer). The model builds and reads the clipboard data (a
// large text parsed beside the window). A paste is one undo step: a block of
// many cells goes the way of other edits of many cells (its rows built
// beside the window and swapped in), anything else is one PasteCommand,
// which reads the values it overwrites itself.
// Copies weigh their texts before they build them, and a paste from another
// program weighs the text offered before Qt takes any of it in: under a
// memory cgroup an allocation past the limit ends the process instead of
// failing.

#include "tableview.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <utility>

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include "clipboardoffer.h"
#include "memoryguard.h"
#include "msgbox.h"
#include "offthreadstep.h"
#include "pastecommand.h"
#include "pastedcells.h"
#include "tablemodel.h"
#include "tabletexts.h"

namespace {

// Puts the selection on the clipboard. False, with the user told under
// action, when its texts cannot fit or the system refuses them memory, and
// when the user stopped the copy; the clipboard then keeps what it had.
bool putSelectionOnClipboard(TableView& view, bool with_header, QString const& action)
{
    TableModel& model = *view.getModel();
    TableModel::CopyForms forms;
    bool built = false;
    bool const ran = view.runUnlessOutOfMemory(action, [&] {
        std::int64_t const available = MemoryGuard::availableBytes();
        built = view.buildCopyTexts([&](bool gui_thread, std::atomic<bool> const* stop) {
            forms = model.copyForms(with_header, available, gui_thread, stop);
        });
        // A copy whose HTML table reads displayed texts holds few cells: it
        // is built on the window's thread.
        if (built && forms.outcome == TableModel::CopyForms::Outcome::NeedsGuiThread)
            forms = model.copyForms(with_header, available);
        if (built && forms.outcome == TableModel::CopyForms::Outcome::Built)
            QGuiApplication::clipboard()->setMimeData(forms.takeMime(), QClipboard::Clipboard);
    });
    if (ran && built && forms.outcome == TableModel::CopyForms::Outcome::TooLarge)
        view.showNotEnoughMemory(action);
    return ran && built && forms.outcome == TableModel::CopyForms::Outcome::Built;
}

const QString paste_action = QStringLiteral("paste these cells");

// About the memory that a paste of block takes beyond the block itself. A
// block keeps the texts it covers for undo: a paste mostly replaces texts of
// about its own size, each with its end and the step's entry. Each cell written then stores its
// bytes and an end offset anew, in its row (a row that the paste reaches is
// stored anew; the bytes of a row as loaded stay in the load's blocks).
// One value goes into every selected cell, each of which keeps its old value
// and the new one for undo.
std::int64_t pasteBytes(TableModel& model, PastedCells const& block)
{
    std::int64_t const bytes = block.texts().byteSize();
    if (block.size() == 1)
        return TableView::cellWritesBytes(model.numSelectedCells(), bytes);
    std::int64_t const cells = block.size();
    constexpr std::int64_t kept_end = sizeof(qsizetype);
    constexpr std::int64_t stored_end = 4;
    // The step's own entry for each cell beside its texts (the old text's
    // header in the undo list, the cell's place): a paste of thousands of
    // cells peaks at 60 to 200 bytes a cell in all, measured.
    constexpr std::int64_t step_entry = 128;
    return 2 * bytes + cells * (kept_end + stored_end + step_entry);
}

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

// Reads the text of a formatted paste into block, relative to its top-left
// cell; html when the text is the clipboard's HTML.
void readFormattedText(QString const& format, QString const& delimiter, QByteArray const& bytes, bool html,
                       PastedCells& block)
{
    if (html) {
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
        if (!text.isEmpty())
            TableTexts::parseStraightText(text, block);
    } else {
        TableTexts::parseAs(format, text, delimiter, block);
    }
    block.makeRelative();
}

void pasteBlock(TableView& view, PastedCells block)
{
    if (block.isEmpty())
        return;
    TableModel* model = view.getModel();
    // One value into many selected cells goes row by row.
    if (block.size() == 1
        && view.rewriteManyCells(model->selection, CellRewrite::oneText(block.texts().text(0)),
                                 StoredTextCells::Reach::Displayed))
        return;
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
    if (putSelectionOnClipboard(*this, false, QStringLiteral("cut these cells")))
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
    QMimeData taken_mime;
    if (own_text) {
        if (taken.html) {
            taken_mime.setData(QStringLiteral("text/html"), taken.text);
        } else if (taken.csv) {
            taken_mime.setData(QStringLiteral("text/csv"), taken.text);
        } else {
            taken_mime.setData(QStringLiteral("text/plain"), taken.text);
            if (taken.marked)
                taken_mime.setData(QStringLiteral("Csv"), QByteArray());
        }
        taken.text = QByteArray();
    }
    QMimeData const* mime = own_text ? &taken_mime : QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!mime)
        return;
    PastedCells block;
    TableModel::PasteForms forms;
    bool const read = runUnlessOutOfMemory(paste_action, [&] {
        forms = TableModel::takePasteForms(mime);
        // A large text is parsed beside the window.
        constexpr qsizetype off_thread_bytes = 4 << 20;
        auto parse = [&] { TableModel::readPasteForms(forms, block); };
        if (forms.bytes() >= off_thread_bytes)
            OffThreadStep::run(QStringLiteral("Reading the pasted cells..."), parse);
        else
            parse();
        // The clipboard may have changed hands while the text was parsed.
        if (block.isEmpty() && (!own_text || taken.html || !taken.offersHtml))
            TableModel::readPastedHtmlTable(mime, forms, block, true);
    });
    if (!read)
        return;
    if (block.isEmpty() && own_text && !taken.html && taken.offersHtml) {
        // The holder's text gave no cells: its HTML is taken, once, and
        // weighed as it arrives, as the paste of HTML takes it.
        std::optional<ClipboardOffer::Taken> html = takeClipboardText(*this, ClipboardOffer::Forms::Html);
        if (!html || html->state != ClipboardOffer::Taken::State::Text)
            return;
        QMimeData html_mime;
        html_mime.setData(html->html ? QStringLiteral("text/html") : QStringLiteral("text/plain"),
                          std::exchange(html->text, QByteArray()));
        if (!runUnlessOutOfMemory(paste_action, [&] {
                TableModel::PasteForms const html_forms = TableModel::takePasteForms(&html_mime);
                TableModel::readPastedHtmlTable(&html_mime, html_forms, block, true);
            }))
            return;
    }
    pasteBlock(*this, std::move(block));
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
    // The reading weighs its cells, and what it holds beside them, before it
    // makes them.
    bool const parsed = runUnlessOutOfMemory(paste_action, [&] {
        if (offer->state == ClipboardOffer::Taken::State::Text) {
            QByteArray const bytes = std::exchange(offer->text, QByteArray());
            readFormattedText(format, delimiter, bytes, offer->html, block);
            return;
        }
        // Qt asks the clipboard's holder which forms it offers, and takes
        // none of them in, until a form's data is asked for.
        QMimeData const* mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        if (!mime)
            return;
        bool const from_html = html && mime->hasHtml();
        const QByteArray bytes =
            from_html ? mime->data(QStringLiteral("text/html")) : TableTexts::clipboardTextBytes(*mime);
        readFormattedText(format, delimiter, bytes, from_html, block);
    });
    if (parsed)
        pasteBlock(*this, std::move(block));
}
