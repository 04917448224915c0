#pragma once

#include <QtGui/QSyntaxHighlighter>
#include <QtGui/QTextCharFormat>

class SyntaxStyle;

// The base of the code editor's highlighters: a QSyntaxHighlighter that takes
// its formats by name from a style scheme. The editor sets the scheme before
// it attaches the highlighter to its document, and re-highlights when the
// scheme changes. The scheme is not owned. GUI thread only.
class StyleSyntaxHighlighter : public QSyntaxHighlighter {
    Q_OBJECT

public:
    explicit StyleSyntaxHighlighter(QTextDocument* document = nullptr);

    // Does not re-highlight; the caller does when it wants the new colours.
    void setSyntaxStyle(SyntaxStyle* style);
    SyntaxStyle* syntaxStyle() const { return m_syntaxStyle; }

protected:
    // The scheme's format of that name; empty without a scheme, so that a
    // highlighter attached before its scheme leaves the text in plain colours.
    QTextCharFormat styleFormat(QString const& name) const;

private:
    SyntaxStyle* m_syntaxStyle = nullptr;
};
