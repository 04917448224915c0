// Copy, cut and paste through the system clipboard (its Clipboard mode, never
// the selection buffer). The model builds and reads the clipboard data; a
// paste is one PasteCommand, which reads the values it overwrites itself.

#include "tableview.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include "pastecommand.h"
#include "pastedcells.h"
#include "tablemodel.h"
#include "tabletexts.h"

namespace {

void putSelectionOnClipboard(TableModel const& model, bool with_header)
{
    QGuiApplication::clipboard()->setMimeData(model.convertCellDataToMime(with_header), QClipboard::Clipboard);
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
    view.pushUndoCommand(new PasteCommand(model, model->selection, std::move(block), true));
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
    putSelectionOnClipboard(*table_model, with_header);
}

void TableView::cutCells()
{
    if (!table_model)
        return;
    // Not copyCells: from the command launcher the view lacks the focus, and
    // the cut cells would never reach the clipboard before they are deleted.
    putSelectionOnClipboard(*table_model, false);
    deleteCells();
}

void TableView::pasteCells()
{
    if (!table_model)
        return;
    QMimeData const* mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!mime)
        return;
    PastedCells block;
    TableModel::convertMimeToCellData(mime, block);
    pasteBlock(*this, std::move(block));
}

void TableView::pasteCellsWithFormat(QString const& format, QString const& delimiter)
{
    if (!table_model)
        return;
    QMimeData const* mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!mime)
        return;
    const QByteArray bytes = TableTexts::clipboardTextBytes(*mime);
    // Trailing line ends and tabs cut off through a view: cutting the
    // clipboard's own bytes would copy them.
    qsizetype end = bytes.size();
    while (end > 0 && (bytes[end - 1] == '\r' || bytes[end - 1] == '\t' || bytes[end - 1] == '\n'))
        --end;
    const QByteArrayView text(bytes.constData(), end);

    PastedCells block;
    if (format == QLatin1String("Straight Text")) {
        if (!text.isEmpty())
            TableTexts::parseStraightText(text, block);
    } else if (format == QLatin1String("HTML") && mime->hasHtml()) {
        TableTexts::parseAs(format, mime->data(QStringLiteral("text/html")), delimiter, block);
    } else {
        TableTexts::parseAs(format, text, delimiter, block);
    }
    block.makeRelative();
    pasteBlock(*this, std::move(block));
}
