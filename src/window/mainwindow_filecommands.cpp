#include "mainwindow.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtWidgets/QPushButton>

#include "appdata.h"
#include "filedialoghelper.h"
#include "launcher.h"
#include "msgbox.h"
#include "paneview.h"
#include "sidebar.h"
#include "tablemodel.h"
#include "tableview.h"

// The file command slots. Three kinds of target: the table slots follow the
// command pattern (mainwindow_commandslots.cpp); the slots that work on the
// file on disk take a given path as it is, an empty one meaning the current
// table's file; the rest (new, open, save all, close all ...) have no target.

// ---- Shared by the slots ------------------------------------------------------------

QString MainWindow::diskCommandPath(QString const& filepath) const
{
    if (!filepath.isEmpty())
        return filepath;
    return filepathOfTable(current_pane_view ? current_pane_view->activeTable() : nullptr);
}

void MainWindow::updateFileBackedContext()
{
    TableView* current = current_pane_view ? current_pane_view->activeTable() : nullptr;
    if (current && current->hasFile())
        addContext(Context::FILE_BACKED, true);
    else
        removeContext(Context::FILE_BACKED, true);
}

void MainWindow::announceNumOpenFolders()
{
    if (side_bar)
        onNumOpenFoldersChanged(int(side_bar->getRootFolderpaths().size()));
}

// ---- New files and windows, opening ---------------------------------------------------

bool MainWindow::commandNewFile()
{
    TableView* view = addEmptyTableEditor();
    setActiveTable(view);
    // A new table is editable whatever the read-only setting says.
    view->setReadOnly(false, true);
    addContext(Context::TABLE, true);
    removeContext(Context::FILE_BACKED, true);
    return true;
}

bool MainWindow::commandNewWindow(QList<QString> filepaths)
{
    emit createNewInstanceSignal(false, filepaths);
    return true;
}

bool MainWindow::commandOpenFile(QString filepath)
{
    if (!filepath.isEmpty()) {
        // A failed open has been reported by the open itself.
        openFile(filepath);
        return true;
    }
    const QString filter = getFiletypeFilter(true);
    QString selected_filter = filter.split(QStringLiteral(";;")).last();
    // An empty text names the working folder, which exists: test it apart.
    if (last_directory.isEmpty() || !QDir(last_directory).exists())
        last_directory = QDir::homePath();
    const QStringList files = FileDialogHelper::getOpenFileNames(this, tr("Select one or more files to open."),
                                                                 getCurrentTableDir(), filter, &selected_filter);
    if (files.isEmpty())
        return false;
    last_directory = QFileInfo(files.front()).absolutePath();
    return openFiles(files);
}

bool MainWindow::commandOpenFolder()
{
    if (last_directory.isEmpty() || !QDir(last_directory).exists())
        last_directory = QDir::homePath();
    const QString folderpath =
        FileDialogHelper::getExistingDirectory(this, QStringLiteral("Open Folder"), getCurrentTableDir(),
                                               QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (folderpath.isEmpty() || !QDir(folderpath).exists())
        return false;
    return openFolder(folderpath);
}

bool MainWindow::commandOpenRecentFile()
{
    onOpenRecentFilePrompt();
    return true;
}

bool MainWindow::commandGoToFile()
{
    onGoToFilePrompt();
    return true;
}

bool MainWindow::commandImport()
{
    return openImportWindow();
}

bool MainWindow::commandExport()
{
    onExportWhichFilesPrompt();
    return true;
}

bool MainWindow::commandExit()
{
    close();
    return true;
}

// ---- Saving ---------------------------------------------------------------------------

bool MainWindow::commandSaveFile(QString filepath)
{
    TableView* table = commandTable(filepath, OpenEdit::COMMIT);
    if (!table)
        return false;
    bool const saved = saveFile(table);
    if (saved)
        addContext(Context::FILE_BACKED, true);
    return saved;
}

bool MainWindow::commandSaveFileAs(QString filepath)
{
    TableView* table = commandTable(filepath, OpenEdit::COMMIT);
    if (!table)
        return false;
    bool const saved = saveFileAs(table, false);
    if (saved)
        addContext(Context::FILE_BACKED, true);
    return saved;
}

bool MainWindow::commandSaveVisibleDataAs(QString filepath)
{
    TableView* table = commandTable(filepath, OpenEdit::COMMIT);
    if (!table)
        return false;
    bool const saved = saveFileAs(table, true);
    if (saved)
        addContext(Context::FILE_BACKED, true);
    return saved;
}

bool MainWindow::commandSaveAllFiles()
{
    if (current_table_view)
        current_table_view->stopEditing(true);
    if (current_pane_view) {
        // Each save reports its own failure; one failure stops no other.
        for (TableView* table : current_pane_view->getTableViews())
            saveFile(table);
    }
    // From the current table: an untitled table whose dialog was cancelled
    // still has no file.
    updateFileBackedContext();
    return true;
}

// ---- Closing --------------------------------------------------------------------------

bool MainWindow::commandCloseFile(QString filepath)
{
    TableView* table = commandTable(filepath);
    if (!table)
        return false;
    bool const closed = closeFile(table);
    // Closing the last table leaves a new one without a file.
    updateFileBackedContext();
    return closed;
}

bool MainWindow::commandCloseAllFiles()
{
    // Each close makes another table current (or leaves a new empty one); a
    // table whose save question is cancelled stays current and is asked
    // about again in the next pass.
    int const num_tables = current_pane_view ? current_pane_view->getNumTables() : 0;
    bool all_closed = true;
    for (int i = 0; i < num_tables; ++i) {
        if (!closeFile(current_pane_view->activeTable()))
            all_closed = false;
    }
    updateFileBackedContext();
    return all_closed;
}

bool MainWindow::commandCloseAllFilesExceptCurrent(QString filepath)
{
    if (!commandTable(filepath))
        return false;
    // By path: every table sharing the kept table's path stays, so with an
    // untitled table kept every untitled table stays.
    bool all_closed = true;
    for (TableView* table : current_pane_view->getTableViews()) {
        if (filepathOfTable(table) == filepath)
            continue;
        if (!closeFile(table))
            all_closed = false;
    }
    updateFileBackedContext();
    return all_closed;
}

bool MainWindow::commandCloseFolder(QString folderpath)
{
    if (!side_bar)
        return true;
    if (!folderpath.isEmpty()) {
        side_bar->closeFolder(folderpath);
        // The side bar announces no close by path: without this the
        // folders' context bit would outlive the last folder.
        announceNumOpenFolders();
        return true;
    }
    if (side_bar->getRootFolderpaths().size() < 2)
        side_bar->closeFolder();
    else
        onCloseFolderPrompt();
    return true;
}

bool MainWindow::onCloseFolderPrompt()
{
    Launcher* new_launcher = makePromptLauncher(QStringLiteral("Close Folder:"));
    std::vector<OptionData> options;
    if (side_bar) {
        for (QString const& folderpath : side_bar->getRootFolderpaths()) {
            OptionData option;
            option.text = folderpath;
            options.push_back(std::move(option));
        }
    }
    new_launcher->setOptions(std::move(options));
    posePromptLauncher(new_launcher, SLOT(onCloseFolderPromptResponseReceived(QString)));
    return true;
}

bool MainWindow::onCloseFolderPromptResponseReceived(QString answer)
{
    if (current_pane_view)
        current_pane_view->clearPrevOptionList();
    // A text that names no open folder closes nothing.
    if (!side_bar || !side_bar->getRootFolderpaths().contains(answer))
        return true;
    side_bar->closeFolder(answer);
    announceNumOpenFolders();
    return true;
}

// ---- Reloading and the file's parameters ----------------------------------------------

bool MainWindow::commandReloadFile(QString filepath)
{
    TableView* table = commandTable(filepath);
    // A table without a file has nothing to read again.
    if (!table || filepath.isEmpty())
        return false;
    // Weighed before the question about unsaved edits: refused, the table
    // keeps them, and the model's refusal says why.
    if (TableModel* model = table->getModel(); model
        && model->refuseLoadThatCannotFit(filepath, table->isReadOnly(), table->getOpenDelimiter(),
                                          table->getEncoding(), table->getParsingStandard()))
        return false;
    if (!table->confirmDiscardUnsavedEditsForReload())
        return false;
    // Before the load starts: a threaded load fills the table while the
    // window runs on, and a filter change then would meet half a table.
    table->clearFilterList();
    bool const threaded = TableView::loadsOnOwnThread(fileSize(filepath));
    if (threaded) {
        // The load's end clears the undo steps again and takes up watching.
        reloading_filepaths.insert(filepath);
        startInternalFileChangeCooldown(filepath);
    }
    table->loadCSV(filepath, threaded);
    table->clearUndoStack();
    if (!threaded)
        recordWatchedFileState(filepath);
    return true;
}

bool MainWindow::commandReloadFileWithDelimiter(QString filepath)
{
    // The prompt works on the window's active table; the lookup only
    // decides whether it is posed.
    if (!commandTable(filepath))
        return false;
    onReloadFileWithDelimiterPrompt();
    return true;
}

bool MainWindow::commandReloadFileWithEncoding(QString filepath)
{
    // The prompt works on the window's active table; the lookup only
    // decides whether it is posed.
    if (!commandTable(filepath))
        return false;
    onReloadFileWithEncodingPrompt();
    return true;
}

bool MainWindow::commandReloadFileWithParsingStandard(QString filepath)
{
    // The prompt works on the window's active table; the lookup only
    // decides whether it is posed.
    if (!commandTable(filepath))
        return false;
    onReloadFileWithParsingStandardPrompt();
    return true;
}

bool MainWindow::commandSetDelimiterForFileSave(QString filepath)
{
    // The prompt works on the window's active table; the lookup only
    // decides whether it is posed.
    if (!commandTable(filepath))
        return false;
    onSetDelimiterForFileSavePrompt();
    return true;
}

bool MainWindow::commandSetLineEndingForFileSave(QString filepath)
{
    // The prompt works on the window's active table; the lookup only
    // decides whether it is posed.
    if (!commandTable(filepath))
        return false;
    onSetLineEndingForFileSavePrompt();
    return true;
}

bool MainWindow::commandSetEncodingForFileSave(QString filepath)
{
    // The prompt works on the window's active table; the lookup only
    // decides whether it is posed.
    if (!commandTable(filepath))
        return false;
    onSetEncodingForFileSavePrompt();
    return true;
}

bool MainWindow::commandSetParsingStandardForFileSave(QString filepath)
{
    // The prompt works on the window's active table; the lookup only
    // decides whether it is posed.
    if (!commandTable(filepath))
        return false;
    onSetParsingStandardForFileSavePrompt();
    return true;
}

bool MainWindow::commandListCharacterEncodings()
{
    onListCharacterEncodingsPrompt();
    return true;
}

bool MainWindow::commandReloadFileWithDifferentParameters(QString filepath)
{
    if (!commandTable(filepath))
        return false;
    showMetadata(true, true);
    return true;
}

bool MainWindow::commandSetParametersForFileSave(QString filepath)
{
    return commandReloadFileWithDifferentParameters(filepath);
}

bool MainWindow::commandToggleReadOnly(QString filepath)
{
    TableView* table = commandTable(filepath);
    if (!table)
        return false;
    updateFileAnalysisWindow(table);
    bool const read_only = table->getSettings(false).getValueBool(SettingType::READ_ONLY);
    table->setReadOnlyAndLoad(!read_only);
    return true;
}

// ---- Work on the file on disk ---------------------------------------------------------

bool MainWindow::commandDuplicateFile(QString filepath)
{
    duplicate_filepath = diskCommandPath(filepath);
    if (duplicate_filepath.isEmpty())
        return false;
    onDuplicateFilePrompt();
    return true;
}

bool MainWindow::commandRenameFile(QString filepath)
{
    rename_filepath = diskCommandPath(filepath);
    if (rename_filepath.isEmpty())
        return false;
    onRenameFilePrompt();
    return true;
}

bool MainWindow::commandMoveFile(QString filepath)
{
    move_filepath = diskCommandPath(filepath);
    if (current_pane_view && current_pane_view->activeTable())
        current_pane_view->activeTable()->stopEditing(true);
    return moveFile(move_filepath);
}

bool MainWindow::commandDeleteFile(QString filepath)
{
    // From the menu the current table goes with its file; from a tab or the
    // side bar only the file goes.
    TableView* table = nullptr;
    if (filepath.isEmpty()) {
        table = current_pane_view ? current_pane_view->activeTable() : nullptr;
        if (!table)
            return false;
        delete_filepath = filepathOfTable(table);
    } else {
        delete_filepath = filepath;
    }
    // An untitled table has no file to delete.
    if (delete_filepath.isEmpty())
        return false;

    QString shown_path = Utilities::getFolderFileInfoFromPath(delete_filepath).file_path;
    if (shown_path.isEmpty())
        shown_path = delete_filepath;
    MsgBox box(this);
    box.setTheme(settings.getTheme());
    // A path is text, not markup: "<" or "&" in a name must show as typed.
    box.setTextFormat(Qt::RichText);
    box.setText(QStringLiteral("Are you sure you want to delete file %1?").arg(shown_path.toHtmlEscaped()));
    QPushButton* delete_button = box.addButton(QStringLiteral("&Delete"), QMessageBox::AcceptRole);
    QPushButton* dont_delete_button = box.addButton(QStringLiteral("Do&n't Delete"), QMessageBox::DestructiveRole);
    box.conditionButtons();
    box.setDefaultButton(dont_delete_button);
    box.exec();
    if (box.clickedButton() != delete_button)
        return false;

    // The file goes first: a table closed before a failed removal would be
    // lost with its edits while the file stays.
    bool const removed = file_remover ? file_remover(shown_path) : QFile::remove(shown_path);
    if (!removed) {
        showMessage(QStringLiteral("The file could not be deleted.\n\nFile: %1").arg(shown_path));
        return false;
    }
    if (table)
        closeFileNoSave(table);
    removeFilepathFromRecentFilepaths(shown_path);
    return true;
}

bool MainWindow::commandRenameFolder(QString folderpath)
{
    rename_folderpath = folderpath;
    // An empty folder path would name the working folder.
    if (rename_folderpath.isEmpty())
        return false;
    onRenameFolderPrompt();
    return true;
}

// ---- Desktop, text editor and clipboard -----------------------------------------------

bool MainWindow::commandShowFileInFileSystem(QString filepath)
{
    if (!commandTable(filepath) || filepath.isEmpty())
        return false;
    emit showFileInFileSystemSignal(QFileInfo(filepath).absoluteFilePath());
    return true;
}

bool MainWindow::commandRevealFolderInFileSystem(QString folderpath)
{
    emit showFileInFileSystemSignal(folderpath);
    return true;
}

bool MainWindow::commandOpenTerminalToFilesDirectory(QString filepath)
{
    const QString path = diskCommandPath(filepath);
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // An absolute folder: the shell starts the terminal in it, never
    // through a command line.
    const QString folderpath = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    if (folderpath.isEmpty())
        return false;
    emit openTerminalToFilesDirectorySignal(folderpath);
    return true;
}

bool MainWindow::commandOpenFileInTextEditor(QString filepath)
{
    if (!commandTable(filepath) || filepath.isEmpty())
        return false;
    openFileInTextEditor(filepath, settings.getValueString(SettingType::TEXT_EDITOR));
    return true;
}

void MainWindow::openFileInTextEditor(QString filepath, QString editor)
{
    // A program and one argument, no shell: nothing in the path is read as
    // a command, and an absolute path that starts with "/" is never taken
    // for an option.
    if (!QProcess::startDetached(editor, {QFileInfo(filepath).absoluteFilePath()}))
        showMessage(QStringLiteral("Invalid editor path."));
}

bool MainWindow::commandCopyFilePathToClipboard(QString filepath)
{
    if (!commandTable(filepath))
        return false;
    Utilities::copyFilePathToClipboard(filepath);
    return true;
}

bool MainWindow::commandCopyFileNameToClipboard(QString filepath)
{
    if (!commandTable(filepath))
        return false;
    Utilities::copyFileNameToClipboard(filepath);
    return true;
}

bool MainWindow::commandCopyFolderPathToClipboard(QString filepath)
{
    const QString path = diskCommandPath(filepath);
    if (path.isEmpty())
        return false;
    Utilities::copyFolderPathToClipboard(path);
    return true;
}

// ---- Printing -------------------------------------------------------------------------

bool MainWindow::commandPrint(QString filepath)
{
    if (!commandTable(filepath))
        return false;
    openPrintWindow(false);
    return true;
}

bool MainWindow::commandExportToPdf(QString filepath)
{
    if (!commandTable(filepath))
        return false;
    openPrintWindow(true);
    return true;
}
