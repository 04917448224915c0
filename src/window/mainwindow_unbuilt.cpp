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

// ---- First steps of prompt chains of later topics ----

bool MainWindow::onPasteCellsSpecialPrompt()
{
    return false;
}

bool MainWindow::onZeroFillWholeNumbers()
{
    return false;
}

bool MainWindow::onSetNumDecimals()
{
    return false;
}

bool MainWindow::onConvertNumberFormatTo()
{
    return false;
}

bool MainWindow::onConvertDateTimeFormatFrom()
{
    return false;
}

bool MainWindow::onPlaceCurrentDateTimeStamp()
{
    return false;
}

bool MainWindow::onFillSelectedCellsWithUuidGuidPrompt()
{
    return false;
}

bool MainWindow::onFillSelectedCellsWithSeriesPrompt()
{
    return false;
}

bool MainWindow::onRandomNumberIntPrompt()
{
    return false;
}

bool MainWindow::onRandomNumberDecimalPrompt()
{
    return false;
}

bool MainWindow::onKeepOnlyLeftPartPrompt()
{
    return false;
}

bool MainWindow::onKeepOnlyMiddlePartPrompt()
{
    return false;
}

bool MainWindow::onKeepOnlyRightPartPrompt()
{
    return false;
}

bool MainWindow::onParseSelectedCellContentsAsTablePrompt()
{
    return false;
}

bool MainWindow::onPrependCellContentsMultiCellPrompt()
{
    return false;
}

bool MainWindow::onPrependCellContentsSingleValuePrompt()
{
    return false;
}

bool MainWindow::onAppendCellContentsMultiCellPrompt()
{
    return false;
}

bool MainWindow::onAppendCellContentsSingleValuePrompt()
{
    return false;
}

bool MainWindow::onFirstIdValuePrompt()
{
    return false;
}

bool MainWindow::onSplitSelectedCellsHorizontallyPrompt()
{
    return false;
}

bool MainWindow::onSplitSelectedCellsVerticallyPrompt()
{
    return false;
}

bool MainWindow::onJoinSelectedCellsHorizontallyPrompt()
{
    return false;
}

bool MainWindow::onJoinSelectedCellsVerticallyPrompt()
{
    return false;
}

bool MainWindow::onReshapeSelectedCellsRowWisePrompt()
{
    return false;
}

bool MainWindow::onReshapeSelectedCellsColumnWisePrompt()
{
    return false;
}

bool MainWindow::onCopyCellsToMarkdownHeaderPrompt()
{
    return false;
}

bool MainWindow::onCopyCellsToHtmlHeaderPrompt()
{
    return false;
}

bool MainWindow::onInsertRowsMultipleTimesPrompt()
{
    return false;
}

bool MainWindow::onInsertColsMultipleTimesPrompt()
{
    return false;
}

bool MainWindow::onDuplicateRowsMultipleTimesPrompt()
{
    return false;
}

bool MainWindow::onDuplicateColsMultipleTimesPrompt()
{
    return false;
}

bool MainWindow::onSetSelectedRowHeightsPrompt()
{
    return false;
}

bool MainWindow::onSetSelectedColWidthsPrompt()
{
    return false;
}

// ---- Command slots of later topics ----

bool MainWindow::onCommandLauncher()
{
    return false;
}
