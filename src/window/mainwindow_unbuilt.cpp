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

bool MainWindow::commandRemoveAllFilteredOutAndHiddenData(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSortSelectedColumnAscending(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSortSelectedColumnDescending(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSortSelectedRowAscending(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSortSelectedRowDescending(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSortSelectedCellsHorizontallyAscending(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSortSelectedCellsHorizontallyDescending(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSortSelectedCellsVerticallyAscending(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSortSelectedCellsVerticallyDescending(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandAddFilter(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandAddFilterWithRegularExpressions(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandViewEditFilters(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandFilterSelectedRow(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandFilterSelectedColumn(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandFilterSelectedRowWithRegularExpressions(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandFilterSelectedColumnWithRegularExpressions(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandFilterSelectedRowsWithSelectedCellContents(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandFilterSelectedColumnsWithSelectedCellContents(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSelectValuesInSelectedColumnToFilter(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandRemoveIndividualFilters(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandRemoveAllFilters(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandRefreshFilters(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandHideSelectedRows(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandHideSelectedColumns(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandHideAllButSelectedRows(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandHideAllButSelectedColumns(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandHideEmptyRows(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandHideEmptyColumns(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandShowAllHiddenRows(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandShowAllHiddenColumns(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandShowHiddenRowsInSelection(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandShowHiddenColumnsInSelection(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandShowEmptyRows(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandShowEmptyColumns(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandAddNextMatchToSelection(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSelectAllMatches(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandFindPrompt(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandReplacePrompt(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandCommandLauncher(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandOpenFileAnalysisWindow()
{
    return false;
}

bool MainWindow::commandStatisticsSelectedColumns(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandStatisticsAllColumns(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandStatisticsSelectedCells(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandStatisticsSelectedCellsByColumns(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandColumnAnalysisSelectedColumns(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandColumnAnalysisAllColumns(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandUniqueValuesSelectedColumn(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandPivotTableSelectedColumns(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandColumnLookup(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSwitchToTabOnTheRight()
{
    return false;
}

bool MainWindow::commandSwitchToTabOnTheLeft()
{
    return false;
}

bool MainWindow::commandPreferences()
{
    return false;
}

bool MainWindow::commandEditSettings()
{
    return false;
}

bool MainWindow::commandEditKeyboardShortcuts()
{
    return false;
}

bool MainWindow::commandEditFileExtensionOptions()
{
    return false;
}

bool MainWindow::commandOpenPreferenceFileFolder()
{
    return false;
}

bool MainWindow::commandReportABug()
{
    return false;
}

bool MainWindow::commandRequestAFeature()
{
    return false;
}

bool MainWindow::commandTakeASurvey()
{
    return false;
}

bool MainWindow::commandGeneralFeedbackQuestions()
{
    return false;
}

bool MainWindow::commandDocumentation()
{
    return false;
}

bool MainWindow::commandOpenTutorial()
{
    return false;
}

bool MainWindow::commandRestoreTutorialToDefault()
{
    return false;
}

bool MainWindow::commandAbout()
{
    return false;
}

bool MainWindow::commandCheckForUpdates()
{
    return false;
}

bool MainWindow::commandViewChangelog()
{
    return false;
}

bool MainWindow::commandSwitchToTab1()
{
    return false;
}

bool MainWindow::commandSwitchToTab2()
{
    return false;
}

bool MainWindow::commandSwitchToTab3()
{
    return false;
}

bool MainWindow::commandSwitchToTab4()
{
    return false;
}

bool MainWindow::commandSwitchToTab5()
{
    return false;
}

bool MainWindow::commandSwitchToTab6()
{
    return false;
}

bool MainWindow::commandSwitchToTab7()
{
    return false;
}

bool MainWindow::commandSwitchToTab8()
{
    return false;
}

bool MainWindow::commandSwitchToTab9()
{
    return false;
}

bool MainWindow::commandSwitchToTab10()
{
    return false;
}

bool MainWindow::commandToggleSaveWithTrailingDelimiters()
{
    return false;
}

bool MainWindow::commandSetBehaviorWhenFileIsChangedExternally()
{
    return false;
}

bool MainWindow::commandSetTextEditor()
{
    return false;
}

bool MainWindow::commandToggleSaveAfterEachEdit()
{
    return false;
}

bool MainWindow::commandToggleRemoveExtraneousRowsColumnsOnFileSave()
{
    return false;
}

bool MainWindow::commandSetMinFileSizeReadOnlyModeQueryMb()
{
    return false;
}

bool MainWindow::commandToggleRetainSortAndFiltersUponFileRefresh()
{
    return false;
}

bool MainWindow::commandToggleLetEditorPaneConsumeNavigationKeystrokes()
{
    return false;
}

bool MainWindow::commandToggleCaseSensitiveSorting()
{
    return false;
}

bool MainWindow::commandToggleShowRowLabels()
{
    return false;
}

bool MainWindow::commandToggleShowColumnLabels()
{
    return false;
}

bool MainWindow::commandToggleRepresentColumnsAsLetters()
{
    return false;
}

bool MainWindow::commandSetFont()
{
    return false;
}

bool MainWindow::commandSetTextSize()
{
    return false;
}

bool MainWindow::commandSetTheme()
{
    return false;
}

bool MainWindow::commandToggleShadeEveryOtherRow()
{
    return false;
}

bool MainWindow::commandToggleShadeEveryOtherColumn()
{
    return false;
}

bool MainWindow::commandToggleHighlightMainSelectedCellsRow()
{
    return false;
}

bool MainWindow::commandToggleHighlightMainSelectedCellsColumn()
{
    return false;
}

bool MainWindow::commandToggleSnapToRowAfterScrolling()
{
    return false;
}

bool MainWindow::commandToggleSnapToColumnAfterScrolling()
{
    return false;
}

bool MainWindow::commandSetMinimumNumberOfTableRows()
{
    return false;
}

bool MainWindow::commandSetMinimumNumberOfTableColumns()
{
    return false;
}

bool MainWindow::commandSetNumberOfBufferRows()
{
    return false;
}

bool MainWindow::commandSetNumberOfBufferColumns()
{
    return false;
}

bool MainWindow::commandSetDefaultRowHeight()
{
    return false;
}

bool MainWindow::commandSetDefaultColumnWidth()
{
    return false;
}

bool MainWindow::commandSetUuidType()
{
    return false;
}

bool MainWindow::commandSetSearchEngine()
{
    return false;
}

bool MainWindow::commandSetOnlineMap()
{
    return false;
}

bool MainWindow::commandToggleEnableCheckForUpdates()
{
    return false;
}

bool MainWindow::commandToggleDetectImportedFileTypeUponOpeningFile()
{
    return false;
}
