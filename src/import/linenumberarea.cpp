/*
 * Draws the line numbers beside a CodeEditor's text. The width follows the number of digits in the
 * line count, and painting uses that same width to align the numbers. Number colours are cached
 * when a scheme is set, while the background is looked up at each paint.
 */
#include "linenumberarea.h"

#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>

#include "codeeditor.h"
#include "syntaxstyle.h"

LineNumberArea::LineNumberArea(CodeEditor* parent)
    : QWidget(parent)
    , m_codeEditor(parent)
{
}

void LineNumberArea::setSyntaxStyle(SyntaxStyle* style)
{
    // A null scheme clears the pointer but keeps the number colours cached from the one before.
    m_syntaxStyle = style;
    if (!style)
        return;
    m_currentLineColor = style->getFormat(QStringLiteral("CurrentLineNumber")).foreground().color();
    m_otherLinesColor = style->getFormat(QStringLiteral("LineNumber")).foreground().color();
}

QSize LineNumberArea::sizeHint() const
{
    if (!m_codeEditor)
        return QWidget::sizeHint();
    int digits = 1;
    // Each division by ten adds a digit: 250 goes to 25, then 2, giving 3 digits.
    for (int lines = qMax(1, m_codeEditor->document()->blockCount()); lines >= 10; lines /= 10)
        ++digits;
    return {13 + digits * m_codeEditor->fontMetrics().horizontalAdvance(QLatin1Char('9')), 0};
}

QColor LineNumberArea::numberColor(int blockNumber) const
{
    bool const current = !m_codeEditor->isReadOnly() && blockNumber == m_codeEditor->textCursor().blockNumber();
    return current ? m_currentLineColor : m_otherLinesColor;
}

void LineNumberArea::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    QColor const background =
        m_syntaxStyle ? m_syntaxStyle->getFormat(QStringLiteral("Text")).background().color() : QColor();
    painter.fillRect(event->rect(), background);

    int const lineHeight = m_codeEditor->fontMetrics().height();
    int const width = sizeHint().width();
    for (QTextBlock block = m_codeEditor->firstVisibleBlock(); block.isValid() && block.isVisible();
         block = block.next()) {
        int const top = int(m_codeEditor->blockBoundingGeometryViewport(block).top());
        // Blocks run downwards, so once one starts below the area to repaint, the later ones do
        // too.
        if (top > event->rect().bottom())
            break;
        painter.setPen(numberColor(block.blockNumber()));
        // Left at -5: the numbers end 5 pixels inside the right edge.
        painter.drawText(-5, top, width, lineHeight, Qt::AlignRight, QString::number(block.blockNumber() + 1));
    }
}
