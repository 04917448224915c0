// Style schemes: the six built-in scheme documents and the scheme reader.

#include <QtCore/QFile>
#include <QtCore/QXmlStreamReader>
#include <QtGui/QFont>
#include <QtTest/QtTest>

#include "codeeditorresources.h"
#include "syntaxstyle.h"

namespace {

// schemeDocuments() compares this list as a whole, so a style that is missing, added, doubled or
// moved in one of the six documents fails the test. A new style has to go into each document at
// the same place as here.
QStringList const kStyleNames {"Text",
                               "Link",
                               "Selection",
                               "LineNumber",
                               "SearchResult",
                               "SearchScope",
                               "Parentheses",
                               "ParenthesesMismatch",
                               "AutoComplete",
                               "CurrentLine",
                               "CurrentLineNumber",
                               "Occurrences",
                               "Occurrences.Unused",
                               "Occurrences.Rename",
                               "Number",
                               "String",
                               "Type",
                               "Local",
                               "Global",
                               "Field",
                               "Static",
                               "VirtualMethod",
                               "Function",
                               "Keyword",
                               "PrimitiveType",
                               "Operator",
                               "Overloaded Operator",
                               "Preprocessor",
                               "Label",
                               "Comment",
                               "Doxygen.Comment",
                               "Doxygen.Tag",
                               "VisualWhitespace",
                               "QmlLocalId",
                               "QmlExternalId",
                               "QmlTypeId",
                               "QmlRootObjectProperty",
                               "QmlScopeObjectProperty",
                               "QmlExternalObjectProperty",
                               "JsScopeVar",
                               "JsImportVar",
                               "JsGlobalVar",
                               "QmlStateName",
                               "Binding",
                               "DisabledCode",
                               "AddedLine",
                               "RemovedLine",
                               "DiffFile",
                               "DiffLocation",
                               "DiffFileLine",
                               "DiffContextLine",
                               "DiffSourceLine",
                               "DiffSourceChar",
                               "DiffDestLine",
                               "DiffDestChar",
                               "LogChangeLine",
                               "Warning",
                               "WarningContext",
                               "Error",
                               "ErrorContext",
                               "Declaration",
                               "FunctionDefinition",
                               "OutputArgument"};

// The index ties three tables together: the scheme names in schemeDocuments_data() and the six
// values of each row in usedStyles_data() follow this order. A file moved here without them would
// be compared with the values of another scheme.
QString const kFiles[] = {"default.xml", "light.xml",           "dark.xml",
                          "dracula.xml", "solarized-light.xml", "solarized-dark.xml"};

// Returns an empty string when the file cannot be opened, so a wrong path shows up as a failed
// check in the calling test.
QString readResource(QString const& path)
{
    ensureCodeEditorResources();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Wraps style elements in a small but complete scheme document, so a test writes only the elements
// it is about. The argument is inserted as it is and must already be valid XML.
QString schemeDocument(QString const& styles)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<style-scheme version=\"1.0\" name=\"T\">")
        + styles + QStringLiteral("</style-scheme>");
}

} // namespace

// The first tests check the built-in documents; the others feed small or cut documents to the
// reader to pin down its rules. Each scheme is local to its test, except the shared one used in
// the last slot.
class TestSyntaxStyle : public QObject {
    Q_OBJECT

private slots:
    void schemeDocuments_data();
    void schemeDocuments();
    void usedStyles_data();
    void usedStyles();
    void keywordOfLight();
    void onlyTrueSwitchesOn_data();
    void onlyTrueSwitchesOn();
    void underlineStyles_data();
    void underlineStyles();
    void underlineColorAlone();
    void laterStyleWins();
    void secondDocumentAddsAndReplaces();
    void truncatedDocumentKeepsStyles();
    void missingNameIsEmptyName();
    void defaultStyleIsSharedAndLoadedOnce();
};

void TestSyntaxStyle::schemeDocuments_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    // Paired by index with kFiles: "solarized-light.xml" at index 4 must carry the name "Solarized
    // Light".
    QString const names[] = {"Default", "Light", "Dark", "Dracula", "Solarized Light", "Solarized Dark"};
    for (int i = 0; i < 6; ++i)
        QTest::newRow(qPrintable(kFiles[i])) << kFiles[i] << names[i];
}

// Each scheme is a well-formed document with the 63 styles in one order.
void TestSyntaxStyle::schemeDocuments()
{
    QFETCH(QString, file);
    QFETCH(QString, name);
    QString const text = readResource(QStringLiteral(":/themes/") + file);
    // An XML declaration is valid only at the very start, so nothing may come before it. This
    // check also stops the test if the resource could not be read.
    QVERIFY(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")));

    // The document is first read without SyntaxStyle, because a lookup by name would hide the
    // order of the styles and any that occur twice.
    QXmlStreamReader reader(text);
    QStringList styles;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"style")
            styles << reader.attributes().value(QLatin1String("name")).toString();
    }
    // atEnd() also becomes true on an error, so the loop ends either way and the error has to be
    // asked for separately.
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    QCOMPARE(styles, kStyleNames);

    // The same text now goes through the real reader, which must accept it and take the name from
    // the document.
    SyntaxStyle style;
    QVERIFY(style.load(text));
    QVERIFY(style.isLoaded());
    QCOMPARE(style.name(), name);
}

void TestSyntaxStyle::usedStyles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("foreground");
    QTest::addColumn<QString>("background");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");

    // Per style, one text per scheme in the order of kFiles: "f <colour>",
    // "b <colour>", "bold", "italic", separated by ", ".
    struct Row {
        // One style with its values; the position in the array selects the scheme, so values[2]
        // belongs to "dark.xml".
        char const* style;
        char const* values[6];
    };
    // What a text leaves out must be absent from the format too. "b #BBDDFF" for "Selection" in
    // "light.xml" means no foreground, not bold and not italic.
    Row const rows[] = {
        {"Text",
         {"f #000000, b #ffffff", "f black, b #f8f8f8", "f white, b #222222", "f #f8f8f2, b #282a36",
          "f #657b83, b #eee8d5", "f #839496, b #073642"}},
        {"Selection", {"f #eff0f1, b #3daee9", "b #BBDDFF", "b #440044", "b #44475a", "b #a0b800", "b #363862"}},
        {"LineNumber", {"f #6272a4", "f gray", "f gray", "f #6272a4", "f #93a1a1", "f #586e75"}},
        {"CurrentLineNumber", {"f #808080, bold", "f black", "f white", "f #f8f8f2", "f #657b83", "f #839496"}},
        {"CurrentLine",
         {"b #eeeeee", "f #000000, b #dddddd", "f #000000, b #2a2a2a", "f #000000, b #383b4c", "f #000000, b #e6e0cf",
          "f #000000, b #00232d"}},
        {"Parentheses",
         {"f #ff0000, b #b4eeb4", "f black, bold", "f white, bold", "f #f8f8f2, bold", "f #657b83, bold",
          "f #839496, bold"}},
        {"Occurrences",
         {"b #b4b4b4", "f #000000, b #191919", "f #000000, b #e6e6e6", "f #000000, b #f8f8f2", "f #000000, b #586e75",
          "f #000000, b #93a1a1"}},
        {"Keyword",
         {"f #808000", "f #4444ff, bold", "f #bbbb00, bold", "f #ff79c6, bold", "f #d33682, bold", "f #d33682, bold"}},
        {"String", {"f #008000", "f #ff0000", "f #99bbff", "f #f1fa8c", "f #b58900", "f #b58900"}},
        {"Number", {"f #000080", "f #bb0000", "f #dd5555", "f #bd93f9", "f #f45a1a", "f #6c71c4"}},
        {"Comment",
         {"f #008000", "f gray, bold", "f gray, bold", "f #6272a4, bold", "f #93a1a1, bold", "f #586e75, bold"}},
        {"Type", {"f #800080", "f #008822", "f #008822", "f #7ce4fb", "f #586e75", "f #93a1a1"}},
        {"Function", {"f #00677c, b #ffffff", "f #008822", "f #008822", "f #50fa7b", "f #b58900", "f #b58900"}},
        {"PrimitiveType",
         {"f #808000", "f #008822, italic", "f #008822, italic", "f #7ce4fb, italic", "f #586e75, italic",
          "f #93a1a1, italic"}},
    };
    for (Row const& row : rows) {
        for (int i = 0; i < 6; ++i) {
            // Declared inside the loop so that each scheme starts from empty; otherwise a
            // foreground or a bold from the scheme before would leak into the next row.
            QString foreground;
            QString background;
            bool bold = false;
            bool italic = false;
            // "f #808080, bold" splits into "f #808080" and "bold", which give the foreground
            // "#808080" and a set bold flag.
            for (QString const& part : QString::fromLatin1(row.values[i]).split(QStringLiteral(", "))) {
                // The space in the prefix matters: with "b" alone, the part "bold" would be taken
                // for a background. mid(2) then drops the letter and the space.
                if (part.startsWith(QLatin1String("f ")))
                    foreground = part.mid(2);
                else if (part.startsWith(QLatin1String("b ")))
                    background = part.mid(2);
                else if (part == u"bold")
                    bold = true;
                else if (part == u"italic")
                    italic = true;
            }
            // The fourteen styles in six schemes make 84 rows, named like "Keyword dark.xml", so a
            // failure names both the style and the file.
            QTest::addRow("%s %s", row.style, qPrintable(kFiles[i]))
                << kFiles[i] << QString::fromLatin1(row.style) << foreground << background << bold << italic;
        }
    }
}

// The fourteen styles the editor reads, in every scheme; no other attribute.
void TestSyntaxStyle::usedStyles()
{
    QFETCH(QString, file);
    QFETCH(QString, style);
    QFETCH(QString, foreground);
    QFETCH(QString, background);
    QFETCH(bool, bold);
    QFETCH(bool, italic);

    SyntaxStyle scheme;
    QVERIFY(scheme.load(readResource(QStringLiteral(":/themes/") + file)));
    QTextCharFormat const format = scheme.getFormat(style);

    // Counts the properties the row allows. The comparison at the end then finds an attribute that
    // the table does not mention, such as an underline.
    int expectedProperties = 0;
    if (foreground.isEmpty()) {
        // The property is asked for, not the colour: foreground() returns a default brush when
        // nothing is set, which would not show whether the scheme wrote one.
        QVERIFY(!format.hasProperty(QTextFormat::ForegroundBrush));
    } else {
        ++expectedProperties;
        // Takes names such as "gray" as well as "#rrggbb", the two notations used in the table.
        QColor const color = QColor::fromString(foreground);
        // A misspelt colour in the table gives an invalid colour and is caught here, before it is
        // compared.
        QVERIFY(color.isValid());
        // A default brush has no pattern and would paint nothing, so the colour alone is not
        // enough.
        QCOMPARE(format.foreground().style(), Qt::SolidPattern);
        QCOMPARE(format.foreground().color(), color);
    }
    if (background.isEmpty()) {
        QVERIFY(!format.hasProperty(QTextFormat::BackgroundBrush));
    } else {
        ++expectedProperties;
        QColor const color = QColor::fromString(background);
        QVERIFY(color.isValid());
        QCOMPARE(format.background().style(), Qt::SolidPattern);
        QCOMPARE(format.background().color(), color);
    }
    // Works in both directions: a bold row must have a weight, and any other row must not have
    // one, not even the normal weight.
    QCOMPARE(format.hasProperty(QTextFormat::FontWeight), bold);
    if (bold) {
        ++expectedProperties;
        // 700 is the value of QFont::Bold in Qt 6.
        QCOMPARE(format.fontWeight(), 700);
    }
    QCOMPARE(format.hasProperty(QTextFormat::FontItalic), italic);
    if (italic) {
        ++expectedProperties;
        QVERIFY(format.fontItalic());
    }
    // For "CurrentLineNumber" in "default.xml" the row allows a foreground and a weight, so
    // exactly 2 properties must be there.
    QCOMPARE(format.properties().size(), expectedProperties);
}

void TestSyntaxStyle::keywordOfLight()
{
    SyntaxStyle scheme;
    QVERIFY(scheme.load(readResource(QStringLiteral(":/themes/light.xml"))));
    QTextCharFormat const keyword = scheme.getFormat(QStringLiteral("Keyword"));
    QCOMPARE(keyword.foreground().color(), QColor(0x44, 0x44, 0xff));
    QCOMPARE(keyword.fontWeight(), 700);
    // Names are case-sensitive.
    QVERIFY(scheme.getFormat(QStringLiteral("keyword")).properties().isEmpty());
    // An unknown name is no error; it gives a format without properties, which changes nothing
    // when applied.
    QVERIFY(scheme.getFormat(QStringLiteral("NoSuchStyle")).properties().isEmpty());
}

// Only the exact text "true" switches an attribute on. Other spellings are not errors: the
// document still loads and the attribute counts as off.
void TestSyntaxStyle::onlyTrueSwitchesOn_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("on");
    QTest::newRow("true") << "true" << true;
    QTest::newRow("True") << "True" << false;
    QTest::newRow("1") << "1" << false;
    QTest::newRow("yes") << "yes" << false;
    QTest::newRow("empty") << "" << false;
}

void TestSyntaxStyle::onlyTrueSwitchesOn()
{
    QFETCH(QString, value);
    QFETCH(bool, on);
    SyntaxStyle scheme;
    // Both elements contain the marker %1, and one arg() call replaces both, so bold and italic
    // are tested with the same value.
    QVERIFY(scheme.load(
        schemeDocument(QStringLiteral("<style name=\"B\" bold=\"%1\"/><style name=\"I\" italic=\"%1\"/>").arg(value))));
    QTextCharFormat const bold = scheme.getFormat(QStringLiteral("B"));
    QTextCharFormat const italic = scheme.getFormat(QStringLiteral("I"));
    // Off means that the property is not stored at all, rather than stored as false. The format
    // then leaves the weight of the surrounding text alone when it is merged.
    QCOMPARE(bold.hasProperty(QTextFormat::FontWeight), on);
    QCOMPARE(bold.fontWeight() == QFont::Bold, on);
    QCOMPARE(italic.hasProperty(QTextFormat::FontItalic), on);
    // An unset italic reads as false, so this comparison holds for the rows that are off as well.
    QCOMPARE(italic.fontItalic(), on);
}

void TestSyntaxStyle::underlineStyles_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("style");
    // The enum value travels as an int to match the column type; the test converts the format's
    // value in the same way.
    QTest::newRow("SingleUnderline") << "SingleUnderline" << int(QTextCharFormat::SingleUnderline);
    QTest::newRow("DashUnderline") << "DashUnderline" << int(QTextCharFormat::DashUnderline);
    QTest::newRow("DotLine") << "DotLine" << int(QTextCharFormat::DotLine);
    QTest::newRow("DashDotLine") << "DashDotLine" << int(QTextCharFormat::DashDotLine);
    QTest::newRow("DashDotDotLine") << "DashDotDotLine" << int(QTextCharFormat::DashDotDotLine);
    QTest::newRow("WaveUnderline") << "WaveUnderline" << int(QTextCharFormat::WaveUnderline);
    QTest::newRow("SpellCheckUnderline") << "SpellCheckUnderline" << int(QTextCharFormat::SpellCheckUnderline);
    // Names are compared whole and with their case: neither the shortened "Wave" nor
    // "singleunderline" is recognised. Both fall back to no underline, and the document still
    // loads.
    QTest::newRow("Wave") << "Wave" << int(QTextCharFormat::NoUnderline);
    QTest::newRow("lower case") << "singleunderline" << int(QTextCharFormat::NoUnderline);
}

void TestSyntaxStyle::underlineStyles()
{
    QFETCH(QString, value);
    QFETCH(int, style);
    SyntaxStyle scheme;
    QVERIFY(scheme.load(schemeDocument(QStringLiteral("<style name=\"U\" underlineStyle=\"%1\"/>").arg(value))));
    QTextCharFormat const format = scheme.getFormat(QStringLiteral("U"));
    QCOMPARE(int(format.underlineStyle()), style);
}

void TestSyntaxStyle::underlineColorAlone()
{
    SyntaxStyle scheme;
    QVERIFY(scheme.load(schemeDocument(QStringLiteral("<style name=\"U\" underlineColor=\"#ff0000\"/>"))));
    QTextCharFormat const format = scheme.getFormat(QStringLiteral("U"));
    // Without an underline style the colour is dropped: the format stays empty, and the load
    // succeeds all the same.
    QVERIFY(format.properties().isEmpty());
    QVERIFY(!format.underlineColor().isValid());
}

// Two elements with one name do not add up: the later one replaces the complete format.
void TestSyntaxStyle::laterStyleWins()
{
    SyntaxStyle scheme;
    QVERIFY(scheme.load(schemeDocument(QStringLiteral("<style name=\"S\" foreground=\"#111111\" bold=\"true\"/>"
                                                      "<style name=\"S\" background=\"#222222\"/>"))));
    QTextCharFormat const format = scheme.getFormat(QStringLiteral("S"));
    QCOMPARE(format.background().color(), QColor(0x22, 0x22, 0x22));
    // The foreground and the weight come only from the first element. If the two were merged, both
    // would still be here.
    QVERIFY(!format.hasProperty(QTextFormat::ForegroundBrush));
    QVERIFY(!format.hasProperty(QTextFormat::FontWeight));
}

// Loads three documents into one scheme. A load replaces the styles it names and leaves the
// others, so "Extra", which only the second document has, must survive the third.
void TestSyntaxStyle::secondDocumentAddsAndReplaces()
{
    SyntaxStyle scheme;
    QVERIFY(scheme.load(readResource(QStringLiteral(":/themes/light.xml"))));
    QVERIFY(scheme.load(schemeDocument(QStringLiteral("<style name=\"Extra\" italic=\"true\"/>"))));
    QVERIFY(scheme.load(readResource(QStringLiteral(":/themes/dark.xml"))));
    // The name follows the document loaded last.
    QCOMPARE(scheme.name(), QStringLiteral("Dark"));
    // "Keyword" was #4444ff after the light scheme, so this yellow shows that the dark scheme has
    // replaced it.
    QCOMPARE(scheme.getFormat(QStringLiteral("Keyword")).foreground().color(), QColor(0xbb, 0xbb, 0x00));
    QCOMPARE(scheme.getFormat(QStringLiteral("Text")).background().color(), QColor(0x22, 0x22, 0x22));
    // Formats are never cleared.
    QVERIFY(scheme.getFormat(QStringLiteral("Extra")).fontItalic());
}

void TestSyntaxStyle::truncatedDocumentKeepsStyles()
{
    QString const text = readResource(QStringLiteral(":/themes/light.xml"));
    // Cutting just before "String" leaves whole elements in front of the cut. "Number" comes
    // directly before "String" in the documents, so it is the last style read.
    qsizetype const cut = text.indexOf(QLatin1String("<style name=\"String\""));
    // A missing element would give -1, and left(-1) returns the whole text, so the test would no
    // longer be cut at all.
    QVERIFY(cut > 0);
    SyntaxStyle scheme;
    // The root element is never closed, so the load reports failure.
    QVERIFY(!scheme.load(text.left(cut)));
    QVERIFY(!scheme.isLoaded());
    // The name stands in the opening tag and was read before the end was reached.
    QCOMPARE(scheme.name(), QStringLiteral("Light"));
    // Styles are stored as they are read, not once the document is complete, so a failed load
    // still changes the scheme.
    QCOMPARE(scheme.getFormat(QStringLiteral("Number")).foreground().color(), QColor(0xbb, 0x00, 0x00));
    QVERIFY(scheme.getFormat(QStringLiteral("String")).properties().isEmpty());

    // A whole document afterwards loads.
    QVERIFY(scheme.load(text));
    // The loaded flag describes the latest load; the earlier failure does not stick.
    QVERIFY(scheme.isLoaded());
    QCOMPARE(scheme.getFormat(QStringLiteral("String")).foreground().color(), QColor(0xff, 0x00, 0x00));
}

// A style without "name" is stored under the empty name; an element counts
// wherever it stands.
void TestSyntaxStyle::missingNameIsEmptyName()
{
    SyntaxStyle scheme;
    QVERIFY(scheme.load(QStringLiteral("<a><b><style foreground=\"#010203\"/></b></a>")));
    QCOMPARE(scheme.getFormat(QString()).foreground().color(), QColor(1, 2, 3));
    // None of these elements gives the scheme a name, and the load succeeds without one.
    QVERIFY(scheme.name().isEmpty());
}

void TestSyntaxStyle::defaultStyleIsSharedAndLoadedOnce()
{
    SyntaxStyle* const first = SyntaxStyle::defaultStyle();
    QVERIFY(first);
    QVERIFY(first->isLoaded());
    QCOMPARE(first->name(), QStringLiteral("Default"));
    // No QObject parent owns the shared style, so it does not go away with some editor or window
    // that uses it.
    QVERIFY(!first->parent());
    // Checks the starting value, so that the change made below can be told apart from it.
    QCOMPARE(first->getFormat(QStringLiteral("Text")).background().color(), QColor(Qt::white));

    // Changed after the first call: a second load of the document would
    // bring the white background back.
    QVERIFY(first->load(schemeDocument(QStringLiteral("<style name=\"Text\" background=\"#123456\"/>"))));
    SyntaxStyle* const second = SyntaxStyle::defaultStyle();
    // The pointer is compared, not the contents: callers share one object, and a change made
    // through one of them is seen by the others.
    QCOMPARE(second, first);
    QCOMPARE(second->getFormat(QStringLiteral("Text")).background().color(), QColor(0x12, 0x34, 0x56));

    // The object lives on after this test, so the original document is loaded again; its "Text"
    // style replaces the changed one.
    QVERIFY(first->load(readResource(QStringLiteral(":/themes/default.xml"))));
}

// Qt Test runs the slots in the order of their declaration, so the test that changes the shared
// default style comes last.
QTEST_MAIN(TestSyntaxStyle)
#include "tst_syntaxstyle.moc"
