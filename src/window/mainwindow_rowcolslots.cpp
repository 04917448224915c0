// Command slots that change the shape of a table: inserting, moving and
// removing rows, columns and cells, transposing, trimming the empty lines at
// the end, sizes, header rows and columns, and the table's own toggles. Each
// follows the pattern of mainwindow_commandslots.cpp. A structural slot adds
// at most one undo step; header counts, freezing, highlighting and auto-fit
// are settings of the one table and add none.

#include "mainwindow.h"

#include "settings.h"
#include "tablemodel.h"
#include "tableview.h"

// ---- Structural edits -----------------------------------------------------------------

bool MainWindow::commandInsertRowsBefore(QString filepath)
{
    // The second argument picks the side: true inserts before, and false in commandInsertRowsAfter
    // inserts after. The lambda returns nothing, so the bool of this slot is runTableCommand's own
    // answer and does not tell whether a row was added.
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->insertRows(1, true); });
}

bool MainWindow::commandInsertRowsAfter(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->insertRows(1, false); });
}

bool MainWindow::commandInsertColumnsBefore(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->insertCols(1, true); });
}

bool MainWindow::commandInsertColumnsAfter(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->insertCols(1, false); });
}

bool MainWindow::commandInsertCellsMoveRestOfRowRight(QString filepath)
{
    // The flag names the axis along which the old cells give way: false pushes the rest of the row
    // right, true in the next slot pushes the rest of the column down.
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->insertCells(false); });
}

bool MainWindow::commandInsertCellsMoveRestOfColumnDown(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->insertCells(true); });
}

bool MainWindow::commandTransposeTable(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->transposeTable(); });
}

// ---- Removals -------------------------------------------------------------------------

bool MainWindow::commandRemoveSelectedCellsMoveRestOfColumnUp(QString filepath)
{
    // removeCells takes true in its first argument as the column axis, so the cells below move up;
    // the row version passes false. The second argument is true in both slots.
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->removeCells(true, true); });
}

bool MainWindow::commandRemoveSelectedCellsMoveRestOfRowLeft(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->removeCells(false, true); });
}

bool MainWindow::commandRemoveSelectedCellsAndTheRestOfTheirRows(QString filepath)
{
    // The flag has the same sense as in insertCells and removeCells: false works along rows, true
    // along columns. No later cell closes the gap here, since the rest of each row goes too.
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->removeRestOfRowsOrCols(false); });
}

bool MainWindow::commandRemoveSelectedCellsAndTheRestOfTheirColumns(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->removeRestOfRowsOrCols(true); });
}

bool MainWindow::commandRemoveDuplicateRows(QString filepath)
{
    // False compares rows across all their columns; the variant based on selected columns passes
    // true to the same method. The column removals mirror this, with true limiting the comparison
    // to the selected rows.
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->removeDuplicateRows(false); });
}

bool MainWindow::commandRemoveDuplicateRowsBasedOnSelectedColumnsOnly(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->removeDuplicateRows(true); });
}

bool MainWindow::commandRemoveDuplicateColumns(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->removeDuplicateCols(false); });
}

bool MainWindow::commandRemoveDuplicateColumnsBasedOnSelectedRowsOnly(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->removeDuplicateCols(true); });
}

bool MainWindow::commandRemoveEmptyRows(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->removeEmptyRows(false); });
}

bool MainWindow::commandRemoveEmptyRowsBasedOnSelectedColumnsOnly(QString filepath)
{
    // With true a row counts as empty when its cells in the selected columns are empty, so a row
    // with text in another column can be removed by this slot but not by commandRemoveEmptyRows.
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->removeEmptyRows(true); });
}

bool MainWindow::commandRemoveEmptyColumns(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->removeEmptyCols(false); });
}

bool MainWindow::commandRemoveEmptyColumnsBasedOnSelectedRowsOnly(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->removeEmptyCols(true); });
}

bool MainWindow::commandRemoveExtraneousRowsAndColumns(QString filepath)
{
    // Passing true for always_push makes removeEmptyRowsColsAtEnd run even when the stored table
    // has no empty line at its end, whereas the save routine passes false.
    return runTableCommand(filepath, OpenEdit::KEEP,
                           [this](TableView* table) { trimExtraneousRowsAndColumns(table, true); });
}

// The selection and main cell come back to the data plus the buffer lines
// first, which changes no cell; the one undo step then drops the empty lines
// at the end of the stored table. The save routine trims the table it saves
// through here, without a step when there is nothing to drop.
void MainWindow::trimExtraneousRowsAndColumns(TableView* table, bool always_push)
{
    // A null table and a table without a model both end here, before anything is changed, so a
    // caller need not check first.
    TableModel* model = table ? table->getModel() : nullptr;
    if (!model)
        return;
    // Both flags start false and each belongs to one of the two calls below. The view goes back to
    // the main cell when either reports a move, and is left where it is when neither does.
    bool rows_moved = false;
    bool cols_moved = false;
    model->removeExtraneousRows(rows_moved);
    model->removeExtraneousCols(cols_moved);
    if (rows_moved || cols_moved)
        table->scrollToMainCell(true, false);
    // The counts are read after the two calls above. With always_push false, 2 empty rows and 0
    // empty columns at the end give 2 > 0, so the removal runs; 0 and 0 skip it, which keeps a
    // plain save from adding an undo step. With always_push true the counts are not asked for at
    // all.
    if (always_push || model->numEmptyRowsRawAtEnd() > 0 || model->numEmptyColumnsRawAtEnd() > 0)
        table->removeEmptyRowsColsAtEnd();
}

// ---- Prompts for counts, places and sizes ---------------------------------------------

bool MainWindow::commandMoveRowsJustAboveRow(QString filepath)
{
    // The slots that move or duplicate lines pass COMMIT, the others here KEEP: they work on
    // existing contents, to which the text of an open cell edit has to belong first. The prompt
    // method gets no table argument, so it finds its table by itself, and a dismissed prompt does
    // not show in the returned bool.
    return runTableCommand(filepath, OpenEdit::COMMIT, [this](TableView*) { onMoveRowContentsToPrompt(); });
}

bool MainWindow::commandMoveColumnsToTheLeftOfColumn(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::COMMIT, [this](TableView*) { onMoveColContentsToPrompt(); });
}

bool MainWindow::commandInsertRowsBeforeMultipleTimes(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) { onInsertRowsMultipleTimesPrompt(); });
}

bool MainWindow::commandInsertColumnsBeforeMultipleTimes(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) { onInsertColsMultipleTimesPrompt(); });
}

bool MainWindow::commandDuplicateRowsMultipleTimes(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::COMMIT, [this](TableView*) { onDuplicateRowsMultipleTimesPrompt(); });
}

bool MainWindow::commandDuplicateColumnsMultipleTimes(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::COMMIT, [this](TableView*) { onDuplicateColsMultipleTimesPrompt(); });
}

bool MainWindow::commandSetSelectedRowHeights(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) { onSetSelectedRowHeightsPrompt(); });
}

bool MainWindow::commandSetSelectedColumnWidths(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) { onSetSelectedColWidthsPrompt(); });
}

bool MainWindow::commandSetMaximumRowHeightForAutoFit(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) { onSetMaxRowHeightPrompt(); });
}

bool MainWindow::commandSetMaximumColumnWidthForAutoFit(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) { onSetMaxColWidthPrompt(); });
}

bool MainWindow::commandSetNumberOfHeaderRows(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) { onSetNumberOfHeaderRowsPrompt(); });
}

bool MainWindow::commandSetNumberOfHeaderColumns(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) { onSetNumberOfHeaderColsPrompt(); });
}

bool MainWindow::commandSetFirstRowIndex(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) { onSetFirstRowIndexPrompt(); });
}

bool MainWindow::commandSetFirstColumnIndex(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) { onSetFirstColIndexPrompt(); });
}

// ---- Header rows and columns from the main cell ---------------------------------------
// The main cell's line becomes the last header line; rows are set first.

bool MainWindow::commandSetHeaderRowsToSelectedRow(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) {
        const Range main_cell = table->getModel()->mainCell;
        // Rows count from 0 and the setter wants a count: a main cell in row 0 gives 1 header row,
        // one in row 4 gives 5.
        table->setNumberOfHeaderRows(main_cell.row + 1, true);
    });
}

bool MainWindow::commandSetHeaderColumnsToSelectedColumn(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) {
        const Range main_cell = table->getModel()->mainCell;
        table->setNumberOfHeaderColumns(main_cell.col + 1, true);
    });
}

bool MainWindow::commandSetHeadersToSelectedCell(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) {
        // The copy is taken before the first setter runs, so both counts come from the same cell
        // even if setting the header rows moves the main cell. Row 2 and column 1 give 3 header
        // rows and 2 header columns.
        const Range main_cell = table->getModel()->mainCell;
        table->setNumberOfHeaderRows(main_cell.row + 1, true);
        table->setNumberOfHeaderColumns(main_cell.col + 1, true);
    });
}

bool MainWindow::commandRemoveHeaderRows(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->setNumberOfHeaderRows(0, true); });
}

bool MainWindow::commandRemoveHeaderColumns(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP,
                           [](TableView* table) { table->setNumberOfHeaderColumns(0, true); });
}

bool MainWindow::commandRemoveAllHeaders(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) {
        // The two counts are set apart from each other, so both calls are needed; one alone would
        // leave the headers of the other axis in place.
        table->setNumberOfHeaderRows(0, true);
        table->setNumberOfHeaderColumns(0, true);
    });
}

// ---- The table's own toggles ----------------------------------------------------------
// Each reads the table's current value and sets the opposite on that table
// alone: the window's settings stay the default for tables opened later and
// nothing is written to the settings file.

bool MainWindow::toggleTableSetting(QString filepath, SettingType type, void (TableView::*setter)(bool, bool))
{
    // The type and the setter must belong to the same setting: the value is read through one and
    // written through the other, so a mismatched pair would switch one setting by the state of
    // another. Both are captured by value, so the lambda does not depend on this method's
    // parameters.
    return runTableCommand(filepath, OpenEdit::KEEP, [type, setter](TableView* table) {
        const bool value = table->getSettings(false).getValueBool(type);
        (table->*setter)(!value, true);
    });
}

bool MainWindow::commandToggleFreezeHeaderRows(QString filepath)
{
    return toggleTableSetting(filepath, SettingType::FREEZE_HEADER_ROWS, &TableView::setFreezeHeaderRows);
}

bool MainWindow::commandToggleFreezeHeaderColumns(QString filepath)
{
    return toggleTableSetting(filepath, SettingType::FREEZE_HEADER_COLUMNS, &TableView::setFreezeHeaderColumns);
}

bool MainWindow::commandToggleHighlightHeaderRows(QString filepath)
{
    return toggleTableSetting(filepath, SettingType::HIGHLIGHT_HEADER_ROWS, &TableView::setHighlightHeaderRows);
}

bool MainWindow::commandToggleHighlightHeaderColumns(QString filepath)
{
    return toggleTableSetting(filepath, SettingType::HIGHLIGHT_HEADER_COLUMNS, &TableView::setHighlightHeaderColumns);
}

bool MainWindow::commandToggleAutoFitColumnWidth(QString filepath)
{
    return toggleTableSetting(filepath, SettingType::AUTO_FIT_COLUMN_WIDTH, &TableView::setAutoFitColWidth);
}

bool MainWindow::commandToggleAutoFitRowHeight(QString filepath)
{
    return toggleTableSetting(filepath, SettingType::AUTO_FIT_ROW_HEIGHT, &TableView::setAutoFitRowHeight);
}

// Both freezes go on unless both are on already, so that a table with only
// one of them frozen gets both rather than swapping which one is.
bool MainWindow::commandToggleFreezeHeaderRowsAndColumns(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) {
        const Settings current = table->getSettings(false);
        // With the rows frozen and the columns not, the inner test is false, so freeze is true and
        // both setters get true. The next run finds both on and sets both to false. The mixed
        // state does not come back by toggling.
        const bool freeze = !(current.getValueBool(SettingType::FREEZE_HEADER_ROWS)
                              && current.getValueBool(SettingType::FREEZE_HEADER_COLUMNS));
        table->setFreezeHeaderRows(freeze, true);
        table->setFreezeHeaderColumns(freeze, true);
    });
}
