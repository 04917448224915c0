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

// ---- Command slots of later topics ----

bool MainWindow::commandCutCells(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandCopyCells(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandCopyCellsWithHeader(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandCopyCellsToMarkdown(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandCopyCellsToHtml(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandPasteCells(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandPasteCellsSpecial(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandMoveCellContentsUp(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandMoveCellContentsDown(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandMoveCellContentsLeft(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandMoveCellContentsRight(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandMoveCellContentsTo(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandMoveRowsJustAboveRow(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandMoveColumnsToTheLeftOfColumn(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandInsertRowsBefore(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandInsertColumnsBefore(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandInsertRowsAfter(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandInsertColumnsAfter(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandInsertRowsBeforeMultipleTimes(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandInsertColumnsBeforeMultipleTimes(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandInsertCellsMoveRestOfRowRight(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandInsertCellsMoveRestOfColumnDown(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandTransposeTable(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandTransposeSelectedCells(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandConvertDateTimeFormat(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandConvertNumberFormat(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandPlaceCurrentDateTimeStampNowInSelectedCells(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandZeroFillWholeNumbers(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandRemoveLeadingZeros(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandRandomIntegersInSelectedCells(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandRandomDecimalsFloatsInSelectedCells(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSetNumberOfDecimals(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandClearCellContentsNavigate(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandRemoveDuplicateRows(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandRemoveDuplicateColumns(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandRemoveDuplicateRowsBasedOnSelectedColumnsOnly(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandRemoveDuplicateColumnsBasedOnSelectedRowsOnly(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandRemoveEmptyRows(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandRemoveEmptyColumns(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandRemoveEmptyRowsBasedOnSelectedColumnsOnly(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandRemoveEmptyColumnsBasedOnSelectedRowsOnly(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandRemoveSelectedCellsMoveRestOfRowLeft(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandRemoveSelectedCellsMoveRestOfColumnUp(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandRemoveSelectedCellsAndTheRestOfTheirRows(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandRemoveSelectedCellsAndTheRestOfTheirColumns(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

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

bool MainWindow::commandDuplicateCellContentsTo(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandDuplicateRowsMultipleTimes(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandDuplicateColumnsMultipleTimes(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandCopyMainCellContentsToAllSelectedCells(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandFillSelectedCellsWithSeries(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandReshapeSelectedCellsRowWise(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandReshapeSelectedCellsColumnWise(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandJoinSelectedCellsHorizontally(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandJoinSelectedCellsVertically(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandJoinSelectedCellsHorizontallyMoveRestOfRowLeft(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSplitSelectedCellsHorizontally(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSplitSelectedCellsVertically(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSplitSelectedCellsHorizontallyMoveRestOfRowRight(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandKeepOnlyLeftPartOfSelectedCells(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandKeepOnlyMiddlePartOfSelectedCells(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandKeepOnlyRightPartOfSelectedCells(QString filepath)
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

bool MainWindow::commandPrependCellContents(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandAppendCellContents(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandTrimSelectedCells(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandFillSelectedCellsWithUuidGuid(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandRemoveExtraneousRowsAndColumns(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandAddOrUpdateIdColumn(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandParseSelectedCellContentsAsTable(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSelectUp(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSelectDown(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSelectLeft(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSelectRight(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSelectUpByABlock(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSelectDownByABlock(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSelectLeftByABlock(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSelectRightByABlock(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSelectUpToTopOfColumnHeaderExcluded(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSelectDownToBottomOfColumn(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSelectLeftToStartOfRowHeaderExcluded(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSelectRightToEndOfRow(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSelectEntireColumns(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSelectEntireColumnsHeaderExcluded(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSelectEntireRows(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSelectEntireRowsHeaderExcluded(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSelectEntireTable(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandMoveSelectionUp(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandMoveSelectionDown(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandMoveSelectionLeft(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandMoveSelectionRight(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandMoveSelectionUpByABlock(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandMoveSelectionDownByABlock(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandMoveSelectionLeftByABlock(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandMoveSelectionRightByABlock(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandInvertSelectionByRowsHeaderExcluded(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandInvertSelectionByColumnsHeaderExcluded(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSelectDuplicateRows(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSelectDuplicateColumns(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSelectFromMainCellTo(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSelectDuplicateRowsBasedOnSelectedColumnsOnly(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSelectDuplicateColumnsBasedOnSelectedRowsOnly(QString filepath)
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

bool MainWindow::commandSetSelectedRowHeights(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSetSelectedColumnWidths(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSetHeaderRowsToSelectedRow(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSetHeaderColumnsToSelectedColumn(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSetHeadersToSelectedCell(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandRemoveHeaderRows(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandRemoveHeaderColumns(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandRemoveAllHeaders(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandToggleFreezeHeaderRowsAndColumns(QString filepath)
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

bool MainWindow::commandGoToCell(QString filepath)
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

bool MainWindow::commandScrollUpOneScreen(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandScrollDownOneScreen(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandScrollLeftOneScreen(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandScrollRightOneScreen(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandScrollToTop(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandScrollToBottom(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandScrollToFarLeft(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandScrollToFarRight(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandGoUpOneScreen(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandGoDownOneScreen(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandGoLeftOneScreen(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandGoRightOneScreen(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandGoToTop(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandGoToBottom(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandGoToFarLeft(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandGoToFarRight(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandFollowSelectedHyperlinks()
{
    return false;
}

bool MainWindow::commandEmailSelectedEmailAddresses()
{
    return false;
}

bool MainWindow::commandWebSearchForSelectedTerms()
{
    return false;
}

bool MainWindow::commandWebSearchForSelectedPlacesInMap()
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

bool MainWindow::commandSetFirstRowIndex(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSetFirstColumnIndex(QString filepath)
{
    Q_UNUSED(filepath);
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

bool MainWindow::commandSetMaximumRowHeightForAutoFit(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSetMaximumColumnWidthForAutoFit(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandToggleAutoFitRowHeight(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandToggleAutoFitColumnWidth(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSetNumberOfHeaderRows(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandSetNumberOfHeaderColumns(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandToggleHighlightHeaderRows(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandToggleHighlightHeaderColumns(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandToggleFreezeHeaderRows(QString filepath)
{
    Q_UNUSED(filepath);
    return false;
}

bool MainWindow::commandToggleFreezeHeaderColumns(QString filepath)
{
    Q_UNUSED(filepath);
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
