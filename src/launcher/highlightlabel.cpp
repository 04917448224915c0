#include "highlightlabel.h"

#include <QtCore/QEvent>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>

HighlightLabel::HighlightLabel(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void HighlightLabel::setText(QString new_text)
{
    if (new_text == label_text)
        return;
    label_text = std::move(new_text);
    layout_stale = true;
    updateGeometry();
    update();
}

void HighlightLabel::setMatches(std::vector<int> new_matches)
{
    if (new_matches == match_positions)
        return;
    match_positions = std::move(new_matches);
    layout_stale = true;
    update();
}

void HighlightLabel::setColors(QColor const& text, QColor const& match)
{
    if (text == text_color && match == match_color)
        return;
    text_color = text;
    match_color = match;
    layout_stale = true;
    update();
}

QSize HighlightLabel::sizeHint() const
{
    QFont bold = font();
    bold.setBold(true);
    // Bold is the widest the text can be drawn.
    QFontMetrics const metrics(bold);
    return {metrics.horizontalAdvance(label_text), QFontMetrics(font()).height()};
}

QSize HighlightLabel::minimumSizeHint() const
{
    return {0, QFontMetrics(font()).height()};
}

void HighlightLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange
        || event->type() == QEvent::StyleChange)
        layout_stale = true;
    QWidget::changeEvent(event);
}

void HighlightLabel::layOut()
{
    QColor const plain = text_color.isValid() ? text_color : palette().color(foregroundRole());
    QColor const marked = match_color.isValid() ? match_color : plain;
    QList<QTextLayout::FormatRange> formats;
    QTextLayout::FormatRange whole;
    whole.start = 0;
    whole.length = int(label_text.size());
    whole.format.setForeground(plain);
    formats.append(whole);
    // Runs of adjacent positions become one range each.
    int const size = int(label_text.size());
    std::size_t k = 0;
    while (k < match_positions.size()) {
        int const start = match_positions[k];
        int end = start + 1;
        ++k;
        while (k < match_positions.size() && match_positions[k] == end) {
            ++end;
            ++k;
        }
        if (start < 0 || start >= size)
            continue;
        QTextLayout::FormatRange run;
        run.start = start;
        run.length = std::min(end, size) - start;
        run.format.setForeground(marked);
        run.format.setFontWeight(QFont::Bold);
        formats.append(run);
    }
    text_layout.clearLayout();
    text_layout.setText(label_text);
    text_layout.setFont(font());
    text_layout.setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    text_layout.setTextOption(option);
    text_layout.beginLayout();
    QTextLine line = text_layout.createLine();
    if (line.isValid())
        line.setLineWidth(1e6);
    text_layout.endLayout();
    layout_stale = false;
}

void HighlightLabel::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    if (layout_stale)
        layOut();
    QPainter painter(this);
    painter.setClipRect(rect());
    // One line, centred in the label's height.
    qreal const line_height = text_layout.lineCount() > 0 ? text_layout.lineAt(0).height() : 0;
    text_layout.draw(&painter, QPointF(0, (height() - line_height) / 2));
}
