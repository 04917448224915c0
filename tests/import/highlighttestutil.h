#pragma once

#include <span>

#include <QtGui/QColor>
#include <QtGui/QTextBlock>
#include <QtGui/QTextLayout>

#include "syntaxstyle.h"

// The highlighter tests give each style they look at a foreground of its
// own, so that a format tells its style, and name the styles by letters in
// their expected texts.
namespace HighlightTest {

struct StyleLetter {
    char const* style;
    char letter;
    char const* color;
};

// A scheme holding exactly the listed styles.
inline SyntaxStyle* makeScheme(std::span<StyleLetter const> letters, QObject* parent)
{
    QString styles;
    for (StyleLetter const& entry : letters)
        styles += QStringLiteral("<style name=\"%1\" foreground=\"%2\"/>").arg(entry.style, entry.color);
    auto* scheme = new SyntaxStyle(parent);
    scheme->load(QStringLiteral("<style-scheme name=\"Test\">%1</style-scheme>").arg(styles));
    return scheme;
}

// One letter per character of the block: the style of its format, "." for
// none, "?" for a format of no listed style.
inline QString describeBlock(std::span<StyleLetter const> letters, QTextBlock const& block)
{
    QString description(block.text().size(), QLatin1Char('.'));
    for (QTextLayout::FormatRange const& range : block.layout()->formats()) {
        QChar letter = QLatin1Char('?');
        for (StyleLetter const& entry : letters) {
            if (range.format.foreground().color() == QColor::fromString(QLatin1String(entry.color)))
                letter = QLatin1Char(entry.letter);
        }
        for (int i = range.start; i < range.start + range.length; ++i)
            description[i] = letter;
    }
    return description;
}

} // namespace HighlightTest
