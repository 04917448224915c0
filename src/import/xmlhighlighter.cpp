/*
 * Paints each line in layers: setFormat replaces the format a range already had, so the order of
 * the passes in highlightBlock decides which colour wins. The patterns are built once in the
 * constructor and reused for each line. All that one line passes to the next is its block state,
 * which tells whether a comment is still open at its end.
 */
#include "xmlhighlighter.h"

namespace {

// Line states of the XML highlighter.
constexpr int kOutsideComment = 0;
constexpr int kInsideComment = 1;

} // namespace

XMLHighlighter::XMLHighlighter(QTextDocument* document)
    : StyleSyntaxHighlighter(document)
    // A hyphen right after a range is a literal in these patterns: the name
    // class holds letters, "-", "_" and ":" (not the code points from "Z" to "_").
    , m_xmlElementRegex(QStringLiteral(R"(<[\s]*[/]?[\s]*([^\n][a-zA-Z-_:]*)(?=[\s/>]))"))
    , m_xmlAttributeRegex(QStringLiteral(R"(\w+(?=\=))"))
    , m_xmlValueRegex(QStringLiteral(R"("[^\n"]+"(?=\??[\s/>]))"))
    , m_commentStartExpression(QStringLiteral("<!--"))
    , m_commentEndExpression(QStringLiteral("-->"))
{
    for (QString const& pattern : {QStringLiteral(R"(<\?)"), QStringLiteral("/>"), QStringLiteral(">"),
                                   QStringLiteral("<"), QStringLiteral("</"), QStringLiteral(R"(\?>)")})
        m_xmlKeywordRegexes.append(QRegularExpression(pattern));
}

void XMLHighlighter::highlightBlock(QString const& text)
{
    QTextCharFormat const keywordFormat = styleFormat(QStringLiteral("Keyword"));
    highlightByRegex(keywordFormat, m_xmlElementRegex, text);
    for (QRegularExpression const& pattern : std::as_const(m_xmlKeywordRegexes))
        highlightByRegex(keywordFormat, pattern, text);
    highlightByRegex(styleFormat(QStringLiteral("Text")), m_xmlAttributeRegex, text);

    setCurrentBlockState(kOutsideComment);
    qsizetype start = 0;
    // Qt gives -1 as the state before the first line, which counts as outside a comment. After a
    // line that left a comment open, start stays 0 and the comment colour begins at the first
    // column.
    if (previousBlockState() != kInsideComment) {
        QRegularExpressionMatch const open = m_commentStartExpression.match(text);
        start = open.hasMatch() ? open.capturedStart() : -1;
    }
    QTextCharFormat const commentFormat = styleFormat(QStringLiteral("Comment"));
    while (start >= 0) {
        QRegularExpressionMatch const close = m_commentEndExpression.match(text, start);
        qsizetype length = 0;
        if (!close.hasMatch()) {
            // An empty line within a comment also gets here, with length 0, and so passes the open
            // state on.
            setCurrentBlockState(kInsideComment);
            length = text.size() - start;
        } else {
            // In "a <!-- b --> c" start is 2 and the close is found at 9, so the length is 9 - 2 +
            // 3 = 10 and the next search begins at 12.
            length = close.capturedStart() - start + close.capturedLength();
        }
        setFormat(int(start), int(length), commentFormat);
        QRegularExpressionMatch const next = m_commentStartExpression.match(text, start + length);
        start = next.hasMatch() ? next.capturedStart() : -1;
    }

    // Last: a quoted value shows as a string even inside a comment.
    highlightByRegex(styleFormat(QStringLiteral("String")), m_xmlValueRegex, text);
}

// Colours the whole match, not a capture group: the element pattern takes in the "<" before the
// name, while its lookahead leaves out the character after it.
void XMLHighlighter::highlightByRegex(QTextCharFormat const& format, QRegularExpression const& pattern,
                                      QString const& text)
{
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        QRegularExpressionMatch const match = it.next();
        setFormat(int(match.capturedStart()), int(match.capturedLength()), format);
    }
}
