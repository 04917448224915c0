// Command slots of filtering and hiding: the filter prompts, the filter-list
// operations, hiding and showing rows and columns, and deleting what is
// concealed. Each finds its table as every table command does (the table of
// the path, else the current pane's table; false without one) and makes one
// call. None commits an open cell edit first.

#include "mainwindow.h"

#include "paneview.h"
#include "tablemodel.h"
#include "tableview.h"

namespace {

// The main cell's row or column alone, even with more selected.
Range filterSlotMainCellLine(TableView* table, RangeType type)
{
    // The main cell is held in model indexes, that is, positions among the displayed lines, so the
    // range is marked MODEL. The prompt and the table must convert it before comparing it with raw
    // filter ranges.
    Range const main_cell = table->getModel()->mainCell;
    int const index = type == RangeType::ROW ? main_cell.row : main_cell.col;
    // With the main cell at row 4, column 2, ROW gives row 4 and COLUMN gives column 2; the rest
    // of the selection is never looked at.
    return Range(index, type, RangeIndexType::MODEL);
}

} // namespace

// ---- Filter prompts ------------------------------------------------------------------------

bool MainWindow::commandAddFilter(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) {
        // Has to be set before the prompt opens: onAddFilterPromptReceived reads it only once the
        // user answers, and the flag keeps its value until another command changes it.
        filter_with_regex = false;
        onAddFilterPrompt();
    });
}

bool MainWindow::commandAddFilterWithRegularExpressions(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) {
        // Makes the later text prompt start with "#" for a line without a filter. A line that
        // already has one opens with its existing text instead.
        filter_with_regex = true;
        onAddFilterPrompt();
    });
}

bool MainWindow::commandViewEditFilters(QString filepath)
{
    // The table argument is unused because the prompt works on the window's current table. The
    // command returns what runTableCommand reports; the answer arrives later through the prompt's
    // own slot.
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) { onViewEditFiltersPrompt(); });
}

bool MainWindow::commandRemoveIndividualFilters(QString filepath)
{
    // One command can remove several filters, since the answer slot opens the prompt again while
    // any are left.
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) { onRemoveIndividualFiltersPrompt(); });
}

// The plain forms start from the line's filter; the regular-expression forms
// start a new expression whether the line has a filter or not.
bool MainWindow::commandFilterSelectedRow(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView* table) {
        // Resets what an earlier regular-expression command may have left set, so that a later new
        // filter does not start with "#".
        filter_with_regex = false;
        Range const line = filterSlotMainCellLine(table, RangeType::ROW);
        // Goes straight to the text prompt, as the main cell already settles which row is meant.
        // The row's present filter text is placed in the editor, so confirming it unchanged stores
        // the same text again.
        onEditSpecificFilterPrompt(line, table->getFilterData(line).filter_string);
    });
}

bool MainWindow::commandFilterSelectedColumn(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView* table) {
        filter_with_regex = false;
        // The same line is used for the lookup and for the prompt, so the text shown belongs to
        // the column being edited.
        Range const line = filterSlotMainCellLine(table, RangeType::COLUMN);
        onEditSpecificFilterPrompt(line, table->getFilterData(line).filter_string);
    });
}

bool MainWindow::commandFilterSelectedRowWithRegularExpressions(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView* table) {
        filter_with_regex = true;
        // The "#" is passed directly because this path skips onAddFilterPromptReceived, which
        // would otherwise add it. As the first character it makes the rest of the text a regular
        // expression, so the user types on after it.
        onEditSpecificFilterPrompt(filterSlotMainCellLine(table, RangeType::ROW), QStringLiteral("#"));
    });
}

bool MainWindow::commandFilterSelectedColumnWithRegularExpressions(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView* table) {
        filter_with_regex = true;
        // An existing filter on the column is not looked up here; its text is replaced only when
        // the user confirms the new one.
        onEditSpecificFilterPrompt(filterSlotMainCellLine(table, RangeType::COLUMN), QStringLiteral("#"));
    });
}

// ---- Filter list ---------------------------------------------------------------------------

bool MainWindow::commandFilterSelectedRowsWithSelectedCellContents(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView* table) {
        // No prompt opens here, but the flag is still reset, as by the other plain filter
        // commands.
        filter_with_regex = false;
        table->filterSelectedRowWithContents();
    });
}

bool MainWindow::commandFilterSelectedColumnsWithSelectedCellContents(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView* table) {
        // The reset belongs to the window and the filtering to the table, hence the captured
        // window pointer beside the table argument.
        filter_with_regex = false;
        table->filterSelectedColWithContents();
    });
}

// The values are picked, and filtered, in the analysis window.
bool MainWindow::commandSelectValuesInSelectedColumnToFilter(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) { uniqueValuesSelectedColumn(); });
}

bool MainWindow::commandRemoveAllFilters(QString filepath)
{
    // Drops the whole list in one call, without a prompt. The lambda captures nothing because no
    // window state is involved; the hiding and showing commands below follow the same form.
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->clearFilterList(); });
}

bool MainWindow::commandRefreshFilters(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->refreshFilters(); });
}

// ---- Hiding and showing --------------------------------------------------------------------

bool MainWindow::commandHideSelectedRows(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->hideSelectedRows(); });
}

bool MainWindow::commandHideSelectedColumns(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->hideSelectedColumns(); });
}

bool MainWindow::commandHideAllButSelectedRows(QString filepath)
{
    // The selection names what stays visible here, the reverse of commandHideSelectedRows.
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->hideAllButSelectedRows(); });
}

bool MainWindow::commandHideAllButSelectedColumns(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->hideAllButSelectedColumns(); });
}

bool MainWindow::commandHideEmptyRows(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->hideEmptyRows(); });
}

bool MainWindow::commandHideEmptyColumns(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->hideEmptyColumns(); });
}

bool MainWindow::commandShowEmptyRows(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->showEmptyRows(); });
}

bool MainWindow::commandShowEmptyColumns(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->showEmptyColumns(); });
}

bool MainWindow::commandShowHiddenRowsInSelection(QString filepath)
{
    // Limited to the selected span, whereas commandShowAllHiddenRows works without regard to the
    // selection.
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->showHiddenRowsInSelection(); });
}

bool MainWindow::commandShowHiddenColumnsInSelection(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->showHiddenColumnsInSelection(); });
}

bool MainWindow::commandShowAllHiddenRows(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->showAllHiddenRows(); });
}

bool MainWindow::commandShowAllHiddenColumns(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->showAllHiddenColumns(); });
}

bool MainWindow::commandRemoveAllFilteredOutAndHiddenData(QString filepath)
{
    // Unlike the hiding commands above, this one removes data from the table and not just from
    // view. The slot itself asks for no confirmation.
    return runTableCommand(filepath, OpenEdit::KEEP,
                           [](TableView* table) { table->removeAllFilteredOutAndHiddenData(); });
}
