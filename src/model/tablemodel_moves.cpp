// Block moves of whole rows and columns.
#include "tablemodel.h"

#include <algorithm>

namespace {

bool moveLines(TableModel& model, Qt::Orientation orientation, std::vector<int> const& lines,
               std::vector<int> const& places)
{
    // A worker job reads the table meanwhile: refused like any structural edit.
    if (model.isWorkerJobRunning())
        return false;
    bool const rows = orientation == Qt::Vertical;
    bool const moved = rows ? model.tableData.moveRowsModel(lines, places, false)
                            : model.tableData.moveColsModel(lines, places, false);
    if (!moved)
        return false;
    model.enforceTableSize();
    // Row heights stay where they are: carrying them would be work for every
    // row of the span, on tables of millions of rows.
    if (!rows)
        model.moveColWidths(lines, places);
    int const first = std::min(lines.front(), places.front());
    int const last = std::max(lines.back(), places.back());
    if (rows)
        model.refreshView(first, 0, last, model.columnCount() - 1);
    else
        model.refreshView(0, first, model.rowCount() - 1, last);
    return true;
}

} // namespace

bool TableModel::moveRowsTo(std::vector<int> const& rows, std::vector<int> const& places)
{
    return moveLines(*this, Qt::Vertical, rows, places);
}

bool TableModel::moveColumnsTo(std::vector<int> const& cols, std::vector<int> const& places)
{
    return moveLines(*this, Qt::Horizontal, cols, places);
}
