/*
 * Marks pieces of text in a document with rounded frames. Framing inserts one object character
 * before the selection and stores the selected text in that character's format. At paint time
 * drawObject measures the stored text in the format's font to size the frame, so the frame doesn't
 * follow later edits of the text itself. Clearing finds the characters again by their object type.
 */
#include "framedtextattribute.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>

#include "syntaxstyle.h"

namespace {

// The character format property that holds the framed text.
constexpr int kFramedTextProperty = 1;

} // namespace

FramedTextAttribute::FramedTextAttribute(QObject* parent)
    : QObject(parent)
{
}

QSizeF FramedTextAttribute::intrinsicSize(QTextDocument*, int, QTextFormat const&)
{
    return {0, 0};
}

void FramedTextAttribute::drawObject(QPainter* painter, QRectF const& rect, QTextDocument*, int,
                                     QTextFormat const& format)
{
    QTextCharFormat const textFormat = format.toCharFormat();
    QFontMetrics const metrics(textFormat.font());
    QRect const bounds = metrics.boundingRect(format.property(kFramedTextProperty).toString());
    // The frame's bottom lies 4 below the object's top. With a top of 100 and a height of 16 it
    // runs from 88 to 104.
    QRectF const frameRect(rect.left(), rect.top() - bounds.height() + 4, bounds.width(), bounds.height());

    painter->save();
    QColor const color = m_syntaxStyle ? m_syntaxStyle->getFormat(QStringLiteral("Occurrences")).background().color()
                                       : QColor(Qt::black);
    painter->setPen(color);
    painter->setBrush(Qt::NoBrush);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->drawRoundedRect(frameRect, 4, 4, Qt::AbsoluteSize);
    painter->restore();
}

void FramedTextAttribute::frame(QTextCursor cursor)
{
    QTextCharFormat format;
    format.setObjectType(type());
    format.setProperty(kFramedTextProperty, cursor.selectedText());
    // Moving the cursor drops its selection, so the insertion doesn't replace the selected text.
    // That text must be read before this step.
    cursor.setPosition(qMin(cursor.selectionStart(), cursor.selectionEnd()));
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
}

void FramedTextAttribute::clear(QTextCursor cursor)
{
    QTextDocument* const document = cursor.document();
    if (!document)
        return;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // Each removal shifts the later objects of the block one to the left.
        int removed = 0;
        for (QTextLayout::FormatRange const& range : block.textFormats()) {
            if (range.format.objectType() != type())
                continue;
            // Objects at block offsets 3 and 8 are deleted at 3 and then at 7.
            cursor.setPosition(block.position() + range.start - removed);
            cursor.deleteChar();
            ++removed;
        }
    }
}
