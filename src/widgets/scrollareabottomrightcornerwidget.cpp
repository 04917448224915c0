/*
 * Fills a plain widget with one colour taken from a theme, repainting just the exposed rectangle.
 */
#include "scrollareabottomrightcornerwidget.h"

#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>

#include "theme.h"

ScrollAreaBottomRightCornerWidget::ScrollAreaBottomRightCornerWidget(QWidget* parent)
    : QWidget(parent)
{
}

void ScrollAreaBottomRightCornerWidget::setTheme(Theme const& theme)
{
    fill_color = theme.background3Color;
    // Without this a corner already on screen would keep its old colour until something else
    // repainted it.
    update();
}

void ScrollAreaBottomRightCornerWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    // Until a theme arrives the corner keeps the style's own background.
    if (fill_color.isValid())
        painter.fillRect(event->rect(), fill_color);
}
