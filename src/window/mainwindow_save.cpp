#include "mainwindow.h"

#include <algorithm>

#include <QtCore/QFileInfo>
#include <QtCore/QFileSystemWatcher>
#include <QtCore/QTimer>
#include <QtGui/QUndoStack>
#include <QtWidgets/QPushButton>

#include "filedialoghelper.h"
#include "filemetadatawidget.h"
#include "msgbox.h"
#include "paneview.h"
#include "tabbar.h"
#include "tablemodel.h"
#include "tableview.h"

// Saving tables: the save and Save As roads, the save dialog's filters, the
// failure message, and the slots through which the tables report their saves.

namespace {

QString buildSaveFailureMessage(TableModel* model, QString const& path)
{
    // Storage answers an empty path and an empty reason for a model without
    // a cell container.
    const QString shown_path = path.isEmpty() ? model->tableData.getFilepath() : path;
    // A write the system refused memory left the file as it was, as every
    // step refused for memory leaves the table.
    if (model->tableData.lastSaveRanOutOfMemory())
        return TableView::notEnoughMemoryText(QStringLiteral("save the file %1").arg(shown_path));
    QString message = QStringLiteral("File failed to save.");
    if (!shown_path.isEmpty())
        message += QStringLiteral("\n\nFile: %1").arg(shown_path);
    const QString reason = model->tableData.getLastSaveError();
    if (!reason.isEmpty())
        message += QStringLiteral("\nReason: %1").arg(reason);
    return message;
}

// Whether the path is one of the window's own preference files, as text.
bool isPreferencePath(std::vector<QString> const& preference_filepaths, QString const& filepath)
{
    return std::find(preference_filepaths.begin(), preference_filepaths.end(), filepath) != preference_filepaths.end();
}

// "%1 File (*.%2)" for an extension: upper case for the name, lower case for
// the pattern.
QString saveFilterEntry(QString const& extension)
{
    return QStringLiteral("%1 File (*.%2)").arg(extension.toUpper(), extension.toLower());
}

// The extension and the four save parameters of a table: what Save As
// replaces with the new extension's options, and puts back when the table
// stays on its old file.
struct SaveParameters {
    QString extension;
    QString open_delimiter;
    QString save_delimiter;
    LineEndingType line_ending = LineEndingType::UNIX;
    EncodingType encoding = EncodingType::UTF_8;
    ParsingStandard parsing_standard = ParsingStandard::RFC_4180;
};

SaveParameters saveParametersOf(TableView const* table)
{
    return {table->getExtension(),  table->getOpenDelimiter(), table->getSaveDelimiter(),
            table->getLineEnding(), table->getEncoding(),      table->getParsingStandard()};
}

// Gives the table the parameters, each with metadata notification. With
// keep_user_choices a parameter the user set for this table by its command
// keeps its value.
void applySaveParameters(TableView* table, SaveParameters const& parameters, bool keep_user_choices)
{
    TableModel const* model = table->getModel();
    table->setExtension(parameters.extension);
    if (!(keep_user_choices && model->isDelimiterChangedByCommand())
        && (table->getOpenDelimiter() != parameters.open_delimiter
            || table->getSaveDelimiter() != parameters.save_delimiter))
        table->setDelimiter(parameters.open_delimiter, parameters.save_delimiter, true);
    if (!(keep_user_choices && model->isLineEndingChangedByCommand())
        && table->getLineEnding() != parameters.line_ending)
        table->setLineEnding(parameters.line_ending, true);
    // A change of encoding re-encodes the stored cells: skip it when there
    // is none.
    if (!(keep_user_choices && model->isEncodingChangedByCommand()) && table->getEncoding() != parameters.encoding)
        table->setEncoding(parameters.encoding, true);
    if (!(keep_user_choices && model->isParsingStandardChangedByCommand())
        && table->getParsingStandard() != parameters.parsing_standard)
        table->setParsingStandard(parameters.parsing_standard, true);
}

} // namespace

// ---- Saving ---------------------------------------------------------------------------

bool MainWindow::saveFile(TableView* table)
{
    if (!table || !table->getModel())
        return false;
    TableModel* model = table->getModel();
    const QString filepath = filepathOfTable(table);
    table->commitEditInProgress();

    // A table that has never been written goes through the dialog, also when
    // it is not the current table (saving every table).
    if (filepath.isEmpty()) {
        bool const saved = saveFileAs(table, false);
        if (saved)
            addContext(Context::FILE_BACKED);
        return saved;
    }

    // Unchanged since the file was read or last written: writing it again
    // could only alter it (the save options' line endings, quoting and
    // trailing delimiters), and would turn a file opened by mistake into a
    // table. A change of a save option is an undo step, so such a table is
    // not clean and is written. A file that is gone is written again.
    if (table->getUndoStack()->isClean() && !table->hasAutoSaveFailed() && QFileInfo(filepath).isFile()) {
        table->scrollToMainCell(true, false);
        refreshFileMetadataFor(table);
        return true;
    }

    bool const is_preference_file = isPreferencePath(preference_filepaths, filepath);
    if (!resolveDelimiterOnlyLineBreakSave(table, DelimiterOnlyPendingSaveType::SAVE, false, QString()))
        return false;
    // The table being saved, whichever table is current (saving every table
    // trims each one): the empty rows and columns at its end go as one undo
    // step before the write; a table without any gets no step.
    if (settings.getValueBool(SettingType::REMOVE_EXTRANEOUS_ROWS_COLS_ON_SAVE))
        trimExtraneousRowsAndColumns(table, false);
    // The last question before the write: the file may have been changed by
    // another program a moment ago, before the watcher has reacted.
    if (!confirmWriteOverOutsideChange(table, filepath))
        return false;

    bool const saved = model->saveCSV(!is_preference_file, false);
    if (saved) {
        table->onTableSavedOrLoaded();
        table->onTableSaved();
        showSaveWarning(model, filepath);
    } else {
        showMessage(buildSaveFailureMessage(model, QString()));
    }

    table->scrollToMainCell(true, false);
    updateFileAnalysisWindow(table);
    refreshFileMetadataFor(table);
    return saved;
}

void MainWindow::saveFileSlot(TableView* table_view)
{
    saveFile(table_view);
}

bool MainWindow::saveFileAs(TableView* table, bool visible_only)
{
    if (!table || !table->getModel())
        return false;
    table->commitEditInProgress();

    const QString filter = getFiletypeFilter(false);
    QString selected_filter = saveFilterEntry(table->getExtension());
    if (!filter.split(QStringLiteral(";;")).contains(selected_filter))
        selected_filter = filter.section(QStringLiteral(";;"), 0, 0);

    const QString filepath = FileDialogHelper::getSaveFileName(
        this, QStringLiteral("Save File"), filepathOfTable(table), filter, &selected_filter, QFileDialog::Options());
    if (filepath.isEmpty())
        return false;

    QString extension = QFileInfo(filepath).suffix();
    if (extension.isEmpty())
        extension = QStringLiteral("(none)");

    const SaveParameters previous = saveParametersOf(table);
    const SaveParameters next {extension,
                               getDelimiterFromFileExtension(extension, true, false),
                               getDelimiterFromFileExtension(extension, false, false),
                               getLineEndingFromFileExtension(extension),
                               getEncodingFromFileExtension(extension),
                               getParsingStandardFromFileExtension(extension)};
    applySaveParameters(table, next, true);

    if (!resolveDelimiterOnlyLineBreakSave(table, DelimiterOnlyPendingSaveType::SAVE_AS, visible_only, filepath)) {
        // A prompt may still hold this save: the old format comes back if it
        // is dropped or fails. Otherwise it is over (cancelled, or already
        // run again): a table that did not move to the new file keeps writing
        // its old file the way it was read.
        if (hasPendingDelimiterOnlySave() && pending_save_table == table) {
            pending_save_restore = [guarded = QPointer<TableView>(table), previous] {
                if (guarded)
                    applySaveParameters(guarded.data(), previous, false);
            };
        } else if (filepathOfTable(table) != filepath) {
            applySaveParameters(table, previous, false);
        }
        return false;
    }

    bool const saved = finishSaveFileAs(table, filepath, visible_only);
    // The table goes on living in its old file when the write failed, and
    // always after a visible-only save: the old file must be written the way
    // it was read, not in the format of the new one.
    if (!saved || visible_only)
        applySaveParameters(table, previous, false);
    return saved;
}

bool MainWindow::finishSaveFileAs(TableView* table, QString filepath, bool visible_only)
{
    if (!table || !table->getModel())
        return false;
    TableModel* model = table->getModel();
    const QString old_filepath = filepathOfTable(table);
    // Saved as its own file again: the same question as a save.
    if (filepath == old_filepath && !confirmWriteOverOutsideChange(table, filepath))
        return false;

    if (!model->saveCSV(filepath, !isPreferencePath(preference_filepaths, filepath), visible_only)) {
        showMessage(buildSaveFailureMessage(model, filepath));
        return false;
    }
    showSaveWarning(model, filepath);

    addFilepathToRecentFilepaths(filepath);
    if (!visible_only) {
        table->onTableSavedOrLoaded();
        if (current_tab_bar)
            current_tab_bar->onSavedStatusChanged(true, table);
    }

    TableView* refreshed_table = table;
    if (visible_only) {
        // The written file is a table of its own; this one stays on its file.
        model->tableData.getDataContainer()->setFilepath(old_filepath);
        const qint64 size_mb = QFileInfo(filepath).size() / 1'048'576;
        bool open_new_file = true;
        bool read_only = false;
        if (settings.getValueInt(SettingType::MIN_FILE_SIZE_FOR_READ_ONLY_QUERY) <= size_mb)
            open_new_file = askHowToOpenSavedCopy(size_mb, read_only);
        // Opened as any file is: an editable table is weighed before it is
        // made, and a load that fails closes it with the reason told.
        if (open_new_file && !read_only && refuseEditableOpen(filepath))
            open_new_file = false;
        if (open_new_file) {
            TableView* opened = addTableEditorFromFile(filepath, read_only, false);
            if (reportFailedFirstLoad(opened, filepath))
                opened = nullptr;
            addFilepathToRecentFilepaths(filepath);
            if (opened) {
                setActiveTable(opened);
                opened->onTableSavedOrLoaded();
                refreshed_table = opened;
            }
        }
    } else {
        if (!old_filepath.isEmpty() && file_watcher->files().contains(old_filepath))
            file_watcher->removePath(old_filepath);
        clearWatchedFileState(old_filepath);
        file_watcher->addPath(filepath);
        recordWatchedFileState(filepath);
        renameTableInSideBar(table);
        if (current_tab_bar)
            current_tab_bar->renameTable(table);
    }

    updateWindowTitle();
    updateFileAnalysisWindow(refreshed_table);
    refreshFileMetadataFor(refreshed_table);
    return true;
}

bool MainWindow::askHowToOpenSavedCopy(qint64 size_mb, bool& read_only)
{
    MsgBox box(this);
    box.setTheme(settings.getTheme());
    box.setText(QStringLiteral("The new file is large (%1 MB).\n").arg(size_mb)
                + QStringLiteral("How would you like to open it?"));
    QPushButton* read_only_button = box.addButton(QStringLiteral("&Read-Only\nMode"), QMessageBox::AcceptRole);
    QPushButton* edit_button = box.addButton(QStringLiteral("&Edit Mode"), QMessageBox::AcceptRole);
    QPushButton* dont_open_button = box.addButton(QStringLiteral("Do&n't Open"), QMessageBox::RejectRole);
    box.conditionButtons();
    // Two-line label: the conditioned 25 px would cut it.
    for (QPushButton* button : {read_only_button, edit_button, dont_open_button})
        button->setFixedHeight(40);
    box.setDefaultButton(read_only_button);
    box.exec();

    if (box.clickedButton() == read_only_button) {
        read_only = true;
        return true;
    }
    if (box.clickedButton() == edit_button) {
        read_only = false;
        return true;
    }
    return false;
}

void MainWindow::showMessage(QString const& message)
{
    MsgBox box(this);
    box.setTheme(settings.getTheme());
    // Messages name files and quote reasons from the system: a name such as
    // "<b>x</b>.csv" must show as written.
    box.setTextFormat(Qt::PlainText);
    box.setText(message);
    box.addButton(QMessageBox::Ok);
    box.conditionButtons();
    box.exec();
}

void MainWindow::showSaveWarning(TableModel* model, QString const& filepath)
{
    const QString warning = model->tableData.getLastSaveWarning();
    if (!warning.isEmpty())
        showMessage(QStringLiteral("File saved.\n\nFile: %1\nNote: %2").arg(filepath, warning));
}

void MainWindow::refreshFileMetadataFor(TableView* table)
{
    if (file_metadata_widget && table && file_metadata_widget->table_model == table->getModel())
        file_metadata_widget->populateWithData();
}

// ---- Dialog filters -------------------------------------------------------------------

QString MainWindow::getFiletypeFilter(bool for_open) const
{
    const QString all_files = QStringLiteral("All Files (*.*)");
    QStringList entries {all_files};
    if (for_open) {
        QStringList patterns;
        patterns.reserve(qsizetype(user_extensions.size()));
        for (ExtensionData const& entry : user_extensions) {
            if (entry.extension.isEmpty() || entry.extension == QStringLiteral("(none)"))
                patterns << QStringLiteral("*");
            else
                patterns << QStringLiteral("*.%1").arg(entry.extension.toLower());
        }
        entries << QStringLiteral("Table Files (%1)").arg(patterns.join(u' '));
    } else {
        for (ExtensionData const& entry : user_extensions) {
            if (entry.extension == QStringLiteral("(none)"))
                continue;
            entries << saveFilterEntry(entry.extension);
        }
        entries << QStringLiteral("No Extension (*.)");
    }
    return entries.join(QStringLiteral(";;"));
}

// ---- Save reports of the tables -------------------------------------------------------

void MainWindow::onSaveStarted(QString filepath)
{
    save_in_progress = true;
    saving_filepaths.append(filepath);
    startInternalFileChangeCooldown(filepath);
}

void MainWindow::onSaveFinished(QString filepath)
{
    save_in_progress = false;
    // The cooldown now runs from the end of the write.
    startInternalFileChangeCooldown(filepath);
    recordWatchedFileState(filepath);
    // The watcher may have dropped a file that was replaced on disk.
    QTimer::singleShot(file_watch_timings.saved_list_reset_delay_ms, this, &MainWindow::resetFilepathSavedList);
}

void MainWindow::onSavedStatusChanged(bool is_saved)
{
    auto* table = qobject_cast<TableView*>(sender());
    if (table && current_tab_bar)
        current_tab_bar->onSavedStatusChanged(is_saved, table);
}
