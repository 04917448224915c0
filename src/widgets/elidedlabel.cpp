/*
 * Keeps the text as set apart from the text the base label shows. A new text, a resize and a font
 * or style change each run elide(), which fits the kept text to the room there is. The size hint
 * measures the kept text, so shortening never lowers it.
 */
#include "elidedlabel.h"

#include <algorithm>

#include <QtCore/QEvent>
#include <QtGui/QFontMetrics>

ElidedLabel::ElidedLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
}

ElidedLabel::ElidedLabel(QString const& text, QWidget* parent)
    : ElidedLabel(parent)
{
    setFullText(text);
}

void ElidedLabel::setFullText(QString const& text)
{
    full_text = text;
    // The shown text may stay the same while the size hint changes, so the layout is told here.
    updateGeometry();
    elide();
}

QSize ElidedLabel::sizeHint() const
{
    QMargins const margins = contentsMargins();
    int const frame = 2 * frameWidth() + margins.left() + margins.right();
    return {fontMetrics().horizontalAdvance(full_text) + frame, QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    QMargins const margins = contentsMargins();
    int const frame = 2 * frameWidth() + margins.left() + margins.right();
    // Room for a letter or two and the ellipsis.
    int const shortest = fontMetrics().horizontalAdvance(QStringLiteral("Ab…"));
    return {std::min(shortest, sizeHint().width()) + frame, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        elide();
}

void ElidedLabel::elide()
{
    int const room = contentsRect().width();
    QString const shown = fontMetrics().horizontalAdvance(full_text) <= room
        ? full_text
        : fontMetrics().elidedText(full_text, Qt::ElideRight, room);
    // QLabel::setText() can lead to a new layout and another resize; skipping an unchanged text
    // ends that circle.
    if (shown != QLabel::text())
        QLabel::setText(shown);
}
