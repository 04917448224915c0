#include "tableanalysis.h"

#include "columnanalysiswidget.h"
#include "fileanalysiswindow.h"
#include "pivottablewidget.h"
#include "statisticswidget.h"
#include "tableview.h"
#include "uniquevalueswidget.h"

namespace TableAnalysis {

FileAnalysisWindow* fileAnalysisWindowOf(TableView* view)
{
    return view ? qobject_cast<FileAnalysisWindow*>(view->getFileAnalysisWindow()) : nullptr;
}

FileAnalysisWindow* openFileAnalysisWindow(TableView* view, QStringList* made)
{
    if (!view)
        return nullptr;
    if (FileAnalysisWindow* existing = fileAnalysisWindowOf(view))
        return existing;
    auto* window = new FileAnalysisWindow(view->getModel(), view->getSettings(true), nullptr);
    view->setFileAnalysisWindow(window);

    struct Wiring {
        QObject const* sender;
        char const* signal;
        char const* member;
    };
    UniqueValuesWidget const* unique = window->getUniqueValuesWidget();
    Wiring const wirings[] = {
        {window, SIGNAL(thousandsSeparatorsToggledSignal(bool)), SIGNAL(thousandsSeparatorsToggledSignal(bool))},
        {window, SIGNAL(hideColsWithNoDataToggledSignal(bool)), SIGNAL(hideColsWithNoDataToggledSignal(bool))},
        {window, SIGNAL(excludeEmptyCellsToggledSignal(bool)), SIGNAL(excludeEmptyCellsToggledSignal(bool))},
        {unique, SIGNAL(includeFilterInListSignal(FilterData)), SLOT(includeFilterInListSlot(FilterData))},
        {unique, SIGNAL(removeFilterSignal(Range)), SLOT(removeFilterSlot(Range))},
    };
    for (Wiring const& wiring : wirings) {
        if (QObject::connect(wiring.sender, wiring.signal, view, wiring.member) && made)
            *made << QStringLiteral("%1 -> %2").arg(QLatin1String(wiring.signal + 1), QLatin1String(wiring.member + 1));
    }
    QObject::connect(view, &TableView::selectAllInAnalysisWindowSignal, window, &FileAnalysisWindow::onSelectAll);
    // The panels read the view's model: the window must not outlive it. The
    // pivot worker reads the model's storage on its own thread, so it stops
    // while the view is being destroyed, before the model goes.
    QObject::connect(view, &TableView::tableViewDestroyedSignal, window,
                     [window] { window->getPivotTableWidget()->stopWorker(); });
    QObject::connect(view, &QObject::destroyed, window, &QObject::deleteLater);
    return window;
}

void runOperation(TableView* view, AnalysisOperation operation)
{
    FileAnalysisWindow* window = openFileAnalysisWindow(view);
    if (!window)
        return;
    switch (operation) {
    case AnalysisOperation::STATISTICS_SELECTED_COLUMNS:
        window->openTab(FileAnalysisWindow::STATISTICS_TAB);
        window->getStatisticsWidget()->populateTableWithStats(StatisticsWidget::SELECTED_COLUMNS);
        break;
    case AnalysisOperation::STATISTICS_ALL_COLUMNS:
        window->openTab(FileAnalysisWindow::STATISTICS_TAB);
        window->getStatisticsWidget()->populateTableWithStats(StatisticsWidget::ALL_COLUMNS);
        break;
    case AnalysisOperation::STATISTICS_SELECTED_CELLS:
        window->openTab(FileAnalysisWindow::STATISTICS_TAB);
        window->getStatisticsWidget()->populateTableWithStats(StatisticsWidget::SELECTED_CELLS);
        break;
    case AnalysisOperation::STATISTICS_SELECTED_CELLS_BY_COLUMN:
        window->openTab(FileAnalysisWindow::STATISTICS_TAB);
        window->getStatisticsWidget()->populateTableWithStats(StatisticsWidget::SELECTION_BY_COLUMNS);
        break;
    case AnalysisOperation::COLUMN_ANALYSIS_SELECTED_COLUMNS:
        window->openTab(FileAnalysisWindow::COLUMN_ANALYSIS_TAB);
        window->getColumnAnalysisWidget()->populateTableWithAnalysis(ColumnAnalysisWidget::SELECTED_COLUMNS);
        break;
    case AnalysisOperation::COLUMN_ANALYSIS_ALL_COLUMNS:
        window->openTab(FileAnalysisWindow::COLUMN_ANALYSIS_TAB);
        window->getColumnAnalysisWidget()->populateTableWithAnalysis(ColumnAnalysisWidget::ALL_COLUMNS);
        break;
    case AnalysisOperation::UNIQUE_VALUES_SELECTED_COLUMN:
        window->openTab(FileAnalysisWindow::UNIQUE_VALUES_TAB);
        window->getUniqueValuesWidget()->populateTableWithValues(UniqueValuesWidget::SELECTED_COLUMNS);
        break;
    case AnalysisOperation::PIVOT_TABLE:
        window->openTab(FileAnalysisWindow::PIVOT_TABLE_TAB);
        window->getPivotTableWidget()->populateTablesWithValues();
        break;
    }
}

} // namespace TableAnalysis
