// Conversions between JSON or XML documents and delimited tables: imports
// compared with the CSV text they save, exports with golden documents, and
// round trips.

#include <atomic>
#include <memory>

#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QXmlStreamReader>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "addresslimit.h"
#include "conversion.h"
#include "conversionworker.h"
#include "memoryguard.h"
#include "peakresident.h"
#include "tablemodel.h"
#include "testutil.h"

namespace {

// A table of the given rows (row 0 the headers), as a temporary table that
// no view shows.
std::unique_ptr<TableModel> makeTable(QList<QStringList> const& rows)
{
    // The result is owned by the caller through the unique_ptr. Tests pass the export a bare
    // reference or pointer to it, so the table has to outlive the conversion that reads it.
    auto model = std::make_unique<TableModel>(false);
    // The longest row sets the width, so rows may be ragged: {{"a", "b"}, {"1"}} makes two
    // columns, and an empty list makes a table of no rows and no columns.
    qsizetype columns = 0;
    for (QStringList const& row : rows)
        columns = qMax(columns, row.size());
    // Raised only while the table is filled and lowered again before it is handed back, so a test
    // gets the model in its ordinary state.
    model->suppressLayoutSignals = true;
    // The grid gets its full size before a cell is set, since index() below is asked for places
    // inside it.
    model->insertRows(0, int(rows.size()));
    model->insertColumns(0, int(columns));
    for (qsizetype r = 0; r < rows.size(); ++r) {
        // Runs to the row's own length, not to the table's width. The cells a short row does not
        // reach stay as insertColumns() left them.
        for (qsizetype c = 0; c < rows[r].size(); ++c)
            model->setDataDirectly(model->index(int(r), int(c)), rows[r][c]);
    }
    model->suppressLayoutSignals = false;
    return model;
}

// Wraps text that is already decoded, so no file is read and no byte encoding takes part. This is
// why the XML rows can declare any encoding and still expect the same cells.
NonTableFile source(FileType type, QString const& text)
{
    NonTableFile file;
    file.file_type = type;
    file.contents = text;
    return file;
}

} // namespace

// Hands the worker's results over to the test's thread, where a signal spy
// may record them.
class ResultRelay : public QObject {
    Q_OBJECT

signals:
    // The generation is the number given to the start call. It comes back with the result, so a
    // receiver can tell which conversion has ended.
    void finishedSignal(quint64 generation, ConversionResult result);
};

// A conversion worker on a thread of its own, its end signal relayed to
// `finished` on the test's thread; the thread is stopped by stop().
struct WorkerOnThread {
    // The struct keeps no handle on the shared flag, so a test decides at construction whether its
    // conversions find themselves canceled. With true the flag is up before the first one starts.
    explicit WorkerOnThread(bool canceled)
        : worker(new ConversionWorker(std::make_shared<bool>(canceled), std::make_shared<QMutex>()))
    {
        // The worker is created without a parent because Qt does not move an object that has one
        // to another thread.
        worker->moveToThread(&thread);
        // The worker is deleted by way of its own thread once that thread has finished, so the
        // pointer must not be used after stop().
        QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
        thread.start();
        // The relay belongs to the thread that built this struct. A signal emitted on the worker's
        // thread therefore reaches it as a queued call, delivered only while the test's thread
        // runs its event loop.
        QObject::connect(worker, &ConversionWorker::conversionFinishedSignal, &relay, &ResultRelay::finishedSignal);
    }
    // Ends the event loop and gives the thread ten seconds to finish; false means it is still
    // running. It must be called before the struct is destroyed, because Qt ends the program when
    // a running QThread is destroyed.
    bool stop()
    {
        thread.quit();
        return thread.wait(10000);
    }

    QThread thread;
    ConversionWorker* worker;
    ResultRelay relay;
    // Declared after the relay it listens to: members are built in order of declaration and
    // destroyed in reverse, so the spy never outlasts its relay.
    QSignalSpy finished {&relay, &ResultRelay::finishedSignal};
};

// Qt Test calls the private slots in the order declared, and a slot with a matching _data slot
// once for each row that one adds. The tests share one folder and reuse file names in it, so each
// has to remove or overwrite what an earlier one left.
class TestConversion : public QObject {
    Q_OBJECT

private slots:
    // Runs before the other slots. If the folder could not be made the check fails, and Qt Test
    // then runs none of the tests.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void jsonImport_data();
    void jsonImport();
    void xmlImport_data();
    void xmlImport();
    void importSaveFormat();
    void importEncoding();
    void importSyntaxErrorWritesNothing_data();
    void importSyntaxErrorWritesNothing();
    void importXmlErrorPlace();
    void importFailedSave();
    void deepNesting_data();
    void deepNesting();

    void jsonExport_data();
    void jsonExport();
    void xmlExport_data();
    void xmlExport();
    void exportReadsFullText();
    void exportFailedWriteKeepsFile();
    void xmlTextFunctions();

    void xmlCatalogRoundTrip();
    void jsonRandomRoundTrip();

    void workerThread();
    void workerCancel();
    void outOfMemoryWritesNothing_data();
    void outOfMemoryWritesNothing();
    void importThatCannotFitIsRefused_data();
    void importThatCannotFitIsRefused();
    void exportThatCannotFitIsRefused_data();
    void exportThatCannotFitIsRefused();
    void exportRecordListIsWeighedAsItGrows_data();
    void exportRecordListIsWeighedAsItGrows();
    void exportWeighsWhatItTakes_data();
    void exportWeighsWhatItTakes();

private:
    // Only joins the name to the folder; nothing is created. Names with folders that do not exist
    // are used on purpose to make a save fail.
    QString path(QString const& name) const { return m_dir.filePath(name); }
    QByteArray import(FileType type, QString const& text, bool preserve, ConversionResult* result = nullptr);
    QByteArray exportTable(FileType type, TableModel const& model, LineEndingType line_ending);

    // Removed with its contents when the test object is destroyed, so no test has to clean up its
    // files.
    QTemporaryDir m_dir;
};

// Imports into a fixed file and returns its bytes. The file of an earlier call is removed first,
// so an old table cannot pass for the new one. An import that writes nothing gives an empty array,
// so a caller that must tell failure from an empty table asks for the result too.
QByteArray TestConversion::import(FileType type, QString const& text, bool preserve, ConversionResult* result)
{
    QString const out = path(QStringLiteral("import.csv"));
    QFile::remove(out);
    ConversionResult const r = Conversion().convertToTable(source(type, text), out, ExtensionData(), preserve);
    if (result)
        *result = r;
    return TestUtil::readFile(out);
}

// Counterpart of import() for exports, again with the old file removed first. QVERIFY returns
// without a value and cannot be used in a function that returns bytes, so a failure is only
// printed here and shows up when the caller compares the bytes.
QByteArray TestConversion::exportTable(FileType type, TableModel const& model, LineEndingType line_ending)
{
    QString const out = path(type == FileType::JSON ? QStringLiteral("export.json") : QStringLiteral("export.xml"));
    QFile::remove(out);
    ConversionResult const result = Conversion().convertFromTable(type, model, line_ending, out);
    if (!result.success)
        qWarning() << result.error;
    return TestUtil::readFile(out);
}

// ---- JSON import ------------------------------------------------------------------

void TestConversion::jsonImport_data()
{
    // With preserve set, the table gains a column for the place of each record in the document:
    // its header is the path of their parent with a slash at the end, its cells the key or index
    // under that parent.
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("preserve");
    QTest::addColumn<QByteArray>("csv");

    // The two objects are the records. The array is spread over numbered columns, and columns
    // stand in the order first met, so name, seen only in the second record, comes last.
    QString const example = R"([{"id": 1, "tags": ["a", "b"]}, {"id": 2, "name": "x"}])";
    QTest::newRow("example") << example << false << QByteArray("id,tags/0,tags/1,name\n1,a,b,\n2,,,x\n");
    QTest::newRow("example, structure") << example << true
                                        << QByteArray("/,id,tags/0,tags/1,name\n0,1,a,b,\n1,2,,,x\n");

    // Records 0 to 11 give ids of one and two digits. They must stay in numeric order: sorted as
    // text, 10 and 11 would come between 1 and 2.
    QString many = QStringLiteral("[");
    QByteArray manyCsv = "/,v\n";
    for (int k = 0; k < 12; ++k) {
        many += QStringLiteral("%1{\"v\": %2}").arg(k ? QStringLiteral(",") : QString()).arg(k * 10);
        manyCsv += QByteArray::number(k) + ',' + QByteArray::number(k * 10) + '\n';
    }
    many += u']';
    QTest::newRow("more than ten records") << many << true << manyCsv;

    // The root's two members are the records here, not the objects inside data, because meta holds
    // its value one level higher than they do. The whole array thus lands in a single row as 0/a
    // and 1/a.
    QTest::newRow("shared depth") << QStringLiteral(R"({"meta": {"x": 1}, "data": [{"a": 1}, {"a": 2}]})") << false
                                  << QByteArray("x,0/a,1/a\n1,,\n,1,2\n");
    QTest::newRow("shared depth, structure") << QStringLiteral(R"({"meta": {"x": 1}, "data": [{"a": 1}, {"a": 2}]})")
                                             << true << QByteArray("/,x,0/a,1/a\nmeta,1,,\ndata,,1,2\n");
    // The first record has no b, yet its row still needs the empty field: "1," and not "1".
    QTest::newRow("key first met late") << QStringLiteral(R"([{"a": 1}, {"a": 2, "b": 3}])") << false
                                        << QByteArray("a,b\n1,\n2,3\n");
    // The last of two equal keys wins, so the first record gives 2 and not 1, and no second column
    // is made.
    QTest::newRow("duplicate keys") << QStringLiteral(R"([{"a": 1, "a": 2}, {"a": 3}])") << false
                                    << QByteArray("a\n2\n3\n");
    // A column that holds nothing but null or empty strings in the records is left out altogether;
    // only c remains.
    QTest::newRow("null and empty strings")
        << QStringLiteral(R"([{"a": null, "b": "", "c": 1}, {"a": null, "b": "", "c": 2}])") << false
        << QByteArray("c\n1\n2\n");
    // Numbers are carried over as text. Read as floating point and printed again, 1.50 would lose
    // its zero and -2E+3 its form.
    QTest::newRow("numbers as written, booleans")
        << QStringLiteral(R"([{"n": 1.50, "e": -2E+3, "t": true}, {"n": 0, "e": 1e2, "t": false}])") << false
        << QByteArray("n,e,t\n1.50,-2E+3,true\n0,1e2,false\n");
    // The raw literal leaves the escapes for the JSON reader to decode. The decoded line break and
    // quote then oblige the CSV writer to quote both cells and to double the quote.
    QTest::newRow("escapes decoded") << QStringLiteral(R"([{"s": "a\nb"}, {"s": "q\"\\\/\u00e9\ud83d\ude00\t"}])")
                                     << false << QByteArray("s\n\"a\nb\"\n\"q\"\"\\/\xC3\xA9\xF0\x9F\x98\x80\t\"\n");
    // Half a surrogate pair is no character, so it becomes U+FFFD, the bytes EF BF BD, and the
    // text after it is kept.
    QTest::newRow("lone surrogate") << QStringLiteral(R"([{"s": "\ud800x"}, {"s": "y"}])") << false
                                    << QByteArray("s\n\xEF\xBF\xBDx\ny\n");
    QTest::newRow("escaped key") << QStringLiteral(R"([{"a\u0062": 1}, {"ab": 2}])") << false
                                 << QByteArray("ab\n1\n2\n");
    // Scalars have no key to name their column, so it is called value. The record's own key or
    // index appears only in the structure column.
    QTest::newRow("array of scalars") << QStringLiteral("[1, 2, 3]") << false << QByteArray("value\n1\n2\n3\n");
    QTest::newRow("array of scalars, structure")
        << QStringLiteral("[1, 2, 3]") << true << QByteArray("/,value\n0,1\n1,2\n2,3\n");
    QTest::newRow("object of scalars, structure")
        << QStringLiteral(R"({"a": 1, "b": "x"})") << true << QByteArray("/,value\na,1\nb,x\n");
    QTest::newRow("one scalar") << QStringLiteral("5") << false << QByteArray("value\n5\n");
    // Records of both kinds may be mixed: the scalar fills value, the object fills its own
    // columns, and each leaves the other's cells empty.
    QTest::newRow("scalar and object records")
        << QStringLiteral(R"([7, {"a": 1}])") << false << QByteArray("value,a\n7,\n,1\n");
    // The parent's path is written without a slash in front, d/rows/, while records directly under
    // the root have the header "/" alone.
    QTest::newRow("nested parent, structure")
        << QStringLiteral(R"({"d": {"rows": [{"a": 1}, {"a": 2}]}})") << true << QByteArray("d/rows/,a\n0,1\n1,2\n");
    // A text without any value is no syntax error. The import succeeds with no bytes to show, and
    // the same holds for the row of comments below.
    QTest::newRow("empty text") << QString() << false << QByteArray();
    QTest::newRow("comments only") << QStringLiteral("  // nothing\n /* here */ ") << true << QByteArray();
    // Unlike an empty text, an empty array still yields a table, saved as two bare line ends.
    QTest::newRow("empty array") << QStringLiteral("[]") << false << QByteArray("\n\n");
}

void TestConversion::jsonImport()
{
    QFETCH(QString, json);
    QFETCH(bool, preserve);
    QFETCH(QByteArray, csv);
    ConversionResult result;
    // The bytes alone do not prove success, since a failed import gives an empty array just as an
    // empty document does. The result is therefore checked as well.
    QCOMPARE(import(FileType::JSON, json, preserve, &result), csv);
    QVERIFY2(result.success, qPrintable(result.error));
}

// ---- XML import ----------------------------------------------------------------------

namespace {

// Shared by the import rows and the round trip. The two books have different children, which
// leaves gaps in the table, and the root's attribute belongs to no record.
QString const catalog = QStringLiteral(R"(<?xml version="1.0"?>
<catalog version="2">
  <book>
    <title>A</title>
    <author>X</author>
    <author>Y</author>
  </book>
  <book>
    <title>B</title>
    <price cur="EUR">5</price>
  </book>
</catalog>
)");

} // namespace

void TestConversion::xmlImport_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("preserve");
    QTest::addColumn<QByteArray>("csv");

    // Column names begin with the record's element. Children are numbered among siblings of their
    // own name, and an underscore at the end marks an attribute. An attribute comes before its
    // element's text, so price/0/cur_ precedes price/0. The catalog's version is dropped, as it
    // lies outside the records.
    QTest::newRow("catalog") << catalog << false
                             << QByteArray("book/title/0,book/author/0,book/author/1,book/price/0/cur_,book/price/0\n"
                                           "A,X,Y,,\nB,,,EUR,5\n");
    // With the structure kept, an attribute of an ancestor gets a column in front and a row of its
    // own, here 2 with six empty cells. The cells under catalog/ stay empty because the element
    // names already say what each record is.
    QTest::newRow("catalog, structure")
        << catalog << true
        << QByteArray("catalog/version_,catalog/,book/title/0,book/author/0,book/author/1,book/price/0/cur_,"
                      "book/price/0\n2,,,,,,\n,,A,X,Y,,\n,,B,,,EUR,5\n");
    QTest::newRow("records of two names")
        << QStringLiteral("<r><a><x>1</x></a><b><x>2</x></b></r>") << false << QByteArray("a/x/0,b/x/0\n1,\n,2\n");
    // Prefixes are dropped from elements and attributes alike, p:id becoming id_, and the
    // namespace declaration makes no column.
    QTest::newRow("namespace prefixes") << QStringLiteral(R"(<r xmlns:p="urn:p"><p:item p:id="1"><p:v>a</p:v></p:item>)"
                                                          R"(<p:item p:id="2"><p:v>b</p:v></p:item></r>)")
                                        << false << QByteArray("item/id_,item/v/0\n1,a\n2,b\n");
    // Pieces of text on both sides of a child are joined, x and y to xy. Spaces around a text that
    // has other characters are kept, as " z " shows.
    QTest::newRow("text around an empty element")
        << QStringLiteral("<r><rec><a>x<b/>y</a></rec><rec><a> z </a></rec></r>") << false
        << QByteArray("rec/a/0\nxy\n z \n");
    // Text of white space alone and an attribute without a value count as nothing, so neither a/0
    // nor its k_ gets a column.
    QTest::newRow("whitespace texts and empty attributes")
        << QStringLiteral("<r><rec><a k=\"\">  \n </a><b>1</b></rec><rec><b>2</b></rec></r>") << false
        << QByteArray("rec/b/0\n1\n2\n");
    QTest::newRow("entities and CDATA") << QStringLiteral(
        "<r><rec><a>1 &amp; 2</a></rec><rec><a><![CDATA[<x>]]></a></rec></r>")
                                        << false << QByteArray("rec/a/0\n1 & 2\n<x>\n");
    // Without children the root itself is the record, and its column has the bare name with no
    // number.
    QTest::newRow("single element") << QStringLiteral("<a>t</a>") << false << QByteArray("a\nt\n");
    QTest::newRow("single element, structure") << QStringLiteral("<a>t</a>") << true << QByteArray("/,a\n,t\n");
    QTest::newRow("records with text") << QStringLiteral("<root><item>1</item><item>2</item></root>") << false
                                       << QByteArray("item\n1\n2\n");
    QTest::newRow("records with text, structure")
        << QStringLiteral("<root><item>1</item><item>2</item></root>") << true << QByteArray("root/,item\n,1\n,2\n");
    QTest::newRow("records with attributes") << QStringLiteral(R"(<items><item id="1"/><item id="2" n="x"/></items>)")
                                             << false << QByteArray("item/id_,item/n_\n1,\n2,x\n");
    // An element's columns come in the order attributes, children, own text, although t stands
    // after the child here. The empty second e is still a record and gets its row of empty cells.
    QTest::newRow("deeper attribute and text order") << QStringLiteral(R"(<r><e><p a="1"><q>x</q>t</p></e><e/></r>)")
                                                     << false << QByteArray("e/p/0/a_,e/p/0/q/0,e/p/0\n1,x,t\n,,\n");
    // Text of an ancestor has a column behind those of the records, where its attributes would go
    // in front, but its row still comes first.
    QTest::newRow("ancestor text comes last") << QStringLiteral("<r>top<e><v>1</v></e><e><v>2</v></e></r>") << true
                                              << QByteArray("r/,e/v/0,r\n,,top\n,1,\n,2,\n");
    // The reference is passed over without an error: the first cell is empty and the document is
    // imported all the same.
    QTest::newRow("external entity not fetched")
        << QStringLiteral("<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/hostname\">]><r><a>&x;</a><a>1</a></r>")
        << false << QByteArray("a\n\n1\n");
    // Siblings of many names, each numbered among those of its own name.
    QString manyNames = QStringLiteral("<r><e>");
    QByteArray manyHeader;
    QByteArray manyRow;
    for (int k = 0; k < 20; ++k) {
        manyNames += QStringLiteral("<c%1>%1</c%1>").arg(k);
        manyHeader += "e/c" + QByteArray::number(k) + "/0,";
        manyRow += QByteArray::number(k) + ',';
    }
    // The second c0 and c19 get the number 1 and add two columns at the end, making 22. The second
    // record fills only c3: three commas before its x, eighteen after it.
    manyNames += QStringLiteral("<c0>a</c0><c19>b</c19></e><e><c3>x</c3></e></r>");
    QTest::newRow("many child names") << manyNames << false
                                      << QByteArray(manyHeader + "e/c0/1,e/c19/1\n" + manyRow + "a,b\n,,,x"
                                                    + QByteArray(18, ',') + "\n");
    QTest::newRow("empty text") << QString() << false << QByteArray();
    QTest::newRow("comment only") << QStringLiteral("<!-- nothing -->") << false << QByteArray();
    // The document is text already: a declared encoding changes nothing,
    // an unknown one included.
    QTest::newRow("declared UTF-8") << QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><r><a>\u00e9</a><a>\U0001F600</a></r>")
                                    << false << QByteArray("a\n\xC3\xA9\n\xF0\x9F\x98\x80\n");
    QTest::newRow("declared Latin-1") << QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><a>\u00e9</a><a>x</a></r>")
                                      << false << QByteArray("a\n\xC3\xA9\nx\n");
    QTest::newRow("declared unknown encoding")
        << QStringLiteral("<?xml version=\"1.0\" encoding=\"x-none\"?><r><a>1</a><a>2</a></r>") << false
        << QByteArray("a\n1\n2\n");
    // The mark is still in the text as U+FEFF. It must not count as content before the root
    // element, nor appear in a cell.
    QTest::newRow("byte order mark") << QStringLiteral("\uFEFF<r><a>1</a><a>2</a></r>") << false
                                     << QByteArray("a\n1\n2\n");
    // Texts longer than the pieces the reader is handed, with characters of
    // two UTF-16 units and of several UTF-8 bytes across every boundary.
    QString longText;
    // The piece is four UTF-16 units and seven UTF-8 bytes long, so each text comes to 120,000
    // units or 210,000 bytes. The second one also has a leading space, which must survive.
    for (int k = 0; k < 30000; ++k)
        longText += QStringLiteral("\u00e9\U0001F600x");
    QByteArray longUtf8 = longText.toUtf8();
    QTest::newRow("long texts") << QStringLiteral("<r><a>%1</a><a> %1</a></r>").arg(longText) << false
                                << QByteArray("a\n" + longUtf8 + "\n " + longUtf8 + "\n");
}

void TestConversion::xmlImport()
{
    QFETCH(QString, xml);
    QFETCH(bool, preserve);
    QFETCH(QByteArray, csv);
    ConversionResult result;
    QCOMPARE(import(FileType::XML, xml, preserve, &result), csv);
    QVERIFY2(result.success, qPrintable(result.error));
}

void TestConversion::importSaveFormat()
{
    ExtensionData params;
    // The delimiter is given by name and written as the character. With tabs between the cells
    // "x,y" needs no quotes, and the missing b of the second record leaves a tab at the end of its
    // line.
    params.save_delimiter = QStringLiteral("tab");
    params.line_ending = LineEndingType::WINDOWS;
    QString const out = path(QStringLiteral("format.tsv"));
    ConversionResult const result = Conversion().convertToTable(
        source(FileType::JSON, QStringLiteral(R"([{"a": "x,y", "b": 1}, {"a": "z"}])")), out, params, false);
    QVERIFY(result.success);
    QCOMPARE(TestUtil::readFile(out), QByteArray("a\tb\r\nx,y\t1\r\nz\t\r\n"));
}

void TestConversion::importEncoding()
{
    ExtensionData params;
    // In this encoding the letter is the single byte E9, where UTF-8 would take the two bytes C3
    // A9.
    params.encoding = EncodingType::ISO_8859_1;
    QString const out = path(QStringLiteral("latin1.csv"));
    ConversionResult result = Conversion().convertToTable(
        source(FileType::JSON, QStringLiteral("[{\"a\": \"\u00e9\"}, {\"a\": \"x\"}]")), out, params, false);
    QVERIFY2(result.success, qPrintable(result.error));
    QCOMPARE(TestUtil::readFile(out), QByteArray("a\n\xE9\nx\n"));

    // A character the encoding cannot hold is refused, not lost.
    QVERIFY(TestUtil::writeFile(out, "old"));
    result = Conversion().convertToTable(source(FileType::XML, QStringLiteral("<r><a>\u4e2d</a><a>x</a></r>")), out,
                                         params, false);
    QVERIFY(!result.success);
    QVERIFY(!result.error.isEmpty());
    QCOMPARE(TestUtil::readFile(out), QByteArray("old"));
}

void TestConversion::importSyntaxErrorWritesNothing_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    // The fragment the message has to contain. Mostly it names the line alone, so these rows do
    // not depend on how columns are counted.
    QTest::addColumn<QString>("where");

    QTest::newRow("json") << int(FileType::JSON) << QStringLiteral("[{\"a\": 1},\n {\"a\": 2,, }]")
                          << QStringLiteral("line 2, column");
    QTest::newRow("xml missing end tag") << int(FileType::XML) << QStringLiteral("<r>\n<a>1</a>\n<a>2</r>")
                                         << QStringLiteral("line 3, column");
    QString laughs = QStringLiteral("<!DOCTYPE r [<!ENTITY a0 \"ha\">");
    for (int k = 1; k < 12; ++k)
        laughs += QStringLiteral("<!ENTITY a%1 \"&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;\">").arg(k).arg(k - 1);
    laughs += QStringLiteral("]>\n<r><e>&a11;</e><e>x</e></r>");
    QTest::newRow("xml entity expansion limit") << int(FileType::XML) << laughs << QStringLiteral("line 2");
    // A prefix that no declaration covers is an error of the document; it is not taken as part of
    // a plain name.
    QTest::newRow("xml undeclared prefix")
        << int(FileType::XML) << QStringLiteral("<r><p:a>1</p:a><p:a>2</p:a></r>") << QStringLiteral("line 1");
    // Text without any element is an error, in contrast to a text that is empty or holds only a
    // comment, which imports as an empty table.
    QTest::newRow("xml shorter than a tag") << int(FileType::XML) << QStringLiteral("ab") << QStringLiteral("line 1");
    // XML 1.0 does not allow the character NUL, so the text must be refused as a whole and not be
    // cut short at it.
    QTest::newRow("xml NUL after the first character")
        << int(FileType::XML) << QStringLiteral("<") + QChar(0) + QStringLiteral("r><a>1</a><a>2</a></r>")
        << QStringLiteral("line 1");
}

// An error is reported where the reader finds it in the whole text, also far
// past the first piece of the document.
void TestConversion::importXmlErrorPlace()
{
    QString text = QStringLiteral("<r>\n");
    for (int k = 0; k < 5000; ++k)
        text += QStringLiteral("<a>\u00e9\U0001F600</a>\n");
    text += QStringLiteral("<a>2</r>");
    // A plain reader over the whole text supplies the expected place and message. It also reports
    // atEnd() after an error, so the loop stops there.
    QXmlStreamReader reader(text);
    while (!reader.atEnd())
        reader.readNext();
    QVERIFY(reader.hasError());
    QCOMPARE(reader.lineNumber(), 5002);
    ConversionResult result;
    QCOMPARE(import(FileType::XML, text, false, &result), QByteArray());
    QVERIFY(!result.success);
    // The whole message is compared, column and reader's wording included, so the import has to
    // count just as a reader that sees the text in one piece.
    QCOMPARE(result.error,
             QStringLiteral("The XML document has an error at line %1, column %2: %3")
                 .arg(reader.lineNumber())
                 .arg(reader.columnNumber())
                 .arg(reader.errorString()));
}

void TestConversion::importSyntaxErrorWritesNothing()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(QString, where);
    // The file holds old content beforehand, so an import that emptied or replaced it before it
    // knew of the error would be noticed.
    QString const out = path(QStringLiteral("broken.csv"));
    QVERIFY(TestUtil::writeFile(out, "old"));
    ConversionResult const result =
        Conversion().convertToTable(source(FileType(type), text), out, ExtensionData(), false);
    QVERIFY(!result.success);
    QVERIFY2(result.error.contains(where), qPrintable(result.error));
    QCOMPARE(TestUtil::readFile(out), QByteArray("old"));
}

void TestConversion::importFailedSave()
{
    // The folders in the path do not exist and must not be made. The document itself is sound, so
    // the failure can only come from the save, and it has to carry a message without being taken
    // for a cancel.
    QString const out = path(QStringLiteral("missing/folder/table.csv"));
    ConversionResult const result = Conversion().convertToTable(
        source(FileType::XML, QStringLiteral("<r><a>1</a><a>2</a></r>")), out, ExtensionData(), false);
    QVERIFY(!result.success);
    QVERIFY(!result.canceled);
    QVERIFY(!result.error.isEmpty());
    QVERIFY(!QFile::exists(out));
}

void TestConversion::deepNesting_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("levels");
    QTest::addColumn<bool>("withText");
    QTest::addColumn<bool>("refused");

    int const json = int(FileType::JSON);
    int const xml = int(FileType::XML);
    // The limit is tested from both sides, 1,000 taken and 1,001 refused. The far deeper rows
    // check that a refusal still comes back as an ordinary result at depths where recursion could
    // use up the stack.
    QTest::newRow("JSON at the limit") << json << 1000 << false << false;
    QTest::newRow("JSON one past the limit") << json << 1001 << false << true;
    QTest::newRow("JSON 200,000 deep") << json << 200000 << false << true;
    QTest::newRow("XML at the limit") << xml << 1000 << true << false;
    QTest::newRow("XML one past the limit") << xml << 1001 << true << true;
    QTest::newRow("XML 100,000 deep, empty") << xml << 100000 << false << true;
    QTest::newRow("XML 100,000 deep, with text") << xml << 100000 << true << true;
}

// Both readers take documents nested up to 1,000 deep; a deeper one is
// refused with a message that says so and names the limit, and nothing is
// written.
void TestConversion::deepNesting()
{
    QFETCH(int, type);
    QFETCH(int, levels);
    QFETCH(bool, withText);
    QFETCH(bool, refused);

    QString text;
    if (type == int(FileType::JSON)) {
        // Three levels would be "[[[]]]": brackets only, without a value, so the accepted JSON row
        // checks success and no cell.
        text = QString(levels, u'[') + QString(levels, u']');
    } else {
        // A level takes seven characters, three for the start tag and four for the end tag; eight
        // leaves room for the single x.
        text.reserve(levels * 8);
        for (int k = 0; k < levels; ++k)
            text += QStringLiteral("<e>");
        if (withText)
            text += u'x';
        for (int k = 0; k < levels; ++k)
            text += QStringLiteral("</e>");
    }
    ConversionResult result;
    QByteArray const written = import(FileType(type), text, false, &result);
    if (!refused) {
        QVERIFY2(result.success, qPrintable(result.error));
        if (type == int(FileType::XML)) // one element per depth: the deepest is the only record
            QCOMPARE(written, QByteArray("e\nx\n"));
        return;
    }
    // A refusal for depth is a plain failure with its own wording. It must not read as a syntax
    // error, because the document is well formed.
    QVERIFY(!result.success);
    QVERIFY(!result.canceled);
    QVERIFY2(result.error.contains(QStringLiteral("nested too deeply")), qPrintable(result.error));
    QVERIFY2(result.error.contains(QStringLiteral("1000")), qPrintable(result.error));
    QVERIFY2(!result.error.contains(QStringLiteral("syntax error")), qPrintable(result.error));
    // This is the file import() writes to and removes beforehand, so its absence shows that the
    // refused document left nothing behind.
    QVERIFY(!QFile::exists(path(QStringLiteral("import.csv"))));
}

// ---- JSON export ------------------------------------------------------------------------

void TestConversion::jsonExport_data()
{
    QTest::addColumn<QList<QStringList>>("table");
    QTest::addColumn<int>("lineEnding");
    QTest::addColumn<QByteArray>("json");

    // The import's first example turned round. Empty cells are left out, so the first record has
    // no name and the second no tags, and nothing follows the closing bracket, not even a line
    // end.
    QList<QStringList> const example {{"id", "tags/0", "tags/1", "name"}, {"1", "a", "b", ""}, {"2", "", "", "x"}};
    QByteArray const exampleJson = "[\n"
                                   "    {\n"
                                   "        \"id\" : 1,\n"
                                   "        \"tags\" : [\n"
                                   "            \"a\",\n"
                                   "            \"b\"\n"
                                   "        ]\n"
                                   "    },\n"
                                   "    {\n"
                                   "        \"id\" : 2,\n"
                                   "        \"name\" : \"x\"\n"
                                   "    }\n"
                                   "]";
    QTest::newRow("example") << example << int(LineEndingType::UNIX) << exampleJson;
    // No value in the example contains a line break, so replacing them all changes only the line
    // ends between the tokens.
    QByteArray crlf = exampleJson;
    crlf.replace("\n", "\r\n");
    QTest::newRow("example, CR LF") << example << int(LineEndingType::WINDOWS) << crlf;
    // A table with headers alone and one with no rows at all both give an empty array, so the
    // document is valid JSON in either case.
    QTest::newRow("no data rows") << QList<QStringList> {{"a", "b"}} << int(LineEndingType::UNIX) << QByteArray("[\n]");
    QTest::newRow("no rows") << QList<QStringList> {} << int(LineEndingType::UNIX) << QByteArray("[\n]");
    // Numbers make an array only if they run from 0 without a gap. With 1 missing, 0 and 2 become
    // keys of an object.
    QTest::newRow("0 and 2 make an object")
        << QList<QStringList> {{"0", "2"}, {"a", "b"}} << int(LineEndingType::UNIX)
        << QByteArray("[\n    {\n        \"0\" : \"a\",\n        \"2\" : \"b\"\n    }\n]");
    // The set {0, 1} is complete, so this is an array, but the elements follow the columns: "a"
    // from column 1 comes before "b" from column 0.
    QTest::newRow("1 and 0 make an array in column order")
        << QList<QStringList> {{"1", "0"}, {"a", "b"}} << int(LineEndingType::UNIX)
        << QByteArray("[\n    [\n        \"a\",\n        \"b\"\n    ]\n]");
    // The name a cannot hold both a scalar and an object. The first column keeps it, and the value
    // of a/b is left out.
    QTest::newRow("a then a/b") << QList<QStringList> {{"a", "a/b"}, {"1", "2"}} << int(LineEndingType::UNIX)
                                << QByteArray("[\n    {\n        \"a\" : 1\n    }\n]");
    // Only text that is itself a JSON number, or exactly true or null, goes unquoted. A leading
    // zero, a plus sign, a bare dot at either end and an exponent without digits are not allowed
    // in JSON numbers, so those cells become strings.
    QTest::newRow("value types") << QList<QStringList> {{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"},
                                                        {"1.50", "True", "true", "null", "007", "+1", ".5", "5.",
                                                         "-0.5e+3", "1e"}}
                                 << int(LineEndingType::UNIX)
                                 << QByteArray("[\n    {\n"
                                               "        \"a\" : 1.50,\n"
                                               "        \"b\" : \"True\",\n"
                                               "        \"c\" : true,\n"
                                               "        \"d\" : null,\n"
                                               "        \"e\" : \"007\",\n"
                                               "        \"f\" : \"+1\",\n"
                                               "        \"g\" : \".5\",\n"
                                               "        \"h\" : \"5.\",\n"
                                               "        \"i\" : -0.5e+3,\n"
                                               "        \"j\" : \"1e\"\n"
                                               "    }\n]");
    // A header with a slash at its end names the parent of the records, and its cells are their
    // ids. Empty ids are counted from 0, which makes the parent an array.
    QTest::newRow("structure column with empty ids")
        << QList<QStringList> {{"data/", "x"}, {"", "1"}, {"", "2"}} << int(LineEndingType::UNIX)
        << QByteArray("{\n    \"data\" : [\n        {\n            \"x\" : 1\n        },\n"
                      "        {\n            \"x\" : 2\n        }\n    ]\n}");
    // An empty id continues from the integer above it, 1 being followed by 2. As the ids do not
    // start at 0, the parent becomes an object with the ids as keys.
    QTest::newRow("structure ids go on from an integer")
        << QList<QStringList> {{"d/", "x"}, {"1", "a"}, {"", "b"}} << int(LineEndingType::UNIX)
        << QByteArray("{\n    \"d\" : {\n        \"1\" : {\n            \"x\" : \"a\"\n        },\n"
                      "        \"2\" : {\n            \"x\" : \"b\"\n        }\n    }\n}");
    // A column in front of the structure column belongs to the ancestors. The first data row gives
    // only the version and makes no record; the underscore of the attribute is dropped in JSON.
    QTest::newRow("ancestor attribute")
        << QList<QStringList> {{"version_", "data/", "x"}, {"2", "", ""}, {"", "", "1"}} << int(LineEndingType::UNIX)
        << QByteArray("{\n    \"version\" : 2,\n    \"data\" : [\n        {\n            \"x\" : 1\n        }\n"
                      "    ]\n}");
    // The header "/" stands for records directly under the root, so the array gets no name around
    // it and the ids leave no member in the records.
    QTest::newRow("slash alone is plain")
        << QList<QStringList> {{"/", "a"}, {"0", "1"}, {"1", "2"}} << int(LineEndingType::UNIX)
        << QByteArray("[\n    {\n        \"a\" : 1\n    },\n    {\n        \"a\" : 2\n    }\n]");
    // A column without a header has no key to be written under, so "z" is ignored. That leaves its
    // row empty, and an empty row makes no record.
    QTest::newRow("empty row and empty header")
        << QList<QStringList> {{"a", ""}, {"", "z"}, {"1", ""}} << int(LineEndingType::UNIX)
        << QByteArray("[\n    {\n        \"a\" : 1\n    }\n]");
    QTest::newRow("escapes") << QList<QStringList> {{"k\"ey"}, {QStringLiteral("q\"\\\n\t\x01\u00e9")}}
                             << int(LineEndingType::UNIX)
                             << QByteArray(
                                    "[\n    {\n        \"k\\\"ey\" : \"q\\\"\\\\\\n\\t\\u0001\xC3\xA9\"\n    }\n]");
}

void TestConversion::jsonExport()
{
    QFETCH(QList<QStringList>, table);
    QFETCH(int, lineEnding);
    QFETCH(QByteArray, json);
    auto const model = makeTable(table);
    QCOMPARE(exportTable(FileType::JSON, *model, LineEndingType(lineEnding)), json);
}

// ---- XML export ---------------------------------------------------------------------------

void TestConversion::xmlExport_data()
{
    QTest::addColumn<QList<QStringList>>("table");
    QTest::addColumn<int>("lineEnding");
    QTest::addColumn<QByteArray>("xml");

    QByteArray const declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // Attributes belong in the start tag, so id_ is written first though it is the last column.
    // Numbered columns become repeated elements without their numbers, and without a structure
    // column the names root and record are supplied.
    QList<QStringList> const example {{"title", "author/0", "author/1", "id_"}, {"A", "X", "Y", "7"}};
    QByteArray const exampleXml = declaration
        + "<root>\n"
          "    <record id=\"7\">\n"
          "        <title>A</title>\n"
          "        <author>X</author>\n"
          "        <author>Y</author>\n"
          "    </record>\n"
          "</root>\n";
    QTest::newRow("example") << example << int(LineEndingType::UNIX) << exampleXml;
    QByteArray crlf = exampleXml;
    crlf.replace("\n", "\r\n");
    QTest::newRow("example, CR LF") << example << int(LineEndingType::WINDOWS) << crlf;
    // Without a value to write even the root element is left out, and the declaration is the whole
    // document. The next row shows that a record of empty cells counts for nothing too.
    QTest::newRow("declaration alone") << QList<QStringList> {{"a", "b"}} << int(LineEndingType::UNIX) << declaration;
    QTest::newRow("empty cells only") << QList<QStringList> {{"a", "b_"}, {"", ""}} << int(LineEndingType::UNIX)
                                      << declaration;
    // An unnumbered author after author/0 and author/1 is a further element of that name; it
    // neither replaces nor extends one of them.
    QTest::newRow("third author group") << QList<QStringList> {{"author/0", "author/1", "author"}, {"X", "Y", "Z"}}
                                        << int(LineEndingType::UNIX)
                                        << declaration
            + "<root>\n    <record>\n        <author>X</author>\n        <author>Y</author>\n"
              "        <author>Z</author>\n    </record>\n</root>\n";
    // Quotes are escaped only in the attribute, where they could end the value; in element text
    // they stay as they are.
    QTest::newRow("escapes") << QList<QStringList> {{"t", "a_"}, {"1 & <2> \"'", "\"q\" & 'a' <>"}}
                             << int(LineEndingType::UNIX)
                             << declaration
            + "<root>\n    <record a=\"&quot;q&quot; &amp; &apos;a&apos; &lt;&gt;\">\n"
              "        <t>1 &amp; &lt;2&gt; \"'</t>\n    </record>\n</root>\n";
    // Blank segments vanish, the space inside a name becomes a hyphen, and characters a name
    // cannot hold are replaced, so the column comes out as my-col/_x-.
    QTest::newRow("sanitized header") << QList<QStringList> {{" / my col / (x) "}, {"v"}} << int(LineEndingType::UNIX)
                                      << declaration
            + "<root>\n    <record>\n        <my-col>\n            <_x->v</_x->\n        </my-col>\n"
              "    </record>\n</root>\n";
    // Nothing of this header is left to name an element, so its column is dropped, value and all.
    QTest::newRow("spaces only header") << QList<QStringList> {{"   ", "a"}, {"v", "w"}} << int(LineEndingType::UNIX)
                                        << declaration
            + "<root>\n    <record>\n        <a>w</a>\n    </record>\n</root>\n";
    // An empty attribute is omitted instead of being written as name="". A record without children
    // still gets a start and an end tag, not the short form.
    QTest::newRow("attributes only") << QList<QStringList> {{"id_", "name_"}, {"1", "a"}, {"2", ""}}
                                     << int(LineEndingType::UNIX)
                                     << declaration
            + "<root>\n    <record id=\"1\" name=\"a\"></record>\n    <record id=\"2\"></record>\n</root>\n";
    // An element is written for the sake of its attribute alone, even though no column gives it
    // text.
    QTest::newRow("attribute of an element without text")
        << QList<QStringList> {{"p/cur_", "t"}, {"EUR", "x"}} << int(LineEndingType::UNIX)
        << declaration
            + "<root>\n    <record>\n        <p cur=\"EUR\"></p>\n        <t>x</t>\n    </record>\n</root>\n";
    // The writer has to look ahead: a/y_ comes after b, but its value must already stand in the
    // start tag of a, which the first column opens. The same goes for id_ and the record.
    QTest::newRow("attribute column away from its element")
        << QList<QStringList> {{"a/x", "b", "a/y_", "id_"}, {"1", "2", "3", "4"}} << int(LineEndingType::UNIX)
        << declaration
            + "<root>\n    <record id=\"4\">\n        <a y=\"3\">\n            <x>1</x>\n        </a>\n"
              "        <b>2</b>\n    </record>\n</root>\n";
    // XML names may not begin with a digit or a dot, so an underscore is put in front, in
    // attribute names as well as element names.
    QTest::newRow("names beginning with a digit or dot")
        << QList<QStringList> {{"1st", ".x", "a/2b_"}, {"v", "w", "z"}} << int(LineEndingType::UNIX)
        << declaration
            + "<root>\n    <record>\n        <_1st>v</_1st>\n        <_.x>w</_.x>\n"
              "        <a _2b=\"z\"></a>\n    </record>\n</root>\n";
    // XML 1.0 has no way to write most control characters, not even as a reference, so each
    // becomes U+FFFD. The tab is allowed and stays.
    QTest::newRow("forbidden characters")
        << QList<QStringList> {{"t", "a_"}, {QStringLiteral("x\x01y\tz"), QStringLiteral("\x1f")}}
        << int(LineEndingType::UNIX)
        << declaration
            + "<root>\n    <record a=\"\xEF\xBF\xBD\">\n        <t>x\xEF\xBF\xBDy\tz</t>\n    </record>\n</root>\n";
    // A first segment of digits joins the record's numbered name, "record&0&0",
    // so each record number makes a group of its own; more rows than the
    // writer keeps paths of at once, and record numbers of two digits.
    QList<QStringList> numbered {{"0/x", "t"}};
    QByteArray numberedXml = declaration + "<root>\n";
    // Counted from 0, eleven rows are records 0 to 10, so the last number has two digits. Each row
    // gives two record elements, one for 0/x and one for t.
    for (int r = 1; r <= 11; ++r) {
        numbered.append({QStringLiteral("x%1").arg(r), QStringLiteral("t%1").arg(r)});
        numberedXml += "    <record>\n        <x>x" + QByteArray::number(r) + "</x>\n    </record>\n"
            + "    <record>\n        <t>t" + QByteArray::number(r) + "</t>\n    </record>\n";
    }
    numberedXml += "</root>\n";
    QTest::newRow("first segment of digits") << numbered << int(LineEndingType::UNIX) << numberedXml;
    // A name in the structure column becomes the element around the record's cells, with the usual
    // underscore before a digit. The parent, data, takes the place of root.
    QTest::newRow("structure with a name id")
        << QList<QStringList> {{"data/", "x"}, {"foo", "1"}, {"7up", "2"}} << int(LineEndingType::UNIX)
        << declaration
            + "<data>\n    <foo>\n        <x>1</x>\n    </foo>\n    <_7up>\n        <x>2</x>\n    </_7up>\n"
              "</data>\n";
}

void TestConversion::xmlExport()
{
    QFETCH(QList<QStringList>, table);
    QFETCH(int, lineEnding);
    QFETCH(QByteArray, xml);
    auto const model = makeTable(table);
    QCOMPARE(exportTable(FileType::XML, *model, LineEndingType(lineEnding)), xml);
}

void TestConversion::exportReadsFullText()
{
    // 5,003 characters with a marker at the end: if the export read a shortened form of the cell,
    // the marker would be missing.
    QString const longText = QString(5000, u'x') + QStringLiteral("end");
    auto const model = makeTable({{"a"}, {longText}});
    QByteArray const json = exportTable(FileType::JSON, *model, LineEndingType::UNIX);
    QVERIFY(json.contains(longText.toUtf8()));
    QByteArray const xml = exportTable(FileType::XML, *model, LineEndingType::UNIX);
    QVERIFY(xml.contains("<a>" + longText.toUtf8() + "</a>"));
}

void TestConversion::exportFailedWriteKeepsFile()
{
    auto const model = makeTable({{"a"}, {"1"}});
    ConversionResult result =
        Conversion().convertFromTable(FileType::JSON, *model, LineEndingType::UNIX, path("no/such/dir/x.json"));
    QVERIFY(!result.success);
    QVERIFY(!result.error.isEmpty());

    // A cancel leaves the old document as it was.
    QString const out = path(QStringLiteral("kept.json"));
    QVERIFY(TestUtil::writeFile(out, "old"));
    // The callback refuses to go on by returning false. Even this table of one record has to ask
    // it before the old document is replaced.
    result =
        Conversion().convertFromTable(FileType::XML, *model, LineEndingType::UNIX, out, [](float) { return false; });
    QVERIFY(result.canceled);
    QCOMPARE(TestUtil::readFile(out), QByteArray("old"));
}

void TestConversion::xmlTextFunctions()
{
    // These functions change the string in place. The opening parenthesis turns into an underscore
    // because it starts a name, the closing one into a hyphen because it does not.
    QString header = QStringLiteral(" / my col / (x) ");
    Conversion::sanitizeXmlHeader(header);
    QCOMPARE(header, QStringLiteral("my-col/_x-"));
    // A segment made of digits alone is a position and stays as it is, where a name such as 2b
    // would get an underscore.
    header = QStringLiteral("book/0/title");
    Conversion::sanitizeXmlHeader(header);
    QCOMPARE(header, QStringLiteral("book/0/title"));

    // Outer spaces go but the colon is kept, since it separates a prefix from its name.
    QString name = QStringLiteral(" p:id ");
    Conversion::sanitizeXmlAttributeName(name);
    QCOMPARE(name, QStringLiteral("p:id"));
    name = QStringLiteral("-a b");
    Conversion::sanitizeXmlAttributeName(name);
    QCOMPARE(name, QStringLiteral("_a-b"));

    // The value is taken as plain text, so an entity already in it is escaped again. Ampersands
    // must not be replaced after the other characters, or &quot; would turn into &amp;quot;.
    QString value = QStringLiteral("&amp;\"'<>");
    Conversion::sanitizeXmlAttributeValue(value);
    QCOMPARE(value, QStringLiteral("&amp;amp;&quot;&apos;&lt;&gt;"));
    value = QStringLiteral("a&<b>\"");
    Conversion::sanitizeXmlElementContents(value);
    QCOMPARE(value, QStringLiteral("a&amp;&lt;b&gt;\""));

    // A number is tied to the name before it, so author&1 is one segment that tells this author
    // from its siblings. Several numbers in a row are all tied, while "/1/x" has no name in front
    // of the 1 and stays unchanged.
    QCOMPARE(Conversion::modifyHeaderNumericalIndexes(QStringLiteral("root/record/0/author/1")),
             QStringLiteral("root/record&0/author&1"));
    QCOMPARE(Conversion::modifyHeaderNumericalIndexes(QStringLiteral("a/1/2")), QStringLiteral("a&1&2"));
    QCOMPARE(Conversion::modifyHeaderNumericalIndexes(QStringLiteral("/1/x")), QStringLiteral("/1/x"));
}

// ---- Round trips ----------------------------------------------------------------------------

void TestConversion::xmlCatalogRoundTrip()
{
    QString const csvPath = path(QStringLiteral("catalog.csv"));
    // The structure must be preserved here: without it the table would hold neither the root's
    // name nor its version, and the export would fall back on root and record.
    QVERIFY(Conversion().convertToTable(source(FileType::XML, catalog), csvPath, ExtensionData(), true).success);
    TableModel model(false);
    model.loadCSV(csvPath, false, false, QStringLiteral(","), QStringLiteral(","), EncodingType::UTF_8,
                  ParsingStandard::RFC_4180);
    // Equal in content to the source but not in bytes: the writer indents by four spaces and adds
    // an encoding to the declaration, so the result is compared with a text of its own.
    QByteArray const expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<catalog version=\"2\">\n"
                                "    <book>\n"
                                "        <title>A</title>\n"
                                "        <author>X</author>\n"
                                "        <author>Y</author>\n"
                                "    </book>\n"
                                "    <book>\n"
                                "        <title>B</title>\n"
                                "        <price cur=\"EUR\">5</price>\n"
                                "    </book>\n"
                                "</catalog>\n";
    QCOMPARE(exportTable(FileType::XML, model, LineEndingType::UNIX), expected);
}

void TestConversion::jsonRandomRoundTrip()
{
    // The fixed seed makes the same tables on each run, so a failing round can be repeated.
    QRandomGenerator random(20261214);
    QStringList const pieces {
        QStringLiteral("\""),   QStringLiteral("\\"),      QStringLiteral("\n"),
        QStringLiteral("\r\n"), QStringLiteral("&<>"),     QStringLiteral("\u00e9\u4e2d\U0001F600"),
        QStringLiteral("007"),  QStringLiteral(" "),       QStringLiteral("a"),
        QStringLiteral(","),    QStringLiteral("\t"),      QStringLiteral("1.50"),
        QStringLiteral("/"),    QStringLiteral("\\u0041"), QStringLiteral("true")};
    for (int round = 0; round < 20; ++round) {
        // bounded() leaves out its upper limit, so there are one to five columns and, below, two
        // to eight records.
        int const columns = 1 + random.bounded(5);
        // One record alone would not be the records' level when read back.
        int const rows = 2 + random.bounded(7);
        QList<QStringList> table;
        QStringList headers;
        for (int c = 0; c < columns; ++c)
            headers << QStringLiteral("c%1").arg(c);
        table << headers;
        for (int r = 0; r < rows; ++r) {
            QStringList row;
            for (int c = 0; c < columns; ++c) {
                QString cell;
                // About one cell in ten is a long run of a single letter, 4,096 to 4,195
                // characters.
                if (random.bounded(10) == 0) {
                    cell = QString(4096 + random.bounded(100), QChar(u'a' + random.bounded(26)));
                } else {
                    // Between none and three pieces. An empty cell is left out of the JSON, so it
                    // returns as an empty cell only because another row brings in its column.
                    int const count = random.bounded(4);
                    for (int k = 0; k < count; ++k)
                        cell += pieces[random.bounded(int(pieces.size()))];
                }
                // The first row names every column in order; no row is empty;
                // a cell "null" exports as null.
                if ((r == 0 || c == 0) && cell.isEmpty())
                    cell = QStringLiteral("x");
                if (cell == QLatin1String("null"))
                    cell = QStringLiteral("nul");
                row << cell;
            }
            table << row;
        }
        auto const model = makeTable(table);
        QString const original = path(QStringLiteral("original.csv"));
        // The model's own save is the reference. The way back ends in a CSV file as well, so the
        // two can be compared byte by byte with the same quoting on both sides.
        QVERIFY(model->saveCSV(original, false, false));
        QString const jsonPath = path(QStringLiteral("round.json"));
        QVERIFY(Conversion().convertFromTable(FileType::JSON, *model, LineEndingType::UNIX, jsonPath).success);
        QString const back = path(QStringLiteral("back.csv"));
        ConversionResult const result = Conversion().convertToTable(
            source(FileType::JSON, QString::fromUtf8(TestUtil::readFile(jsonPath))), back, ExtensionData(), false);
        QVERIFY2(result.success, qPrintable(result.error));
        QCOMPARE(TestUtil::readFile(back), TestUtil::readFile(original));
    }
}

// ---- Worker thread ---------------------------------------------------------------------------

void TestConversion::workerThread()
{
    WorkerOnThread run(false);
    ConversionWorker* const worker = run.worker;
    QSignalSpy& finished = run.finished;

    auto const model = makeTable({{"a", "b/0"}, {"1", "x"}, {"2", "y"}});
    QString const jsonPath = path(QStringLiteral("worker.json"));
    // The worker gets a bare pointer, so the table must stay alive and untouched until the end
    // signal has come.
    worker->startConvertFromTable(7, FileType::JSON, model.get(), LineEndingType::UNIX, jsonPath);
    // wait() runs the event loop that delivers the relayed signal. The queued signal cannot be
    // recorded before that, so a conversion that ends at once is not missed between the start and
    // this line.
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.last().at(0).toULongLong(), quint64(7));
    QVERIFY(finished.last().at(1).value<ConversionResult>().success);

    QString const csvPath = path(QStringLiteral("worker.csv"));
    // Reads back the document just exported, on the same worker. A new number, 8, shows that the
    // answer belongs to this start and not to the earlier one.
    worker->startConvertToTable(8, source(FileType::JSON, QString::fromUtf8(TestUtil::readFile(jsonPath))), csvPath,
                                ExtensionData(), false);
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.last().at(0).toULongLong(), quint64(8));
    QVERIFY(finished.last().at(1).value<ConversionResult>().success);
    QCOMPARE(TestUtil::readFile(csvPath), QByteArray("a,b/0\n1,x\n2,y\n"));

    QVERIFY(run.stop());
}

void TestConversion::workerCancel()
{
    WorkerOnThread run(true);
    ConversionWorker* const worker = run.worker;
    QSignalSpy& finished = run.finished;

    QString text = QStringLiteral("[");
    for (int k = 0; k < 20000; ++k)
        text += QStringLiteral("%1{\"a\": %2}").arg(k ? QStringLiteral(",") : QString()).arg(k);
    text += u']';
    QString const csvPath = path(QStringLiteral("canceled.csv"));
    worker->startConvertToTable(1, source(FileType::JSON, text), csvPath, ExtensionData(), false);
    // A canceled conversion still sends its end signal; without it the window that waits for the
    // result would never hear of the end.
    QVERIFY(finished.wait(10000));
    ConversionResult const result = finished.last().at(1).value<ConversionResult>();
    QVERIFY(result.canceled);
    QVERIFY(!QFile::exists(csvPath));

    QVERIFY(run.stop());
}

void TestConversion::outOfMemoryWritesNothing_data()
{
    QTest::addColumn<bool>("json");
    QTest::addColumn<bool>("import");
    // The imports run on the worker, as the import window runs them; the
    // exports on the calling thread, as the main window runs them.
    QTest::newRow("JSON import") << true << true;
    QTest::newRow("XML import") << false << true;
    QTest::newRow("JSON export") << true << false;
    QTest::newRow("XML export") << false << false;
}

void TestConversion::outOfMemoryWritesNothing()
{
    // One value larger than the memory the process may still map: the
    // conversion ends as a failure for want of memory, the file it would
    // write stays as it was, and the process goes on: the same conversion of
    // a short value is written.
    if (!AddressSpaceLimit::supported())
        QSKIP("The sanitizers cannot run under an address-space limit.");
    QFETCH(bool, json);
    QFETCH(bool, import);
    FileType const type = json ? FileType::JSON : FileType::XML;
    // 64 MiB, the room left for new mappings while the limit is in force.
    constexpr std::int64_t headroom = std::int64_t(64) << 20;
    QString const out = path(import     ? QStringLiteral("memory.csv")
                                 : json ? QStringLiteral("memory.json")
                                        : QStringLiteral("memory.xml"));
    QVERIFY(TestUtil::writeFile(out, "old"));

    WorkerOnThread run(false);
    ConversionWorker* const worker = run.worker;
    QSignalSpy& finished = run.finished;
    // The document or table made before the conversion runs.
    NonTableFile document;
    std::unique_ptr<TableModel> table;
    // The old table is released before the next one is made. The value is followed by a second
    // record because a lone one would not be taken for the level of the records.
    auto prepare = [&](QString const& value) {
        table.reset();
        if (!import)
            table = makeTable({{"a"}, {value}, {"1"}});
        else if (json)
            document = source(type, QStringLiteral("[{\"a\": \"%1\"}, {\"a\": 1}]").arg(value));
        else
            document = source(type, QStringLiteral("<r><a>%1</a><a>1</a></r>").arg(value));
    };
    // Used with and without the limit, so both runs take the same path. If no signal comes within
    // twenty seconds the import counts as a failure with its own message, which the later checks
    // then report.
    auto convert = [&] {
        if (!import)
            return Conversion().convertFromTable(type, *table, LineEndingType::UNIX, out);
        worker->startConvertToTable(1, document, out, ExtensionData(), false);
        return finished.wait(20000) ? finished.last().at(1).value<ConversionResult>()
                                    : ConversionResult::failure(QStringLiteral("no answer"));
    };
    // 96 Mi characters, or 192 MiB as UTF-16; even at one byte a character they exceed the 64 MiB
    // of room. The value is prepared before the limit is set, so only the conversion can run
    // short.
    prepare(QString(qsizetype(headroom * 3 / 2), u'k'));
    // Declared outside the block so that the limit is gone by the time the result is examined; the
    // checks need memory themselves.
    ConversionResult refused;
    {
        AddressSpaceLimit limit(headroom);
        QVERIFY(limit.active());
        refused = convert();
    }
    QVERIFY(!refused.success);
    QVERIFY(refused.out_of_memory);
    QVERIFY(!refused.canceled);
    QCOMPARE(TestUtil::readFile(out), QByteArray("old"));

    // Replaces the huge document or table. An import then runs on the worker that has just failed,
    // which shows that its thread survived.
    prepare(QStringLiteral("short"));
    ConversionResult const written = convert();
    QVERIFY2(written.success, qPrintable(written.error));
    QVERIFY(TestUtil::readFile(out).contains("short"));
    QVERIFY(run.stop());
}

void TestConversion::importThatCannotFitIsRefused_data()
{
    QTest::addColumn<bool>("json");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("value_length");
    // Many records: the document's tree or tokens outgrow the room as they
    // are read. Long values: the few records read fit, their table does not.
    QTest::newRow("JSON, many records") << true << 6000 << 1;
    QTest::newRow("JSON, long values") << true << 3 << 60000;
    QTest::newRow("XML, many records") << false << 6000 << 1;
    QTest::newRow("XML, long values") << false << 3 << 60000;
}

void TestConversion::importThatCannotFitIsRefused()
{
    // An import weighs itself against the memory the program can be given:
    // one that would not fit ends as a failure for want of memory and writes
    // nothing, rather than the system ending the program in a memory cgroup.
    // With room to spare the same document is written.
    QFETCH(bool, json);
    QFETCH(int, records);
    QFETCH(int, value_length);
    // Three values of 60,000 characters are 180,000 in all, well beyond the 64 KiB of room set
    // below.
    QString const value(value_length, u'v');
    QStringList parts;
    for (int i = 0; i < records; ++i) {
        parts << (json ? QStringLiteral("{\"a\": \"%1\", \"b\": %2}").arg(value).arg(i)
                       : QStringLiteral("<x><a>%1</a><b>%2</b></x>").arg(value).arg(i));
    }
    QString const text = json ? u'[' + parts.join(u',') + u']' : "<r>" + parts.join(QString()) + "</r>";
    QString const out = path(QStringLiteral("weighed.csv"));
    QVERIFY(TestUtil::writeFile(out, "old"));
    FileType const type = json ? FileType::JSON : FileType::XML;

    MemoryGuard::setAvailableBytesForTesting(64 * 1024);
    ConversionResult const refused = Conversion().convertToTable(source(type, text), out, ExtensionData(), false);
    // The setting is shared by the whole process, and a failed check returns from the test at
    // once. It is therefore put back to -1, the real measure, before the first check, or later
    // tests would run in the small room.
    MemoryGuard::setAvailableBytesForTesting(-1);
    QVERIFY(!refused.success);
    QVERIFY(refused.out_of_memory);
    // The flag alone gives the reason; the result brings no message text of its own.
    QVERIFY(refused.error.isEmpty());
    QCOMPARE(TestUtil::readFile(out), QByteArray("old"));

    ConversionResult const written = Conversion().convertToTable(source(type, text), out, ExtensionData(), false);
    QVERIFY2(written.success, qPrintable(written.error));
    // One line end for the header and one for each record; the values contain none.
    QCOMPARE(TestUtil::readFile(out).count('\n'), records + 1);
}

void TestConversion::exportThatCannotFitIsRefused_data()
{
    QTest::addColumn<bool>("json");
    QTest::addColumn<bool>("structure");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("id_length");
    QTest::addColumn<int>("room_mib");
    // Records numbered by the row, or by the ids of a structure column: the
    // list of records is refused before it is built. Long ids: the ids fit
    // and so would a list of short names, but the list with its copies of
    // the ids outgrows the room as it is built.
    QTest::newRow("JSON") << true << false << 6000 << 0 << 0;
    QTest::newRow("JSON, structure") << true << true << 6000 << 4 << 0;
    QTest::newRow("XML") << false << false << 6000 << 0 << 0;
    QTest::newRow("XML, structure") << false << true << 6000 << 4 << 0;
    // Ids of 1,001 to 1,004 characters come to about 16 MB at two bytes each, which fits the 50
    // MiB of this row. A room of 0 in the other rows stands for 64 KiB.
    QTest::newRow("XML, long ids") << false << true << 8192 << 1000 << 50;
}

void TestConversion::exportThatCannotFitIsRefused()
{
    // An export weighs the list of records it builds against the memory the
    // program can be given: one that would not fit ends as a failure for
    // want of memory and writes nothing, rather than the system ending the
    // program in a memory cgroup. With room to spare the same table is
    // written.
    QFETCH(bool, json);
    QFETCH(bool, structure);
    QFETCH(int, records);
    QFETCH(int, id_length);
    QFETCH(int, room_mib);
    QString const idText(id_length, u'x');
    QList<QStringList> rows;
    rows << (structure ? QStringList {QStringLiteral("r/"), QStringLiteral("k")} : QStringList {QStringLiteral("k")});
    for (int i = 0; i < records; ++i) {
        QString const value = QString::number(i);
        // The number at the end keeps the ids distinct, so no two rows name the same record.
        rows << (structure ? QStringList {idText + value, value} : QStringList {value});
    }
    auto const model = makeTable(rows);
    QString const out = path(json ? QStringLiteral("weighed.json") : QStringLiteral("weighed.xml"));
    QVERIFY(TestUtil::writeFile(out, "old"));
    FileType const type = json ? FileType::JSON : FileType::XML;

    MemoryGuard::setAvailableBytesForTesting(room_mib > 0 ? std::int64_t(room_mib) << 20 : 64 * 1024);
    ConversionResult const refused = Conversion().convertFromTable(type, *model, LineEndingType::UNIX, out);
    // Put back ahead of the checks, as a check that fails leaves the function.
    MemoryGuard::setAvailableBytesForTesting(-1);
    QVERIFY(!refused.success);
    QVERIFY(refused.out_of_memory);
    QVERIFY(refused.error.isEmpty());
    QCOMPARE(TestUtil::readFile(out), QByteArray("old"));

    ConversionResult const written = Conversion().convertFromTable(type, *model, LineEndingType::UNIX, out);
    QVERIFY2(written.success, qPrintable(written.error));
    // Each record writes k once. The pattern for XML is the start tag, which the end tag does not
    // match, and the ids of x and digits cannot match either.
    QCOMPARE(TestUtil::readFile(out).count(json ? "\"k\" : " : "<k>"), records);
}

void TestConversion::exportRecordListIsWeighedAsItGrows_data()
{
    QTest::addColumn<bool>("json");
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("id");
    // Ids of a thousand segments: about 17 KB a record in the JSON list,
    // some 70 MB in all, from a table of 2 KB ids. Long ids that are not
    // numbers: the XML list holds each as a name, some 34 MB in all.
    QTest::newRow("JSON, ids of many segments") << true << 4000 << QStringLiteral("a/").repeated(1000);
    QTest::newRow("XML, long ids") << false << 8000 << QString(4000, u'x');
}

void TestConversion::exportRecordListIsWeighedAsItGrows()
{
    // The list of records is weighed as it is built, not only before (by a
    // figure per record, which ids of this kind go far past) and after:
    // under a memory cgroup the system would end the program while the
    // list outgrew the room. It stops within a few megabytes of growth.
    QFETCH(bool, json);
    QFETCH(int, records);
    QFETCH(QString, id);
    QList<QStringList> rows;
    rows << QStringList {QStringLiteral("r/"), QStringLiteral("k")};
    // The ids differ only in their last segment or last digits, so each row is a record of its own
    // with the full length of the id.
    for (int i = 0; i < records; ++i)
        rows << QStringList {id + QString::number(i), QStringLiteral("v")};
    auto const model = makeTable(rows);
    rows.clear();
    QString const out = path(json ? QStringLiteral("growing.json") : QStringLiteral("growing.xml"));
    QVERIFY(TestUtil::writeFile(out, "old"));
    FileType const type = json ? FileType::JSON : FileType::XML;

    // Set up after the table and the old file, so the growth it reports starts with the export.
    PeakResident peak;
    if (!peak.active())
        QSKIP("The resident memory's high-water mark cannot be set back here, or tells nothing.");
    // Room for the figure per record with its margin, not for the list.
    MemoryGuard::setAvailableBytesForTesting(MemoryGuard::withMargin(std::int64_t(4) << 20));
    // Before the margin the room is 4 MiB, about 1,048 bytes for each of 4,000 records or 524 for
    // each of 8,000. The weighing in advance can pass with that, while the real records are many
    // times larger.
    ConversionResult const refused = Conversion().convertFromTable(type, *model, LineEndingType::UNIX, out);
    // Read straight after the export, before the checks below can add to the peak.
    std::int64_t const grown = peak.grownBytes();
    MemoryGuard::setAvailableBytesForTesting(-1);
    QVERIFY(!refused.success);
    QVERIFY(refused.out_of_memory);
    QCOMPARE(TestUtil::readFile(out), QByteArray("old"));
    // The shift binds tighter than the comparison, so the bound is 16 MiB: above the few megabytes
    // within which the export should stop, and far below the size of the full list.
    QVERIFY2(grown < std::int64_t(16) << 20, qPrintable(QString::number(grown)));
}

void TestConversion::exportWeighsWhatItTakes_data()
{
    QTest::addColumn<bool>("json");
    QTest::addColumn<int>("records");
    // Few records, where the document's output is much of what the export
    // takes, and four times as many.
    QTest::newRow("JSON, 20000 records") << true << 20000;
    QTest::newRow("JSON, 80000 records") << true << 80000;
    QTest::newRow("XML, 20000 records") << false << 20000;
    QTest::newRow("XML, 80000 records") << false << 80000;
}

void TestConversion::exportWeighsWhatItTakes()
{
    // The largest figure an export weighs covers what it then takes, and
    // not more than twice that: less would let it go on in a room it
    // outgrows, more would refuse what fits.
    QFETCH(bool, json);
    QFETCH(int, records);
    QList<QStringList> rows;
    rows << QStringList {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("city"),
                         QStringLiteral("amount")};
    for (int i = 0; i < records; ++i) {
        // Names repeat after 97 records and amounts after 1,000: record 150 gets 1050 % 1000 and
        // so 50.25. Ids and amounts are valid JSON numbers and go unquoted; the other two columns
        // are strings.
        rows << QStringList {QString::number(i), QStringLiteral("name %1").arg(i % 97), QStringLiteral("Lima"),
                             QString::number(i * 7 % 1000) + QStringLiteral(".25")};
    }
    auto const model = makeTable(rows);
    QString const out = path(json ? QStringLiteral("measured.json") : QStringLiteral("measured.xml"));
    FileType const type = json ? FileType::JSON : FileType::XML;
    // Once before the measure: what the first export in the process sets
    // up for good is no part of an export's growth.
    QVERIFY(Conversion().convertFromTable(type, *model, LineEndingType::UNIX, out).success);

    PeakResident peak;
    if (!peak.active())
        QSKIP("The resident memory's high-water mark cannot be set back here, or tells nothing.");
    // Recording covers only the measured export, so the largest figure cannot stem from the one
    // before it. Both readings are taken, and recording is switched off, ahead of the first check
    // that could leave the function.
    MemoryGuard::keepWeighingsForTesting(true);
    ConversionResult const written = Conversion().convertFromTable(type, *model, LineEndingType::UNIX, out);
    std::int64_t const grown = peak.grownBytes();
    std::int64_t const weighed = MemoryGuard::weighingsForTesting().largest;
    MemoryGuard::keepWeighingsForTesting(false);
    QVERIFY2(written.success, qPrintable(written.error));
    QString const seen = QStringLiteral("peak %1 KiB, weighed %2 KiB").arg(grown / 1024).arg(weighed / 1024);
    QVERIFY2(weighed >= grown, qPrintable(seen));
    // With a growth of 10 MiB, for example, the two checks accept a weighed figure from 10 to 20
    // MiB.
    QVERIFY2(weighed <= 2 * grown, qPrintable(seen));
}

// Supplies a main() with a core application and no GUI, which is enough for the event loop the
// signal spies wait in. The moc file is included below because the Q_OBJECT classes are defined in
// this source file and not in a header.
QTEST_GUILESS_MAIN(TestConversion)
#include "tst_conversion.moc"
