#include "abstracttableview.h"

#include <QtCore/QPointer>
#include <QtGui/QDrag>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDragMoveEvent>
#include <QtGui/QDropEvent>

#include "celldragmimedata.h"
#include "shiftedrange.h"
#include "tablemodel.h"

// A Shift + press on a selected cell drags the selection: its future place
// is outlined while the pointer moves, and a drop on the grid that started
// the drag moves the contents so that the pressed cell lands under the
// pointer. Each grid keeps its own drag state, so a drop on another grid or
// another table changes nothing.

namespace {

AbstractTableView::CellDragRunner& cellDragRunner()
{
    static AbstractTableView::CellDragRunner runner;
    return runner;
}

bool offersCellText(QMimeData const* mime)
{
    return mime && (mime->hasFormat(QStringLiteral("text/csv")) || mime->hasFormat(QStringLiteral("text/plain")));
}

// Whether any of the ranges, moved by (d_row, d_col), would start above row 0
// or left of column 0.
bool anyMovedBeforeTable(RangeVector const& ranges, int d_row, int d_col)
{
    for (Range const& range : ranges) {
        if (range.type == RangeType::INVALID)
            continue;
        if (qint64(range.row) + d_row < 0 || qint64(range.col) + d_col < 0)
            return true;
    }
    return false;
}

} // namespace

void AbstractTableView::setCellDragRunner(CellDragRunner runner)
{
    cellDragRunner() = std::move(runner);
}

bool AbstractTableView::isTableReadOnly() const
{
    TableModel const* m = tableModel();
    return m && m->readOnly;
}

void AbstractTableView::startCellDrag(Range const& press_cell)
{
    TableModel* m = tableModel();
    if (!m)
        return;
    cell_drag_in_progress = true;
    drag_cells = m->selection;
    drag_main_cell = m->mainCell;
    drag_offset_row = press_cell.row - drag_main_cell.row;
    drag_offset_col = press_cell.col - drag_main_cell.col;
    // The cells' values are read by the move itself when the drop comes: a
    // drag that ends elsewhere, or is cancelled, reads nothing.
    drag_hover_cell = press_cell;

    auto* drag = new QDrag(this);
    drag_mime = new CellDragMimeData(m);
    drag->setMimeData(drag_mime);
    QPointer<QDrag> const guard(drag);
    if (cellDragRunner())
        cellDragRunner()(drag);
    else
        drag->exec(Qt::MoveAction);
    // exec lets Qt delete the drag later; a runner of its own leaves it here.
    if (guard)
        guard->deleteLater();
}

void AbstractTableView::dragEnterEvent(QDragEnterEvent* event)
{
    QMimeData const* mime = event->mimeData();
    if (mime && !mime->hasUrls() && offersCellText(mime) && !isTableReadOnly())
        event->accept();
    else
        event->ignore();
}

void AbstractTableView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!offersCellText(event->mimeData())) {
        event->ignore();
        return;
    }
    const Range cell = cellAtPos(event->position().toPoint());
    TableModel* m = tableModel();
    if (!cell_drag_in_progress || !m || !drag_mime || event->mimeData() != drag_mime)
        return;
    if (cell.type == drag_hover_cell.type && cell.row == drag_hover_cell.row && cell.col == drag_hover_cell.col) {
        event->accept();
        return;
    }
    drag_hover_cell = cell;

    // The pressed cell follows the pointer.
    int const d_row = cell.row - drag_main_cell.row - drag_offset_row;
    int const d_col = cell.col - drag_main_cell.col - drag_offset_col;
    RangeVector targets;
    targets.reserve(drag_cells.size());
    for (Range const& range : drag_cells) {
        if (qint64(range.row) + d_row < 0 || qint64(range.col) + d_col < 0)
            continue;
        targets.push_back(shiftedRange(range, d_row, d_col));
    }
    m->setHighlightedRange(targets);
    setCellBorderRange(targets);
    refreshView();
    event->accept();
}

void AbstractTableView::dropEvent(QDropEvent* event)
{
    TableModel* m = tableModel();
    if (m)
        m->clearHighlightedRange();
    clearCellBorderRange();
    refreshView();

    const Range cell = cellAtPos(event->position().toPoint());
    if (cell_drag_in_progress && m && drag_mime && event->mimeData() == drag_mime) {
        int const row = cell.row - drag_offset_row;
        int const col = cell.col - drag_offset_col;
        // A block that would reach above row 0 or left of column 0 is not
        // moved: part of it would have nowhere to go, and its source cells
        // would be emptied all the same.
        bool const refused =
            isTableReadOnly() || anyMovedBeforeTable(drag_cells, row - drag_main_cell.row, col - drag_main_cell.col);
        if (refused)
            event->ignore();
        else
            emit moveCellContentsAbsoluteSignal(drag_cells, drag_main_cell, row, col);
    }
    last_mouse_press.reset();
    cell_drag_in_progress = false;
}
