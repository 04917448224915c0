// Presses on the sections of the row and column headers: a plain press
// selects the whole line, a right press keeps a selection that already holds
// the line as a whole, a Ctrl press adds the line, and a Shift press either
// extends a selection of whole lines from the main cell's line or starts
// dragging whole lines. A double click sorts by the line. The column slots
// come first; each row slot is its twin.

#include "tableview.h"

#include <algorithm>

#include "sorttype.h"
#include "tablemodel.h"

namespace {

Range wholeColumn(int col)
{
    return Range(col, RangeType::COLUMN, RangeIndexType::MODEL);
}

Range wholeRow(int row)
{
    return Range(row, RangeType::ROW, RangeIndexType::MODEL);
}

bool holdsColumnRange(RangeVector const& ranges, int col)
{
    return std::any_of(ranges.begin(), ranges.end(),
                       [col](Range const& r) { return r.type == RangeType::COLUMN && r.col == col; });
}

bool holdsRowRange(RangeVector const& ranges, int row)
{
    return std::any_of(ranges.begin(), ranges.end(),
                       [row](Range const& r) { return r.type == RangeType::ROW && r.row == row; });
}

// The sort a double click asks for: ascending, unless the last sort along
// that axis was ascending by this very line.
SortType toggledSortType(SortData const& last, int raw)
{
    return last.type == SortType::ASCENDING && last.index == raw ? SortType::DESCENDING : SortType::ASCENDING;
}

} // namespace

// ---- Column header ------------------------------------------------------------------------

void TableView::onHorizontalSectionClicked(int index_model)
{
    if (!table_model || index_model < 0)
        return;
    horizontal_anchor = index_model;
    Range cell(0, index_model, RangeIndexType::MODEL);
    cell.has_main_cell = true;
    RangeVector ranges {wholeColumn(index_model), cell};
    table_model->setSelection(ranges, true);
    kept_selection = table_model->selection;
    refreshView();
}

void TableView::onHorizontalSectionRightClicked(int index_model)
{
    if (!table_model || index_model < 0)
        return;
    // The context menu that follows acts on the selection as it stands.
    if (holdsColumnRange(table_model->selection, index_model))
        return;
    onHorizontalSectionClicked(index_model);
}

void TableView::onHorizontalSectionCtrlClicked(int index_model)
{
    if (!table_model || index_model < 0)
        return;
    if (horizontal_anchor == -1)
        horizontal_anchor = index_model;
    table_model->addCellToSelection(wholeColumn(index_model));
    kept_selection = table_model->selection;
    refreshView();
}

void TableView::onHorizontalSectionShiftClicked(int index_model)
{
    if (!table_model || index_model < 0)
        return;
    RangeVector const& selection = table_model->selection;
    bool const selected = table_model->cellInSelection(wholeColumn(index_model));
    bool const other_column = std::any_of(selection.begin(), selection.end(), [index_model](Range const& r) {
        return r.type == RangeType::COLUMN && r.col != index_model;
    });
    if (other_column && !selected) {
        // Extend the run of whole columns from the main cell's column; a main
        // cell outside any whole column gives no run to extend.
        int const from = table_model->mainCell.col;
        if (!holdsColumnRange(selection, from))
            return;
        int const step = index_model >= from ? 1 : -1;
        RangeVector columns;
        columns.reserve(static_cast<std::size_t>(std::abs(index_model - from)) + 1);
        for (int col = from;; col += step) {
            columns.push_back(wholeColumn(col));
            if (col == index_model)
                break;
        }
        Range main_cell = table_model->mainCell;
        table_model->setSelection(main_cell, columns);
        return;
    }
    onArrayDragStart(Axis::HORIZONTAL, index_model);
}

void TableView::onHorizontalSectionDoubleClicked(int index_model)
{
    // Sorting rewrites the table, which a read-only table must refuse even
    // though its sort commands are disabled.
    if (!table_model || read_only || index_model < 0)
        return;
    int const raw = table_model->getRawFromModelCols({index_model}).front();
    if (raw < 0)
        return;
    sortRowsOrCols(SortData {toggledSortType(table_model->row_sort_data, raw), Axis::VERTICAL, raw});
}

// ---- Row header ---------------------------------------------------------------------------

void TableView::onVerticalSectionClicked(int index_model)
{
    if (!table_model || index_model < 0)
        return;
    vertical_anchor = index_model;
    Range cell(index_model, 0, RangeIndexType::MODEL);
    cell.has_main_cell = true;
    RangeVector ranges {wholeRow(index_model), cell};
    table_model->setSelection(ranges, true);
    kept_selection = table_model->selection;
    refreshView();
}

void TableView::onVerticalSectionRightClicked(int index_model)
{
    if (!table_model || index_model < 0)
        return;
    if (holdsRowRange(table_model->selection, index_model))
        return;
    onVerticalSectionClicked(index_model);
}

void TableView::onVerticalSectionCtrlClicked(int index_model)
{
    if (!table_model || index_model < 0)
        return;
    if (vertical_anchor == -1)
        vertical_anchor = index_model;
    table_model->addCellToSelection(wholeRow(index_model));
    kept_selection = table_model->selection;
    refreshView();
}

void TableView::onVerticalSectionShiftClicked(int index_model)
{
    if (!table_model || index_model < 0)
        return;
    RangeVector const& selection = table_model->selection;
    bool const selected = table_model->cellInSelection(wholeRow(index_model));
    bool const other_row = std::any_of(selection.begin(), selection.end(), [index_model](Range const& r) {
        return r.type == RangeType::ROW && r.row != index_model;
    });
    if (other_row && !selected) {
        int const from = table_model->mainCell.row;
        if (!holdsRowRange(selection, from))
            return;
        int const step = index_model >= from ? 1 : -1;
        RangeVector rows;
        rows.reserve(static_cast<std::size_t>(std::abs(index_model - from)) + 1);
        for (int row = from;; row += step) {
            rows.push_back(wholeRow(row));
            if (row == index_model)
                break;
        }
        Range main_cell = table_model->mainCell;
        table_model->setSelection(main_cell, rows);
        return;
    }
    onArrayDragStart(Axis::VERTICAL, index_model);
}

void TableView::onVerticalSectionDoubleClicked(int index_model)
{
    if (!table_model || read_only || index_model < 0)
        return;
    int const raw = table_model->getRawFromModelRows({index_model}).front();
    if (raw < 0)
        return;
    sortRowsOrCols(SortData {toggledSortType(table_model->col_sort_data, raw), Axis::HORIZONTAL, raw});
}
