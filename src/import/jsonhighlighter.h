#pragma once

#include <QtCore/QList>
#include <QtCore/QRegularExpression>

#include "highlightrule.h"
#include "stylesyntaxhighlighter.h"

// Colours JSON text line by line: the words null, true and false, numbers,
// strings, then object keys. Later patterns win where matches overlap. Keeps
// no state between lines. GUI thread only.
class JSONHighlighter : public StyleSyntaxHighlighter {
    Q_OBJECT

public:
    explicit JSONHighlighter(QTextDocument* document = nullptr);

protected:
    void highlightBlock(QString const& text) override;

private:
    QList<HighlightRule> m_highlightRules;
    QRegularExpression m_keyRegex;
};
