#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

class CodeEditor;
class SyntaxStyle;

// The line-number gutter at the left edge of a CodeEditor: the number of each
// visible line, right-aligned, the cursor's line in its own colour while the
// editor is editable. A child of its editor, which places and repaints it.
// GUI thread only.
class LineNumberArea : public QWidget {
    Q_OBJECT

public:
    explicit LineNumberArea(CodeEditor* parent);

    // Takes the number colours from the "CurrentLineNumber" and "LineNumber"
    // styles (their foregrounds). The scheme is not owned.
    void setSyntaxStyle(SyntaxStyle* style);
    SyntaxStyle* syntaxStyle() const { return m_syntaxStyle; }

    // 13 pixels plus one advance of "9" per digit of the line count; height 0.
    QSize sizeHint() const override;

    // The colour the number of that line (0-based block number) is drawn in.
    QColor numberColor(int blockNumber) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SyntaxStyle* m_syntaxStyle = nullptr;
    CodeEditor* m_codeEditor = nullptr;
    QColor m_currentLineColor;
    QColor m_otherLinesColor;
};
