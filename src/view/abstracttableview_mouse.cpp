#include "abstracttableview.h"

#include <algorithm>

#include <QtGui/QMouseEvent>
#include <QtGui/QPointingDevice>

#include "tablemodel.h"

// The selection lives in the table model, not in Qt's selection model: a left
// press sets the model's anchor corner, moves set its moving corner, and the
// release turns the rectangle between them into selection ranges.

namespace {

// One row (column) coordinate of the hit test. `at` is rowAt/columnAt,
// `extent` the viewport's height (width), `count` the displayed row (column)
// count.
template <typename At> int hitIndex(int pos, int extent, int count, At at)
{
    int index;
    if (pos > extent - 1) {
        // Past the bottom edge: the line after the one the edge cuts.
        index = at(extent) + 1;
        if (index < 1)
            index = count - 1;
    } else if (pos < 0) {
        // Above the top edge: the line before the first visible one.
        index = std::max(at(0) - 1, 0);
    } else {
        index = at(pos);
        // The empty area past the last line counts as the last line, so that
        // a drag into it keeps selecting up to the end instead of jumping back
        // to the first line.
        if (index < 0)
            index = count - 1;
    }
    // A line cut by the edge may be the last one: never name one past it.
    return std::min(index, count - 1);
}

bool isMainCell(TableModel const* model, int row, int col)
{
    return model && model->mainCell.row == row && model->mainCell.col == col;
}

Range modelCell(TableModel const* model, int row, int col)
{
    Range cell(row, col, RangeIndexType::MODEL);
    cell.has_main_cell = isMainCell(model, row, col);
    return cell;
}

bool isSet(Range const& corner)
{
    return corner.row != -1 && corner.col != -1;
}

// The rectangle between two corners as one range: a cell when the corners
// meet, else one block with extents, so that a drag over a million cells
// costs one Range. With main_row and main_col inside the rectangle the range
// carries the main-cell mark at that cell; -1 leaves it unmarked.
RangeVector rectangleCells(int row1, int col1, int row2, int col2, int main_row, int main_col)
{
    int const top = std::min(row1, row2);
    int const bottom = std::max(row1, row2);
    int const left = std::min(col1, col2);
    int const right = std::max(col1, col2);
    bool const marked = main_row >= top && main_row <= bottom && main_col >= left && main_col <= right;
    if (top == bottom && left == right) {
        Range cell(top, left, RangeIndexType::MODEL);
        cell.has_main_cell = marked;
        return RangeVector {std::move(cell)};
    }
    Range block(RangeType::TABLE, RangeIndexType::MODEL);
    block.row = top;
    block.col = left;
    block.end_row = bottom;
    block.end_col = right;
    block.has_main_cell = marked;
    if (marked) {
        block.main_cell_row = main_row - top;
        block.main_cell_col = main_col - left;
    }
    return RangeVector {std::move(block)};
}

} // namespace

// ---- Mouse selection in the grid -------------------------------------------------

Range AbstractTableView::cellAtPos(int x, int y)
{
    TableModel* m = tableModel();
    const QRect area = viewport()->geometry();
    int const rows = m ? m->rowCount() : 0;
    int const cols = m ? m->columnCount() : 0;
    int const row = hitIndex(y, area.height(), rows, [this](int p) { return rowAt(p); });
    int const col = hitIndex(x, area.width(), cols, [this](int p) { return columnAt(p); });
    return modelCell(m, row, col);
}

Range AbstractTableView::cellAtPos(QPoint pos)
{
    return cellAtPos(pos.x(), pos.y());
}

void AbstractTableView::expandSelection(Range cell)
{
    TableModel* m = tableModel();
    if (!m)
        return;
    Range const& moving = m->pendingMovingCorner;
    if (cell.type == moving.type && cell.row == moving.row && cell.col == moving.col)
        return;
    cell.row = std::max(cell.row, 0);
    cell.col = std::max(cell.col, 0);
    m->setPendingSelectionCorner(cell, false);
    refreshView();
    emit selectionExpandingSignal(this);
}

void AbstractTableView::deselectAllButTheMainCell()
{
    TableModel* m = tableModel();
    if (!m)
        return;
    Range main_cell = m->mainCell;
    m->setSelection(main_cell);
    emit scrollToMainCellSignal(true, true);
    refreshView();
}

void AbstractTableView::mousePressEvent(QMouseEvent* event)
{
    last_mouse_press = std::make_unique<QMouseEvent>(event->type(), event->position(), event->scenePosition(),
                                                     event->globalPosition(), event->button(), event->buttons(),
                                                     event->modifiers(), QPointingDevice::primaryPointingDevice());

    TableModel* m = tableModel();
    const QPoint pos = event->position().toPoint();
    const Qt::KeyboardModifiers mods = event->modifiers();
    bool call_base = true;

    if (event->button() == Qt::LeftButton) {
        if (mods == Qt::NoModifier || mods == Qt::ControlModifier) {
            call_base = false;
            if (m && indexAt(pos).isValid()) {
                ctrl_held_at_press = mods == Qt::ControlModifier;
                Range cell = cellAtPos(pos);
                if (!ctrl_held_at_press)
                    m->clearSelection(cell);
                m->setMainCell(cell);
                m->setPendingSelectionCorner(cell, true);
                refreshView();
            }
        } else if (mods == Qt::AltModifier) {
            call_base = false;
            const QModelIndex index = indexAt(pos);
            if (m && index.isValid())
                m->removeCellFromSelection(index.row(), index.column());
        } else if (mods == Qt::ShiftModifier && m) {
            const Range cell = cellAtPos(pos);
            if (m->cellInSelection(cell)) {
                startCellDrag(cell);
            } else {
                Range main_cell = m->mainCell;
                m->setSelection(main_cell);
                m->setPendingSelectionCorner(m->mainCell, true);
                expandSelection(cell);
            }
        }
    } else if (event->button() == Qt::MiddleButton && mods == Qt::NoModifier) {
        if (table_type == TableType::MAIN)
            startMiddleButtonDrag(pos);
        else
            call_base = false;
    }

    if (call_base)
        QAbstractItemView::mousePressEvent(event);
}

void AbstractTableView::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::LeftButton && !cell_drag_in_progress)
        expandSelection(cellAtPos(event->position().toPoint()));
    else if (event->buttons() == Qt::MiddleButton && table_type == TableType::MAIN)
        moveMiddleButtonDrag(event->position().toPoint());
}

void AbstractTableView::mouseReleaseEvent(QMouseEvent* event)
{
    TableModel* m = tableModel();
    if (m) {
        Range anchor = m->pendingAnchorCorner;
        Range moving = m->pendingMovingCorner;
        RangeVector cells;
        if (isSet(anchor) && !isSet(moving)) {
            Range cell(anchor.row, anchor.col, RangeIndexType::MODEL);
            cell.has_main_cell = !ctrl_held_at_press;
            cells.push_back(std::move(cell));
        } else if (isSet(anchor)) {
            cells = rectangleCells(anchor.row, anchor.col, moving.row, moving.col, ctrl_held_at_press ? -1 : anchor.row,
                                   ctrl_held_at_press ? -1 : anchor.col);
        }
        if (!ctrl_held_at_press) {
            if (!cells.empty())
                m->setSelection(std::move(cells), true);
        } else {
            m->addCellsToSelection(std::move(cells));
        }
        anchor.row = anchor.col = -1;
        moving.row = moving.col = -1;
        m->setPendingCorners(anchor, moving);
    }
    ctrl_held_at_press = false;

    // Any release ends a middle-button fill; the strips offer none and stop
    // here.
    if (event->button() == Qt::MiddleButton || isMiddleButtonDragActive()) {
        if (table_type != TableType::MAIN)
            return;
        endMiddleButtonDrag();
    }
    if (cell_drag_in_progress) {
        cell_drag_in_progress = false;
        if (m)
            m->clearHighlightedRange();
        clearCellBorderRange();
        refreshView();
    }
    refreshView();
    last_mouse_press.reset();
}

void AbstractTableView::releasePendingMousePress()
{
    // Taken out first: the release handler clears the stored press, which
    // would free the event it is still reading.
    std::unique_ptr<QMouseEvent> press = std::move(last_mouse_press);
    if (press)
        mouseReleaseEvent(press.get());
}

void AbstractTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    TableModel* m = tableModel();
    if (event->button() == Qt::LeftButton && m) {
        Range main_cell = m->mainCell;
        m->setSelection(main_cell);
        editMainCellAppend();
    }
    last_mouse_press.reset();
}
