#include "tablemodel.h"

#include <algorithm>

// Table-wide jobs of the model and the selection statistics.

// ---- Pulling the selection back to the data -------------------------------------

namespace {

// The selection's ranges that lie along the axis being shrunk: cells and
// whole rows for rows, cells and whole columns for columns.
bool movesWithAxis(const Range& range, Qt::Orientation orientation)
{
    return range.type == RangeType::CELL
        || range.type == (orientation == Qt::Vertical ? RangeType::ROW : RangeType::COLUMN);
}

} // namespace

void TableModel::removeExtraneousRows(bool& changed)
{
    removeExtraneousLines(Qt::Vertical, changed);
}

void TableModel::removeExtraneousCols(bool& changed)
{
    removeExtraneousLines(Qt::Horizontal, changed);
}

void TableModel::removeExtraneousLines(Qt::Orientation orientation, bool& changed)
{
    const bool rows = orientation == Qt::Vertical;
    const Range old_main = mainCell;
    auto position = [rows](Range& range) -> int& { return rows ? range.row : range.col; };

    const int model_count = rows ? rowCountModel() : columnCountModel();
    const int buffer = readOnly ? 0 : (rows ? numBufferRows : numBufferCols);
    int target = readOnly ? model_count : std::max(model_count + buffer, rows ? minNumTableRows : minNumTableCols);
    target = std::max(target, 1);
    const int concealed = rows ? tableData.numConcealedRows(false) : tableData.numConcealedCols(false);
    const int last = std::min(target - 1, std::max(concealed + target - buffer - 1, 0));

    bool moved = false;
    for (Range& range : selection) {
        if (movesWithAxis(range, orientation) && position(range) > last) {
            position(range) = last;
            moved = true;
        }
    }
    if (position(mainCell) > last) {
        position(mainCell) = last;
        moved = true;
    }
    if (moved)
        sanitizeSelection();

    enforceTableSize();

    const int displayed = rows ? rowCount() : columnCount();
    for (auto it = selection.end(); it != selection.begin();) {
        --it;
        if (movesWithAxis(*it, orientation) && position(*it) >= displayed)
            it = selection.erase(it);
    }
    refreshSelectionLookup();

    const bool main_kept = std::any_of(selection.begin(), selection.end(), [](const Range& r) { return r.has_main_cell; });
    if (main_kept) {
        changed = mainCell.row != old_main.row || mainCell.col != old_main.col;
        if (changed)
            onMainCellChanged();
        emit selectionChangedSignal();
        return;
    }
    Range cell = rows ? Range(rowCount() - 1, mainCell.col, RangeIndexType::MODEL)
                      : Range(mainCell.row, columnCount() - 1, RangeIndexType::MODEL);
    setSelection(cell);
    changed = true;
    onMainCellChanged();
    emit selectionChangedSignal();
}
