#include "tableanalysis.h"

#include "fileanalysiswindow.h"
#include "tableview.h"

namespace TableAnalysis {

FileAnalysisWindow* fileAnalysisWindowOf(TableView* view)
{
    return view ? qobject_cast<FileAnalysisWindow*>(view->getFileAnalysisWindow()) : nullptr;
}

FileAnalysisWindow* openFileAnalysisWindow(TableView* view)
{
    if (!view)
        return nullptr;
    view->openFileAnalysisWindow();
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

} // namespace TableAnalysis
