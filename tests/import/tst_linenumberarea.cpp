// The code editor's line-number gutter and its framed-text object.

#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtTest/QtTest>

#include "codeeditor.h"
#include "framedtextattribute.h"
#include "linenumberarea.h"
#include "syntaxstyle.h"
#include "theme.h"

namespace {

// toPlainText() keeps this character wherever an inline object stands, so the expected texts below
// can be joined from it and the visible text.
QString const kObject(QChar::ObjectReplacementCharacter);

// The texts framed in the document, in order, as "position:text".
QStringList framedObjects(QTextDocument const& document)
{
    QStringList objects;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Ranges count from the start of their block, so the block's position is added. With one
        // object before "abc" and one before "xy" on the next line, the second has block position
        // 5 and start 0, which gives "5:xy".
        for (QTextLayout::FormatRange const& range : block.textFormats()) {
            if (range.format.objectType() == FramedTextAttribute::type())
                objects << QStringLiteral("%1:%2")
                               .arg(block.position() + range.start)
                               .arg(range.format.property(1).toString());
        }
    }
    return objects;
}

// An anchor greater than the position gives a selection made from right to left. KeepAnchor on the
// second move keeps the two ends apart; without it the selection would be empty.
QTextCursor selection(QTextDocument* document, int anchor, int position)
{
    QTextCursor cursor(document);
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    return cursor;
}

} // namespace

// Qt Test runs a slot once per row of its "_data" partner, or once if it has none. Each test makes
// its own editor or document, so texts and frames do not carry over.
class TestLineNumberArea : public QObject {
    Q_OBJECT

private slots:
    void gutterWidth_data();
    void gutterWidth();
    void numberColours_data();
    void numberColours();
    void gutterPaintsSchemeBackground();
    void frameAndClear();
    void clearTwoFramesInOneBlock();
    void framedObjectTakesNoRoom();
};

void TestLineNumberArea::gutterWidth_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("digits");
    QTest::newRow("empty") << "" << 1;
    QTest::newRow("one line") << "x" << 1;
    // N lines take N - 1 breaks: 8 breaks are 9 lines, the last count with one digit, and 9 breaks
    // are 10 lines, the first with two.
    QTest::newRow("9 lines") << QString(8, QLatin1Char('\n')) << 1;
    QTest::newRow("10 lines") << QString(9, QLatin1Char('\n')) << 2;
    QTest::newRow("99 lines") << QString(98, QLatin1Char('\n')) << 2;
    QTest::newRow("100 lines") << QString(99, QLatin1Char('\n')) << 3;
}

void TestLineNumberArea::gutterWidth()
{
    QFETCH(QString, text);
    QFETCH(int, digits);
    CodeEditor editor;
    editor.setPlainText(text);
    auto* gutter = editor.findChild<LineNumberArea*>();
    QVERIFY(gutter);
    // With a digit 7 pixels wide, 100 lines would need 13 + 3 * 7 = 34 pixels.
    int const width = 13 + digits * editor.fontMetrics().horizontalAdvance(QLatin1Char('9'));
    QCOMPARE(gutter->sizeHint(), QSize(width, 0));
    // Once shown, the viewport leaves the gutter's width free on the left and
    // the gutter fills it.
    editor.resize(300, 200);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // The gutter may get its geometry only while events are handled, so this comparison is retried
    // until it holds or times out.
    QTRY_COMPARE(gutter->width(), width);
    // The viewport's x includes the editor's own frame; taking off the left edge of the contents
    // leaves just the margin kept for the gutter.
    QCOMPARE(editor.viewport()->x() - editor.contentsRect().left(), width);
    QCOMPARE(editor.viewport()->x() - editor.contentsRect().left(), width);
}

void TestLineNumberArea::numberColours_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("editable") << false;
    QTest::newRow("read-only") << true;
}

void TestLineNumberArea::numberColours()
{
    QFETCH(bool, readOnly);
    CodeEditor editor;
    editor.setTheme(Theme(QStringLiteral("Dark")));
    editor.setReadOnly(readOnly);
    editor.setPlainText(QStringLiteral("one\ntwo\nthree"));
    QTextCursor cursor = editor.textCursor();
    // Position 5 is the "w" of "two": the first line takes 0 to 3 with its break, so the cursor is
    // in block 1.
    cursor.setPosition(5);
    editor.setTextCursor(cursor);

    auto* gutter = editor.findChild<LineNumberArea*>();
    SyntaxStyle const* const scheme = gutter->syntaxStyle();
    QVERIFY(scheme);
    QCOMPARE(scheme->name(), QStringLiteral("Dark"));
    QColor const current = scheme->getFormat(QStringLiteral("CurrentLineNumber")).foreground().color();
    QColor const other = scheme->getFormat(QStringLiteral("LineNumber")).foreground().color();
    // If the scheme gave both styles one colour, the comparisons below could not tell the current
    // line from the others.
    QVERIFY(current != other);

    QCOMPARE(gutter->numberColor(0), other);
    // Blocks count from 0. A read-only editor does not mark the cursor's line, so its number keeps
    // the ordinary colour.
    QCOMPARE(gutter->numberColor(1), readOnly ? other : current);
    QCOMPARE(gutter->numberColor(2), other);
}

void TestLineNumberArea::gutterPaintsSchemeBackground()
{
    CodeEditor editor;
    editor.setTheme(Theme(QStringLiteral("Solarized Dark")));
    editor.setPlainText(QStringLiteral("a\nb"));
    editor.resize(300, 200);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    auto* gutter = editor.findChild<LineNumberArea*>();
    QCOMPARE(gutter->width(), gutter->sizeHint().width());
    // Two lines of text do not reach the bottom of an editor 200 pixels high, so a pixel near the
    // lower edge shows no digits.
    QImage const image = gutter->grab().toImage();
    // Below the last line nothing but the fill.
    QCOMPARE(image.pixelColor(1, image.height() - 2), QColor(0x07, 0x36, 0x42));
}

void TestLineNumberArea::frameAndClear()
{
    QTextDocument document;
    document.setPlainText(QStringLiteral("abc\nxy"));
    FramedTextAttribute frames;
    // Selected from right to left: the object still goes before the text.
    frames.frame(selection(&document, 3, 0));
    QCOMPARE(document.toPlainText(), kObject + QStringLiteral("abc\nxy"));
    QCOMPARE(framedObjects(document), QStringList {QStringLiteral("0:abc")});

    // The first object has moved the text by one: "xy" was at 4 to 6 and is now at 5 to 7.
    frames.frame(selection(&document, 5, 7));
    QCOMPARE(document.toPlainText(), kObject + QStringLiteral("abc\n") + kObject + QStringLiteral("xy"));
    QCOMPARE(framedObjects(document), (QStringList {QStringLiteral("0:abc"), QStringLiteral("5:xy")}));

    // The cursor selects nothing and stands at the start, yet the frames of both blocks go:
    // clearing covers the document, not the cursor's place.
    frames.clear(QTextCursor(&document));
    QCOMPARE(document.toPlainText(), QStringLiteral("abc\nxy"));
    QVERIFY(framedObjects(document).isEmpty());
}

void TestLineNumberArea::clearTwoFramesInOneBlock()
{
    QTextDocument document;
    document.setPlainText(QStringLiteral("abc def ghi"));
    FramedTextAttribute frames;
    // The right-hand word is framed first, so the positions 0 to 3 of the left one still hold for
    // the next call.
    frames.frame(selection(&document, 4, 7));
    frames.frame(selection(&document, 0, 3));
    QCOMPARE(document.toPlainText(), kObject + QStringLiteral("abc ") + kObject + QStringLiteral("def ghi"));
    QCOMPARE(framedObjects(document), (QStringList {QStringLiteral("0:abc"), QStringLiteral("5:def")}));

    // The objects stand at 0 and 5. Removing the first moves the second to 4, so positions
    // collected beforehand would be out of date if used from left to right.
    frames.clear(QTextCursor(&document));
    QCOMPARE(document.toPlainText(), QStringLiteral("abc def ghi"));
}

// Registered in an editor, a frame object adds no width and paints without
// harm.
void TestLineNumberArea::framedObjectTakesNoRoom()
{
    CodeEditor editor;
    editor.setPlainText(QStringLiteral("abc"));
    editor.resize(300, 100);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    auto* frames = editor.findChild<FramedTextAttribute*>();
    QVERIFY(frames);
    // No theme was set, so the frame object falls back on the shared default style.
    QCOMPARE(frames->syntaxStyle(), SyntaxStyle::defaultStyle());
    QCOMPARE(frames->intrinsicSize(editor.document(), 0, QTextCharFormat()), QSizeF(0, 0));

    QTextBlock const block = editor.document()->begin();
    // Measured before the object goes in; the last line fetches the layout again, after the edit.
    qreal const widthBefore = block.layout()->lineAt(0).naturalTextWidth();
    frames->frame(selection(editor.document(), 0, 3));
    QCOMPARE(editor.toPlainText(), kObject + QStringLiteral("abc"));
    // Grabbing paints the editor at once, and with it the framed text.
    QVERIFY(!editor.grab().isNull());
    QCOMPARE(editor.document()->begin().layout()->lineAt(0).naturalTextWidth(), widthBefore);
}

// Makes the QApplication that widgets need. The moc file is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(TestLineNumberArea)
#include "tst_linenumberarea.moc"
