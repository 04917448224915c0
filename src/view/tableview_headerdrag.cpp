// Gestures on the headers while the button is held: sweeping across sections
// selects a run of whole lines on top of the selection kept from the press,
// and the array drag (a Shift-press, a drag and a release) moves the selected
// whole rows or columns by the distance dragged as one undo step, with drop
// lines showing where they will land.

#include "tableview.h"

#include <algorithm>
#include <initializer_list>

#include "frozentableview.h"
#include "headerview.h"
#include "tablemodel.h"

namespace {

// Lines of a sorted list of indexes grouped into runs of consecutive ones.
struct Blocks {
    std::vector<int> first;
    std::vector<int> last;
    std::vector<int> size;
    // gap[k]: indexes missing between block k and block k + 1.
    std::vector<int> gap;
};

Blocks blocksOf(std::vector<int> const& indexes)
{
    Blocks b;
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        if (i == 0 || indexes[i] != indexes[i - 1] + 1) {
            if (i != 0)
                b.gap.push_back(indexes[i] - indexes[i - 1] - 1);
            b.first.push_back(indexes[i]);
            b.last.push_back(indexes[i]);
            b.size.push_back(1);
        } else {
            b.last.back() = indexes[i];
            ++b.size.back();
        }
    }
    return b;
}

// The model lines at whose leading edge the drop lines are drawn for the
// dragged indexes (sorted, distinct) moved by d != 0. A block that would
// reach an earlier (later) block within the distance lands against it, so its
// line shifts by that block's size.
std::vector<int> dropLinePositions(std::vector<int> const& indexes, int d)
{
    const Blocks b = blocksOf(indexes);
    const std::size_t n = b.first.size();
    std::vector<int> positions(n);
    if (d < 0) {
        // A move up or left stops when the first block reaches line 0.
        if (b.first.front() < -d)
            d = -b.first.front();
        for (std::size_t k = 0; k < n; ++k)
            positions[k] = b.first[k] + d;
        for (std::size_t k = 1; k < n; ++k) {
            int gaps = 0;
            for (std::size_t j = k; j-- > 0;) {
                gaps += b.gap[j];
                if (gaps >= -d)
                    break;
                positions[k] -= b.size[j];
            }
        }
    } else {
        for (std::size_t k = 0; k < n; ++k)
            positions[k] = b.last[k] + d + 1;
        for (std::size_t k = 0; k + 1 < n; ++k) {
            int gaps = 0;
            for (std::size_t j = k + 1; j < n; ++j) {
                gaps += b.gap[j - 1];
                if (gaps >= d + 1)
                    break;
                positions[k] += b.size[j];
            }
        }
    }
    return positions;
}

void setArrayDragFlags(std::initializer_list<AbstractTableView*> grids, Axis axis, bool flag)
{
    for (AbstractTableView* grid : grids) {
        if (grid)
            (axis == Axis::VERTICAL ? grid->getVerticalHeader() : grid->getHorizontalHeader())->setArrayDrag(flag);
    }
}

} // namespace

// ---- Sweeping a header ----------------------------------------------------------------------

void TableView::onHorizontalSectionEntered(int index_model)
{
    if (!table_model || horizontal_anchor == -1 || index_model < 0)
        return;
    if (array_drag_axis == Axis::NONE) {
        // Entered at or right of the anchor: the anchor to it; left of it: the
        // columns from next to the anchor down to it.
        RangeVector columns;
        int const from = index_model >= horizontal_anchor ? horizontal_anchor : horizontal_anchor - 1;
        int const step = index_model >= horizontal_anchor ? 1 : -1;
        for (int col = from; step > 0 ? col <= index_model : col >= index_model; col += step)
            columns.push_back(Range(col, RangeType::COLUMN, RangeIndexType::MODEL));
        RangeVector kept = kept_selection;
        table_model->setSelection(kept, true);
        table_model->addCellsToSelection(std::move(columns));
    } else if (array_drag_axis == Axis::HORIZONTAL) {
        array_drag_current = index_model;
        highlightDragArrays();
    }
    refreshView();
}

void TableView::onVerticalSectionEntered(int index_model)
{
    if (!table_model || vertical_anchor == -1 || index_model < 0)
        return;
    if (array_drag_axis == Axis::NONE) {
        RangeVector rows;
        int const from = index_model >= vertical_anchor ? vertical_anchor : vertical_anchor - 1;
        int const step = index_model >= vertical_anchor ? 1 : -1;
        for (int row = from; step > 0 ? row <= index_model : row >= index_model; row += step)
            rows.push_back(Range(row, RangeType::ROW, RangeIndexType::MODEL));
        RangeVector kept = kept_selection;
        table_model->setSelection(kept, true);
        table_model->addCellsToSelection(std::move(rows));
    } else if (array_drag_axis == Axis::VERTICAL) {
        array_drag_current = index_model;
        highlightDragArrays();
    }
    refreshView();
}

// ---- The array drag -------------------------------------------------------------------------

void TableView::onArrayDragStart(Axis axis, int index)
{
    bool const rows = axis == Axis::VERTICAL;
    if ((axis != Axis::VERTICAL && axis != Axis::HORIZONTAL) || !table_model || index < 0) {
        highlightDragArrays();
        return;
    }
    // Frozen header lines never move; nor does anything in a read-only table.
    if (read_only)
        return;
    if (rows ? (freeze_header_rows && index < num_header_rows) : (freeze_header_cols && index < num_header_cols))
        return;

    (rows ? vertical_anchor : horizontal_anchor) = index;
    array_drag_start = index;
    array_drag_current = index;
    array_drag_axis = axis;
    // The headers that show these lines: any of them may end the drag.
    setArrayDragFlags({this, rows ? frozen_rows_table : frozen_cols_table, frozen_corner_table}, axis, true);

    // The whole lines of the selection are dragged; anything else is dropped
    // from it. The pressed line is dragged in any case and holds the main cell.
    const RangeType line_type = rows ? RangeType::ROW : RangeType::COLUMN;
    RangeVector kept;
    array_drag_indexes.clear();
    bool has_index = false;
    for (Range const& r : table_model->selection) {
        if (r.type != line_type)
            continue;
        int const line = rows ? r.row : r.col;
        Range copy = r;
        copy.has_main_cell = line == index;
        copy.main_cell_index = line == index ? 0 : -1;
        has_index = has_index || line == index;
        kept.push_back(std::move(copy));
        array_drag_indexes.push_back(line);
    }
    if (!has_index) {
        Range line(index, line_type, RangeIndexType::MODEL);
        line.has_main_cell = true;
        line.main_cell_index = 0;
        kept.push_back(std::move(line));
        array_drag_indexes.push_back(index);
    }
    // Two ranges on one line (parts of a row) are one dragged line.
    std::sort(array_drag_indexes.begin(), array_drag_indexes.end());
    array_drag_indexes.erase(std::unique(array_drag_indexes.begin(), array_drag_indexes.end()),
                             array_drag_indexes.end());

    Range main_cell = rows ? Range(index, 0, RangeIndexType::MODEL) : Range(0, index, RangeIndexType::MODEL);
    table_model->setSelection(main_cell, kept);
    highlightDragArrays();
}

void TableView::onArrayDragIndexChanged(Axis axis, int index)
{
    if (axis == Axis::NONE || axis != array_drag_axis)
        return;
    array_drag_current = index;
    highlightDragArrays();
}

void TableView::onArrayDragStop(Axis axis, int index)
{
    // Released off every section (past the last one, or beyond the header):
    // drop where the drop lines last showed, not at a line that a missing
    // section's -1 would name.
    if (index < 0)
        index = array_drag_current >= 0 ? array_drag_current : array_drag_start;
    int const d = index - array_drag_start;
    bool const rows = axis == Axis::VERTICAL;
    if (table_model && axis == array_drag_axis && (axis == Axis::VERTICAL || axis == Axis::HORIZONTAL)) {
        setArrayDragFlags({this, rows ? frozen_rows_table : frozen_cols_table, frozen_corner_table}, axis, false);
        // The drag cannot start on a read-only table; it may have become one
        // while the button was held.
        if (!read_only) {
            if (rows)
                moveRowContentsRelative(d);
            else
                moveColContentsRelative(d);
        }
        // The moved lines stay marked by their first cells.
        RangeVector cells;
        cells.reserve(table_model->selection.size());
        for (Range const& r : table_model->selection) {
            Range cell = rows ? Range(r.row, 0, RangeIndexType::MODEL) : Range(0, r.col, RangeIndexType::MODEL);
            cell.has_main_cell = r.has_main_cell;
            cells.push_back(std::move(cell));
        }
        table_model->setSelection(cells, true);
    }
    array_drag_axis = Axis::NONE;
    array_drag_indexes.clear();
    array_drag_start = -1;
    array_drag_current = -1;
    clearHighlightDragArrays();
    refreshView();
}

// ---- Drop lines -----------------------------------------------------------------------------

void TableView::highlightDragArrays()
{
    int const d = array_drag_current - array_drag_start;
    if (!table_model || d == 0 || array_drag_indexes.empty()
        || (array_drag_axis != Axis::VERTICAL && array_drag_axis != Axis::HORIZONTAL)) {
        clearHighlightDragArrays();
        return;
    }
    std::vector<int> positions = dropLinePositions(array_drag_indexes, d);
    if (array_drag_axis == Axis::VERTICAL)
        setRowLineHighlightIndexes(table_model->getUserFromModelRows(positions));
    else
        setColLineHighlightIndexes(table_model->getUserFromModelCols(positions));
    refreshView();
}

void TableView::clearHighlightDragArrays()
{
    clearRowLineHighlightIndexes();
    clearColLineHighlightIndexes();
}

// ---- Context menus ----------------------------------------------------------------------------

void TableView::setupContextMenus(Commands const& new_commands)
{
    // One copy for the grid, the strips and their headers.
    auto const shared_commands = std::make_shared<const Commands>(new_commands);
    AbstractTableView::setupContextMenus(shared_commands);
    for (FrozenTableView* strip : frozenStrips()) {
        if (strip)
            strip->AbstractTableView::setupContextMenus(shared_commands);
    }
}
