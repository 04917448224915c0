// Command slots of sorting, of the file-analysis window and of the column
// lookup and the command palette, and the window's analysis operations: each
// opens (or raises) the analysis window, then shows the current pane's table's
// analysis there.

#include "mainwindow.h"

#include "analysisroom.h"
#include "memoryguard.h"
#include "memorymessage.h"
#include "paneview.h"
#include "tableanalysis.h"
#include "tableview.h"

// ---- Sorting -------------------------------------------------------------------------------

bool MainWindow::commandSortSelectedColumnAscending(QString filepath)
{
    // The lambda captures nothing and sorts the table that runTableCommand hands it. The analysis
    // commands further down differ: they ignore that argument and look the table up again.
    return runTableCommand(filepath, OpenEdit::KEEP,
                           [](TableView* table) { table->sortRowsOrCols(Axis::VERTICAL, SortType::ASCENDING); });
}

bool MainWindow::commandSortSelectedColumnDescending(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP,
                           [](TableView* table) { table->sortRowsOrCols(Axis::VERTICAL, SortType::DESCENDING); });
}

// The row sorts use the same sortRowsOrCols call as the column sorts; only the axis changes, from
// VERTICAL to HORIZONTAL.
bool MainWindow::commandSortSelectedRowAscending(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP,
                           [](TableView* table) { table->sortRowsOrCols(Axis::HORIZONTAL, SortType::ASCENDING); });
}

bool MainWindow::commandSortSelectedRowDescending(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP,
                           [](TableView* table) { table->sortRowsOrCols(Axis::HORIZONTAL, SortType::DESCENDING); });
}

// The four cell commands go through sortSelectedCells instead of sortRowsOrCols. Axis and
// direction are fixed here, so each pairing needs its own command.
bool MainWindow::commandSortSelectedCellsVerticallyAscending(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP,
                           [](TableView* table) { table->sortSelectedCells(Axis::VERTICAL, SortType::ASCENDING); });
}

bool MainWindow::commandSortSelectedCellsVerticallyDescending(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP,
                           [](TableView* table) { table->sortSelectedCells(Axis::VERTICAL, SortType::DESCENDING); });
}

bool MainWindow::commandSortSelectedCellsHorizontallyAscending(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP,
                           [](TableView* table) { table->sortSelectedCells(Axis::HORIZONTAL, SortType::ASCENDING); });
}

bool MainWindow::commandSortSelectedCellsHorizontallyDescending(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP,
                           [](TableView* table) { table->sortSelectedCells(Axis::HORIZONTAL, SortType::DESCENDING); });
}

// ---- The file-analysis window ----------------------------------------------------------------

void MainWindow::runAnalysis(AnalysisOperation operation)
{
    // Without a pane there is no table. The memory check is then skipped and the container still
    // opens, but no operation runs.
    TableView* table = current_pane_view ? current_pane_view->activeTable() : nullptr;
    // The table's analysis window is made with its first analysis: the two
    // are weighed together before either is built, and the analysis counts
    // the window in its own figures.
    std::int64_t fresh = 0;
    // An estimate is needed only when this call will lead to a new window. With an open_window
    // hook the hook takes over the opening, and a table that already has its window adds nothing,
    // so fresh stays 0 in both cases.
    if (table && !analysis_window_hooks.open_window && !TableAnalysis::fileAnalysisWindowOf(table)) {
        // The figure depends on the device pixel ratio, so it is taken at each call and not kept.
        fresh = AnalysisRoom::windowBytes(devicePixelRatioF());
        // The sum is what counts: with 60 MB available, a 20 MB window and a 50 MB first figure
        // each stay below the limit alone, but the 70 MB asked about here does not.
        if (!MemoryGuard::fits(fresh + TableAnalysis::firstFigure(table, operation), MemoryGuard::availableBytes())) {
            MemoryMessage::show(this, settings.getTheme(), TableAnalysis::action(operation));
            // Returning before openFileAnalysisWindow means that a refusal leaves no container and
            // no table window behind.
            return;
        }
    }
    // This has to come after the check, because it is the step that asks TableAnalysis for the
    // table's window, and before the operation, which shows its result there.
    openFileAnalysisWindow();
    if (!table)
        return;
    // Set after the window is opened and just before the operation, so that the operation's own
    // memory figures can include it. For a window that existed before this call the value is 0.
    AnalysisRoom::setFreshWindowBytes(fresh);
    // A run_operation hook replaces the real analysis. It is tested separately from open_window,
    // so either one can be set without the other.
    if (analysis_window_hooks.run_operation)
        analysis_window_hooks.run_operation(table, operation);
    else
        TableAnalysis::runOperation(table, operation);
    // The value outlives this call. Left in place, it would make a later analysis count a window
    // that is no longer new.
    AnalysisRoom::setFreshWindowBytes(0);
}

// The slots from here to pivotTable take no table: runAnalysis finds the current pane's active
// table, and each slot only chooses the operation.
void MainWindow::statisticsSelectedColumns()
{
    runAnalysis(AnalysisOperation::STATISTICS_SELECTED_COLUMNS);
}

void MainWindow::statisticsAllColumns()
{
    runAnalysis(AnalysisOperation::STATISTICS_ALL_COLUMNS);
}

void MainWindow::statisticsSelectedCells()
{
    runAnalysis(AnalysisOperation::STATISTICS_SELECTED_CELLS);
}

void MainWindow::statisticsSelectedCellsByColumn()
{
    runAnalysis(AnalysisOperation::STATISTICS_SELECTED_CELLS_BY_COLUMN);
}

void MainWindow::columnAnalysisSelectedColumns()
{
    runAnalysis(AnalysisOperation::COLUMN_ANALYSIS_SELECTED_COLUMNS);
}

void MainWindow::columnAnalysisAllColumns()
{
    runAnalysis(AnalysisOperation::COLUMN_ANALYSIS_ALL_COLUMNS);
}

void MainWindow::uniqueValuesSelectedColumn()
{
    runAnalysis(AnalysisOperation::UNIQUE_VALUES_SELECTED_COLUMN);
}

void MainWindow::pivotTable()
{
    runAnalysis(AnalysisOperation::PIVOT_TABLE);
}

// Declared without a path: always the current pane's table.
bool MainWindow::commandOpenFileAnalysisWindow()
{
    return runTableCommand(QString(), OpenEdit::KEEP, [this](TableView*) { openFileAnalysisWindow(); });
}

bool MainWindow::commandStatisticsSelectedColumns(QString filepath)
{
    // The table given to the lambda is unused, since runAnalysis looks up the current pane's
    // active table itself. The command therefore analyses the table of filepath only if that table
    // is the active one by the time the lambda runs. The same holds for the analysis commands
    // below.
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) { statisticsSelectedColumns(); });
}

bool MainWindow::commandStatisticsAllColumns(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) { statisticsAllColumns(); });
}

bool MainWindow::commandStatisticsSelectedCells(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) { statisticsSelectedCells(); });
}

bool MainWindow::commandStatisticsSelectedCellsByColumns(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) { statisticsSelectedCellsByColumn(); });
}

bool MainWindow::commandColumnAnalysisSelectedColumns(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) { columnAnalysisSelectedColumns(); });
}

bool MainWindow::commandColumnAnalysisAllColumns(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) { columnAnalysisAllColumns(); });
}

bool MainWindow::commandUniqueValuesSelectedColumn(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) { uniqueValuesSelectedColumn(); });
}

bool MainWindow::commandPivotTableSelectedColumns(QString filepath)
{
    // No columns are passed on from here: pivotTable hands runAnalysis nothing but the PIVOT_TABLE
    // operation.
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) { pivotTable(); });
}

// ---- Column lookup and the command palette -------------------------------------------------

// Every run starts from the first step with no answer texts kept.
bool MainWindow::commandColumnLookup(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) {
        // Clearing has to come first; done after the prompt call, it could wipe what that call had
        // just set up.
        lookupClearVariables();
        onColumnLookupFromFilePrompt();
    });
}

bool MainWindow::commandCommandLauncher(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) { onCommandLauncher(); });
}
