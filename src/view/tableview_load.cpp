#include "tableview.h"

#include <utility>

#include <QtGui/QFontMetrics>
#include <QtGui/QUndoStack>
#include <QtWidgets/QPushButton>

#include "appdata.h"
#include "msgbox.h"
#include "tablemodel.h"

// Loading the table's file, reloading it with other options, and switching
// between the editable and the read-only container. Every path that would
// throw away unsaved edits asks first.

namespace {

// How many lines the headers measure when they size sections to their
// contents: the more rows a table has, the fewer. A load on the GUI thread and
// a read-only table measure the fewest.
constexpr int many_rows = 100'000;
constexpr int very_many_rows = 1'000'000;
constexpr int measured_lines_most = 500;
constexpr int measured_lines_fewer = 100;
constexpr int measured_lines_fewest = 50;
constexpr int discard_button_padding = 20;

} // namespace

int TableView::resizeContentsPrecisionForRows(int rows)
{
    if (rows < many_rows)
        return measured_lines_most;
    if (rows < very_many_rows)
        return measured_lines_fewer;
    return measured_lines_fewest;
}

QString TableView::tableFilepath() const
{
    if (!table_model || !table_model->tableData.getDataContainer())
        return {};
    return table_model->tableData.getFilepath();
}

qint64 TableView::tableFileSize(QString const& path) const
{
    if (file_size_source)
        return file_size_source(path);
    return Utilities::getFolderFileInfoFromPath(path).size;
}

bool TableView::isPreferenceFile(QString const& path) const
{
    if (path.isEmpty())
        return false;
    return path == Utilities::getSettingsFilepath() || path == Utilities::getShortcutsFilepath();
}

// ---- Loading ------------------------------------------------------------------------------

void TableView::loadCSV(QString path, bool threaded)
{
    if (!table_model)
        return;
    if (threaded) {
        // Painting, fitting and edits must not touch the container while the
        // loading thread fills it. A view that its owner hid stays hidden
        // afterwards.
        hidden_for_load = hidden_for_load || !isHidden();
        // Hidden, the view would send the focus on to the next widget (the
        // side bar), or the window would when it next becomes active: the
        // focus waits on the parent instead, and comes back at the end.
        QWidget* const focus = window()->focusWidget();
        if (!isHidden() && parentWidget() && focus && (focus == this || isAncestorOf(focus))) {
            focus_before_load = focus;
            focus_sent_by_load = parentWidget();
            focus_sent_by_load->setFocus(Qt::OtherFocusReason);
        }
        hide();
        loading = true;
        setUpdatesEnabled(false);
        // A load that fails never reports its end as finished.
        disconnect(load_failed_connection);
        load_failed_connection = connect(
            table_model, &TableModel::loadFailedSignal, this, [this] { endThreadedLoad(); }, Qt::SingleShotConnection);
    }
    read_only_place = {};
    if (!read_only && table_model->tableData.isReadOnly()) {
        QModelIndex const current = currentIndex();
        read_only_place = {true, verticalScrollBar()->value(), horizontalScrollBar()->value(), current.row(),
                           current.column()};
    }
    table_model->loadCSV(path, threaded, read_only, delimiter_open, delimiter_save, encoding, parsing_standard);
    followTableMode();
    if (threaded) {
        // Refused for want of memory, the load never began: the table is
        // shown again as it was.
        if (loading && !table_model->tableData.isLoading())
            endThreadedLoad();
        if (!loading)
            returnToReadOnlyPlace();
        return;
    }
    returnToReadOnlyPlace();
    setResizeContentsPrecision(measured_lines_fewest);
    warnAutoFitIfLargeFile();
    enforceAutoFitColWidth(true);
    enforceAutoFitRowHeight(true);
    refreshView();
}

void TableView::onLoadFinished()
{
    if (!table_model)
        return;
    followTableMode();
    setResizeContentsPrecision(resizeContentsPrecisionForRows(table_model->rowCountModel()));
    warnAutoFitIfLargeFile();
    enforceAutoFitColWidth(false);
    enforceAutoFitRowHeight(false);
    setHorizontalFrozenWidth();
    endThreadedLoad();
    returnToReadOnlyPlace();
}

void TableView::onLoadFailed()
{
    // Also ended by the view's own connection to the model, whichever comes
    // first: a view outside a pane ends its load as well.
    endThreadedLoad();
}

void TableView::endThreadedLoad()
{
    disconnect(load_failed_connection);
    setUpdatesEnabled(true);
    loading = false;
    // Only a view that this load hid: the pane may have hidden it itself.
    if (hidden_for_load)
        show();
    hidden_for_load = false;
    // Unless the user has put the focus elsewhere meanwhile.
    QPointer<QWidget> const focus = std::exchange(focus_before_load, nullptr);
    QPointer<QWidget> const sent_to = std::exchange(focus_sent_by_load, nullptr);
    if (focus && sent_to && !isHidden() && focus->isVisible() && window()->focusWidget() == sent_to.data())
        focus->setFocus(Qt::OtherFocusReason);
}

// ---- Read-only mode -------------------------------------------------------------------------

void TableView::followTableMode()
{
    // A switch to edit mode whose load did not take the file gives the
    // read-only table back: the view is read-only again with it.
    if (table_model && !read_only && table_model->tableData.isReadOnly() && !table_model->tableData.isLoading()
        && table_model->tableData.isLoadComplete())
        applyReadOnly(true, true);
}

void TableView::returnToReadOnlyPlace()
{
    ReadOnlyPlace const place = std::exchange(read_only_place, {});
    if (!place.kept || !table_model || !read_only || !table_model->tableData.isReadOnly())
        return;
    if (QModelIndex const current = table_model->index(place.row, place.column); current.isValid())
        setCurrentIndex(current);
    // The scroll bars take the table's size from the layout, which the rows
    // given back have not yet been through.
    updateGeometries();
    verticalScrollBar()->setValue(place.vertical);
    horizontalScrollBar()->setValue(place.horizontal);
}

void TableView::applyReadOnly(bool new_read_only, bool notify)
{
    // Emptied before the flag changes: on the way to read-only the window
    // must still hear that discarded edits no longer count, which a
    // read-only view would not pass on.
    clearUndoStack();
    read_only = new_read_only;
    if (read_only)
        emit addContextSignal(Context::READ_ONLY);
    else
        emit removeContextSignal(Context::READ_ONLY);
    setResizeContentsPrecision(read_only ? measured_lines_fewest : measured_lines_most);
    if (table_model)
        table_model->setReadOnly(read_only);
    if (notify)
        emit fileMetadataChangedSignal();
}

void TableView::setReadOnly(bool new_read_only, bool notify)
{
    // The program reads and writes its preference files itself: they are
    // always held editable.
    if (isPreferenceFile(tableFilepath())) {
        if (read_only)
            applyReadOnly(false, notify);
        return;
    }
    if (read_only == new_read_only)
        return;
    if (!new_read_only) {
        applyReadOnly(false, notify);
        return;
    }

    // Text typed but not yet committed is an unsaved edit too.
    commitEditInProgress();
    if (hasUnsavedEdits()) {
        const QString name = table_model ? table_model->getTableName() : QStringLiteral("untitled");
        const MsgBox::SaveChangesAnswer answer = MsgBox::askToSaveChanges(nullptr, theme, name);
        if (answer == MsgBox::SaveChangesAnswer::CANCEL)
            return;
        if (answer == MsgBox::SaveChangesAnswer::SAVE) {
            // The window saves before the emit returns (a direct connection);
            // a failed or cancelled save leaves the edits unsaved.
            emit saveFileSignal(this);
            if (hasUnsavedEdits())
                return;
        }
    }
    applyReadOnly(true, notify);
}

void TableView::setReadOnlyAndLoad(bool new_read_only)
{
    if (read_only == new_read_only)
        return;
    // Weighed before the mode changes: refused, the table stays as it is
    // and the model says why.
    if (table_model && table_model->refuseLoadThatCannotFit(tableFilepath(), new_read_only))
        return;
    setReadOnly(new_read_only, true);
    if (read_only != new_read_only)
        return;
    // The mode's container holds the table only once the file is read again.
    const QString path = tableFilepath();
    loadCSV(path, loadsOnOwnThread(tableFileSize(path)));
    emit updateStatusBarSignal();
}

// ---- Reloading ----------------------------------------------------------------------------------

bool TableView::confirmDiscardUnsavedEditsForReload()
{
    // An open cell edit becomes an undo step first, so the question covers it.
    commitEditInProgress();
    if (!hasUnsavedEdits())
        return true;

    MsgBox box;
    box.setTheme(theme);
    box.setText(tr("This file has unsaved changes.") + QStringLiteral("\n\n")
                + tr("Would you like to save the file first, discard the changes, or cancel?"));
    QPushButton* save = box.addButton(tr("&Save"), QMessageBox::DestructiveRole);
    QPushButton* discard = box.addButton(tr("&Discard"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(tr("&Cancel"), QMessageBox::RejectRole);
    box.conditionButtons();
    discard->setFixedWidth(QFontMetrics(discard->font()).horizontalAdvance(discard->text()) + discard_button_padding);
    box.setDefaultButton(cancel);
    box.exec();
    QAbstractButton* const answer = box.clickedButton();
    if (answer == save) {
        emit saveFileSignal(this);
        return !hasUnsavedEdits();
    }
    return answer == discard;
}

void TableView::reloadFile(QString new_delimiter, EncodingType new_encoding, ParsingStandard new_parsing_standard)
{
    if (new_delimiter == delimiter_open && new_encoding == encoding && new_parsing_standard == parsing_standard)
        return;
    // Weighed before the question about unsaved edits and before the
    // options change: refused, the table keeps its edits and its options,
    // and the model says why.
    if (table_model && table_model->refuseLoadThatCannotFit(tableFilepath(), read_only))
        return;
    if (!confirmDiscardUnsavedEditsForReload())
        return;
    delimiter_open = new_delimiter;
    delimiter_save = new_delimiter;
    encoding = new_encoding;
    parsing_standard = new_parsing_standard;
    clearUndoStack();
    if (!table_model)
        return;

    const QString path = tableFilepath();
    if (path.isEmpty()) {
        // Nothing to read again: the model only keeps the new options.
        table_model->reloadFile(delimiter_open, encoding, parsing_standard);
        return;
    }
    // The load takes the delimiters and the encoding as arguments; the
    // parsing standard is the model's to hold.
    table_model->setParsingStandard(parsing_standard);
    // A small file is read again at once, like one that is opened: the view
    // then never shows or edits a container that a thread is still filling.
    // A large one loads on its own thread with the view hidden.
    loadCSV(path, loadsOnOwnThread(tableFileSize(path)));
}

void TableView::reloadFileWithDelimiter(QString new_delimiter)
{
    reloadFile(new_delimiter, encoding, parsing_standard);
}

void TableView::reloadFileWithEncoding(EncodingType new_encoding)
{
    reloadFile(delimiter_open, new_encoding, parsing_standard);
}

void TableView::reloadFileWithParsingStandard(ParsingStandard new_parsing_standard)
{
    reloadFile(delimiter_open, encoding, new_parsing_standard);
}

void TableView::reloadFileSlot(QString new_delimiter, EncodingType new_encoding, ParsingStandard new_parsing_standard)
{
    reloadFile(new_delimiter, new_encoding, new_parsing_standard);
}
