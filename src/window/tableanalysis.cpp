/*
 * Turns an AnalysisOperation into what is needed around running it: the view's opener, a figure
 * computed from the table's model, and words for a message. Nothing is stored here; each call
 * reads the view afresh, and a null view gives null, 0 or no action. The three switches have no
 * default branch, so a new operation needs its own case in each, or it opens nothing, weighs 0 and
 * gets the general wording.
 */
#include "tableanalysis.h"

#include <QtCore/QString>

#include "columnanalysiswidget.h"
#include "fileanalysiswindow.h"
#include "statisticswidget.h"
#include "tablemodel.h"
#include "tableview.h"

namespace TableAnalysis {

FileAnalysisWindow* fileAnalysisWindowOf(TableView* view)
{
    // The cast gives null for a window of another class as well as for none, so callers have a
    // single test to make.
    return view ? qobject_cast<FileAnalysisWindow*>(view->getFileAnalysisWindow()) : nullptr;
}

FileAnalysisWindow* openFileAnalysisWindow(TableView* view)
{
    if (!view)
        return nullptr;
    view->openFileAnalysisWindow();
    // Looked up again after the view's opener has run, so the result is still null if the view
    // holds no such window afterwards.
    return fileAnalysisWindowOf(view);
}

void runOperation(TableView* view, AnalysisOperation operation)
{
    if (!view)
        return;
    switch (operation) {
    case AnalysisOperation::STATISTICS_SELECTED_COLUMNS:
        view->statisticsSelectedColumns();
        break;
    case AnalysisOperation::STATISTICS_ALL_COLUMNS:
        view->statisticsAllColumns();
        break;
    case AnalysisOperation::STATISTICS_SELECTED_CELLS:
        view->statisticsSelectedCells();
        break;
    case AnalysisOperation::STATISTICS_SELECTED_CELLS_BY_COLUMN:
        view->statisticsSelectedCellsByColumn();
        break;
    case AnalysisOperation::COLUMN_ANALYSIS_SELECTED_COLUMNS:
        view->columnAnalysisSelectedColumns();
        break;
    case AnalysisOperation::COLUMN_ANALYSIS_ALL_COLUMNS:
        view->columnAnalysisAllColumns();
        break;
    case AnalysisOperation::UNIQUE_VALUES_SELECTED_COLUMN:
        view->uniqueValuesSelectedColumn();
        break;
    case AnalysisOperation::PIVOT_TABLE:
        view->pivotTable();
        break;
    }
}

std::int64_t firstFigure(TableView* view, AnalysisOperation operation)
{
    // A view without a model is treated like no view. The 0 returned then is the same as for an
    // operation without a figure, so callers cannot tell these cases apart.
    TableModel const* model = view ? view->getModel() : nullptr;
    if (!model)
        return 0;
    switch (operation) {
    case AnalysisOperation::STATISTICS_SELECTED_COLUMNS:
        return StatisticsWidget::statisticsFigure(*model, StatisticsWidget::SELECTED_COLUMNS);
    case AnalysisOperation::STATISTICS_ALL_COLUMNS:
        return StatisticsWidget::statisticsFigure(*model, StatisticsWidget::ALL_COLUMNS);
    case AnalysisOperation::STATISTICS_SELECTED_CELLS:
        return StatisticsWidget::statisticsFigure(*model, StatisticsWidget::SELECTED_CELLS);
    case AnalysisOperation::STATISTICS_SELECTED_CELLS_BY_COLUMN:
        return StatisticsWidget::statisticsFigure(*model, StatisticsWidget::SELECTION_BY_COLUMNS);
    case AnalysisOperation::COLUMN_ANALYSIS_SELECTED_COLUMNS:
    case AnalysisOperation::COLUMN_ANALYSIS_ALL_COLUMNS:
        // Both column operations share this figure: the call gets the model but not the operation,
        // so the choice between selected and all columns is not passed on.
        return ColumnAnalysisWidget::firstColumnFigure(*model);
    // These two have no figure to give in advance and leave the switch for the 0 below.
    case AnalysisOperation::UNIQUE_VALUES_SELECTED_COLUMN:
    case AnalysisOperation::PIVOT_TABLE:
        break;
    }
    return 0;
}

QString action(AnalysisOperation operation)
{
    switch (operation) {
    case AnalysisOperation::STATISTICS_SELECTED_COLUMNS:
    case AnalysisOperation::STATISTICS_ALL_COLUMNS:
    case AnalysisOperation::STATISTICS_SELECTED_CELLS:
    case AnalysisOperation::STATISTICS_SELECTED_CELLS_BY_COLUMN:
        return QStringLiteral("compute these statistics");
    case AnalysisOperation::COLUMN_ANALYSIS_SELECTED_COLUMNS:
    case AnalysisOperation::COLUMN_ANALYSIS_ALL_COLUMNS:
        return QStringLiteral("analyse these columns");
    case AnalysisOperation::UNIQUE_VALUES_SELECTED_COLUMN:
        return QStringLiteral("count these values");
    case AnalysisOperation::PIVOT_TABLE:
        // Takes the general wording after the switch, which also serves a value that matches no
        // case.
        break;
    }
    return QStringLiteral("open the analysis window");
}

} // namespace TableAnalysis
