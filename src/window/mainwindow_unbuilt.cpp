#include "mainwindow.h"

#include "tableview.h"

// Calls into topics that are not built yet. Each does nothing (or reports
// failure) until its topic replaces it.

// ---- Later topics called by saving and closing ----

void MainWindow::updateFileAnalysisWindow(TableView* table)
{
    Q_UNUSED(table);
}

// ---- Later topics ----

void MainWindow::setCurrentFileAnalysisWindow()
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

// ---- First prompts and window operations called by the file commands ----

bool MainWindow::onOpenRecentFilePrompt()
{
    return false;
}

bool MainWindow::onGoToFilePrompt()
{
    return false;
}

bool MainWindow::onExportWhichFilesPrompt()
{
    return false;
}

bool MainWindow::onDuplicateFilePrompt()
{
    return false;
}

bool MainWindow::onRenameFilePrompt()
{
    return false;
}

bool MainWindow::onRenameFolderPrompt()
{
    return false;
}
