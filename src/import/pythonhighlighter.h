#pragma once

#include <QtCore/QList>
#include <QtCore/QRegularExpression>

#include "highlightblockrule.h"
#include "highlightrule.h"
#include "stylesyntaxhighlighter.h"

// Colours Python text line by line: calls, the words of the keyword list
// (":/languages/python.xml", styled by section name), numbers, strings and
// comments, and strings in triple quotes that span lines (line state n while
// the string of block rule n is open, else 0). GUI thread only.
class PythonHighlighter : public StyleSyntaxHighlighter {
    Q_OBJECT

public:
    explicit PythonHighlighter(QTextDocument* document = nullptr);

protected:
    void highlightBlock(QString const& text) override;

private:
    QList<HighlightRule> m_highlightRules;
    QList<HighlightBlockRule> m_highlightBlockRules;
    QRegularExpression m_includePattern;
    QRegularExpression m_functionPattern;
    QRegularExpression m_defTypePattern;
};
