#include "abstracttableview.h"

#include <algorithm>

#include <QtGui/QPainter>
#include <QtGui/QPen>

#include "tabledelegate.h"
#include "tablemodel.h"

// ---- Highlights and cell borders -------------------------------------------------

void AbstractTableView::setRowLineHighlightIndex(int index)
{
    setRowLineHighlightIndexes({index});
}

void AbstractTableView::setColLineHighlightIndex(int index)
{
    setColLineHighlightIndexes({index});
}

void AbstractTableView::setRowLineHighlightIndexes(std::vector<int> rows)
{
    row_line_highlight_indexes = std::move(rows);
    viewport()->update();
}

void AbstractTableView::setColLineHighlightIndexes(std::vector<int> cols)
{
    col_line_highlight_indexes = std::move(cols);
    viewport()->update();
}

void AbstractTableView::clearRowLineHighlightIndexes()
{
    row_line_highlight_indexes.clear();
    viewport()->update();
}

void AbstractTableView::clearColLineHighlightIndexes()
{
    col_line_highlight_indexes.clear();
    viewport()->update();
}

void AbstractTableView::setCellBorderRange(Range range)
{
    setCellBorderRange(RangeVector {std::move(range)});
}

void AbstractTableView::setCellBorderRange(RangeVector ranges)
{
    cell_border_ranges = std::move(ranges);
    viewport()->update();
}

void AbstractTableView::clearCellBorderRange()
{
    cell_border_ranges.clear();
    viewport()->update();
}

void AbstractTableView::paintEvent(QPaintEvent* event)
{
    // While a worker moves the stored rows the table is locked for it: the
    // cells are painted again once the rows are in their places.
    if (TableModel const* table = tableModel(); table && table->isReorderingRows())
        return;
    QTableView::paintEvent(event);
    if (row_line_highlight_indexes.empty() && col_line_highlight_indexes.empty() && cell_border_ranges.empty()
        && ime_preedit.isEmpty())
        return;

    QWidget* port = viewport();
    QPainter painter(port);
    int const vw = port->width();
    int const vh = port->height();

    // Lines first, frames over them, the composition text over both. A line
    // at the very top or left edge would be half cut off, so it is drawn at
    // least 2 pixels in.
    painter.setPen(QPen(highlighted_line_color, 4.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    for (int row : row_line_highlight_indexes) {
        int y = rowViewportPosition(row);
        if (y < 0 || y >= vh)
            continue;
        y = std::max(y, 2);
        painter.drawLine(0, y, vw, y);
    }
    for (int col : col_line_highlight_indexes) {
        int x = columnViewportPosition(col);
        if (x < 0 || x >= vw)
            continue;
        x = std::max(x, 2);
        painter.drawLine(x, 0, x, vh);
    }

    painter.setPen(QPen(cell_border_color, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    for (Range const& range : cell_border_ranges) {
        if (range.type != RangeType::CELL)
            continue;
        int const left = columnViewportPosition(range.col);
        int const top = rowViewportPosition(range.row);
        // A cell partly scrolled out at the top or left is not framed.
        if (left < 0 || top < 0 || left >= vw || top >= vh)
            continue;
        int const right = left + columnWidth(range.col) - 1;
        int const bottom = top + rowHeight(range.row) - 1;
        painter.drawLine(left, top, left, bottom);
        painter.drawLine(right, top, right, bottom);
        painter.drawLine(left, top, right, top);
        painter.drawLine(left, bottom, right, bottom);
    }

    paintImePreedit(painter);
}

// Composition text of an input method, shown in every visible selected cell
// while no cell editor is open. Each selected range is cut to the rows and
// columns in view, so a whole-table selection costs one screen of cells.
void AbstractTableView::paintImePreedit(QPainter& painter)
{
    TableModel* m = tableModel();
    if (ime_preedit.isEmpty() || !m)
        return;
    auto const* delegate = qobject_cast<TableDelegate const*>(itemDelegate());
    const QColor background = delegate ? delegate->getEditorBackgroundColor() : QColor(Qt::white);
    painter.setPen(delegate ? delegate->getTextColor() : QColor(Qt::black));
    painter.setFont(font());

    QWidget const* port = viewport();
    int const last_row = m->rowCount() - 1;
    int const last_col = m->columnCount() - 1;
    int const first_shown_row = std::max(rowAt(0), 0);
    int const first_shown_col = std::max(columnAt(0), 0);
    int const at_bottom = rowAt(port->height() - 1);
    int const at_right = columnAt(port->width() - 1);
    int const last_shown_row = at_bottom < 0 ? last_row : at_bottom;
    int const last_shown_col = at_right < 0 ? last_col : at_right;

    for (Range const& range : m->selection) {
        if (range.type == RangeType::INVALID)
            continue;
        bool const to_end_row = range.type == RangeType::COLUMN || range.type == RangeType::TABLE;
        bool const to_end_col = range.type == RangeType::ROW || range.type == RangeType::TABLE;
        int const top = std::max(range.row, first_shown_row);
        int const bottom = std::min({to_end_row ? range.end_row : range.row, last_row, last_shown_row});
        int const left = std::max(range.col, first_shown_col);
        int const right = std::min({to_end_col ? range.end_col : range.col, last_col, last_shown_col});
        for (int row = top; row <= bottom; ++row) {
            for (int col = left; col <= right; ++col) {
                const QModelIndex index = cellIndex(row, col);
                if (!index.isValid())
                    continue;
                const QRect rect = visualRect(index);
                if (!rect.isValid())
                    continue;
                painter.fillRect(rect, background);
                painter.drawText(rect.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, ime_preedit);
            }
        }
    }
}
