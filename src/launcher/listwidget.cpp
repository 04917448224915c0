/*
 * Keeps one pixel height as both the widget's fixed height and its size hint, and paints the
 * style's widget primitive so that style sheet backgrounds show.
 */
#include "listwidget.h"

#include <QtGui/QPainter>
#include <QtWidgets/QStyleOption>

ListWidget::~ListWidget() = default;

void ListWidget::setContentHeight(int height)
{
    content_height = height;
    setFixedHeight(height);
    updateGeometry();
}

QSize ListWidget::sizeHint() const
{
    return {width(), content_height};
}

void ListWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
