/*
 * Draws a single line of text through a QTextLayout that is rebuilt lazily: the setters and the
 * resize and change events only mark it stale, and paintEvent lays it out again before drawing.
 * The same layOutLine serves twice, first on a temporary layout to measure where the text must be
 * cut, then on the kept one to draw the result, so both see the same bold runs.
 */
#include "highlightlabel.h"

#include <algorithm>

#include <QtCore/QEvent>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>

HighlightLabel::HighlightLabel(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// The match positions are kept when the text changes; those past the end of the new text are
// skipped at layout. The size hint depends on the text, hence updateGeometry.
void HighlightLabel::setText(QString new_text)
{
    if (new_text == label_text)
        return;
    label_text = std::move(new_text);
    layout_stale = true;
    updateGeometry();
    update();
}

// No updateGeometry here: sizeHint already assumes that the whole text is bold, so other matches
// cannot change it.
void HighlightLabel::setMatches(std::vector<int> new_matches)
{
    if (new_matches == match_positions)
        return;
    match_positions = std::move(new_matches);
    layout_stale = true;
    update();
}

// The colours are stored in the layout's format ranges, so a repaint alone would still show the
// old ones.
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

// A width of 0 lets the parent layout squeeze the label below its text, which is then shortened.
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

void HighlightLabel::resizeEvent(QResizeEvent* event)
{
    layout_stale = true;
    QWidget::resizeEvent(event);
}

void HighlightLabel::layOutLine(QTextLayout& layout, QString const& text, QColor const& plain,
                                QColor const& marked) const
{
    QList<QTextLayout::FormatRange> formats;
    QTextLayout::FormatRange whole;
    whole.start = 0;
    whole.length = int(text.size());
    whole.format.setForeground(plain);
    formats.append(whole);
    // Runs of adjacent positions become one range each; a run past the end
    // of the shown text is dropped, and the ellipsis is never bold.
    int const size = text == label_text ? int(text.size()) : int(text.size()) - 1;
    // With positions 1, 2, 3, 7 and size 3 the first run is 1 to 4, cut to length 2, and the run
    // at 7 is dropped.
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
    layout.clearLayout();
    layout.setText(text);
    layout.setFont(font());
    layout.setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Far wider than a label, so that naturalTextWidth gives the full width of the text.
    if (line.isValid())
        line.setLineWidth(1e6);
    layout.endLayout();
}

int HighlightLabel::elisionLength() const
{
    // Only the width matters here, so the colours are left invalid.
    QTextLayout whole;
    layOutLine(whole, label_text, QColor(), QColor());
    if (whole.lineCount() == 0 || whole.lineAt(0).naturalTextWidth() <= width())
        return -1;
    // The bold runs make the text wider than plain metrics say: the cut is
    // taken from the laid-out line itself.
    qreal const room = width() - QFontMetricsF(font()).horizontalAdvance(QChar(0x2026));
    // Not even the ellipsis has room to spare: no character of the text is kept.
    if (room <= 0)
        return 0;
    QTextLine const line = whole.lineAt(0);
    // xToCursor picks the nearest gap between characters, which can lie past the room. With
    // characters 10 wide and a room of 37 it gives 4, at 40, and the loop steps back to 3.
    int length = line.xToCursor(room, QTextLine::CursorBetweenCharacters);
    while (length > 0 && line.cursorToX(length) > room)
        --length;
    return length;
}

QString HighlightLabel::shownText() const
{
    int const length = elisionLength();
    return length < 0 ? label_text : label_text.left(length) + QChar(0x2026);
}

// An invalid text colour falls back to the palette and an invalid match colour to the text colour,
// leaving bold as the only mark. The palette is read here, which is why a palette change makes the
// layout stale.
void HighlightLabel::layOut()
{
    QColor const plain = text_color.isValid() ? text_color : palette().color(foregroundRole());
    QColor const marked = match_color.isValid() ? match_color : plain;
    layOutLine(text_layout, shownText(), plain, marked);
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
