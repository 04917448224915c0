// Command slots that edit cell contents: the clipboard, clearing, rewrites
// in place, moving contents, generated values, splitting, joining and
// reshaping, links and web searches, and the Markdown and HTML copies. Each
// follows the pattern of mainwindow_commandslots.cpp; the few that decide
// something before their call say why next to the decision.

#include "mainwindow.h"

#include "commanddecisions.h"
#include "tablemodel.h"
#include "tableview.h"

// ---- Clipboard and clearing -----------------------------------------------------------

bool MainWindow::commandCopyCells(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->copyCells(false); });
}

bool MainWindow::commandCopyCellsWithHeader(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->copyCells(true); });
}

bool MainWindow::commandCutCells(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->cutCells(); });
}

bool MainWindow::commandPasteCells(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->pasteCells(); });
}

bool MainWindow::commandPasteCellsSpecial(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) { onPasteCellsSpecialPrompt(); });
}

bool MainWindow::commandClearCellContentsNavigate(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->deleteCells(); });
}

// ---- Rewrites in place --------------------------------------------------------------

bool MainWindow::commandTrimSelectedCells(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->trimSelectedCells(); });
}

bool MainWindow::commandRemoveLeadingZeros(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->removeLeadingZeros(); });
}

bool MainWindow::commandCopyMainCellContentsToAllSelectedCells(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP,
                           [](TableView* table) { table->copyMainCellContentsToAllSelectedCells(); });
}

bool MainWindow::commandTransposeSelectedCells(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->transposeSelectedCells(); });
}

// ---- Moving and duplicating contents ------------------------------------------------

bool MainWindow::commandMoveCellContentsUp(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->moveCellContentsRelative(-1, 0); });
}

bool MainWindow::commandMoveCellContentsDown(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->moveCellContentsRelative(1, 0); });
}

bool MainWindow::commandMoveCellContentsLeft(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->moveCellContentsRelative(0, -1); });
}

bool MainWindow::commandMoveCellContentsRight(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->moveCellContentsRelative(0, 1); });
}

bool MainWindow::commandMoveCellContentsTo(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::COMMIT, [this](TableView*) { onMoveCellContentsToPrompt(); });
}

bool MainWindow::commandDuplicateCellContentsTo(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::COMMIT, [this](TableView*) { onDuplicateCellContentsToPrompt(); });
}

// ---- Generated and converted values ---------------------------------------------------

bool MainWindow::commandZeroFillWholeNumbers(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) { onZeroFillWholeNumbers(); });
}

bool MainWindow::commandSetNumberOfDecimals(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) { onSetNumDecimals(); });
}

bool MainWindow::commandConvertNumberFormat(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::COMMIT, [this](TableView*) { onConvertNumberFormatTo(); });
}

// The chains show their examples with, and the stamp writes, the moment the
// command was given, however long the user takes to choose a format.
bool MainWindow::commandConvertDateTimeFormat(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::COMMIT, [this](TableView*) {
        prompt_date_time = QDateTime::currentDateTime();
        onConvertDateTimeFormatFrom();
    });
}

bool MainWindow::commandPlaceCurrentDateTimeStampNowInSelectedCells(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::COMMIT, [this](TableView*) {
        prompt_date_time = QDateTime::currentDateTime();
        onPlaceCurrentDateTimeStamp();
    });
}

bool MainWindow::commandFillSelectedCellsWithUuidGuid(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::COMMIT, [this](TableView*) { onFillSelectedCellsWithUuidGuidPrompt(); });
}

bool MainWindow::commandFillSelectedCellsWithSeries(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) { onFillSelectedCellsWithSeriesPrompt(); });
}

bool MainWindow::commandRandomIntegersInSelectedCells(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) { onRandomNumberIntPrompt(); });
}

bool MainWindow::commandRandomDecimalsFloatsInSelectedCells(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) { onRandomNumberDecimalPrompt(); });
}

bool MainWindow::commandKeepOnlyLeftPartOfSelectedCells(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) { onKeepOnlyLeftPartPrompt(); });
}

bool MainWindow::commandKeepOnlyMiddlePartOfSelectedCells(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) { onKeepOnlyMiddlePartPrompt(); });
}

bool MainWindow::commandKeepOnlyRightPartOfSelectedCells(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) { onKeepOnlyRightPartPrompt(); });
}

bool MainWindow::commandParseSelectedCellContentsAsTable(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::COMMIT,
                           [this](TableView*) { onParseSelectedCellContentsAsTablePrompt(); });
}

// With only the main cell selected there is nothing to choose between one
// text for all cells and one per cell, so the text is asked for at once.
bool MainWindow::commandPrependCellContents(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) {
        if ((window_context & Context::MULTI_SELECTION) != Context::NONE)
            onPrependCellContentsMultiCellPrompt();
        else
            onPrependCellContentsSingleValuePrompt();
    });
}

bool MainWindow::commandAppendCellContents(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) {
        if ((window_context & Context::MULTI_SELECTION) != Context::NONE)
            onAppendCellContentsMultiCellPrompt();
        else
            onAppendCellContentsSingleValuePrompt();
    });
}

// A table that already has its ID column only gets its empty cells
// numbered; otherwise the new column's first number is asked for.
bool MainWindow::commandAddOrUpdateIdColumn(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::COMMIT, [this](TableView* table) {
        if (TableView::idColumnIndex(table->getModel()->getAllColumnLabels()) >= 0)
            table->updateIdColumn();
        else
            onFirstIdValuePrompt();
    });
}

// ---- Splitting, joining and reshaping -----------------------------------------------

bool MainWindow::commandSplitSelectedCellsHorizontally(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) {
        move_rest_of_row = false;
        onSplitSelectedCellsHorizontallyPrompt();
    });
}

bool MainWindow::commandSplitSelectedCellsHorizontallyMoveRestOfRowRight(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) {
        move_rest_of_row = true;
        onSplitSelectedCellsHorizontallyPrompt();
    });
}

bool MainWindow::commandSplitSelectedCellsVertically(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) { onSplitSelectedCellsVerticallyPrompt(); });
}

// A join needs a row (column) holding two selected cells; without one the
// separator is not asked for and the command reports that it did nothing.
// The shapes of the selected ranges decide, so that a whole column of a
// large table is not expanded into cells for the answer.
bool MainWindow::joinSelectedCells(QString filepath, Axis axis, int move_rest)
{
    TableView* table = commandTable(filepath);
    if (!table || !table->getModel())
        return false;
    TableModel* model = table->getModel();
    if (!CommandDecisions::hasLineWithSeveralCells(model->selection, model->rowCountModel(), model->columnCountModel(),
                                                   axis))
        return false;
    if (move_rest >= 0)
        move_rest_of_row = move_rest == 1;
    if (axis == Axis::HORIZONTAL)
        onJoinSelectedCellsHorizontallyPrompt();
    else
        onJoinSelectedCellsVerticallyPrompt();
    return true;
}

bool MainWindow::commandJoinSelectedCellsHorizontally(QString filepath)
{
    return joinSelectedCells(filepath, Axis::HORIZONTAL, 0);
}

bool MainWindow::commandJoinSelectedCellsHorizontallyMoveRestOfRowLeft(QString filepath)
{
    return joinSelectedCells(filepath, Axis::HORIZONTAL, 1);
}

bool MainWindow::commandJoinSelectedCellsVertically(QString filepath)
{
    return joinSelectedCells(filepath, Axis::VERTICAL, -1);
}

bool MainWindow::commandReshapeSelectedCellsRowWise(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) { onReshapeSelectedCellsRowWisePrompt(); });
}

bool MainWindow::commandReshapeSelectedCellsColumnWise(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) { onReshapeSelectedCellsColumnWisePrompt(); });
}

// ---- Links, web searches and copy formats -------------------------------------------

bool MainWindow::commandFollowSelectedHyperlinks(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->followSelectedHyperlinks(); });
}

bool MainWindow::commandWebSearchForSelectedTerms(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->webSearchForSelectedTerms(); });
}

bool MainWindow::commandWebSearchForSelectedPlacesInMap(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP,
                           [](TableView* table) { table->webSearchForSelectedPlacesInMap(); });
}

bool MainWindow::commandEmailSelectedEmailAddresses(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->emailSelectedAddresses(); });
}

// The header row is offered only when the table shows one and the selection
// lies wholly below it; otherwise the copy goes out at once without it.
bool MainWindow::copyCellsAsMarkup(QString filepath, bool html)
{
    TableView* table = commandTable(filepath);
    if (!table || !table->getModel())
        return false;
    TableModel* model = table->getModel();
    if (CommandDecisions::markupAsksForHeader(model->numVisibleHeaderRows, model->findTopOccupiedRow())) {
        if (html)
            onCopyCellsToHtmlHeaderPrompt();
        else
            onCopyCellsToMarkdownHeaderPrompt();
    } else if (html) {
        table->copyCellsToHtml(false);
    } else {
        table->copyCellsToMarkdown(false);
    }
    return true;
}

bool MainWindow::commandCopyCellsToMarkdown(QString filepath)
{
    return copyCellsAsMarkup(filepath, false);
}

bool MainWindow::commandCopyCellsToHtml(QString filepath)
{
    return copyCellsAsMarkup(filepath, true);
}
