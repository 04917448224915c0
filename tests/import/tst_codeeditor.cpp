// The code editor: scheme by theme, highlighter by file type, font, bracket
// matching, occurrences of a selected word, key rules and pastes.

#include <QtCore/QMimeData>
#include <QtCore/QStringListModel>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QFontInfo>
#include <QtGui/QTextBlock>
#include <QtTest/QtTest>
#include <QtWidgets/QCompleter>
#include <QtWidgets/QScrollBar>

#include "codeeditor.h"
#include "jsonhighlighter.h"
#include "linenumberarea.h"
#include "settings.h"
#include "syntaxstyle.h"
#include "theme.h"
#include "xmlhighlighter.h"

namespace {

// Opens the protected paste entry point.
class PasteEditor : public CodeEditor {
public:
    using CodeEditor::insertFromMimeData;
};

// A minified JSON document of records on one line, of at least length
// characters.
QString minifiedRecords(int length)
{
    QString text = QStringLiteral("[");
    for (int i = 0; text.size() < length; ++i)
        text += QStringLiteral(R"({"id":%1,"name":"name %1","ok":true,"tags":["a","b"],"note":null},)").arg(i);
    text.back() = QLatin1Char(']');
    return text;
}

SyntaxStyle const* schemeOf(CodeEditor const& editor)
{
    return editor.findChild<LineNumberArea*>()->syntaxStyle();
}

// The highlighter attached to the editor's document, if any.
StyleSyntaxHighlighter* attachedHighlighter(CodeEditor const& editor)
{
    StyleSyntaxHighlighter* attached = nullptr;
    for (auto* highlighter : editor.findChildren<StyleSyntaxHighlighter*>()) {
        if (highlighter->document() == editor.document()) {
            if (attached)
                return nullptr; // two at once would be a fault
            attached = highlighter;
        }
    }
    return attached;
}

void placeCursor(CodeEditor& editor, int anchor, int position)
{
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
}

void placeCursor(CodeEditor& editor, int position)
{
    placeCursor(editor, position, position);
}

// Everything the editor highlights in the order it is drawn: its extra
// selections, then the occurrences of the selected word, which it paints
// itself.
QList<QTextEdit::ExtraSelection> editorHighlights(CodeEditor const& editor)
{
    return editor.extraSelections() + editor.occurrenceHighlights();
}

// The highlights but the current line as "start-end" in drawing order.
QString describeSelections(CodeEditor const& editor)
{
    QStringList parts;
    for (QTextEdit::ExtraSelection const& selection : editorHighlights(editor)) {
        if (!selection.format.boolProperty(QTextFormat::FullWidthSelection))
            parts
                << QStringLiteral("%1-%2").arg(selection.cursor.selectionStart()).arg(selection.cursor.selectionEnd());
    }
    return parts.join(QLatin1Char(','));
}

int fullWidthSelections(CodeEditor const& editor)
{
    int count = 0;
    for (QTextEdit::ExtraSelection const& selection : editor.extraSelections())
        count += selection.format.boolProperty(QTextFormat::FullWidthSelection) ? 1 : 0;
    return count;
}

// The viewport rectangle of the text from..to on one line, less a pixel at
// either end; empty when the text does not lie on one line of the viewport.
QRect codeEditorTextRect(CodeEditor const& editor, int from, int to)
{
    QTextCursor cursor(editor.document());
    cursor.setPosition(from);
    QRect const start = editor.cursorRect(cursor);
    cursor.setPosition(to);
    QRect const end = editor.cursorRect(cursor);
    QRect const rect(QPoint(start.left() + 1, start.top()), QPoint(end.left() - 1, start.bottom()));
    if (start.top() != end.top() || !editor.viewport()->rect().contains(rect))
        return {};
    return rect;
}

// The share of the rectangle's pixels that have the colour.
double codeEditorColourShare(QImage const& image, QRect const& rect, QColor const& colour)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += image.pixelColor(x, y) == colour ? 1 : 0;
    }
    return double(count) / double(rect.width() * rect.height());
}

// An editor shown at a fixed size, so that visible lines are known.
void showEditor(CodeEditor& editor)
{
    editor.resize(1000, 700);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
}

} // namespace

class TestCodeEditor : public QObject {
    Q_OBJECT

private slots:
    void schemeOfTheme_data();
    void schemeOfTheme();
    void settingsConstructor();
    void paletteFollowsScheme();
    void fileTypeChoosesHighlighter();
    void fontIsFixedPitch();
    void bracketMatching_data();
    void bracketMatching();
    void bracketMatchingOverLongText();
    void bracketMatchingFollowsEdits_data();
    void bracketMatchingFollowsEdits();
    void occurrences_data();
    void occurrences();
    void occurrencesStopAt512();
    void occurrencesFollowScrolling();
    void occurrencesInLongWrappedLine();
    void longLinesWrapAsWords_data();
    void longLinesWrapAsWords();
    void longTextColouredInNextTurn();
    void occurrencesArePainted_data();
    void occurrencesArePainted();
    void readOnlyKeysChangeNothing_data();
    void readOnlyKeysChangeNothing();
    void currentLineOnlyWhenEditable();
    void tabAndBacktab();
    void autoParentheses_data();
    void autoParentheses();
    void returnIndents();
    void pasteIsPlainText();
    void cursorHelpers();
    void completerInsertsCompletion();
};

void TestCodeEditor::schemeOfTheme_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QColor>("base"); // the scheme's "Text" background
    QTest::newRow("Dark") << "Dark"
                          << "Dark" << QColor(0x22, 0x22, 0x22);
    QTest::newRow("Light") << "Light"
                           << "Light" << QColor(0xf8, 0xf8, 0xf8);
    QTest::newRow("Dracula") << "Dracula"
                             << "Dracula" << QColor(0x28, 0x2a, 0x36);
    QTest::newRow("Solarized Dark") << "Solarized Dark"
                                    << "Solarized Dark" << QColor(0x07, 0x36, 0x42);
    QTest::newRow("Solarized Light") << "Solarized Light"
                                     << "Solarized Light" << QColor(0xee, 0xe8, 0xd5);
    // The names are compared exactly; every other name is a user theme.
    QTest::newRow("solarized light") << "solarized light"
                                     << "Dark" << QColor(0x22, 0x22, 0x22);
    QTest::newRow("LIGHT") << "LIGHT"
                           << "Dark" << QColor(0x22, 0x22, 0x22);
    QTest::newRow("user theme") << "My Theme"
                                << "Dark" << QColor(0x22, 0x22, 0x22);
    QTest::newRow("empty name") << ""
                                << "Dark" << QColor(0x22, 0x22, 0x22);
}

void TestCodeEditor::schemeOfTheme()
{
    QFETCH(QString, theme);
    QFETCH(QString, scheme);
    QFETCH(QColor, base);
    CodeEditor editor;
    QCOMPARE(schemeOf(editor), SyntaxStyle::defaultStyle());

    Theme value;
    value.name = theme;
    editor.setTheme(value);
    SyntaxStyle const* const current = schemeOf(editor);
    QVERIFY(current != SyntaxStyle::defaultStyle());
    QVERIFY(current->isLoaded());
    QCOMPARE(current->name(), scheme);
    QCOMPARE(current->parent(), &editor);
    QCOMPARE(editor.palette().color(QPalette::Base), base);
}

void TestCodeEditor::settingsConstructor()
{
    Settings settings;
    settings.setTheme(Theme(QStringLiteral("Light")));
    CodeEditor editor(settings, FileType::JSON);
    QCOMPARE(schemeOf(editor)->name(), QStringLiteral("Light"));
    auto* highlighter = qobject_cast<JSONHighlighter*>(attachedHighlighter(editor));
    QVERIFY(highlighter);
    QCOMPARE(highlighter->syntaxStyle(), schemeOf(editor));

    settings.setTheme(Theme(QStringLiteral("Dracula")));
    editor.propagateSettings(settings);
    QCOMPARE(schemeOf(editor)->name(), QStringLiteral("Dracula"));
    QCOMPARE(highlighter->syntaxStyle(), schemeOf(editor));

    CodeEditor plain(settings, FileType::NONE);
    QVERIFY(!attachedHighlighter(plain));
}

void TestCodeEditor::paletteFollowsScheme()
{
    CodeEditor editor;
    editor.setTheme(Theme(QStringLiteral("Light")));
    QCOMPARE(editor.palette().color(QPalette::Text), QColor(Qt::black));
    QCOMPARE(editor.palette().color(QPalette::Base), QColor(0xf8, 0xf8, 0xf8));
    QCOMPARE(editor.palette().color(QPalette::Highlight), QColor(0xbb, 0xdd, 0xff));
    QCOMPARE(editor.palette().color(QPalette::Inactive, QPalette::Highlight), QColor(0xbb, 0xdd, 0xff));
}

void TestCodeEditor::fileTypeChoosesHighlighter()
{
    CodeEditor editor;
    editor.setTheme(Theme(QStringLiteral("Dark")));
    QVERIFY(!attachedHighlighter(editor));
    editor.setFileType(FileType::JSON);
    QVERIFY(qobject_cast<JSONHighlighter*>(attachedHighlighter(editor)));
    editor.setFileType(FileType::XML);
    QVERIFY(qobject_cast<XMLHighlighter*>(attachedHighlighter(editor)));
    // Neither JSON nor XML: the XML highlighter stays.
    editor.setFileType(FileType::NONE);
    auto* xml = qobject_cast<XMLHighlighter*>(attachedHighlighter(editor));
    QVERIFY(xml);
    QCOMPARE(xml->syntaxStyle(), schemeOf(editor));

    // The text is coloured by it: the element name takes the scheme's keyword colour.
    editor.setPlainText(QStringLiteral("<a/>"));
    QList<QTextLayout::FormatRange> const formats = editor.document()->begin().layout()->formats();
    QVERIFY(!formats.isEmpty());
    QCOMPARE(formats.first().format.foreground().color(), QColor(0xbb, 0xbb, 0x00));

    editor.setHighlighter(nullptr);
    QVERIFY(!attachedHighlighter(editor));
}

void TestCodeEditor::fontIsFixedPitch()
{
    CodeEditor editor;
    QFontInfo const info(editor.font());
    QVERIFY2(info.fixedPitch(), qPrintable(info.family()));
    QCOMPARE(editor.font().pointSize(), 10);
    // Equal advances for a narrow and a wide letter.
    QCOMPARE(editor.fontMetrics().horizontalAdvance(QLatin1Char('i')),
             editor.fontMetrics().horizontalAdvance(QLatin1Char('W')));
}

void TestCodeEditor::bracketMatching_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("selections"); // the partner first, then the bracket at the cursor

    QTest::newRow("before (") << "f(a)" << 1 << "3-4,1-2";
    QTest::newRow("after )") << "f(a)" << 4 << "1-2,3-4";
    QTest::newRow("inside") << "f(a)" << 2 << "";
    QTest::newRow("no partner") << "f(a" << 1 << "";
    QTest::newRow("no partner backward") << "a)" << 2 << "";
    // The scan needs a position above 0 before each step.
    QTest::newRow("first position") << "(a)" << 0 << "";
    QTest::newRow("first position, from its partner") << "(a)" << 3 << "0-1,2-3";
    QTest::newRow("nested") << "((a))" << 1 << "3-4,1-2";
    QTest::newRow("nested outer, backward") << "x((a))" << 6 << "1-2,5-6";
    QTest::newRow("other kinds ignored") << "x[(])" << 1 << "3-4,1-2";
    QTest::newRow("braces over lines") << "x{\n  [1]\n}" << 1 << "9-10,1-2";
    QTest::newRow("braces over lines, backward") << "x{\n  [1]\n}" << 10 << "1-2,9-10";
    // "(" after the cursor is tried before ")" before it.
    QTest::newRow("between pairs") << "(a)(b)" << 3 << "5-6,3-4";
    QTest::newRow("quote after") << "x\"a\"" << 1 << "";
    QTest::newRow("quote before") << "x\"a\"" << 4 << "";
    QTest::newRow("single quote") << "x'a'" << 1 << "";
    // The quote pair ends the walk before the bracket pair is seen.
    QTest::newRow("quote after, bracket before") << "()\"" << 2 << "0-1,1-2";
    QTest::newRow("bracket before quote") << "(\"" << 1 << "";
}

void TestCodeEditor::bracketMatching()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(QString, selections);
    CodeEditor editor;
    editor.setTheme(Theme(QStringLiteral("Light")));
    editor.setReadOnly(true);
    editor.setPlainText(text);
    placeCursor(editor, position);
    QCOMPARE(describeSelections(editor), selections);

    QTextCharFormat const parentheses = schemeOf(editor)->getFormat(QStringLiteral("Parentheses"));
    for (QTextEdit::ExtraSelection const& selection : editor.extraSelections())
        QCOMPARE(selection.format, parentheses);
}

// A partner far away in a long line and many lines.
void TestCodeEditor::bracketMatchingOverLongText()
{
    CodeEditor editor;
    editor.setReadOnly(true);
    QString const middle =
        QString(5000, QLatin1Char('x')) + QStringLiteral("()\n[]\n") + QString(5000, QLatin1Char('y'));
    QString text = QStringLiteral("a{");
    for (int i = 0; i < 200; ++i)
        text += middle + QLatin1Char('\n');
    text += QLatin1Char('}');
    editor.setPlainText(text);
    int const closing = int(text.size()) - 1;
    placeCursor(editor, 1);
    QCOMPARE(describeSelections(editor), QStringLiteral("%1-%2,1-2").arg(closing).arg(closing + 1));
    placeCursor(editor, closing + 1);
    QCOMPARE(describeSelections(editor), QStringLiteral("1-2,%1-%2").arg(closing).arg(closing + 1));
}

void TestCodeEditor::bracketMatchingFollowsEdits_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("editable") << false;
    QTest::newRow("read-only") << true;
}

// Far partners are found in a copy of the text: every change must be seen.
void TestCodeEditor::bracketMatchingFollowsEdits()
{
    QFETCH(bool, readOnly);
    CodeEditor editor;
    editor.setReadOnly(readOnly);
    QString text = QStringLiteral("x{") + QStringList(300, QStringLiteral("  [1]")).join(QLatin1Char('\n'))
        + QStringLiteral("\n}");
    editor.setPlainText(text);
    QCoreApplication::processEvents(); // a read-only editor copies its text here
    placeCursor(editor, 1);
    int closing = int(text.size()) - 1;
    QCOMPARE(describeSelections(editor), QStringLiteral("%1-%2,1-2").arg(closing).arg(closing + 1));

    // An edit far from the cursor moves the partner.
    QTextCursor cursor(editor.document());
    cursor.setPosition(int(text.size()) / 2);
    cursor.insertText(QStringLiteral("abc"));
    closing += 3;
    placeCursor(editor, 2);
    placeCursor(editor, 1);
    QCOMPARE(describeSelections(editor), QStringLiteral("%1-%2,1-2").arg(closing).arg(closing + 1));

    // A new text replaces the old one at once.
    text = QStringLiteral("y{") + QStringList(200, QStringLiteral("  (1)")).join(QLatin1Char('\n'))
        + QStringLiteral("\n}");
    editor.setPlainText(text);
    placeCursor(editor, 1);
    closing = int(text.size()) - 1;
    QCOMPARE(describeSelections(editor), QStringLiteral("%1-%2,1-2").arg(closing).arg(closing + 1));
    // The partner removed: no match.
    cursor.setPosition(closing);
    cursor.deleteChar();
    placeCursor(editor, 2);
    placeCursor(editor, 1);
    QCOMPARE(describeSelections(editor), QString());
}

void TestCodeEditor::occurrences_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("selections");

    QTest::newRow("part of a word") << "abc ab" << 0 << 2 << "";
    QTest::newRow("whole word, inside longer words too") << "ab abc ab" << 0 << 2 << "0-2,3-5,7-9";
    QTest::newRow("selected backwards") << "ab abc ab" << 9 << 7 << "0-2,3-5,7-9";
    QTest::newRow("one character") << "a b a" << 0 << 1 << "";
    QTest::newRow("two lines") << "ab\nab" << 1 << 4 << "";
    QTest::newRow("whole line selected with its break") << "ab\nab" << 0 << 3 << "";
    QTest::newRow("no overlaps") << "aa aaaa" << 0 << 2 << "0-2,3-5,5-7";
    QTest::newRow("case-sensitive") << "ab AB ab" << 6 << 8 << "0-2,6-8";
    QTest::newRow("over lines") << "ab\nxab\nab" << 0 << 2 << "0-2,4-6,7-9";
    QTest::newRow("two words") << "ab cd ab cd" << 0 << 5 << "";
}

void TestCodeEditor::occurrences()
{
    QFETCH(QString, text);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QString, selections);
    CodeEditor editor;
    editor.setTheme(Theme(QStringLiteral("Dark")));
    editor.setReadOnly(true);
    editor.setPlainText(text);
    showEditor(editor);
    placeCursor(editor, anchor, position);
    QCOMPARE(describeSelections(editor), selections);

    QTextCharFormat const occurrences = schemeOf(editor)->getFormat(QStringLiteral("Occurrences"));
    for (QTextEdit::ExtraSelection const& selection : editorHighlights(editor))
        QCOMPARE(selection.format, occurrences);

    // Clearing the selection clears them.
    placeCursor(editor, 0);
    QCOMPARE(describeSelections(editor), QString());
}

void TestCodeEditor::occurrencesStopAt512()
{
    CodeEditor editor;
    editor.setReadOnly(true);
    QStringList lines;
    for (int i = 0; i < 12; ++i)
        lines << QStringList(60, QStringLiteral("ab")).join(QLatin1Char(' '));
    editor.setPlainText(lines.join(QLatin1Char('\n')));
    showEditor(editor);
    // All 720 are visible.
    QTextBlock const last = editor.document()->lastBlock();
    QVERIFY(editor.blockBoundingGeometryViewport(last).bottom() < editor.viewport()->height());

    placeCursor(editor, 0, 2);
    QList<QTextEdit::ExtraSelection> const selections = editorHighlights(editor);
    QCOMPARE(selections.size(), 512);
    // In document order from the first visible line.
    for (int i = 0; i < selections.size(); ++i)
        QCOMPARE(selections.at(i).cursor.selectionStart(), (i / 60) * 180 + (i % 60) * 3);
}

void TestCodeEditor::occurrencesFollowScrolling()
{
    CodeEditor editor;
    editor.setReadOnly(true);
    QStringList lines(2000, QStringLiteral("x"));
    lines.first() = QStringLiteral("ab");
    lines.last() = QStringLiteral("ab");
    QString const text = lines.join(QLatin1Char('\n'));
    editor.setPlainText(text);
    showEditor(editor);

    // The cursor stays at the first line; the view scrolls alone.
    placeCursor(editor, 0, 2);
    QCOMPARE(describeSelections(editor), QStringLiteral("0-2"));
    editor.verticalScrollBar()->setValue(editor.verticalScrollBar()->maximum());
    int const lastStart = int(text.size()) - 2;
    QCOMPARE(describeSelections(editor), QStringLiteral("%1-%2").arg(lastStart).arg(lastStart + 2));
    editor.verticalScrollBar()->setValue(0);
    QCOMPARE(describeSelections(editor), QStringLiteral("0-2"));

    // Without highlights scrolling recomputes nothing.
    placeCursor(editor, 0);
    editor.verticalScrollBar()->setValue(editor.verticalScrollBar()->maximum());
    QCOMPARE(describeSelections(editor), QString());
}

// A wrapped line that fills the view many times over: only the occurrences
// on its visible part are highlighted, and scrolling brings the others.
void TestCodeEditor::occurrencesInLongWrappedLine()
{
    CodeEditor editor;
    editor.setReadOnly(true);
    QString const text = QStringList(20000, QStringLiteral("ab filler12345678")).join(QLatin1Char(' '));
    editor.setPlainText(text);
    showEditor(editor);
    QTextLayout const* const layout = editor.document()->begin().layout();
    QVERIFY(layout->lineCount() > 200);

    placeCursor(editor, 0, 2);
    auto checkVisible = [&] {
        QList<QTextEdit::ExtraSelection> const selections = editorHighlights(editor);
        QVERIFY(selections.size() > 20);
        QVERIFY(selections.size() < 512);
        qreal const top = editor.blockBoundingGeometryViewport(editor.document()->begin()).top();
        for (QTextEdit::ExtraSelection const& selection : selections) {
            QTextLine const line = layout->lineForTextPosition(selection.cursor.selectionStart());
            // Within a line of the viewport's rows.
            QVERIFY(top + line.y() + line.height() >= -line.height());
            QVERIFY(top + line.y() <= editor.viewport()->height() + line.height());
        }
    };
    checkVisible();
    QCOMPARE(editorHighlights(editor).first().cursor.selectionStart(), 0);

    editor.verticalScrollBar()->setValue(editor.verticalScrollBar()->maximum());
    checkVisible();
    QCOMPARE(editorHighlights(editor).last().cursor.selectionStart(), int(text.size()) - 17);
}

void TestCodeEditor::longLinesWrapAsWords_data()
{
    QTest::addColumn<QString>("text");
    QString const nested = QString(12000, QLatin1Char('[')) + QString(12000, QLatin1Char(']'));
    QString const minified = QStringList(1500, QStringLiteral("{\"a\":[1,2],\"b\":\"x y\"}")).join(QLatin1Char(','));
    QTest::newRow("nested brackets") << nested;
    QTest::newRow("minified records") << minified;
    QTest::newRow("lines of nested brackets") << QString(nested + QLatin1Char('\n')).repeated(3);
    QTest::newRow("short") << QStringLiteral("{\"a\": [1, 2]}");
}

// Whatever the editor does to wrap a long line quickly, its lines break
// where a plain text editor of the same width and font breaks them at word
// boundaries, and anywhere only where a word does not fit.
void TestCodeEditor::longLinesWrapAsWords()
{
    QFETCH(QString, text);
    CodeEditor editor;
    editor.setReadOnly(true);
    showEditor(editor);
    // A text of another kind first: the editor's wrapping must follow its
    // current text.
    editor.setPlainText(QString(30000, QLatin1Char('[')));
    editor.setPlainText(text);
    editor.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPlainTextEdit plain;
    plain.setFont(editor.font());
    plain.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    plain.resize(editor.size());
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    plain.resize(plain.width() + editor.viewport()->width() - plain.viewport()->width(), plain.height());
    plain.setPlainText(text);
    QCOMPARE(plain.viewport()->width(), editor.viewport()->width());
    QCOMPARE(plain.document()->blockCount(), editor.document()->blockCount());
    auto lineStarts = [](QPlainTextEdit& edit, QTextBlock const& block) {
        // Laid out now if it was not yet.
        edit.document()->documentLayout()->blockBoundingRect(block);
        QList<int> starts;
        for (int line = 0; line < block.layout()->lineCount(); ++line)
            starts << block.layout()->lineAt(line).textStart();
        return starts;
    };
    for (QTextBlock expected = plain.document()->begin(), block = editor.document()->begin(); expected.isValid();
         expected = expected.next(), block = block.next())
        QCOMPARE(lineStarts(editor, block), lineStarts(plain, expected));
    QVERIFY(lineStarts(editor, editor.document()->begin()).size() >= (text.size() > 1000 ? 100 : 1));
}

// The long line of a shown editor is laid out plain as it is set, then
// coloured in a later turn of the event loop, so that no one turn lays it
// out twice; the colours are those the highlighter gives the whole text.
void TestCodeEditor::longTextColouredInNextTurn()
{
    Settings settings;
    CodeEditor editor(settings, FileType::JSON);
    editor.setReadOnly(true);
    showEditor(editor);
    QString const text = minifiedRecords(100000);
    editor.setPlainText(text);
    QTextBlock const block = editor.document()->firstBlock();
    QVERIFY(block.layout()->formats().isEmpty());
    QTRY_VERIFY(!block.layout()->formats().isEmpty());

    QTextDocument document;
    document.setPlainText(text);
    JSONHighlighter highlighter;
    highlighter.setSyntaxStyle(const_cast<SyntaxStyle*>(schemeOf(editor)));
    highlighter.setDocument(&document);
    highlighter.rehighlight();
    QList<QTextLayout::FormatRange> const expected = document.firstBlock().layout()->formats();
    QVERIFY(!expected.isEmpty());
    QCOMPARE(block.layout()->formats(), expected);
}

void TestCodeEditor::occurrencesArePainted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("theme"); // empty: the default scheme
    QTest::newRow("lines, read-only") << "ab abc ab\nxy ab" << true << "Dark";
    // The current line is highlighted under the occurrences.
    QTest::newRow("lines, editable") << "ab abc ab\nxy ab" << false << "Dark";
    // Its "Occurrences" style has no text colour: the text keeps its own.
    QTest::newRow("default scheme") << "ab abc ab\nxy ab" << true << "";
    // A minified document: one line, wrapped, that fills the view many times
    // over; the selection at its end scrolls the view there.
    QTest::newRow("long wrapped line") << QStringList(20000, QStringLiteral("ab xy12345678")).join(QLatin1Char(' '))
                                       << true << "Dark";
}

// The occurrences have the background of their style, the selected one that
// of the user's selection, other words neither; none is left after the
// selection is cleared. The text's own glyph edges may share a pixel colour
// with the background: shares are compared, not single pixels.
void TestCodeEditor::occurrencesArePainted()
{
    QFETCH(QString, text);
    QFETCH(bool, readOnly);
    QFETCH(QString, theme);
    CodeEditor editor;
    if (!theme.isEmpty())
        editor.setTheme(Theme(theme));
    editor.setReadOnly(readOnly);
    editor.setPlainText(text);
    showEditor(editor);
    QColor const occurrence = schemeOf(editor)->getFormat(QStringLiteral("Occurrences")).background().color();
    QColor const selection = schemeOf(editor)->getFormat(QStringLiteral("Selection")).background().color();

    int const selected = int(text.lastIndexOf(QStringLiteral("ab")));
    placeCursor(editor, selected, selected + 2);
    QImage image = editor.viewport()->grab().toImage();
    QRect const selectedRect = codeEditorTextRect(editor, selected, selected + 2);
    QVERIFY(!selectedRect.isEmpty());
    QVERIFY(codeEditorColourShare(image, selectedRect, selection) > 0.5);
    QVERIFY(codeEditorColourShare(image, selectedRect, occurrence) < 0.1);

    QList<QRect> painted;
    for (QTextEdit::ExtraSelection const& highlight : editor.occurrenceHighlights()) {
        int const start = highlight.cursor.selectionStart();
        QRect const rect = codeEditorTextRect(editor, start, start + 2);
        if (start == selected || rect.isEmpty())
            continue;
        QVERIFY2(codeEditorColourShare(image, rect, occurrence) > 0.5, qPrintable(QString::number(start)));
        painted << rect;
    }
    QVERIFY(painted.size() >= 3);

    int others = 0;
    for (qsizetype index = text.indexOf(QStringLiteral("xy")); index >= 0;
         index = text.indexOf(QStringLiteral("xy"), index + 1)) {
        QRect const rect = codeEditorTextRect(editor, int(index), int(index) + 2);
        if (rect.isEmpty())
            continue;
        QVERIFY(codeEditorColourShare(image, rect, occurrence) < 0.1);
        ++others;
    }
    QVERIFY(others >= 1);

    placeCursor(editor, selected);
    image = editor.viewport()->grab().toImage();
    for (QRect const& rect : std::as_const(painted))
        QVERIFY(codeEditorColourShare(image, rect, occurrence) < 0.1);
}

void TestCodeEditor::readOnlyKeysChangeNothing_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("typed");
    QTest::newRow("Return") << int(Qt::Key_Return) << "";
    QTest::newRow("Enter") << int(Qt::Key_Enter) << "";
    QTest::newRow("Tab") << int(Qt::Key_Tab) << "";
    QTest::newRow("Backtab") << int(Qt::Key_Backtab) << "";
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << "";
    QTest::newRow("Delete") << int(Qt::Key_Delete) << "";
    QTest::newRow("(") << int(Qt::Key_ParenLeft) << "(";
    QTest::newRow(")") << int(Qt::Key_ParenRight) << ")";
    QTest::newRow("quote") << int(Qt::Key_QuoteDbl) << "\"";
    QTest::newRow("letter") << int(Qt::Key_A) << "a";
}

void TestCodeEditor::readOnlyKeysChangeNothing()
{
    QFETCH(int, key);
    QFETCH(QString, typed);
    CodeEditor editor;
    editor.setReadOnly(true);
    QString const text = QStringLiteral("    {}\n    x");
    editor.setPlainText(text);
    placeCursor(editor, 5);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
    QApplication::sendEvent(&editor, &press);
    QCOMPARE(editor.toPlainText(), text);
    QCOMPARE(fullWidthSelections(editor), 0);
}

void TestCodeEditor::currentLineOnlyWhenEditable()
{
    CodeEditor editor;
    editor.setTheme(Theme(QStringLiteral("Dark")));
    editor.setPlainText(QStringLiteral("a\nb"));
    placeCursor(editor, 2);
    QCOMPARE(fullWidthSelections(editor), 1);
    QTextEdit::ExtraSelection const line = editor.extraSelections().first();
    QCOMPARE(line.cursor.position(), 2);
    QVERIFY(!line.cursor.hasSelection());
    QCOMPARE(line.format.background().color(), QColor(0x2a, 0x2a, 0x2a));
    // The line keeps its text colours.
    QCOMPARE(line.format.foreground().style(), Qt::NoBrush);

    editor.setReadOnly(true);
    placeCursor(editor, 0);
    QCOMPARE(fullWidthSelections(editor), 0);
}

void TestCodeEditor::tabAndBacktab()
{
    CodeEditor editor;
    editor.setPlainText(QStringLiteral("x"));
    placeCursor(editor, 0);
    QTest::keyClick(&editor, Qt::Key_Tab);
    QCOMPARE(editor.toPlainText(), QStringLiteral("    x"));

    editor.setPlainText(QStringLiteral("      x"));
    placeCursor(editor, 7);
    QTest::keyClick(&editor, Qt::Key_Backtab);
    QCOMPARE(editor.toPlainText(), QStringLiteral("  x"));

    editor.setTabReplaceSize(2);
    QCOMPARE(editor.tabReplaceSize(), 2);
    QTest::keyClick(&editor, Qt::Key_Tab);
    QCOMPARE(editor.toPlainText(), QStringLiteral("  x  "));

    // Without replacement the base class types a tab.
    editor.setTabReplace(false);
    QVERIFY(!editor.tabReplace());
    editor.setPlainText(QString());
    QTest::keyClick(&editor, Qt::Key_Tab);
    QCOMPARE(editor.toPlainText(), QStringLiteral("\t"));
}

void TestCodeEditor::autoParentheses_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::newRow("(") << "("
                       << "()" << 1;
    QTest::newRow("( then )") << "()"
                              << "()" << 2;
    QTest::newRow("[ x ]") << "[x]"
                           << "[x]" << 3;
    QTest::newRow("{") << "{"
                       << "{}" << 1;
    // A quote always brings its partner, even before the same quote.
    QTest::newRow("quote") << "\""
                           << "\"\"" << 1;
    QTest::newRow("quote twice") << "\"\""
                                 << "\"\"\"\"" << 2;
    QTest::newRow("single quote") << "'"
                                  << "''" << 1;
    QTest::newRow(") alone") << ")"
                             << ")" << 1;
}

void TestCodeEditor::autoParentheses()
{
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(int, cursor);
    CodeEditor editor;
    QTest::keyClicks(&editor, keys);
    QCOMPARE(editor.toPlainText(), text);
    QCOMPARE(editor.textCursor().position(), cursor);

    editor.clear();
    editor.setAutoParentheses(false);
    QVERIFY(!editor.autoParentheses());
    QTest::keyClicks(&editor, keys);
    QCOMPARE(editor.toPlainText(), keys);
}

void TestCodeEditor::returnIndents()
{
    CodeEditor editor;
    int const defaultIndent = int(editor.tabStopDistance() / editor.fontMetrics().averageCharWidth());

    // Between braces: a middle line one level deeper, the closing brace below.
    editor.setPlainText(QStringLiteral("  {}"));
    placeCursor(editor, 3);
    QTest::keyClick(&editor, Qt::Key_Return);
    QString const middle = QString(2 + defaultIndent, QLatin1Char(' '));
    QCOMPARE(editor.toPlainText(), QStringLiteral("  {\n") + middle + QStringLiteral("\n  }"));
    QCOMPARE(editor.textCursor().position(), 4 + int(middle.size()));

    // Elsewhere the new line takes the indentation of the old one.
    editor.setPlainText(QStringLiteral("   x"));
    placeCursor(editor, 4);
    QTest::keyClick(&editor, Qt::Key_Return);
    QCOMPARE(editor.toPlainText(), QStringLiteral("   x\n   "));

    // Switched off: a bare line break.
    editor.setAutoIndentation(false);
    QVERIFY(!editor.autoIndentation());
    editor.setPlainText(QStringLiteral("  {}"));
    placeCursor(editor, 3);
    QTest::keyClick(&editor, Qt::Key_Return);
    QCOMPARE(editor.toPlainText(), QStringLiteral("  {\n}"));
}

void TestCodeEditor::pasteIsPlainText()
{
    PasteEditor editor;
    QMimeData rich;
    rich.setHtml(QStringLiteral("<b>bold</b> <i>text</i>"));
    rich.setText(QStringLiteral("bold text"));
    editor.insertFromMimeData(&rich);
    QCOMPARE(editor.toPlainText(), QStringLiteral("bold text"));
    QTextCursor cursor(editor.document());
    cursor.setPosition(2);
    QVERIFY(cursor.charFormat().fontWeight() != QFont::Bold);

    // Markup without a plain text inserts nothing.
    QMimeData htmlOnly;
    htmlOnly.setHtml(QStringLiteral("<b>x</b>"));
    editor.insertFromMimeData(&htmlOnly);
    QCOMPARE(editor.toPlainText(), QStringLiteral("bold text"));
}

void TestCodeEditor::cursorHelpers()
{
    CodeEditor editor;
    editor.setPlainText(QStringLiteral("ab cd\n\t  ef"));
    placeCursor(editor, 1);
    QCOMPARE(editor.charUnderCursor(0), QLatin1Char('b'));
    QCOMPARE(editor.charUnderCursor(-1), QLatin1Char('a'));
    QCOMPARE(editor.charUnderCursor(-2), QChar());
    QCOMPARE(editor.charUnderCursor(4), QChar());
    QCOMPARE(editor.wordUnderCursor(), QStringLiteral("ab"));
    QCOMPARE(editor.getIndentationSpaces(), 0);

    placeCursor(editor, 10);
    int const tabColumns = int(editor.tabStopDistance() / editor.fontMetrics().averageCharWidth());
    QCOMPARE(editor.getIndentationSpaces(), tabColumns + 2);
}

void TestCodeEditor::completerInsertsCompletion()
{
    CodeEditor editor;
    QStringListModel model(QStringList {QStringLiteral("maximum"), QStringLiteral("minimum")});
    QCompleter completer(&model);
    editor.setCompleter(&completer);
    QCOMPARE(editor.completer(), &completer);
    QCOMPARE(completer.widget(), &editor);
    QCOMPARE(completer.completionMode(), QCompleter::PopupCompletion);

    editor.setPlainText(QStringLiteral("x ma"));
    placeCursor(editor, 4);
    emit completer.activated(QStringLiteral("maximum"));
    QCOMPARE(editor.toPlainText(), QStringLiteral("x maximum"));

    // Once replaced, the old completer no longer reaches the editor.
    editor.setCompleter(nullptr);
    emit completer.activated(QStringLiteral("minimum"));
    QCOMPARE(editor.toPlainText(), QStringLiteral("x maximum"));
}

QTEST_MAIN(TestCodeEditor)
#include "tst_codeeditor.moc"
