/*
 * Looks formats up in the scheme at each call instead of caching them, so the next highlighting
 * pass uses its current styles.
 */
#include "stylesyntaxhighlighter.h"

#include "syntaxstyle.h"

StyleSyntaxHighlighter::StyleSyntaxHighlighter(QTextDocument* document)
    : QSyntaxHighlighter(document)
{
}

void StyleSyntaxHighlighter::setSyntaxStyle(SyntaxStyle* style)
{
    m_syntaxStyle = style;
}

QTextCharFormat StyleSyntaxHighlighter::styleFormat(QString const& name) const
{
    return m_syntaxStyle ? m_syntaxStyle->getFormat(name) : QTextCharFormat();
}
