/*
 * Colours JSON text line by line: the constructor lists patterns in order, and highlightBlock
 * applies them so that later formats replace earlier ones, with property names painted last.
 */
#include "jsonhighlighter.h"

JSONHighlighter::JSONHighlighter(QTextDocument* document)
    : StyleSyntaxHighlighter(document)
    , m_keyRegex(QStringLiteral(R"(("[^\r\n:]+?")\s*:)"))
{
    for (QString const& keyword : {QStringLiteral("null"), QStringLiteral("true"), QStringLiteral("false")})
        m_highlightRules.append(
            {QRegularExpression(QStringLiteral(R"(\b%1\b)").arg(keyword)), QStringLiteral("Keyword")});
    m_highlightRules.append(
        {QRegularExpression(QStringLiteral(R"(\b(0b|0x){0,1}[\d.']+\b)")), QStringLiteral("Number")});
    // Has to stay the last rule: in "true 12" the word and the number first get their own formats,
    // then String covers the whole quoted text.
    m_highlightRules.append({QRegularExpression(QStringLiteral(R"("[^\n"]*")")), QStringLiteral("String")});
}

void JSONHighlighter::highlightBlock(QString const& text)
{
    // One scheme look-up per rule and line, not one per match.
    for (HighlightRule const& rule : std::as_const(m_highlightRules)) {
        QTextCharFormat const format = styleFormat(rule.formatName);
        for (auto it = rule.pattern.globalMatch(text); it.hasNext();) {
            QRegularExpressionMatch const match = it.next();
            setFormat(int(match.capturedStart()), int(match.capturedLength()), format);
        }
    }

    QTextCharFormat const keyFormat = styleFormat(QStringLiteral("Keyword"));
    for (auto it = m_keyRegex.globalMatch(text); it.hasNext();) {
        QRegularExpressionMatch const match = it.next();
        // Group 1 leaves out the colon and any space before it: in "id" : 7 it covers four
        // characters from 0, replacing their String format.
        setFormat(int(match.capturedStart(1)), int(match.capturedLength(1)), keyFormat);
    }
}
