// The table operations that the header gestures run: moving the selected
// whole rows or columns by a distance, and sorting as a record describes.
// Each builds one undo command from a copy of the selection and pushes it.

#include "tableview.h"

#include <algorithm>

#include "movelinescommands.h"
#include "sortcommand.h"
#include "tablemodel.h"

void TableView::moveRowContentsRelative(int delta)
{
    if (!table_model || delta == 0)
        return;
    RangeVector cells = table_model->selection;
    // Whole columns cannot move up or down.
    if (std::any_of(cells.begin(), cells.end(),
            [](Range const& r) { return r.type == RangeType::COLUMN || r.type == RangeType::TABLE; }))
        return;
    if (delta < 0 && !cells.empty()) {
        std::stable_sort(cells.begin(), cells.end(), sortRangeRowAscending);
        delta = -std::min(cells.front().row, -delta);
    }
    // A delta clamped to 0 leaves the command's push flag clear, and the push
    // discards it.
    pushUndoCommand(new MoveRowsRelativeCommand(table_model, cells, delta, true));
}

void TableView::moveColContentsRelative(int delta)
{
    if (!table_model || delta == 0)
        return;
    RangeVector cells = table_model->selection;
    if (std::any_of(cells.begin(), cells.end(),
            [](Range const& r) { return r.type == RangeType::ROW || r.type == RangeType::TABLE; }))
        return;
    if (delta < 0 && !cells.empty()) {
        std::stable_sort(cells.begin(), cells.end(), sortRangeColAscending);
        delta = -std::min(cells.front().col, -delta);
    }
    pushUndoCommand(new MoveColsRelativeCommand(table_model, cells, delta, true));
}

void TableView::sortRowsOrCols(SortData sort_data)
{
    if (!table_model || sort_data.axis == Axis::NONE || sort_data.type == SortType::NONE || sort_data.index < 0)
        return;
    pushUndoCommand(new SortCommand(table_model, sort_data));
}
