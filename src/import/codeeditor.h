#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

#include "filetype.h"

class FramedTextAttribute;
class LineNumberArea;
class QCompleter;
class Settings;
class StyleSyntaxHighlighter;
class SyntaxStyle;
class Theme;

// A plain-text editor for documents: a line-number gutter, syntax highlighting
// chosen by the document's FileType, colours from the style scheme of the
// application theme, and highlights of the current line, of the bracket that
// matches the one at the cursor and of the visible occurrences of a selected
// word. The occurrences are painted by the editor itself over the text, not
// kept as extra selections: a minified document may show hundreds of them in
// one wrapped line, and the toolkit's handling of that many extra selections
// in one block costs more than a frame. While editable it also indents, closes brackets and quotes, and types
// spaces for Tab. The import window shows a document in it read-only.
// Text is always plain: a paste or drop inserts the plain text of the data.
// The editor owns its gutter, its schemes and the highlighters it makes.
// GUI thread only.
class CodeEditor : public QPlainTextEdit {
    Q_OBJECT

public:
    // The scheme comes from the settings' theme, the highlighter from type.
    CodeEditor(Settings const& settings, FileType type, QWidget* parent = nullptr);
    // The shared default scheme and no highlighter.
    explicit CodeEditor(QWidget* parent = nullptr);

    // Replaces the text as QPlainTextEdit::setPlainText does. A text with a
    // very long stretch where no line may break between words (a minified
    // document of nested brackets) is wrapped anywhere: the toolkit's
    // word-boundary wrapping looks for the stretch's end again on every line
    // it wraps, which costs seconds for such a text.
    // A long text is laid out plain at once and coloured by the highlighter
    // in a later turn of the event loop.
    void setPlainText(QString const& text);
    // As setPlainText, but a long text given while the editor is hidden (a
    // page that is being built) is taken in only once the editor shows, in a
    // turn of the event loop of its own: it is then laid out once, at the
    // width the editor shows with. Until then the document is empty.
    void setPlainTextWhenShown(QString const& text);
    // The text, also one still waiting to be taken in.
    QString toPlainText() const;

    // Only the theme follows the settings.
    void propagateSettings(Settings const& settings);
    // Loads the scheme of the theme's name (a new one on every call) and makes
    // it current.
    void setTheme(Theme theme);
    // JSON and XML install their highlighter; any other type keeps the
    // current one.
    void setFileType(FileType type);
    // Detaches the current highlighter and attaches this one (which may be
    // null) with the current scheme; the whole text is highlighted anew.
    void setHighlighter(StyleSyntaxHighlighter* highlighter);
    void setSyntaxStyle(SyntaxStyle* style);

    // The completer is not owned; the editor opens its popup as the user types.
    void setCompleter(QCompleter* completer);
    QCompleter* completer() const { return m_completer; }

    void setAutoIndentation(bool enabled) { m_autoIndentation = enabled; }
    bool autoIndentation() const { return m_autoIndentation; }
    void setAutoParentheses(bool enabled) { m_autoParentheses = enabled; }
    bool autoParentheses() const { return m_autoParentheses; }
    void setTabReplace(bool enabled) { m_replaceTab = enabled; }
    bool tabReplace() const { return m_replaceTab; }
    void setTabReplaceSize(int spaces);
    int tabReplaceSize() const { return int(m_tabReplace.size()); }

    // For the gutter.
    using QPlainTextEdit::blockBoundingGeometry;
    using QPlainTextEdit::blockBoundingRect;
    using QPlainTextEdit::firstVisibleBlock;
    // The block's bounding geometry in viewport coordinates.
    QRectF blockBoundingGeometryViewport(QTextBlock const& block) const;

    // The character at (cursor position in its block + offset) of the
    // cursor's block; null outside the block's text. Offset 0 is the
    // character after the cursor, -1 the one before it.
    QChar charUnderCursor(int offset = 0) const;
    QString wordUnderCursor() const;
    // The indentation of the cursor's line in character columns.
    int getIndentationSpaces();

    // The highlighted occurrences of the selected word in document order,
    // each a selection of the word with the "Occurrences" format. They are
    // drawn as the last extra selection would be, under the user's own
    // selection.
    QList<QTextEdit::ExtraSelection> occurrenceHighlights() const { return m_selectionHighlights; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void insertFromMimeData(QMimeData const* source) override;

private slots:
    void insertCompletion(QString text);
    void updateLineNumberAreaWidth(int);
    void updateLineNumberArea(QRect const& rect);
    void updateExtraSelection();
    void updateStyle();
    void onSelectionChanged();

private:
    void setUpEditor();
    // The wrap mode for the text (see setPlainText).
    QTextOption::WrapMode wrapModeFor(QString const& text) const;
    // Replaces the document's text now, wrapped in mode.
    void replaceText(QString const& text, QTextOption::WrapMode mode);
    void takeInPendingText();
    void initFont();
    void performConnections();
    void highlightCurrentLine(QList<QTextEdit::ExtraSelection>& extraSelection);
    void highlightParenthesis(QList<QTextEdit::ExtraSelection>& extraSelection);
    // The position of the bracket that matches the one the scan starts from,
    // or -1 (see highlightParenthesis).
    int findPartnerPosition(int position, int direction, QChar active, QChar counter);
    void updateSelectionHighlights();
    // Recomputes the occurrences for the visible text and repaints the view
    // when they changed.
    void refreshSelectionHighlights();
    void paintOccurrences(QRect const& area);
    void updateLineGeometry();
    bool proceedCompleterBegin(QKeyEvent* event);
    void proceedCompleterEnd(QKeyEvent* event);
    QTextCharFormat styleFormat(QString const& name) const;

    StyleSyntaxHighlighter* m_highlighter = nullptr;
    SyntaxStyle* m_syntaxStyle = nullptr;
    LineNumberArea* m_lineNumberArea = nullptr;
    QCompleter* m_completer = nullptr;
    FramedTextAttribute* m_framedAttribute = nullptr;
    QList<QTextEdit::ExtraSelection> m_selectionHighlights;
    bool m_autoIndentation = true;
    bool m_autoParentheses = true;
    bool m_replaceTab = true;
    QString m_tabReplace = QString(4, QLatin1Char(' '));
    // The wrap mode of ordinary texts (see setPlainText).
    QTextOption::WrapMode m_wordWrapMode = QTextOption::WrapAtWordBoundaryOrAnywhere;
    // A long text given while hidden, not yet in the document.
    QString m_pendingText;
    bool m_textPending = false;
    QTextOption::WrapMode m_pendingWrapMode = QTextOption::WrapAtWordBoundaryOrAnywhere;
    // A copy of the whole text (block separators as U+2029) for bracket scans
    // that reach far; dropped on every change.
    QString m_textSnapshot;
    bool m_textSnapshotValid = false;
    bool m_textSnapshotPending = false;
};
