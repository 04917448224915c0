// Copy, cut and paste through the system clipboard (its Clipboard mode, never
// the selection buffer). The model builds and reads the clipboard data; a
// paste is one PasteCommand, which reads the values it overwrites itself.
// Copies weigh their texts before they build them, and a paste from another
// program weighs the text offered before Qt takes any of it in: under a
// memory cgroup an allocation past the limit ends the process instead of
// failing.

#include "tableview.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include "clipboardoffer.h"
#include "memoryguard.h"
#include "pastecommand.h"
#include "pastedcells.h"
#include "tablemodel.h"
#include "tabletexts.h"

namespace {

// Puts the selection on the clipboard. False, with the user told under
// action, when its texts cannot fit or the system refuses them memory; the
// clipboard then keeps what it had.
bool putSelectionOnClipboard(TableView& view, bool with_header, QString const& action)
{
    bool fits = true;
    bool const ran = view.runUnlessOutOfMemory(action, [&] {
        QMimeData* mime = view.getModel()->convertCellDataToMime(with_header, MemoryGuard::availableBytes());
        fits = mime != nullptr;
        if (mime)
            QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
    });
    if (!fits)
        view.showNotEnoughMemory(action);
    return ran && fits;
}

const QString paste_action = QStringLiteral("paste these cells");

// Whether the text that the clipboard offers can be taken in, asked before
// Qt reads any of it; the user is told when it cannot.
bool clipboardFitsToRead(TableView& view)
{
    if (ClipboardOffer::fitsToRead(ClipboardOffer::textBytes(), MemoryGuard::availableBytes()))
        return true;
    view.showNotEnoughMemory(paste_action);
    return false;
}

// About the memory that a paste of block takes beyond the block itself. A
// block keeps the texts it covers for undo: a paste mostly replaces texts of
// about its own size, each with its end. Each cell written then stores its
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
    return 2 * bytes + cells * (kept_end + stored_end);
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
    if (!table_model || !clipboardFitsToRead(*this))
        return;
    QMimeData const* mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!mime)
        return;
    PastedCells block;
    if (runUnlessOutOfMemory(paste_action, [&] { TableModel::convertMimeToCellData(mime, block); }))
        pasteBlock(*this, std::move(block));
}

void TableView::pasteCellsWithFormat(QString const& format, QString const& delimiter)
{
    if (!table_model || !clipboardFitsToRead(*this))
        return;
    QMimeData const* mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!mime)
        return;
    PastedCells block;
    bool fits = true;
    bool const parsed = runUnlessOutOfMemory(paste_action, [&] {
        const QByteArray bytes = TableTexts::clipboardTextBytes(*mime);
        // The cells' texts alone take about the text's size again.
        fits = MemoryGuard::fits(bytes.size(), MemoryGuard::availableBytes());
        if (!fits)
            return;
        // Trailing line ends and tabs cut off through a view: cutting the
        // clipboard's own bytes would copy them.
        qsizetype end = bytes.size();
        while (end > 0 && (bytes[end - 1] == '\r' || bytes[end - 1] == '\t' || bytes[end - 1] == '\n'))
            --end;
        const QByteArrayView text(bytes.constData(), end);
        if (format == QLatin1String("Straight Text")) {
            if (!text.isEmpty())
                TableTexts::parseStraightText(text, block);
        } else if (format == QLatin1String("HTML") && mime->hasHtml()) {
            TableTexts::parseAs(format, mime->data(QStringLiteral("text/html")), delimiter, block);
        } else {
            TableTexts::parseAs(format, text, delimiter, block);
        }
        block.makeRelative();
    });
    if (!fits)
        showNotEnoughMemory(paste_action);
    else if (parsed)
        pasteBlock(*this, std::move(block));
}
