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

// ---- Printing ----

// The print dialog does not exist yet; once it does, its settings pass
// through takePrintSettingsFromDialog.
void MainWindow::onPrintDialogClosing()
{
}

// ---- First prompts and window operations called by the file commands ----

void MainWindow::openImportWindow()
{
}

void MainWindow::openPrintWindow(bool export_to_pdf)
{
    Q_UNUSED(export_to_pdf);
}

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

// ---- Table operations of later topics ----

// The ID column is added by its own topic; until then the prompt's answer
// adds nothing.
void TableView::addIdColumn(qint64 first_id)
{
    Q_UNUSED(first_id);
}

// ---- Command slots of later topics ----

bool MainWindow::onCommandLauncher()
{
    return false;
}
