#include "tableview.h"

#include <algorithm>

#include "indexlist.h"
#include "setmodeldatacommand.h"
#include "shiftedrange.h"
#include "tablemodel.h"

// The receiving half of a cell drag: the dropped cells' contents move as one
// undoable step.

namespace {

// Whether a block's exclusion lists cut out the cell: an entry names a cell,
// a row of -1 a whole column and a column of -1 a whole row.
bool blockExcludes(const Range& block, int row, int col)
{
    const std::size_t n = std::min(block.excluded_rows.size(), block.excluded_cols.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int r = block.excluded_rows[i];
        const int c = block.excluded_cols[i];
        if ((r == row || r == -1) && (c == col || c == -1))
            return true;
    }
    return false;
}

// The cells of a range that cuts cells out, without those cells: the value
// writers of the model fill a line or block whole, exclusions or not.
void appendCellsOutsideExclusions(RangeVector& out, const Range& range, int rows, int cols)
{
    int main_row = -1;
    int main_col = -1;
    if (range.has_main_cell) {
        main_row = range.row
            + (range.type == RangeType::COLUMN ? range.main_cell_index
                                                : (range.type == RangeType::TABLE ? range.main_cell_row : 0));
        main_col = range.col
            + (range.type == RangeType::ROW ? range.main_cell_index
                                             : (range.type == RangeType::TABLE ? range.main_cell_col : 0));
    }
    auto add = [&out, main_row, main_col](int row, int col) {
        Range& cell = out.emplace_back(row, col, RangeIndexType::MODEL);
        cell.has_main_cell = row == main_row && col == main_col;
    };
    switch (range.type) {
    case RangeType::ROW:
        for (int col = range.col; col <= lastColIn(range, cols); ++col) {
            if (!listHas(range.excluded_cols, col))
                add(range.row, col);
        }
        break;
    case RangeType::COLUMN:
        for (int row = range.row; row <= lastRowIn(range, rows); ++row) {
            if (!listHas(range.excluded_rows, row))
                add(row, range.col);
        }
        break;
    case RangeType::TABLE:
        for (int row = range.row; row <= lastRowIn(range, rows); ++row) {
            for (int col = range.col; col <= lastColIn(range, cols); ++col) {
                if (!blockExcludes(range, row, col))
                    add(row, col);
            }
        }
        break;
    case RangeType::CELL:
    case RangeType::INVALID:
        out.push_back(range);
        break;
    }
}

} // namespace

bool TableView::isTableReadOnly() const { return read_only || (table_model && table_model->readOnly); }

void TableView::onMoveCellContentsAbsolute(RangeVector selection, Range main_cell, int row_model, int col_model)
{
    if (!table_model || isTableReadOnly() || (row_model == -1 && col_model == -1))
        return;
    const int d_row = row_model == -1 ? 0 : row_model - main_cell.row;
    const int d_col = col_model == -1 ? 0 : col_model - main_cell.col;
    if (d_row == 0 && d_col == 0)
        return;

    // Ranges become cells only where they cut cells out; lines and blocks
    // otherwise move whole, so that a dragged column costs one range.
    RangeVector places;
    const int rows = table_model->rowCountModel();
    const int cols = table_model->columnCountModel();
    for (const Range& range : table_model->getModelRange(std::move(selection))) {
        if (range.type == RangeType::INVALID)
            continue;
        if (range.excluded_rows.empty() && range.excluded_cols.empty()) {
            Range place;
            copyWithoutValues(place, range);
            place.end_row = range.end_row;
            place.end_col = range.end_col;
            places.push_back(std::move(place));
        } else {
            appendCellsOutsideExclusions(places, range, rows, cols);
        }
    }
    if (places.empty())
        return;

    RangeVector sources;
    RangeVector targets;
    sources.reserve(places.size());
    targets.reserve(places.size());
    for (Range& place : places) {
        // Nothing is moved when any cell would land before the table: its
        // source would be emptied with nowhere to write it.
        if (qint64(place.row) + d_row < 0 || qint64(place.col) + d_col < 0)
            return;
        Range target = shiftedRange(place, d_row, d_col);
        table_model->populateCellDataValues(place, true, false);
        target.value = std::move(place.value);
        target.values = std::move(place.values);
        target.values_2d = std::move(place.values_2d);
        targets.push_back(std::move(target));

        // An empty fill value: the source's cells are cleared.
        place.value = QString();
        place.values.clear();
        place.values_2d.clear();
        sources.push_back(std::move(place));
    }

    // The sources are written first, so that where source and target overlap
    // the moved value wins.
    pushUndoCommand(new SetModelDataCommand(table_model, std::move(targets), std::move(sources), true, true));
}
