#pragma once

#include <QtCore/QList>
#include <QtCore/QRegularExpression>

#include "stylesyntaxhighlighter.h"

// Colours XML text line by line: element names and markup, attribute names,
// comments (which may span lines: the line state is 1 while a comment is
// open, else 0) and, last, quoted attribute values. GUI thread only.
class XMLHighlighter : public StyleSyntaxHighlighter {
    Q_OBJECT

public:
    explicit XMLHighlighter(QTextDocument* document = nullptr);

    // Applies format to every whole match of pattern in text (while a line is
    // being highlighted).
    void highlightByRegex(QTextCharFormat const& format, QRegularExpression const& pattern, QString const& text);

protected:
    void highlightBlock(QString const& text) override;

private:
    QList<QRegularExpression> m_xmlKeywordRegexes;
    QRegularExpression m_xmlElementRegex;
    QRegularExpression m_xmlAttributeRegex;
    QRegularExpression m_xmlValueRegex;
    QRegularExpression m_commentStartExpression;
    QRegularExpression m_commentEndExpression;
};
