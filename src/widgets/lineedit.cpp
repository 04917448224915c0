/*
 * Lets the base class paint the field, then draws the separate placeholder on top while the field
 * is empty.
 */
#include "lineedit.h"

#include <QtGui/QPainter>
#include <QtGui/QTransform>

LineEdit::LineEdit(QWidget* parent)
    : QLineEdit(parent)
{
}

LineEdit::LineEdit(QString const& contents, QWidget* parent)
    : QLineEdit(contents, parent)
{
}

void LineEdit::setPlaceholderText(QString const& text)
{
    placeholder.setText(text);
    placeholder.prepare(QTransform(), font());
    update();
}

void LineEdit::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    if (!text().isEmpty() || placeholder.text().isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(placeholder_pen);
    // The point is the text's top left corner, not its baseline.
    painter.drawStaticText(QPointF(2.0, 5.0), placeholder);
}
