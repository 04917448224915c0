#include "mainwindow.h"

#include "tableview.h"

// Calls into topics that are not built yet. Each does nothing (or reports
// failure) until its topic replaces it.

// ---- Opening and table assembly ----

// Importing opens the import window on the file.
void MainWindow::importFile(QString const& filepath)
{
    Q_UNUSED(filepath);
}

void MainWindow::onFilesImported(QList<QString> filepaths, ExtensionData parameters)
{
    Q_UNUSED(filepaths);
    Q_UNUSED(parameters);
}

void MainWindow::onNoMatch(QString find_string)
{
    Q_UNUSED(find_string);
}

// ---- Later topics called by saving and closing ----

void MainWindow::updateFileAnalysisWindow(TableView* table)
{
    Q_UNUSED(table);
}

bool MainWindow::commandRemoveExtraneousRowsAndColumns(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

// ---- Later topics ----

void MainWindow::closeFindReplace()
{
}

void MainWindow::lookupHighlightSelection(TableView* table_view)
{
    Q_UNUSED(table_view);
}

void MainWindow::setCurrentFileAnalysisWindow()
{
}

void MainWindow::onFindReplaceClosed()
{
}

void MainWindow::onFindReplaceEdited(FindReplaceQuery query)
{
    Q_UNUSED(query);
}

void MainWindow::onFindAllResultSelected(Range range)
{
    Q_UNUSED(range);
}

void MainWindow::commandCloseAllFiles()
{
}

void MainWindow::commandCloseFolder(QString folderpath)
{
    Q_UNUSED(folderpath);
}

void MainWindow::commandRenameFolder(QString folderpath)
{
    Q_UNUSED(folderpath);
}

void MainWindow::commandRevealFolderInFileSystem(QString folderpath)
{
    Q_UNUSED(folderpath);
}

void MainWindow::commandRenameFile(QString filepath)
{
    Q_UNUSED(filepath);
}

void MainWindow::commandDuplicateFile(QString filepath)
{
    Q_UNUSED(filepath);
}

bool MainWindow::commandMoveFile(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

void MainWindow::commandDeleteFile(QString filepath)
{
    Q_UNUSED(filepath);
}

void MainWindow::commandCopyFilePathToClipboard(QString filepath)
{
    Q_UNUSED(filepath);
}

void MainWindow::commandCopyFolderPathToClipboard(QString filepath)
{
    Q_UNUSED(filepath);
}

void MainWindow::commandCopyFileNameToClipboard(QString filepath)
{
    Q_UNUSED(filepath);
}

void MainWindow::commandShowFileInFileSystem(QString filepath)
{
    Q_UNUSED(filepath);
}

void MainWindow::commandOpenTerminalToFilesDirectory(QString filepath)
{
    Q_UNUSED(filepath);
}

void MainWindow::commandOpenFileInTextEditor(QString filepath)
{
    Q_UNUSED(filepath);
}

void MainWindow::commandFindNextMatch()
{
}

void MainWindow::commandFindPrevMatch()
{
}

void MainWindow::commandFindAllMatches()
{
}

void MainWindow::commandReplaceNextMatch()
{
}

void MainWindow::commandReplacePreviousMatch()
{
}

void MainWindow::commandReplaceAllMatches()
{
}

// ---- Analysis windows ----

// The analysis window has no options to take yet.
void MainWindow::setCurrentAnalysisWindowOption(AnalysisOption option, bool value, bool refresh)
{
    Q_UNUSED(option);
    Q_UNUSED(value);
    Q_UNUSED(refresh);
}

// ---- Printing ----

// The print dialog does not exist yet; once it does, its settings pass
// through takePrintSettingsFromDialog.
void MainWindow::onPrintDialogClosing()
{
}
