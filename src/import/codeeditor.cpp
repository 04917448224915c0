#include "codeeditor.h"

#include <algorithm>
#include <utility>

#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QPair>
#include <QtCore/QTextBoundaryFinder>
#include <QtCore/QTimer>
#include <QtCore/QVarLengthArray>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontInfo>
#include <QtGui/QGlyphRun>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QCompleter>
#include <QtWidgets/QScrollBar>

#include "codeeditorresources.h"
#include "framedtextattribute.h"
#include "jsonhighlighter.h"
#include "linenumberarea.h"
#include "settings.h"
#include "stylesyntaxhighlighter.h"
#include "syntaxstyle.h"
#include "theme.h"
#include "xmlhighlighter.h"

namespace {

// The bracket pairs the editor matches and closes, in the order they are tried.
QList<QPair<QString, QString>> const& parentheses()
{
    static QList<QPair<QString, QString>> const pairs {
        {QStringLiteral("("), QStringLiteral(")")}, {QStringLiteral("{"), QStringLiteral("}")},
        {QStringLiteral("["), QStringLiteral("]")}, {QStringLiteral("\""), QStringLiteral("\"")},
        {QStringLiteral("'"), QStringLiteral("'")},
    };
    return pairs;
}

// A bracket scan reads this many lines one by one before it takes a copy of
// the whole text.
constexpr int kNearbyLines = 64;

// Lines longer than this keep their layout between paints.
constexpr int kLongLine = 1024;

// A text with a longer stretch than this where no line may break between
// words is wrapped anywhere (see setPlainText). Word-boundary wrapping reads
// the rest of the stretch for each line it wraps within it, so a stretch of
// this length costs a few million steps at most.
constexpr qsizetype kLongestUnbreakableStretch = 10000;

bool hasLongUnbreakableStretch(QString const& text)
{
    if (text.size() <= kLongestUnbreakableStretch)
        return false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    qsizetype previous = 0;
    for (qsizetype next = finder.toNextBoundary(); next >= 0; next = finder.toNextBoundary()) {
        if (next - previous > kLongestUnbreakableStretch)
            return true;
        previous = next;
    }
    return false;
}

// A text longer than this is coloured in a turn of the event loop of its own
// and, given to a hidden editor, waits until the editor is shown (see
// setPlainTextWhenShown).
constexpr qsizetype kLongText = 65536;

// At most this many occurrences of a selected word are highlighted.
constexpr int kMaxOccurrenceHighlights = 512;

// The scheme file of a theme: the five built-in names, compared exactly;
// every other name (a user theme) gets the dark scheme.
QString schemeFileOfTheme(QString const& name)
{
    if (name == u"Light")
        return QStringLiteral("light.xml");
    if (name == u"Dracula")
        return QStringLiteral("dracula.xml");
    if (name == u"Solarized Dark")
        return QStringLiteral("solarized-dark.xml");
    if (name == u"Solarized Light")
        return QStringLiteral("solarized-light.xml");
    return QStringLiteral("dark.xml");
}

// One stretch of a bracket scan: steps position one character at a time in
// direction (+1 or -1) while it lies strictly inside the document (above 0,
// below the final paragraph separator at last), raising depth on active and
// lowering it on counter. text holds the document's characters from
// textStart on (block separators as U+2029). Returns the position where the
// depth reaches 0, or -1 when the scan leaves the document or the stretch;
// position is then the last position read.
int scanStretch(QStringView text, int textStart, int& position, int direction, int last, QChar active, QChar counter,
                int& depth)
{
    while (position > 0 && position < last) {
        int const index = position + direction - textStart;
        if (index < 0 || index >= text.size())
            return -1;
        position += direction;
        QChar const character = text[index];
        if (character == active)
            ++depth;
        else if (character == counter && --depth == 0)
            return position;
    }
    return -1;
}

// The stretch [from, to) of a block's text that lies on its lines in the
// viewport's rows up to bottom, one line more on either side; top is the
// block's top in viewport coordinates. The whole text for a block that lies
// wholly inside. A long wrapped line, such as a minified document, may fill
// the viewport many times over: what lies outside cannot be seen.
QPair<int, int> visibleTextRange(QTextBlock const& block, qreal top, int bottom)
{
    int const length = block.length() - 1;
    QTextLayout* const layout = block.layout();
    int const lines = layout ? layout->lineCount() : 0;
    if (lines <= 1)
        return {0, length};
    auto lineTop = [&](int line) { return top + layout->lineAt(line).y(); };
    auto lineBottom = [&](int line) { return lineTop(line) + layout->lineAt(line).height(); };
    if (lineTop(0) >= 0 && lineBottom(lines - 1) <= bottom)
        return {0, length};
    // Lines are in top-to-bottom order: the first whose bottom lies below row
    // 0, and the first whose top lies below bottom.
    auto firstLineWhere = [&](auto&& predicate) {
        int low = 0;
        int high = lines;
        while (low < high) {
            int const middle = (low + high) / 2;
            if (predicate(middle))
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    };
    int const first = qMax(0, firstLineWhere([&](int line) { return lineBottom(line) > 0; }) - 1);
    int const past = qMin(lines, firstLineWhere([&](int line) { return lineTop(line) > bottom; }) + 1);
    QTextLine const lastLine = layout->lineAt(past - 1);
    return {layout->lineAt(first).textStart(), lastLine.textStart() + lastLine.textLength()};
}

// The index of the layout's line that holds position (relative to the
// block): the last line that starts at or before it.
int lineIndexOf(QTextLayout const* layout, int position)
{
    int low = 0;
    int high = layout->lineCount() - 1;
    while (low < high) {
        int const middle = (low + high + 1) / 2;
        if (layout->lineAt(middle).textStart() <= position)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

bool sameHighlights(QList<QTextEdit::ExtraSelection> const& a, QList<QTextEdit::ExtraSelection> const& b)
{
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](auto const& x, auto const& y) {
        return x.cursor.selectionStart() == y.cursor.selectionStart()
            && x.cursor.selectionEnd() == y.cursor.selectionEnd() && x.format == y.format;
    });
}

// The system's fixed font when it matches a fixed-pitch font, else the first
// installed family that does; empty when none does. An alias such as
// "monospace" may be listed as fixed-pitch yet resolve to a font that is not,
// so each candidate is checked as matched. Looked up once.
QString fixedPitchFallbackFamily()
{
    static QString const family = [] {
        QStringList candidates {QFontDatabase::systemFont(QFontDatabase::FixedFont).family()};
        candidates += QFontDatabase::families();
        for (QString const& candidate : std::as_const(candidates)) {
            if (QFontDatabase::isFixedPitch(candidate) && QFontInfo(QFont(candidate, 10)).fixedPitch())
                return candidate;
        }
        return QString();
    }();
    return family;
}

} // namespace

CodeEditor::CodeEditor(Settings const& settings, FileType type, QWidget* parent)
    : QPlainTextEdit(parent)
{
    setUpEditor();
    propagateSettings(settings);
    setFileType(type);
}

CodeEditor::CodeEditor(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setUpEditor();
    setSyntaxStyle(SyntaxStyle::defaultStyle());
}

void CodeEditor::setUpEditor()
{
    m_wordWrapMode = wordWrapMode();
    m_lineNumberArea = new LineNumberArea(this);
    m_framedAttribute = new FramedTextAttribute(this);
    document()->documentLayout()->registerHandler(FramedTextAttribute::type(), m_framedAttribute);
    initFont();
    performConnections();
}

void CodeEditor::initFont()
{
    // The preferred family is rarely installed on Linux, and font matching
    // may then settle on a family that is not fixed-pitch (the system's
    // monospace alias included): the monospace hint steers the fallback, and
    // when the match is still not fixed-pitch an installed fixed-pitch family
    // stands in.
    QFont font(QStringLiteral("Consolas"), 10);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    if (!QFontInfo(font).fixedPitch()) {
        QString const fallback = fixedPitchFallbackFamily();
        if (!fallback.isEmpty())
            font.setFamilies({QStringLiteral("Consolas"), fallback});
    }
    setFont(font);
}

void CodeEditor::performConnections()
{
    connect(document(), SIGNAL(blockCountChanged(int)), this, SLOT(updateLineNumberAreaWidth(int)));
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int) { m_lineNumberArea->update(); });
    // The highlights cover only the visible lines: follow the scroll. Moving
    // the view to the cursor does not announce itself through the scroll bar
    // (a selection that scrolls would keep the occurrences of the old view),
    // but every scroll reports its distance here.
    connect(this, &QPlainTextEdit::updateRequest, this, [this](QRect const&, int dy) {
        if (dy != 0 && !m_selectionHighlights.isEmpty())
            refreshSelectionHighlights();
    });
    connect(this, SIGNAL(cursorPositionChanged()), this, SLOT(updateExtraSelection()));
    connect(this, SIGNAL(selectionChanged()), this, SLOT(onSelectionChanged()));
    // The toolkit drops a line's shaped text after each paint unless told to
    // keep it; a long line (a minified document is one) would then be shaped
    // anew for every paint and cursor move.
    connect(document(), &QTextDocument::contentsChange, this, [this](int from, int, int added) {
        m_textSnapshot.clear();
        m_textSnapshotValid = false;
        // A read-only text will not change again soon: copy it while the
        // reader has not moved yet, not on the first far bracket scan.
        if (isReadOnly() && !m_textSnapshotPending) {
            m_textSnapshotPending = true;
            QTimer::singleShot(0, this, [this] {
                m_textSnapshotPending = false;
                if (!m_textSnapshotValid && isReadOnly()) {
                    m_textSnapshot = document()->toRawText();
                    m_textSnapshotValid = true;
                }
            });
        }
        int const end = from + added;
        for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= end;
             block = block.next()) {
            if (block.length() > kLongLine)
                block.layout()->setCacheEnabled(true);
        }
    });
}

void CodeEditor::setPlainText(QString const& text)
{
    m_pendingText.clear();
    m_textPending = false;
    replaceText(text, wrapModeFor(text));
}

// A long line is laid out whole each time the width of the view changes,
// and a page that is being built changes it several times before it shows
// (the gutter, the layout of the page, the window): a minified document of
// half a million characters would keep the window from answering input for
// that many layouts in a row.
void CodeEditor::setPlainTextWhenShown(QString const& text)
{
    if (isVisible() || text.size() <= kLongText) {
        setPlainText(text);
        return;
    }
    if (!document()->isEmpty())
        QPlainTextEdit::clear();
    m_pendingText = text;
    m_pendingWrapMode = wrapModeFor(text);
    m_textPending = true;
}

QString CodeEditor::toPlainText() const
{
    return m_textPending ? m_pendingText : QPlainTextEdit::toPlainText();
}

void CodeEditor::showEvent(QShowEvent* event)
{
    QPlainTextEdit::showEvent(event);
    // After the layout requests that showing posted, so that the text is
    // laid out at the width the view settles on.
    if (m_textPending)
        QTimer::singleShot(0, this, &CodeEditor::takeInPendingText);
}

void CodeEditor::takeInPendingText()
{
    if (!m_textPending)
        return;
    QString const text = std::exchange(m_pendingText, QString());
    m_textPending = false;
    // A long text needs the vertical scroll bar: shown first, it does not
    // narrow the view after the text is laid out, which would lay it out
    // again in this turn. The wrap mode was chosen as the text came.
    Qt::ScrollBarPolicy const policy = verticalScrollBarPolicy();
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    replaceText(text, m_pendingWrapMode);
    setVerticalScrollBarPolicy(policy);
}

QTextOption::WrapMode CodeEditor::wrapModeFor(QString const& text) const
{
    return hasLongUnbreakableStretch(text) ? QTextOption::WrapAnywhere : m_wordWrapMode;
}

void CodeEditor::replaceText(QString const& text, QTextOption::WrapMode mode)
{
    if (mode != wordWrapMode()) {
        // Without the old text, which the new mode would wrap anew first.
        QPlainTextEdit::clear();
        setWordWrapMode(mode);
    }
    if (!m_highlighter || text.size() <= kLongText) {
        QPlainTextEdit::setPlainText(text);
        return;
    }
    // Laid out plain first, coloured in the next turn of the event loop
    // (attaching the highlighter again asks for that): each of the two
    // layouts of the long line then has a turn of its own.
    m_highlighter->setDocument(nullptr);
    QPlainTextEdit::setPlainText(text);
    m_highlighter->setDocument(document());
}

void CodeEditor::propagateSettings(Settings const& settings)
{
    setTheme(settings.getTheme());
}

void CodeEditor::setTheme(Theme theme)
{
    ensureCodeEditorResources();
    auto* const style = new SyntaxStyle(this);
    QFile file(QStringLiteral(":/themes/") + schemeFileOfTheme(theme.name));
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // A scheme that failed to load is still installed: it yields empty formats.
    style->load(QString::fromUtf8(bytes));
    setSyntaxStyle(style);
}

void CodeEditor::setFileType(FileType type)
{
    StyleSyntaxHighlighter* highlighter = nullptr;
    if (type == FileType::JSON)
        highlighter = new JSONHighlighter;
    else if (type == FileType::XML)
        highlighter = new XMLHighlighter;
    else
        return;
    // Owned by the editor, so that it is freed with it.
    highlighter->setParent(this);
    setHighlighter(highlighter);
}

void CodeEditor::setHighlighter(StyleSyntaxHighlighter* highlighter)
{
    if (m_highlighter)
        m_highlighter->setDocument(nullptr);
    m_highlighter = highlighter;
    if (m_highlighter) {
        m_highlighter->setSyntaxStyle(m_syntaxStyle);
        m_highlighter->setDocument(document());
    }
}

void CodeEditor::setSyntaxStyle(SyntaxStyle* style)
{
    m_syntaxStyle = style;
    m_framedAttribute->setSyntaxStyle(style);
    m_lineNumberArea->setSyntaxStyle(style);
    if (m_highlighter)
        m_highlighter->setSyntaxStyle(style);
    updateStyle();
}

void CodeEditor::updateStyle()
{
    if (m_highlighter)
        m_highlighter->rehighlight();
    if (m_syntaxStyle) {
        QPalette palette = this->palette();
        QTextCharFormat const text = m_syntaxStyle->getFormat(QStringLiteral("Text"));
        palette.setColor(QPalette::Text, text.foreground().color());
        palette.setColor(QPalette::Base, text.background().color());
        palette.setColor(QPalette::Highlight,
                         m_syntaxStyle->getFormat(QStringLiteral("Selection")).background().color());
        setPalette(palette);
    }
    updateExtraSelection();
}

QTextCharFormat CodeEditor::styleFormat(QString const& name) const
{
    return m_syntaxStyle ? m_syntaxStyle->getFormat(name) : QTextCharFormat();
}

void CodeEditor::setTabReplaceSize(int spaces)
{
    m_tabReplace = QString(qMax(0, spaces), QLatin1Char(' '));
}

QRectF CodeEditor::blockBoundingGeometryViewport(QTextBlock const& block) const
{
    return blockBoundingGeometry(block).translated(contentOffset());
}

QChar CodeEditor::charUnderCursor(int offset) const
{
    QTextCursor const cursor = textCursor();
    QTextBlock const block = cursor.block();
    int const index = cursor.positionInBlock() + offset;
    // A block's length counts its separator; the text ends one before.
    if (index < 0 || index >= block.length() - 1)
        return {};
    return document()->characterAt(block.position() + index);
}

QString CodeEditor::wordUnderCursor() const
{
    QTextCursor cursor = textCursor();
    cursor.select(QTextCursor::WordUnderCursor);
    return cursor.selectedText();
}

int CodeEditor::getIndentationSpaces()
{
    QString const blockText = textCursor().block().text();
    double const tabColumns = tabStopDistance() / fontMetrics().averageCharWidth();
    int indentationLevel = 0;
    for (QChar const character : blockText) {
        if (character == QLatin1Char(' '))
            ++indentationLevel;
        else if (character == QLatin1Char('\t'))
            indentationLevel = int(indentationLevel + tabColumns);
        else
            break;
    }
    return indentationLevel;
}

// Extra selections: the current line and the bracket pair. The occurrences of
// the selected word follow them in paintOccurrences.
void CodeEditor::updateExtraSelection()
{
    QList<QTextEdit::ExtraSelection> extra;
    highlightCurrentLine(extra);
    highlightParenthesis(extra);
    setExtraSelections(extra);
}

void CodeEditor::highlightCurrentLine(QList<QTextEdit::ExtraSelection>& extraSelection)
{
    if (isReadOnly())
        return;
    QTextEdit::ExtraSelection selection;
    selection.format = styleFormat(QStringLiteral("CurrentLine"));
    // An empty foreground: the line keeps its text colours.
    selection.format.setForeground(QBrush());
    selection.format.setProperty(QTextFormat::FullWidthSelection, true);
    selection.cursor = textCursor();
    selection.cursor.clearSelection();
    extraSelection.append(selection);
}

void CodeEditor::highlightParenthesis(QList<QTextEdit::ExtraSelection>& extraSelection)
{
    QChar const after = charUnderCursor(0);
    QChar const before = charUnderCursor(-1);
    QTextCursor const cursor = textCursor();
    int const cursorPosition = cursor.position();

    int direction = 0;
    QChar active;
    QChar counter;
    int position = 0;
    for (auto const& [opening, closing] : parentheses()) {
        if (opening.size() == 1 && opening.at(0) == after) {
            direction = 1;
            active = opening.at(0);
            counter = closing.at(0);
            position = cursorPosition;
            break;
        }
        if (closing.size() == 1 && closing.at(0) == before) {
            direction = -1;
            active = closing.at(0);
            counter = opening.at(0);
            position = cursorPosition - 1;
            break;
        }
    }
    // A quote pair counts every quote as an opening one, so its depth never
    // falls to 0: no scan needed.
    if (direction == 0 || active == counter)
        return;

    int const found = findPartnerPosition(position, direction, active, counter);
    if (found < 0)
        return;

    QTextCharFormat const format = styleFormat(QStringLiteral("Parentheses"));
    QTextEdit::ExtraSelection partner;
    partner.format = format;
    partner.cursor = cursor;
    partner.cursor.clearSelection();
    partner.cursor.setPosition(found);
    partner.cursor.setPosition(found + 1, QTextCursor::KeepAnchor);
    extraSelection.append(partner);

    QTextEdit::ExtraSelection atCursor;
    atCursor.format = format;
    atCursor.cursor = cursor;
    atCursor.cursor.clearSelection();
    atCursor.cursor.movePosition(direction > 0 ? QTextCursor::Right : QTextCursor::Left, QTextCursor::KeepAnchor);
    extraSelection.append(atCursor);
}

int CodeEditor::findPartnerPosition(int position, int direction, QChar active, QChar counter)
{
    int const last = document()->characterCount() - 1;
    int depth = 1;
    if (!m_textSnapshotValid) {
        // Most partners are near: read the lines around the cursor one by one
        // before copying the whole text.
        QTextBlock block = document()->findBlock(position);
        for (int lines = 0; lines < kNearbyLines && block.isValid(); ++lines) {
            QString const text = block.text() + QChar(QChar::ParagraphSeparator);
            int const found = scanStretch(text, block.position(), position, direction, last, active, counter, depth);
            if (found >= 0 || position <= 0 || position >= last)
                return found;
            block = direction > 0 ? block.next() : block.previous();
        }
    }
    if (!m_textSnapshotValid) {
        m_textSnapshot = document()->toRawText();
        m_textSnapshotValid = true;
    }
    return scanStretch(m_textSnapshot, 0, position, direction, last, active, counter, depth);
}

void CodeEditor::onSelectionChanged()
{
    refreshSelectionHighlights();
    updateExtraSelection();
}

void CodeEditor::refreshSelectionHighlights()
{
    QList<QTextEdit::ExtraSelection> const previous = m_selectionHighlights;
    updateSelectionHighlights();
    // Occurrences lie only in the visible text: the whole view is repainted.
    if (!sameHighlights(previous, m_selectionHighlights))
        viewport()->update();
}

void CodeEditor::updateSelectionHighlights()
{
    m_selectionHighlights.clear();
    QTextCursor const cursor = textCursor();
    if (cursor.isNull())
        return;
    QString const selected = cursor.selectedText();
    if (selected.size() < 2 || selected.contains(QChar::ParagraphSeparator))
        return;

    // Only a selection of one whole word.
    QTextCursor word = cursor;
    word.movePosition(QTextCursor::Left);
    word.select(QTextCursor::WordUnderCursor);
    if (word.selectedText() != selected)
        return;

    QTextCharFormat const format = styleFormat(QStringLiteral("Occurrences"));
    int const bottom = viewport()->rect().bottom();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        qreal const top = blockBoundingGeometryViewport(block).top();
        if (top > bottom)
            break;
        QString const text = block.text();
        auto const [from, to] = visibleTextRange(block, top, bottom);
        // Matches do not overlap, and those inside longer words count.
        for (qsizetype index = text.indexOf(selected, from); index >= 0 && index < to;
             index = text.indexOf(selected, index + selected.size())) {
            QTextEdit::ExtraSelection selection;
            selection.format = format;
            selection.cursor = QTextCursor(document());
            selection.cursor.setPosition(block.position() + int(index));
            selection.cursor.setPosition(block.position() + int(index + selected.size()), QTextCursor::KeepAnchor);
            m_selectionHighlights.append(selection);
            if (m_selectionHighlights.size() >= kMaxOccurrenceHighlights)
                return;
        }
    }
}

void CodeEditor::updateLineNumberAreaWidth(int)
{
    setViewportMargins(m_lineNumberArea->sizeHint().width(), 0, 0, 0);
}

void CodeEditor::updateLineGeometry()
{
    QRect const rect = contentsRect();
    m_lineNumberArea->setGeometry(QRect(rect.left(), rect.top(), m_lineNumberArea->sizeHint().width(), rect.height()));
}

void CodeEditor::updateLineNumberArea(QRect const& rect)
{
    m_lineNumberArea->update(0, rect.y(), m_lineNumberArea->sizeHint().width(), rect.height());
    updateLineGeometry();
    if (rect.contains(viewport()->rect()))
        updateLineNumberAreaWidth(0);
}

void CodeEditor::paintEvent(QPaintEvent* event)
{
    updateLineNumberArea(event->rect());
    QPlainTextEdit::paintEvent(event);
    paintOccurrences(event->rect());
}

// Draws the occurrences over the painted text as the toolkit draws extra
// selections, one line at a time and clipped to their rectangles in whole
// pixels: the background, then the glyphs in the style's colour; for a style
// without a colour, the line's layout draws them as selections. Handed to
// the toolkit as extra
// selections, hundreds of them in one long wrapped line would cost a region
// computation and an update each when set, and on every paint path
// operations that grow with their number in the block. The user's
// selection, drawn over extra selections, is left out; the cursor lies at one
// of its ends, which no other occurrence touches.
void CodeEditor::paintOccurrences(QRect const& area)
{
    if (m_selectionHighlights.isEmpty())
        return;
    QTextCursor const cursor = textCursor();
    int const selectionStart = cursor.selectionStart();
    int const selectionEnd = cursor.selectionEnd();
    QTextCharFormat const format = m_selectionHighlights.first().format;
    // Without a colour of the style the text keeps its own colours, which
    // only the layout knows.
    bool const ownForeground = format.foreground().style() != Qt::NoBrush;
    QBrush const background = format.background();

    QPainter painter(viewport());
    painter.setBrushOrigin(contentOffset());
    // For the layout, the colour of text without a colour of its own.
    painter.setPen(ownForeground ? QPen(format.foreground(), 0) : QPen(palette().text().color()));
    QPointF offset = contentOffset();
    int const viewportHeight = viewport()->height();
    auto next = m_selectionHighlights.cbegin();
    auto const end = m_selectionHighlights.cend();
    // Occurrences in one block, relative to it, without the user's selection.
    QVarLengthArray<QPair<int, int>, 64> pieces;
    QList<QTextLayout::FormatRange> ranges;
    QVarLengthArray<QRect, 16> rects;
    for (QTextBlock block = firstVisibleBlock(); block.isValid() && next != end; block = block.next()) {
        QRectF const bounds = blockBoundingRect(block).translated(offset);
        int const blockStart = block.position();
        int const textLength = block.length() - 1;
        pieces.clear();
        for (; next != end && next->cursor.selectionStart() < blockStart + block.length(); ++next) {
            int const from = qMax(next->cursor.selectionStart(), blockStart);
            int const to = qMin(next->cursor.selectionEnd(), blockStart + textLength);
            int const before = qMin(to, selectionStart);
            int const after = qMax(from, selectionEnd);
            if (selectionStart >= selectionEnd || before >= to || after <= from) {
                if (from < to)
                    pieces.append({from - blockStart, to - blockStart});
                continue;
            }
            if (from < before)
                pieces.append({from - blockStart, before - blockStart});
            if (after < to)
                pieces.append({after - blockStart, to - blockStart});
        }

        QTextLayout* const layout = block.layout();
        if (!pieces.isEmpty() && block.isVisible() && layout && layout->lineCount() > 0 && bounds.bottom() >= area.top()
            && bounds.top() <= area.bottom()) {
            QPointF const position = offset + layout->position();
            qsizetype index = 0;
            while (index < pieces.size()) {
                QTextLine const line = layout->lineAt(lineIndexOf(layout, pieces[index].first));
                int const lineEnd = line.textStart() + line.textLength();
                // Past the text of the last line: nothing left to draw.
                if (pieces[index].first >= lineEnd)
                    break;
                QRectF lineRect = line.naturalTextRect().translated(position);
                lineRect.setBottom(qCeil(lineRect.bottom()));
                bool const inArea = lineRect.bottom() >= area.top() && lineRect.top() <= area.bottom();
                QRegion clip;
                rects.clear();
                ranges.clear();
                while (index < pieces.size() && pieces[index].first < lineEnd) {
                    auto& [from, to] = pieces[index];
                    int const stop = qMin(to, lineEnd);
                    if (inArea) {
                        qreal const left = line.cursorToX(from);
                        qreal const right = line.cursorToX(stop);
                        QRectF const rect(position.x() + qMin(left, right), position.y() + line.y(), qAbs(right - left),
                                          line.height());
                        // Whole pixels, as the toolkit fills a selection.
                        QRect const aligned = (rect & lineRect).toAlignedRect();
                        clip += aligned;
                        rects.append(aligned);
                        ranges.append({from, stop - from, format});
                    }
                    if (to > lineEnd) {
                        // Wrapped: the rest lies on the next line.
                        from = lineEnd;
                        break;
                    }
                    ++index;
                }
                clip &= area;
                if (clip.isEmpty())
                    continue;
                // Outside the occurrences the text is painted already: drawn
                // again, its edges would darken.
                painter.setClipRegion(clip);
                if (!ownForeground) {
                    layout->draw(&painter, offset, ranges, clip.boundingRect());
                    continue;
                }
                for (QRect const& rect : std::as_const(rects))
                    painter.fillRect(rect, background);
                for (QTextLayout::FormatRange const& range : std::as_const(ranges)) {
                    for (QGlyphRun const& run : line.glyphRuns(range.start, range.length))
                        painter.drawGlyphRun(position, run);
                }
            }
        }
        offset.ry() += bounds.height();
        if (offset.y() > viewportHeight)
            break;
    }
}

void CodeEditor::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    updateLineGeometry();
    if (!m_selectionHighlights.isEmpty())
        refreshSelectionHighlights();
}

void CodeEditor::focusInEvent(QFocusEvent* event)
{
    if (m_completer)
        m_completer->setWidget(this);
    QPlainTextEdit::focusInEvent(event);
}

void CodeEditor::insertFromMimeData(QMimeData const* source)
{
    // Documents come from files, URLs and the clipboard: never as rich text.
    insertPlainText(source->text());
}

void CodeEditor::keyPressEvent(QKeyEvent* event)
{
    bool const completerClaimed = proceedCompleterBegin(event);
    // A read-only editor only navigates and selects: every editing rule below
    // is skipped, and the base class does what read-only allows.
    bool const editable = !isReadOnly();
    if (!completerClaimed) {
        bool const isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (editable && m_replaceTab && event->key() == Qt::Key_Tab && event->modifiers() == Qt::NoModifier) {
            insertPlainText(m_tabReplace);
            return;
        }

        // Measured before the base class handles the key.
        int indentationLevel = 0;
        int tabCounts = 0;
        int defaultIndent = 0;
        if (editable) {
            indentationLevel = getIndentationSpaces();
            double const averageWidth = fontMetrics().averageCharWidth();
            tabCounts = int(averageWidth * indentationLevel / tabStopDistance());
            defaultIndent = int(tabStopDistance() / averageWidth);
        }

        if (editable && m_autoIndentation && isReturn && charUnderCursor() == QLatin1Char('}')
            && charUnderCursor(-1) == QLatin1Char('{')) {
            insertPlainText(QStringLiteral("\n"));
            if (m_replaceTab)
                insertPlainText(QString(indentationLevel + defaultIndent, QLatin1Char(' ')));
            else
                insertPlainText(QString(tabCounts + 1, QLatin1Char('\t')));
            insertPlainText(QStringLiteral("\n"));
            int const closingIndent = m_replaceTab ? indentationLevel : tabCounts;
            insertPlainText(QString(closingIndent, m_replaceTab ? QLatin1Char(' ') : QLatin1Char('\t')));
            // Back to the end of the middle line.
            for (int i = 0; i <= closingIndent; ++i)
                moveCursor(QTextCursor::Left);
            return;
        }

        if (editable && m_replaceTab && event->key() == Qt::Key_Backtab) {
            QTextCursor cursor = textCursor();
            cursor.movePosition(QTextCursor::StartOfBlock);
            cursor.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor,
                                qMin(indentationLevel, int(m_tabReplace.size())));
            cursor.removeSelectedText();
            return;
        }

        QPlainTextEdit::keyPressEvent(event);

        if (editable && m_autoIndentation && isReturn) {
            if (m_replaceTab)
                insertPlainText(QString(indentationLevel, QLatin1Char(' ')));
            else
                insertPlainText(QString(tabCounts, QLatin1Char('\t')));
        }

        if (editable && m_autoParentheses) {
            QString const typed = event->text();
            for (auto const& [opening, closing] : parentheses()) {
                // The opening text is tested first: a quote always inserts its
                // partner and never steps over one.
                if (typed == opening) {
                    insertPlainText(closing);
                    moveCursor(QTextCursor::Left);
                    break;
                }
                if (typed == closing) {
                    if (closing.size() == 1 && charUnderCursor() == closing.at(0)) {
                        textCursor().deletePreviousChar();
                        moveCursor(QTextCursor::Right);
                    }
                    break;
                }
            }
        }
    }
    proceedCompleterEnd(event);
}

bool CodeEditor::proceedCompleterBegin(QKeyEvent* event)
{
    if (m_completer && m_completer->popup()->isVisible()) {
        switch (event->key()) {
        case Qt::Key_Enter:
        case Qt::Key_Return:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // Left to the popup.
            event->ignore();
            return true;
        default:
            break;
        }
    }
    bool const isShortcut = event->modifiers().testFlag(Qt::ControlModifier) && event->key() == Qt::Key_Space;
    return m_completer && isShortcut;
}

void CodeEditor::proceedCompleterEnd(QKeyEvent* event)
{
    bool const ctrlOrShift = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    if (!m_completer || (ctrlOrShift && event->text().isEmpty()) || event->key() == Qt::Key_Delete)
        return;

    // The characters that end a word: typing one closes the popup.
    static QString const endOfWord = QStringLiteral(R"(~!@#$%^&*()_+{}|:"<>?,./;'[]\-=)");
    bool const isShortcut = event->modifiers().testFlag(Qt::ControlModifier) && event->key() == Qt::Key_Space;
    QString const prefix = wordUnderCursor();
    if (!isShortcut && (event->text().isEmpty() || prefix.size() < 2 || endOfWord.contains(event->text().right(1)))) {
        m_completer->popup()->hide();
        return;
    }

    if (prefix != m_completer->completionPrefix()) {
        m_completer->setCompletionPrefix(prefix);
        m_completer->popup()->setCurrentIndex(m_completer->completionModel()->index(0, 0));
    }
    QRect rect = cursorRect();
    rect.setWidth(m_completer->popup()->sizeHintForColumn(0)
                  + m_completer->popup()->verticalScrollBar()->sizeHint().width());
    m_completer->complete(rect);
}

void CodeEditor::setCompleter(QCompleter* completer)
{
    if (m_completer)
        disconnect(m_completer, nullptr, this, nullptr);
    m_completer = completer;
    if (!m_completer)
        return;
    m_completer->setWidget(this);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    connect(m_completer, SIGNAL(activated(QString)), this, SLOT(insertCompletion(QString)));
}

void CodeEditor::insertCompletion(QString text)
{
    if (m_completer->widget() != this)
        return;
    QTextCursor cursor = textCursor();
    cursor.select(QTextCursor::WordUnderCursor);
    cursor.insertText(text);
    setTextCursor(cursor);
}
