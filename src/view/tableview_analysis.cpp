// The table's analysis window: making it and wiring it to the view, and the
// openers that bring one of its tabs to the front and fill it.

#include "tableview.h"

#include "columnanalysiswidget.h"
#include "fileanalysiswindow.h"
#include "pivottablewidget.h"
#include "statisticswidget.h"
#include "tablemodel.h"
#include "uniquevalueswidget.h"

void TableView::openFileAnalysisWindow()
{
    if (file_analysis_window)
        return;
    auto* window = new FileAnalysisWindow(table_model, getSettings(true), nullptr);
    file_analysis_window = window;

    // By signature, in this order: the option toggles reach the main window
    // through the view, and a filter built in the unique-values list enters
    // the table's filter list as if made in the table.
    UniqueValuesWidget* unique = window->getUniqueValuesWidget();
    wire(window, SIGNAL(thousandsSeparatorsToggledSignal(bool)), this, SIGNAL(thousandsSeparatorsToggledSignal(bool)));
    wire(window, SIGNAL(hideColsWithNoDataToggledSignal(bool)), this, SIGNAL(hideColsWithNoDataToggledSignal(bool)));
    wire(window, SIGNAL(excludeEmptyCellsToggledSignal(bool)), this, SIGNAL(excludeEmptyCellsToggledSignal(bool)));
    wire(unique, SIGNAL(includeFilterInListSignal(FilterData)), this, SLOT(includeFilterInListSlot(FilterData)));
    wire(unique, SIGNAL(removeFilterSignal(Range)), this, SLOT(removeFilterSlot(Range)));

    connect(this, &TableView::selectAllInAnalysisWindowSignal, window, &FileAnalysisWindow::onSelectAll);
    // The panels read the view's model: the window must not outlive it. The
    // pivot worker reads the model's storage on its own thread, so it stops
    // while the view is being destroyed, before the model goes.
    connect(this, &TableView::tableViewDestroyedSignal, window,
            [window] { window->getPivotTableWidget()->stopWorker(); });
    connect(this, &QObject::destroyed, window, &QObject::deleteLater);
}

void TableView::updateFileAnalysisWindow()
{
    if (file_analysis_window)
        file_analysis_window->update();
}

FileAnalysisWindow* TableView::ensureFileAnalysisWindow()
{
    openFileAnalysisWindow();
    // A stand-in widget set by setFileAnalysisWindow has no tabs to fill.
    return qobject_cast<FileAnalysisWindow*>(file_analysis_window);
}

void TableView::statisticsSelectedColumns()
{
    if (FileAnalysisWindow* window = ensureFileAnalysisWindow()) {
        window->openTab(FileAnalysisWindow::STATISTICS_TAB);
        window->getStatisticsWidget()->populateTableWithStats(StatisticsWidget::SELECTED_COLUMNS);
    }
}

void TableView::statisticsAllColumns()
{
    if (FileAnalysisWindow* window = ensureFileAnalysisWindow()) {
        window->openTab(FileAnalysisWindow::STATISTICS_TAB);
        window->getStatisticsWidget()->populateTableWithStats(StatisticsWidget::ALL_COLUMNS);
    }
}

void TableView::statisticsSelectedCells()
{
    if (FileAnalysisWindow* window = ensureFileAnalysisWindow()) {
        window->openTab(FileAnalysisWindow::STATISTICS_TAB);
        window->getStatisticsWidget()->populateTableWithStats(StatisticsWidget::SELECTED_CELLS);
    }
}

void TableView::statisticsSelectedCellsByColumn()
{
    if (FileAnalysisWindow* window = ensureFileAnalysisWindow()) {
        window->openTab(FileAnalysisWindow::STATISTICS_TAB);
        window->getStatisticsWidget()->populateTableWithStats(StatisticsWidget::SELECTION_BY_COLUMNS);
    }
}

void TableView::columnAnalysisSelectedColumns()
{
    if (FileAnalysisWindow* window = ensureFileAnalysisWindow()) {
        window->openTab(FileAnalysisWindow::COLUMN_ANALYSIS_TAB);
        window->getColumnAnalysisWidget()->populateTableWithAnalysis(ColumnAnalysisWidget::SELECTED_COLUMNS);
    }
}

void TableView::columnAnalysisAllColumns()
{
    if (FileAnalysisWindow* window = ensureFileAnalysisWindow()) {
        window->openTab(FileAnalysisWindow::COLUMN_ANALYSIS_TAB);
        window->getColumnAnalysisWidget()->populateTableWithAnalysis(ColumnAnalysisWidget::ALL_COLUMNS);
    }
}

void TableView::uniqueValuesSelectedColumn()
{
    if (FileAnalysisWindow* window = ensureFileAnalysisWindow()) {
        window->openTab(FileAnalysisWindow::UNIQUE_VALUES_TAB);
        window->getUniqueValuesWidget()->populateTableWithValues(UniqueValuesWidget::SELECTED_COLUMNS);
    }
}

void TableView::pivotTable()
{
    if (FileAnalysisWindow* window = ensureFileAnalysisWindow()) {
        window->openTab(FileAnalysisWindow::PIVOT_TABLE_TAB);
        window->getPivotTableWidget()->populateTablesWithValues();
    }
}
