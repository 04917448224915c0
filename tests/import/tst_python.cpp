// Python support of the code editor: the keyword list reader, the Python
// highlighter and the completer.

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QStringListModel>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractItemView>

#include "codeeditor.h"
#include "codeeditorresources.h"
#include "highlighttestutil.h"
#include "language.h"
#include "pythoncompleter.h"
#include "pythonhighlighter.h"
#include "syntaxstyle.h"

namespace {

// Each style the highlighter uses gets a foreground of its own; the letters
// name them in the expected texts.
HighlightTest::StyleLetter const kPythonStyleLetters[] = {
    {"Keyword", 'K', "#000001"},       {"String", 'S', "#000002"}, {"Number", 'N', "#000003"},
    {"Comment", 'C', "#000004"},       {"Type", 'T', "#000005"},   {"Function", 'F', "#000006"},
    {"PrimitiveType", 'P', "#000007"},
};

// Uses the same letter table as describePythonBlock(), so a colour put into the scheme is read
// back as the letter it belongs to.
SyntaxStyle* makePythonScheme(QObject* parent)
{
    return HighlightTest::makeScheme(kPythonStyleLetters, parent);
}

// Gives one character per character of the block: the letter of its style, or a point where no
// style applies. "x = max(a, b)" becomes "....FFF......".
QString describePythonBlock(QTextBlock const& block)
{
    return HighlightTest::describeBlock(kPythonStyleLetters, block);
}

// The order of these three lists counts: they are compared word by word with the resource and,
// joined, with the completer's model.
QStringList const kFunctionWords {"min", "max", "len"};
QStringList const kKeywordWords {"break",  "continue", "do", "for", "while", "if", "else", "def",      "import",
                                 "return", "class",    "in", "is",  "not",   "or", "and",  "enumerate"};
QStringList const kPrimitiveWords {"float", "int", "bool", "True", "False", "str", "unicode", "byte", "set", "dict"};

} // namespace

// The tests go from the word list through the highlighter to the completer, and the last one puts
// highlighter and completer into a real editor.
class TestPython : public QObject {
    Q_OBJECT

private slots:
    void keywordList();
    void languageReader_data();
    void languageReader();
    void absentSectionIsAddedEmpty();
    void nullDevice();
    void highlight_data();
    void highlight();
    void completerWords();
    void completerInEditor();
};

void TestPython::keywordList()
{
    // The word list lies under a ":/" resource path, so the resources are made available before
    // the file is opened.
    ensureCodeEditorResources();
    QFile file(QStringLiteral(":/languages/python.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    Language language(&file);
    QVERIFY(language.isLoaded());
    // Section names come back sorted, while the words within a section keep the order of the
    // document.
    QCOMPARE(language.keys(), (QStringList {"Function", "Keyword", "PrimitiveType"}));
    QCOMPARE(language.names(QStringLiteral("Function")), kFunctionWords);
    QCOMPARE(language.names(QStringLiteral("Keyword")), kKeywordWords);
    QCOMPARE(language.names(QStringLiteral("PrimitiveType")), kPrimitiveWords);
}

void TestPython::languageReader_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("sections"); // "name:word|word;name:…" in key order

    // "B" comes first in the document but last in the result, since keys are sorted; "y" and "z"
    // stay as written.
    QTest::newRow("two sections") << "<root><section name=\"B\"><name>x</name></section>"
                                     "<section name=\"A\"><name>y</name><name>z</name></section></root>"
                                  << true << "A:y|z;B:x";
    // An empty "name" takes the next text token: here the line break.
    QTest::newRow("empty name") << "<root><section name=\"A\"><name>x</name><name/>\n<name>y</name></section></root>"
                                << true << "A:x|\n|y";
    // The second section takes the place of the first rather than adding to it: "A:y", not
    // "A:x|y".
    QTest::newRow("later section replaces") << "<root><section name=\"A\"><name>x</name></section>"
                                               "<section name=\"A\"><name>y</name></section></root>"
                                            << true << "A:y";
    // The document counts as loaded, but a section without words makes no key, so the description
    // is empty.
    QTest::newRow("empty section stores nothing") << "<root><section name=\"A\"/></root>" << true << "";
    // The open "oops" and "root" elements make the load fail, yet the section completed before the
    // error stays available.
    QTest::newRow("malformed keeps what was read")
        << "<root><section name=\"A\"><name>x</name></section><oops>" << false << "A:x";
}

void TestPython::languageReader()
{
    QFETCH(QString, document);
    QFETCH(bool, loaded);
    QFETCH(QString, sections);
    // QBuffer only points to these bytes, so they must outlive it. Declared first, they are
    // destroyed last.
    QByteArray bytes = document.toUtf8();
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    Language language(&buffer);
    QCOMPARE(language.isLoaded(), loaded);
    QStringList described;
    for (QString const& key : language.keys())
        described << key + QLatin1Char(':') + language.names(key).join(QLatin1Char('|'));
    QCOMPARE(described.join(QLatin1Char(';')), sections);
}

void TestPython::absentSectionIsAddedEmpty()
{
    Language language;
    QVERIFY(!language.isLoaded());
    QVERIFY(language.keys().isEmpty());
    // Asking for an unknown section returns an empty list and also stores the key, so a mere
    // lookup changes what keys() returns next.
    QVERIFY(language.names(QStringLiteral("X")).isEmpty());
    QCOMPARE(language.keys(), QStringList {QStringLiteral("X")});
}

void TestPython::nullDevice()
{
    Language language;
    // A null device is answered with false, and the object stays unloaded.
    QVERIFY(!language.load(nullptr));
    QVERIFY(!language.isLoaded());
}

void TestPython::highlight_data()
{
    // "styles" has one character per character of the text, with a break between blocks. "states"
    // has one user state per block: 0 when nothing is left open, 1 inside a string opened by three
    // single quotes.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("styles");
    QTest::addColumn<QString>("states");

    // max: first "Type" and "Function" from the call, then "Function" again.
    QTest::newRow("max") << "x = max(a, b)"
                         << "....FFF......"
                         << "0";
    // The number rule comes later and takes the points between words.
    QTest::newRow("dotted call") << "os.path.join(p)"
                                 << "TTNTTTTNFFFF..."
                                 << "0";
    // "range" is in none of the word lists; it is styled as a function because a bracket follows
    // it.
    QTest::newRow("keywords and call") << "for i in range(3):"
                                       << "KKK...KK.FFFFF.N.."
                                       << "0";
    // "int" is followed by a bracket too, but the primitive type wins over the function style of a
    // call.
    QTest::newRow("primitive types") << "x = int(True)"
                                     << "....PPP.PPPP."
                                     << "0";
    QTest::newRow("single-quoted holding a double quote") << "'a\"b'"
                                                          << "....."
                                                          << "0";
    QTest::newRow("single-quoted") << "'ab'"
                                   << "SSSS"
                                   << "0";
    QTest::newRow("hash inside a string") << "s = \"a # b\""
                                          << "....SSSCCCC"
                                          << "0";
    // The keyword "if" gets no style of its own here; the comment covers the line from the hash
    // on.
    QTest::newRow("comment") << "# if x"
                             << "CCCCCC"
                             << "0";
    // The decimal point belongs to the number, so the four characters share one style.
    QTest::newRow("number") << "x = 12.5"
                            << "....NNNN"
                            << "0";
    // Only the end of the rule that opened the string is sought.
    QTest::newRow("''' then \"\"\"") << "x = '''abc\n\"\"\"\nz'''\ny"
                                     << "....SSSSSS\nSSS\nSSSS\n."
                                     << "1,1,0,0";
    // Opened and closed on one line, the string leaves state 0 behind, and the text after it is
    // unstyled.
    QTest::newRow("\"\"\" closed on its line") << "\"\"\"doc\"\"\" x"
                                               << "SSSSSSSSS.."
                                               << "0";
}

void TestPython::highlight()
{
    QFETCH(QString, text);
    QFETCH(QString, styles);
    QFETCH(QString, states);
    QTextDocument document;
    SyntaxStyle* const scheme = makePythonScheme(&document);
    document.setPlainText(text);
    PythonHighlighter highlighter;
    highlighter.setSyntaxStyle(scheme);
    highlighter.setDocument(&document);
    // setDocument() only schedules the highlighting for the event loop, which does not run here.
    // Without this direct call the blocks would have neither formats nor states when they are
    // read.
    highlighter.rehighlight();

    QStringList described;
    QStringList lineStates;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        described << describePythonBlock(block);
        // A block that was never highlighted has state -1, so a 0 also shows that the highlighter
        // has been there.
        lineStates << QString::number(block.userState());
    }
    QCOMPARE(described.join(QLatin1Char('\n')), styles);
    QCOMPARE(lineStates.join(QLatin1Char(',')), states);
}

void TestPython::completerWords()
{
    PythonCompleter completer;
    // The cast gives null for a model of another class, which the next line catches before the
    // model is used.
    auto* model = qobject_cast<QStringListModel*>(completer.model());
    QVERIFY(model);
    // As a child of the completer, the model is deleted together with it.
    QCOMPARE(model->parent(), &completer);
    QCOMPARE(model->stringList(), kFunctionWords + kKeywordWords + kPrimitiveWords);
    QCOMPARE(completer.completionColumn(), 0);
    QCOMPARE(completer.modelSorting(), QCompleter::CaseInsensitivelySortedModel);
    QCOMPARE(completer.caseSensitivity(), Qt::CaseSensitive);
    QVERIFY(completer.wrapAround());

    // The list is not sorted; completions are found all the same.
    completer.setCompletionPrefix(QStringLiteral("ma"));
    // Of the words starting with "m", "min" drops out and only "max" is left.
    QCOMPARE(completer.completionCount(), 1);
    QCOMPARE(completer.currentCompletion(), QStringLiteral("max"));
    completer.setCompletionPrefix(QStringLiteral("i"));
    QCOMPARE(completer.completionCount(), 5); // if, import, in, is, int
    // Matching is case-sensitive, so "tr" does not find "True".
    completer.setCompletionPrefix(QStringLiteral("tr"));
    QCOMPARE(completer.completionCount(), 0);
}

void TestPython::completerInEditor()
{
    CodeEditor editor;
    // Completer and highlighter are declared after the editor and so destroyed before it, while it
    // may still be set up with them.
    PythonCompleter completer;
    editor.setCompleter(&completer);
    PythonHighlighter highlighter;
    editor.setHighlighter(&highlighter);
    editor.resize(400, 300);
    editor.show();
    // Key input and the popup's visibility are checked on a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&editor));

    QTest::keyClicks(&editor, QStringLiteral("x = m"));
    QVERIFY(!completer.popup()->isVisible()); // a prefix of one letter
    QTest::keyClicks(&editor, QStringLiteral("a"));
    // The second letter makes the prefix long enough; it holds just the word at the cursor, not
    // the "x = " before it.
    QCOMPARE(completer.completionPrefix(), QStringLiteral("ma"));
    QVERIFY(completer.popup()->isVisible());

    // Emitting the signal takes the place of a choice in the popup. The chosen word replaces the
    // typed prefix: "ma" becomes "max", not "mamax".
    emit completer.activated(QStringLiteral("max"));
    QCOMPARE(editor.toPlainText(), QStringLiteral("x = max"));

    // An end-of-word character closes the popup.
    QTest::keyClicks(&editor, QStringLiteral(" "));
    QVERIFY(!completer.popup()->isVisible());
    // The space that closes the popup is still typed into the text.
    QCOMPARE(editor.toPlainText(), QStringLiteral("x = max "));
    // The highlighter colours the text with the editor's scheme.
    QVERIFY(!editor.document()->begin().layout()->formats().isEmpty());
}

// Provides the QApplication that the editor and the popup need.
QTEST_MAIN(TestPython)
#include "tst_python.moc"
