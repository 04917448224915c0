#include "overlaywidget.h"

#include <QtGui/QPainter>

OverlayWidget::OverlayWidget(QWidget* parent)
    : QRubberBand(QRubberBand::Rectangle, parent)
{
}

void OverlayWidget::onDragMoved(QPoint mouse, QPoint line_start_pos, int line_width)
{
    mouse_pos = mouse;
    line_start = line_start_pos;
    line_end = QPoint(line_start.x() + line_width, line_start.y());
    update();
}

void OverlayWidget::paintEvent(QPaintEvent*)
{
    if (!dragging)
        return;
    QPainter painter(this);
    painter.setPen(QPen(box_color));
    // 130 x 20 with its right edge at x + 129 and its bottom at y + 19.
    const QRect box(mouse_pos, QSize(130, 20));
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.drawText(box, Qt::AlignCenter, drag_text);
    if (!line_start.isNull() && !line_end.isNull()) {
        painter.setPen(QPen(QBrush(line_color), 4, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawLine(line_start, line_end);
    }
}
