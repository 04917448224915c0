// Block moves of whole rows and columns.
#include "tablemodel.h"

#include <algorithm>

namespace {

bool moveLines(TableModel& model, Qt::Orientation orientation, const std::vector<int>& lines,
    const std::vector<int>& places)
{
    // A worker job reads the table meanwhile: refused like any structural edit.
    if (model.isWorkerJobRunning())
        return false;
    const bool rows = orientation == Qt::Vertical;
    const bool moved = rows ? model.tableData.moveRowsModel(lines, places, false)
                            : model.tableData.moveColsModel(lines, places, false);
    if (!moved)
        return false;
    model.enforceTableSize();
    const int first = std::min(lines.front(), places.front());
    const int last = std::max(lines.back(), places.back());
    if (rows)
        model.refreshView(first, 0, last, model.columnCount() - 1);
    else
        model.refreshView(0, first, model.rowCount() - 1, last);
    return true;
}

} // namespace

bool TableModel::moveRowsTo(const std::vector<int>& rows, const std::vector<int>& places)
{
    return moveLines(*this, Qt::Vertical, rows, places);
}

bool TableModel::moveColumnsTo(const std::vector<int>& cols, const std::vector<int>& places)
{
    return moveLines(*this, Qt::Horizontal, cols, places);
}
