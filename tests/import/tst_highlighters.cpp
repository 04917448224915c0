// The JSON and XML highlighters on a bare text document: which characters
// take which scheme style, and the line states of XML comments.

#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtGui/QTextLayout>
#include <QtTest/QtTest>

#include "highlighttestutil.h"
#include "jsonhighlighter.h"
#include "syntaxstyle.h"
#include "xmlhighlighter.h"

namespace {

// Each style the highlighters use gets a foreground of its own, so that a
// format tells its style; the letters name them in the expected texts.
HighlightTest::StyleLetter const kStyleLetters[] = {
    {"Keyword", 'K', "#000001"}, {"String", 'S', "#000002"}, {"Number", 'N', "#000003"},
    {"Comment", 'C', "#000004"}, {"Text", 'T', "#000005"},
};

SyntaxStyle* makeScheme(QObject* parent)
{
    return HighlightTest::makeScheme(kStyleLetters, parent);
}

QString describeBlock(QTextBlock const& block)
{
    return HighlightTest::describeBlock(kStyleLetters, block);
}

} // namespace

class TestHighlighters : public QObject {
    Q_OBJECT

private slots:
    void highlight_data();
    void highlight();
    void schemeChangeTakesEffectOnRehighlight();
    void withoutSchemeNothingIsColoured();
};

void TestHighlighters::highlight_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("styles"); // one line of letters per line of text
    QTest::addColumn<QString>("states"); // the line state of each line

    // JSON keeps no line state: every line stays at -1.
    QTest::newRow("json key and string value") << "json"
                                               << R"(    "name": "value",)"
                                               << "....KKKKKK..SSSSSSS."
                                               << "-1";
    // The second key match runs from the quote of the value b to the quote
    // of the key n.
    QTest::newRow("json two members") << "json"
                                      << R"({"a": "b", "n": 1})"
                                      << ".KKK..KKKKKKKK..N."
                                      << "-1";
    QTest::newRow("json exponent") << "json"
                                   << "12.5e3"
                                   << "NNN..."
                                   << "-1";
    QTest::newRow("json hex and quote digits") << "json"
                                               << "0x12 1'000 0x1F"
                                               << "NNNN.NNNNN....."
                                               << "-1";
    QTest::newRow("json words") << "json"
                                << R"([true, True, "true", null, false])"
                                << ".KKKK........SSSSSS..KKKK..KKKKK."
                                << "-1";
    QTest::newRow("json numbers in strings") << "json"
                                             << R"("v1": "a 12 null")"
                                             << "KKKK..SSSSSSSSSSS"
                                             << "-1";
    QTest::newRow("json pretty object") << "json"
                                        << "{\n    \"id\": 42,\n    \"ok\": false\n}"
                                        << ".\n....KKKK..NN.\n....KKKK..KKKKK\n."
                                        << "-1,-1,-1,-1";

    QTest::newRow("xml declaration") << "xml"
                                     << R"(<?xml version="1.0" encoding="UTF-8"?>)"
                                     << "KKKKK.TTTTTTT.SSSSS.TTTTTTTT.SSSSSSSKK"
                                     << "0";
    QTest::newRow("xml element with attribute") << "xml"
                                                << R"(<item id="7">x</item>)"
                                                << "KKKKK.TT.SSSK.KKKKKKK"
                                                << "0";
    // "-" after the range A-Z is a literal: "^" ends a name.
    QTest::newRow("xml name characters") << "xml"
                                         << "<a-b_c:d>\n<x^y>"
                                         << "KKKKKKKKK\nK...K"
                                         << "0,0";
    QTest::newRow("xml empty element") << "xml"
                                       << "<b/>"
                                       << "KKKK"
                                       << "0";
    QTest::newRow("xml comment over four lines") << "xml"
                                                 << "<!-- one\ntwo\nthree\nfour -->\n<b/>"
                                                 << "CCCCCCCC\nCCC\nCCCCC\nCCCCCCCC\nKKKK"
                                                 << "1,1,1,0,0";
    QTest::newRow("xml comment, tag, open comment") << "xml"
                                                    << "<!-- c --><t a=\"v\"/><!-- open\n<x>"
                                                    << "CCCCCCCCCCKK.T.SSSKKCCCCCCCCC\nCCC"
                                                    << "1,1";
    // Values come last: a quoted value shows as a string inside a comment.
    QTest::newRow("xml value inside comment") << "xml"
                                              << R"(<!-- "q" -->)"
                                              << "CCCCCSSSCCCC"
                                              << "0";
    QTest::newRow("xml text content") << "xml"
                                      << "plain text"
                                      << ".........."
                                      << "0";
}

void TestHighlighters::highlight()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QString, styles);
    QFETCH(QString, states);

    QTextDocument document;
    SyntaxStyle* const scheme = makeScheme(&document);
    StyleSyntaxHighlighter* highlighter = nullptr;
    if (kind == u"json")
        highlighter = new JSONHighlighter;
    else
        highlighter = new XMLHighlighter;
    highlighter->setParent(&document);
    highlighter->setSyntaxStyle(scheme);
    QCOMPARE(highlighter->syntaxStyle(), scheme);
    document.setPlainText(text);
    highlighter->setDocument(&document);
    // Attaching schedules the first pass for the event loop; run it now.
    highlighter->rehighlight();

    QStringList described;
    QStringList lineStates;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        described << describeBlock(block);
        lineStates << QString::number(block.userState());
    }
    QCOMPARE(described.join(QLatin1Char('\n')), styles);
    QCOMPARE(lineStates.join(QLatin1Char(',')), states);
}

void TestHighlighters::schemeChangeTakesEffectOnRehighlight()
{
    QTextDocument document;
    SyntaxStyle* const scheme = makeScheme(&document);
    JSONHighlighter highlighter;
    highlighter.setSyntaxStyle(scheme);
    document.setPlainText(QStringLiteral("null"));
    highlighter.setDocument(&document);
    highlighter.rehighlight();
    QCOMPARE(describeBlock(document.begin()), QStringLiteral("KKKK"));

    // Setting a scheme alone does not re-highlight.
    auto* other = new SyntaxStyle(&document);
    QVERIFY(
        other->load(QStringLiteral("<style-scheme><style name=\"Keyword\" foreground=\"#000002\"/></style-scheme>")));
    highlighter.setSyntaxStyle(other);
    QCOMPARE(describeBlock(document.begin()), QStringLiteral("KKKK"));
    highlighter.rehighlight();
    QCOMPARE(describeBlock(document.begin()), QStringLiteral("SSSS"));
}

// Attached before its scheme, a highlighter colours nothing (and does not crash).
void TestHighlighters::withoutSchemeNothingIsColoured()
{
    QTextDocument document;
    document.setPlainText(QStringLiteral("<a x=\"1\"/>\n<!-- open"));
    XMLHighlighter highlighter(&document);
    highlighter.rehighlight();
    QCOMPARE(describeBlock(document.begin()), QStringLiteral(".........."));
    QCOMPARE(document.lastBlock().userState(), 1);
}

QTEST_MAIN(TestHighlighters)
#include "tst_highlighters.moc"
