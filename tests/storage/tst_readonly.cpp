/*
 * Loads small hand-written tables and larger generated ones through ReadOnlyDataContainer and
 * checks the cells, checkpoints, signals and saved bytes that result. Where the expected values
 * are too many to list, one reader is held against another: the read-only table against the
 * editable one, the vector scan against the portable one, a CheckpointIndex against a plain list.
 * The generators draw from seeded random numbers, so a failing file comes back on the next run. A
 * container is first set up, then loaded by loadCSV, or by openCSV followed by indexCSV. Chunk
 * size, scan kind, line limits and the quit flag are set before that; view orders and the
 * delimiter and line end of a save can change afterwards.
 */
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "checkpointindex.h"
#include "readonlydatacontainer.h"
#include "stopmasks.h"
#include "storagetestutil.h"

using namespace StorageTest;

namespace {

// The container comes back set up but not loaded, so a test can still set the chunk size, the scan
// or the limits before it loads.
std::unique_ptr<ReadOnlyDataContainer> makeReadOnly(QString const& path, QString const& delimiter = ",",
                                                    EncodingType encoding = EncodingType::UTF_8,
                                                    ParsingStandard standard = ParsingStandard::RFC_4180)
{
    auto c = std::make_unique<ReadOnlyDataContainer>();
    c->setFilepath(path);
    // The first delimiter is the one the file is read with, the second the one a save writes. Both
    // start out equal; the save tests call setDelimiter again after the load to change the second
    // alone.
    c->setDelimiter(delimiter, delimiter);
    // This is the line end a save writes. It does not limit what is read: the chunk test loads a
    // CR LF file with this setting and still gets its three rows.
    c->setLineEnding(LineEndingType::UNIX);
    c->setEncoding(encoding);
    c->setParsingStandard(standard);
    return c;
}

// Removes enclosing quotes and undoubles the ones inside, when the text is a
// whole quoted field; for the cases where one container keeps quotes that the
// other removes.
QString unquoted(QString const& text)
{
    // A single quote character both starts and ends with a quote, so the length test comes first:
    // without it a lone quote would count as an enclosed field.
    if (text.size() < 2 || !text.startsWith(QLatin1Char('"')) || !text.endsWith(QLatin1Char('"')))
        return text;
    QString inner = text.mid(1, text.size() - 2);
    for (qsizetype i = 0; i < inner.size(); ++i) {
        // A quote that is not followed by a second one means the outer quotes do not enclose the
        // whole text. The text "a"b" has the inner part a"b, whose quote stands alone, so it is
        // returned as it came; "a""b" has a""b inside and becomes a"b.
        if (inner[i] == QLatin1Char('"') && (i + 1 >= inner.size() || inner[i + 1] != QLatin1Char('"')))
            return text;
        // Steps over the second quote of a pair, which would otherwise be looked at as the start
        // of a new pair.
        if (inner[i] == QLatin1Char('"'))
            ++i;
    }
    return inner.replace(QLatin1String("\"\""), QLatin1String("\""));
}

// A file of many rows of mostly plain fields of every length up to 40, with
// empty fields, quoted fields, fields that open with a quote, CR LF and RS
// line ends among them: long enough that the indexer's blocks of 64 bytes
// are whole, and cut across by windows of any size.
QByteArray longPlainTable(QRandomGenerator& rng, int rows)
{
    QByteArray text;
    for (int r = 0; r < rows; ++r) {
        // One to twelve fields, so rows differ in length and the readers have to fill up the short
        // ones with empty cells.
        int const fields = 1 + int(rng.bounded(12));
        for (int f = 0; f < fields; ++f) {
            if (f > 0)
                text += ',';
            // Three of the sixteen draws give a field holding a delimiter and doubled quotes, a
            // field holding a line feed, and an empty field. The other thirteen give plain text,
            // which keeps most blocks free of quotes.
            switch (rng.bounded(16)) {
            case 0:
                text += "\"q,\"\"x\"";
                break;
            case 1:
                text += "\"\nline\"";
                break;
            case 2:
                break; // empty
            default: {
                // Lengths run from 0 to 40, so a plain field can be empty as well. The letters
                // depend on row, field and position, which makes a cell taken from the wrong place
                // likely to differ.
                int const length = int(rng.bounded(41));
                for (int i = 0; i < length; ++i)
                    text += char('a' + (r + f + i) % 26);
                // When the length drawn was 0, this quote is the first byte of the field and opens
                // it instead of being text in it. What follows, delimiters and line ends included,
                // can then fall inside that field, so the table may have fewer rows than the loop
                // wrote.
                if (rng.bounded(20) == 0)
                    text += '"'; // a quote inside a plain field is text
                break;
            }
            }
        }
        // One row in twenty ends in CR LF and one in twenty in RS, on average; the rest end in LF.
        int const end = int(rng.bounded(20));
        text += end == 0 ? QByteArray("\r\n") : end == 1 ? QByteArray("\x1e") : QByteArray("\n");
    }
    return text;
}

// Rows of one to three short fields (several line ends in a block of 64
// bytes) among rows of up to 100 fields (several checkpoints in a block),
// with empty lines, empty fields, quoted fields, fields that open with a
// quote or hold one, and CR LF and RS line ends now and then.
QByteArray narrowAndWideTable(QRandomGenerator& rng, int rows, char delimiter)
{
    QByteArray text;
    for (int r = 0; r < rows; ++r) {
        // A quarter of the rows have 1 to 100 fields, the others 1 to 3. At one checkpoint per 25
        // fields a wide row of very short fields can hold several checkpoints within 64 bytes,
        // while narrow rows put several line ends there.
        int const fields = rng.bounded(4) == 0 ? 1 + int(rng.bounded(100)) : 1 + int(rng.bounded(3));
        for (int f = 0; f < fields; ++f) {
            if (f > 0)
                text += delimiter;
            switch (rng.bounded(24)) {
            case 0:
                // The delimiter inside the quotes is the table's own, so a scan that loses track
                // of the quotes finds one field too many here.
                text += QByteArray("\"a") + delimiter + "b\"";
                break;
            case 1:
                text += "\"x\"y"; // text after the closing quote
                break;
            case 2:
                text += "a\"b";
                break;
            default:
                // Zero to three letters. Zero gives an empty field, and an empty line when it is
                // the only field of its row.
                for (int i = int(rng.bounded(4)); i > 0; --i)
                    text += char('a' + rng.bounded(26));
                break;
            }
        }
        int const end = int(rng.bounded(40));
        text += end == 0 ? QByteArray("\r\n") : end == 1 ? QByteArray("\x1e") : QByteArray("\n");
    }
    return text;
}

QString randomTable(QRandomGenerator& rng, QString const& delimiter)
{
    // The pieces are joined without regard to whether the quotes match, so stray, unclosed and
    // doubled quotes turn up in any position. A CR and an LF drawn one after the other also form a
    // CR LF, and the ü takes more than one byte in each encoding that the differential test uses.
    static QStringList const pieces {QStringLiteral("a"),    QStringLiteral("bc"),  QStringLiteral("\""),
                                     QStringLiteral("\"\""), QStringLiteral("\r"),  QStringLiteral("\n"),
                                     QStringLiteral("\r\n"), QStringLiteral("ü"),   QStringLiteral(" "),
                                     QStringLiteral("\x1e"), QStringLiteral("x\"y")};
    QString text;
    // From 0 to 59 pieces. With 0 the text is empty, which the caller has to skip.
    int const units = int(rng.bounded(60));
    // About one piece in four is the delimiter, which gives rows of several fields even in short
    // texts.
    for (int i = 0; i < units; ++i)
        text += rng.bounded(4) == 0 ? delimiter : pieces[int(rng.bounded(pieces.size()))];
    return text;
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data has added,
// and once if there is no such slot. The tests write what they read, so they can run singly and in
// any order.
class TestReadOnly : public QObject {
    Q_OBJECT

private slots:
    void differential_data();
    void differential();
    void checkpoints();
    void missingCellsAndRagged();
    void values_data();
    void values();
    void viewOrders();
    void saveRewritesDelimitersAndLineEnds();
    void saveQuotesFieldsHoldingNewDelimiter();
    void unchangedSaveKeepsBytes_data();
    void unchangedSaveKeepsBytes();
    void transposedSave();
    void transposedSaveKeepsQuotedCells_data();
    void transposedSaveKeepsQuotedCells();
    void saveErrors();
    void fileRewrittenOutside();
    void emptyAndUnopenableFilesFinish();
    void progressReports();
    void cancelDuringCounting();
    void chunkBoundaries();
    void longFilesAgreeWithEditable_data();
    void longFilesAgreeWithEditable();
    void checkpointIndexAcrossChunks();
    void fastIndexAgreesWithPortable_data();
    void fastIndexAgreesWithPortable();
    void splitMarksAgree();
    void lineLimits_data();
    void lineLimits();

private:
    // One directory serves all tests and is removed with the object. File names must stay distinct
    // between tests: some tests rely on copy.csv, does-not-exist.csv and the directory missing/dir
    // not being there.
    QTemporaryDir m_dir;
    QString path(QString const& name) const { return m_dir.filePath(name); }
};

void TestReadOnly::differential_data()
{
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<int>("standard");
    QTest::addColumn<bool>("bom");
    // Four encodings, three delimiters, five standards and two mark settings give 120 rows. The
    // encodings cover one-, two- and four-byte units, and both byte orders for UTF-16.
    QList<EncodingType> const encodings {EncodingType::UTF_8, EncodingType::UTF_16LE, EncodingType::UTF_16BE,
                                         EncodingType::UTF_32LE};
    QList<ParsingStandard> const standards {ParsingStandard::RFC_4180, ParsingStandard::DELIMITER_ONLY,
                                            ParsingStandard::ALL_QUOTES, ParsingStandard::SPARSE_QUOTES,
                                            ParsingStandard::ASCII_SEPARATED_VALUES};
    for (EncodingType e : encodings) {
        // The empty delimiter stands for a table without one; its rows are named "none", since an
        // empty name part would be hard to read in the output.
        for (QString const& d : {QStringLiteral(","), QStringLiteral("||"), QString()}) {
            for (ParsingStandard s : standards) {
                for (bool bom : {false, true}) {
                    QTest::addRow("%d/%s/%d/%d", int(e), qPrintable(d.isEmpty() ? QStringLiteral("none") : d), int(s),
                                  int(bom))
                        << d << int(e) << int(s) << bom;
                }
            }
        }
    }
}

// Random files, read by both containers: the same rows, columns and values.
void TestReadOnly::differential()
{
    QFETCH(QString, delimiter);
    QFETCH(int, encoding);
    QFETCH(int, standard);
    QFETCH(bool, bom);
    auto const enc = EncodingType(encoding);
    auto const std_ = ParsingStandard(standard);
    bool const singleByte = Utilities::numBytesPerChar(enc) == 1;
    // The seed is built from the parameters of the row, so each row replays the same eight rounds
    // on every run, and running one row alone gives the files it has in a full run.
    QRandomGenerator rng(quint32(encoding * 1000 + standard * 10 + int(bom) + delimiter.size() * 7));
    for (int round = 0; round < 8; ++round) {
        // A table without a delimiter still gets commas in its text, to show that both readers
        // treat them alike when no delimiter is set.
        QString const text = randomTable(rng, delimiter.isEmpty() ? QStringLiteral(",") : delimiter);
        QByteArray content = encode(text, enc);
        if (bom)
            content.prepend(encode(QString(QChar(0xFEFF)), enc));
        // With a mark the content holds at least the mark and is never empty, so the text has to
        // be tested too.
        if (content.isEmpty() || (bom && text.isEmpty()))
            continue; // an empty file and a lone mark differ on purpose
        QString const file = path(QStringLiteral("diff.csv"));
        QVERIFY(writeFile(file, content));
        auto editable = makeContainer(file, delimiter, enc, std_);
        QVERIFY(editable->loadCSV());
        auto readOnly = makeReadOnly(file, delimiter, enc, std_);
        QVERIFY(readOnly->loadCSV());
        // Percent encoding turns quotes, line ends and separators into visible characters, so the
        // warning below shows the whole file on one line.
        QByteArray const shown = text.toUtf8().toPercentEncoding();
        QCOMPARE(readOnly->numRows(), editable->numRows());
        QCOMPARE(readOnly->numCols(), editable->numCols());
        // The read-only container removes quotes in single-byte files only
        // under RFC 4180 and All Quotes, and in wider encodings always.
        bool const keepsQuotes = singleByte && std_ != ParsingStandard::RFC_4180 && std_ != ParsingStandard::ALL_QUOTES
            && std_ != ParsingStandard::DELIMITER_ONLY && !delimiter.isEmpty();
        // This is the opposite case: here the editable table keeps the quotes and the read-only
        // one takes them off. At most one of the two flags is set, since one needs a single-byte
        // encoding and the other a wider one. With neither set the two texts must match as they
        // are.
        bool const dropsQuotes = !singleByte && (std_ == ParsingStandard::DELIMITER_ONLY || delimiter.isEmpty());
        for (int r = 0; r < editable->numRows(); ++r) {
            std::vector<std::vector<char>> row;
            // A row shorter than the table must come back filled up to numCols(), as the size
            // check demands.
            readOnly->getRow(row, r, false, GetRowColMaskType::ALL, {});
            QCOMPARE(int(row.size()), readOnly->numCols());
            for (int c = 0; c < editable->numCols(); ++c) {
                QString expected = decode(editable->getValue(r, c, false), enc);
                QString got = decode(readOnly->getValue(r, c, false), enc);
                if (keepsQuotes)
                    got = unquoted(got);
                if (dropsQuotes)
                    expected = unquoted(expected);
                // QCOMPARE reports the two texts but not the cell or the file, so these are
                // printed before it fails.
                if (got != expected)
                    qWarning() << "file" << shown << "cell" << r << c;
                QCOMPARE(got, expected);
                // Compares the raw bytes of getRow and getValue, untouched by the unquoting above,
                // which only evens out the two containers.
                QCOMPARE(row[std::size_t(c)], readOnly->getValue(r, c, false));
            }
        }
        for (int c = 0; c < readOnly->numCols(); ++c) {
            // The same demand for whole columns: one entry per row, with an empty one where a row
            // has no such field.
            std::vector<std::vector<char>> col;
            readOnly->getCol(col, c, false, GetRowColMaskType::ALL, {});
            QCOMPARE(int(col.size()), readOnly->numRows());
            for (int r = 0; r < readOnly->numRows(); ++r)
                QCOMPARE(col[std::size_t(r)], readOnly->getValue(r, c, false));
        }
    }
}

void TestReadOnly::checkpoints()
{
    QString text;
    // Every "%1" in the pattern is replaced by the one argument, so row 8 reads r8a,r8b,r8c and
    // each cell names its own place.
    for (int r = 0; r < 20; ++r)
        text += QStringLiteral("r%1a,r%1b,r%1c\n").arg(r);
    QString const file = path(QStringLiteral("sixty.csv"));
    QVERIFY(writeFile(file, text.toUtf8()));
    auto c = makeReadOnly(file);
    c->loadCSV();
    QCOMPARE(c->numRows(), 20);
    QCOMPARE(c->numCols(), 3);
    auto const points = c->checkpoints();
    // Twenty rows of three give 60 fields, and a checkpoint is laid at every 25th: fields 0, 25
    // and 50. Field 25 is row 8, column 1, as 25 = 8 * 3 + 1; field 50 is row 16, column 2, as 50
    // = 16 * 3 + 2.
    QCOMPARE(int(points.size()), 3);
    QCOMPARE(std::make_pair(points[0].row, points[0].col), std::make_pair(0, 0));
    QCOMPARE(std::make_pair(points[1].row, points[1].col), std::make_pair(8, 1));
    QCOMPARE(std::make_pair(points[2].row, points[2].col), std::make_pair(16, 2));
    // The position in the string equals the offset in the file because the text is ASCII, one byte
    // per character, and has no mark before it.
    QCOMPARE(points[1].offset, qint64(text.indexOf(QStringLiteral("r8b"))));
    QCOMPARE(toBytes(c->getValue(8, 1, false)), QByteArray("r8b"));
    // The last field, number 59, lies nine fields past the last checkpoint, so no checkpoint
    // points at it directly.
    QCOMPARE(toBytes(c->getValue(19, 2, false)), QByteArray("r19c"));

    // With a mark, offsets still count from the file's first byte.
    QVERIFY(writeFile(file, QByteArray("\xEF\xBB\xBF") + text.toUtf8()));
    auto marked = makeReadOnly(file);
    marked->loadCSV();
    // The UTF-8 mark takes three bytes, so the first field starts at offset 3. The value read
    // below must not include the mark.
    QCOMPARE(marked->checkpoints().front().offset, qint64(3));
    QVERIFY(marked->getHasBom());
    QCOMPARE(toBytes(marked->getValue(0, 0, false)), QByteArray("r0a"));
}

// Checkpoints count real fields: millions of one-field rows beside one wide
// row would otherwise number cells past the range of int.
void TestReadOnly::missingCellsAndRagged()
{
    QString const file = path(QStringLiteral("ragged.csv"));
    QByteArray content;
    for (int r = 0; r < 100; ++r)
        content += QByteArray::number(r) + '\n';
    // Row 100 has 30000 fields "w" and the field "end", which makes the table 30001 columns wide.
    // Counted as a full grid that is 102 * 30001 = 3060102 cells, but only 30103 fields exist, and
    // (30103 + 24) / 25 gives 1205 checkpoints.
    content += QByteArray("w,").repeated(30000) + "end\n";
    content += "tail,x";
    QVERIFY(writeFile(file, content));
    auto c = makeReadOnly(file);
    c->loadCSV();
    QCOMPARE(c->numRows(), 102);
    QCOMPARE(c->numCols(), 30001);
    // 100 + 30001 + 2 real fields, one checkpoint per 25.
    QCOMPARE(int(c->checkpoints().size()), (100 + 30001 + 2 + 24) / 25);
    QCOMPARE(toBytes(c->getValue(99, 0, false)), QByteArray("99"));
    // Row 99 has one field. Column 5 exists in the table but not in this row and must read as
    // empty, not as a field of the row after it.
    QCOMPARE(toBytes(c->getValue(99, 5, false)), QByteArray());
    QCOMPARE(toBytes(c->getValue(100, 30000, false)), QByteArray("end"));
    QCOMPARE(toBytes(c->getValue(101, 1, false)), QByteArray("x"));
    QCOMPARE(toBytes(c->getValue(101, 2, false)), QByteArray());
    // Row 102 and column 30001 are each one past the end. Such a lookup gives an empty value.
    QCOMPARE(toBytes(c->getValue(102, 0, false)), QByteArray());
    QCOMPARE(toBytes(c->getValue(0, 30001, false)), QByteArray());
}

void TestReadOnly::values_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<int>("standard");
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("quoted rfc") << QByteArray("\"a\"\"b\"") << int(ParsingStandard::RFC_4180) << QByteArray("a\"b");
    QTest::newRow("quoted all quotes") << QByteArray("\"a,b\"") << int(ParsingStandard::ALL_QUOTES)
                                       << QByteArray("a,b");
    // Text after the closing quote means the field is not a quoted one, so all its quotes belong
    // to the value. The next row ends in a quote as well, which must not make the outer pair count
    // as enclosing.
    QTest::newRow("text after quote") << QByteArray("\"a\"b") << int(ParsingStandard::RFC_4180) << QByteArray("\"a\"b");
    QTest::newRow("text after quote, ends in quote")
        << QByteArray("\"a\"b\"") << int(ParsingStandard::RFC_4180) << QByteArray("\"a\"b\"");
    // The opening quote has no partner before the end of the file, so it stays in the value.
    QTest::newRow("lone quote") << QByteArray("\"") << int(ParsingStandard::RFC_4180) << QByteArray("\"");
    QTest::newRow("sparse keeps quotes") << QByteArray("\"a\"") << int(ParsingStandard::SPARSE_QUOTES)
                                         << QByteArray("\"a\"");
    // Under this standard quotes do not protect the comma: the field is split there, and column 0
    // holds the quote and the a.
    QTest::newRow("delimiter only splits")
        << QByteArray("\"a,b\"") << int(ParsingStandard::DELIMITER_ONLY) << QByteArray("\"a");
}

void TestReadOnly::values()
{
    QFETCH(QByteArray, raw);
    QFETCH(int, standard);
    QFETCH(QByteArray, value);
    QString const file = path(QStringLiteral("values.csv"));
    // The raw field sits in the second row and has no line end after it, so the end of the file
    // has to close it.
    QVERIFY(writeFile(file, "first\n" + raw));
    auto c = makeReadOnly(file, ",", EncodingType::UTF_8, ParsingStandard(standard));
    c->loadCSV();
    QCOMPARE(toBytes(c->getValue(0, 0, false)), QByteArray("first"));
    QCOMPARE(toBytes(c->getValue(1, 0, false)), value);

    // UTF-16 values lose their enclosing quotes under every standard.
    QVERIFY(writeFile(file, encode(QStringLiteral("\"q\",x"), EncodingType::UTF_16LE)));
    auto wide = makeReadOnly(file, ",", EncodingType::UTF_16LE, ParsingStandard(standard));
    wide->loadCSV();
    QCOMPARE(decode(wide->getValue(0, 0, false), EncodingType::UTF_16LE), QStringLiteral("q"));
}

void TestReadOnly::viewOrders()
{
    QString const file = path(QStringLiteral("order.csv"));
    QVERIFY(writeFile(file, "a0,b0,c0\na1,b1,c1\na2,b2,c2\n"));
    auto c = makeReadOnly(file);
    c->loadCSV();
    // An order has to name every row exactly once: this list is one short for three rows, and the
    // next one names row 0 twice. Both are refused.
    QVERIFY(!c->setRowViewOrder({2, 0}));
    QVERIFY(!c->setRowViewOrder({2, 0, 0}));
    QVERIFY(c->setRowViewOrder({2, 0, 1}));
    QVERIFY(c->setColViewOrder({1, 2, 0}));
    // View row 0 is stored row 2 and view column 0 is stored column 1, which gives b2. With true
    // as the last argument the same numbers are stored positions and give a0.
    QCOMPARE(toBytes(c->getValue(0, 0, false)), QByteArray("b2"));
    QCOMPARE(toBytes(c->getValue(0, 0, true)), QByteArray("a0"));
    std::vector<std::vector<char>> row;
    c->getRow(row, 0, false, GetRowColMaskType::ALL, {});
    QCOMPARE(int(row.size()), 3);
    QCOMPARE(toBytes(row[0]), QByteArray("a2")); // stored column order
    std::vector<std::vector<char>> col;
    // View column 0 is the stored column b, and its rows come in view order: b2, b0, b1. The list
    // holds view positions, so 1 drops b0, not b1.
    c->getCol(col, 0, false, GetRowColMaskType::ALL_EXCEPT_LISTED, {1});
    QCOMPARE(int(col.size()), 2);
    QCOMPARE(toBytes(col[0]), QByteArray("b2"));
    QCOMPARE(toBytes(col[1]), QByteArray("b1"));

    // The first list names rows and the second columns. Row 1 is a view position, which drops
    // stored row 0; column 0 is the stored column a, as the output without any a shows.
    QVERIFY(c->saveCSV(path(QStringLiteral("order-out.csv")), false, false, {1}, {0}));
    QCOMPARE(readFile(path(QStringLiteral("order-out.csv"))), QByteArray("b2,c2\nb1,c1\n"));
    c->clearRowViewOrder();
    // Only the row order is gone; the column order still puts b first. The value b0 was left out
    // of the saved file, so the table still reads the data it was loaded from.
    QCOMPARE(toBytes(c->getValue(0, 0, false)), QByteArray("b0"));
}

void TestReadOnly::saveRewritesDelimitersAndLineEnds()
{
    QString const file = path(QStringLiteral("save.csv"));
    QByteArray const content("id,\"note, with comma\",\"say \"\"hi\"\"\"\n2,short\n3,\"multi\nline\",x\n");
    QVERIFY(writeFile(file, content));
    auto c = makeReadOnly(file);
    c->loadCSV();
    // Changed after the load, so the file stays split at commas and only the output gets
    // semicolons.
    c->setDelimiter(QStringLiteral(","), QStringLiteral(";"));
    c->setLineEnding(LineEndingType::WINDOWS);
    QString const out = path(QStringLiteral("save-out.csv"));
    QVERIFY(c->saveCSV(out, false, false, {}, {}));
    // Fields that were quoted in the file keep their quotes, even "note, with comma", which no
    // longer needs them. The short second row is filled up with one more delimiter, and the LF
    // inside the quoted field is not turned into CR LF.
    QCOMPARE(readFile(out),
             QByteArray("id;\"note, with comma\";\"say \"\"hi\"\"\"\r\n2;short;\r\n"
                        "3;\"multi\nline\";x\r\n"));
    // A save to another path makes that path the table's own.
    QCOMPARE(c->getFilepath(), out);
    auto editable = makeContainer(file);
    editable->loadCSV();
    // The output is read with its new delimiter and must hold the same cells as the source read
    // with the old one.
    auto reread = makeContainer(out, ";");
    reread->loadCSV();
    QCOMPARE(cells(*reread, EncodingType::UTF_8), cells(*editable, EncodingType::UTF_8));
}

void TestReadOnly::saveQuotesFieldsHoldingNewDelimiter()
{
    QString const file = path(QStringLiteral("semi.csv"));
    QVERIFY(writeFile(file, "a;b,c\n\"q\"x,d\n"));
    auto c = makeReadOnly(file);
    c->loadCSV();
    c->setDelimiter(QStringLiteral(","), QStringLiteral(";"));
    QString const out = path(QStringLiteral("semi-out.csv"));
    QVERIFY(c->saveCSV(out, false, false, {}, {}));
    // The field a;b had no quotes but holds the new delimiter, so it gains them. The value "q"x
    // begins with a quote, so it is enclosed and each of its quotes doubled: it then reads back as
    // it was and not as a quoted field.
    QCOMPARE(readFile(out), QByteArray("\"a;b\";c\n\"\"\"q\"\"x\";d\n"));
    auto reread = makeContainer(out, ";");
    reread->loadCSV();
    QCOMPARE(toBytes(reread->getValue(0, 0, false)), QByteArray("a;b"));
    QCOMPARE(toBytes(reread->getValue(1, 0, false)), QByteArray("\"q\"x"));
}

void TestReadOnly::unchangedSaveKeepsBytes_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<int>("standard");
    int const sparse = int(ParsingStandard::SPARSE_QUOTES);
    // The text after the quoted part ends in a Shift-JIS character whose
    // trail byte is "|": the delimiter after it is where the file has it.
    QTest::newRow("shift-jis trail bar after a quoted part")
        << QByteArray("\"a\"\x83|||z\nb||\"c\"\x93|\n") << QStringLiteral("||") << int(EncodingType::SHIFT_JIS)
        << sparse;
    // Of the three bars the first is the trail byte of the character begun by A3, and the other
    // two are the delimiter. Taking the first two as the delimiter would move the split by one
    // byte.
    QTest::newRow("big5 trail bar after a quoted part")
        << QByteArray("\"a\"\xa3|||z\n") << QStringLiteral("||") << int(EncodingType::BIG5) << sparse;
    // The literal is broken before b and before c because both are hexadecimal digits: written on,
    // they would be read as part of the \x escape in front of them.
    QTest::newRow("ascii separated quoted fields")
        << QByteArray("\"x\"\x1f\"a\x1f"
                      "b\"\x1e"
                      "c\x1f\"q\"r\x1e")
        << QStringLiteral("\x1f") << int(EncodingType::UTF_8) << int(ParsingStandard::ASCII_SEPARATED_VALUES);
    // Files whose byte-order mark chose the encoding they are read in.
    QTest::newRow("utf-16be with mark") << QByteArray("\xfe\xff\0a\0,\0b\0\n", 10) << QStringLiteral(",")
                                        << int(EncodingType::UTF_16BE) << int(ParsingStandard::RFC_4180);
    // The length is given because the content holds zero bytes, at the first of which the
    // constructor would otherwise stop. The mark and the four characters take four bytes each, 20
    // in all.
    QTest::newRow("utf-32le with mark") << QByteArray("\xff\xfe\0\0a\0\0\0,\0\0\0b\0\0\0\n\0\0\0", 20)
                                        << QStringLiteral(",") << int(EncodingType::UTF_32LE)
                                        << int(ParsingStandard::RFC_4180);
}

// A file in the form the save writes (line ends, quotes) saves back byte for
// byte: the fields that were quoted in the file keep their text.
void TestReadOnly::unchangedSaveKeepsBytes()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, delimiter);
    QFETCH(int, encoding);
    QFETCH(int, standard);
    QString const file = path(QStringLiteral("keep.csv"));
    QVERIFY(writeFile(file, content));
    auto c = makeReadOnly(file, delimiter, EncodingType(encoding), ParsingStandard(standard));
    // A save writes the line end that is set, not the one found in the file, so the setting has to
    // match the content for the bytes to come out equal.
    c->setLineEnding(standard == int(ParsingStandard::ASCII_SEPARATED_VALUES) ? LineEndingType::RECORD_SEPARATOR
                                                                              : LineEndingType::UNIX);
    c->loadCSV();
    QVERIFY(c->numRows() > 0);
    QString const out = path(QStringLiteral("keep-out.csv"));
    QVERIFY(c->saveCSV(out, false, false, {}, {}));
    QCOMPARE(readFile(out), content);
}

void TestReadOnly::transposedSave()
{
    QString const file = path(QStringLiteral("transpose.csv"));
    // Three rows of three, two and three fields: the gap in the second row must turn into an empty
    // cell within the third line of the output.
    QVERIFY(writeFile(file, "a,\"b,1\",c\nd,e\nf,g,h\n"));
    auto c = makeReadOnly(file);
    c->loadCSV();
    c->setDelimiter(QStringLiteral(","), QStringLiteral("\t"));
    c->setLineEnding(LineEndingType::WINDOWS);
    QString const out = path(QStringLiteral("transpose-out.csv"));
    QVERIFY(c->saveCSV(out, false, true, {}, {}));
    // The value b,1 is written without quotes, as a comma means nothing between tabs. The last
    // line has two tabs in a row where the second row had no third field.
    QCOMPARE(readFile(out), QByteArray("a\td\tf\r\nb,1\te\tg\r\nc\t\th\r\n"));
    auto reread = makeContainer(out, "\t");
    reread->loadCSV();
    for (int r = 0; r < 3; ++r) {
        for (int col = 0; col < 3; ++col)
            QCOMPARE(reread->getValue(col, r, false), c->getValue(r, col, false));
    }
    // Excluded columns drop out as lines, excluded rows within each line.
    QVERIFY(c->saveCSV(out, false, true, {1}, {0}));
    // The lists still name rows and columns of the table, not of the output: row 1 (d, e) is
    // missing from within each line, and column 0 (a, d, f) is missing as a line.
    QCOMPARE(readFile(out), QByteArray("b,1\tg\r\nc\th\r\n"));
    // A value holding the save delimiter is quoted.
    c->setDelimiter(QStringLiteral(","), QStringLiteral(","));
    c->setLineEnding(LineEndingType::UNIX);
    QVERIFY(c->saveCSV(out, false, true, {}, {}));
    QCOMPARE(readFile(out), QByteArray("a,d,f\n\"b,1\",e,g\nc,,h\n"));
}

void TestReadOnly::transposedSaveKeepsQuotedCells_data()
{
    QTest::addColumn<QByteArray>("cell");
    QTest::addColumn<int>("standard");
    // A whole quoted text, a quote that is never closed, text after a closing quote, and a pair of
    // quotes around nothing.
    QList<QByteArray> const cells {"\"x\"", "\"x", "\"a\"b", "\"\""};
    for (int standard : {int(ParsingStandard::ASCII_SEPARATED_VALUES), int(ParsingStandard::SPARSE_QUOTES)}) {
        for (QByteArray const& cell : cells) {
            QTest::addRow("%s %s", standard == int(ParsingStandard::SPARSE_QUOTES) ? "sparse" : "ascii separated",
                          cell.constData())
                << cell << standard;
        }
    }
}

// Cells that begin with a quote, written by the editable table, read back
// unchanged after a transposed save of the read-only table, as they do after
// an untransposed one: the save writes the file's field texts, not their
// texts quoted once more.
void TestReadOnly::transposedSaveKeepsQuotedCells()
{
    QFETCH(QByteArray, cell);
    QFETCH(int, standard);
    bool const separated = standard == int(ParsingStandard::ASCII_SEPARATED_VALUES);
    QString const delimiter = separated ? QStringLiteral("\x1f") : QStringLiteral(",");
    LineEndingType const lineEnding = separated ? LineEndingType::RECORD_SEPARATOR : LineEndingType::UNIX;
    QString const file = path(QStringLiteral("quoted-cells.csv"));
    auto written = makeContainer(file, delimiter, EncodingType::UTF_8, ParsingStandard(standard), lineEnding);
    // The cell under test goes to (0, 0) and (1, 1), so it is met both at the start of a line and
    // after a delimiter. Transposing leaves these two in place and swaps z and a, which tells the
    // two outputs apart.
    QVERIFY(written->setValue(0, 0, bytes(cell)));
    QVERIFY(written->setValue(0, 1, bytes("z")));
    QVERIFY(written->setValue(1, 0, bytes("a")));
    QVERIFY(written->setValue(1, 1, bytes(cell)));
    QVERIFY(written->saveCSV(false, false, {}, {}));

    auto c = makeReadOnly(file, delimiter, EncodingType::UTF_8, ParsingStandard(standard));
    c->setLineEnding(lineEnding);
    c->loadCSV();
    QCOMPARE(c->numRows(), 2);
    // Both saves come from the one loaded table, so the second also shows that the first left the
    // index usable.
    for (bool transposed : {false, true}) {
        QString const out =
            path(transposed ? QStringLiteral("quoted-cells-t.csv") : QStringLiteral("quoted-cells-u.csv"));
        QVERIFY(c->saveCSV(out, false, transposed, {}, {}));
        auto editable = makeContainer(out, delimiter, EncodingType::UTF_8, ParsingStandard(standard), lineEnding);
        QVERIFY(editable->loadCSV());
        auto readOnly = makeReadOnly(out, delimiter, EncodingType::UTF_8, ParsingStandard(standard));
        readOnly->setLineEnding(lineEnding);
        readOnly->loadCSV();
        for (int r = 0; r < 2; ++r) {
            for (int col = 0; col < 2; ++col) {
                // In a transposed file the cell (r, col) is found at (col, r).
                int const row = transposed ? col : r;
                int const column = transposed ? r : col;
                // Each reader is compared with its own kind: the editable one with the table the
                // cells were put into, the read-only one with the table that was saved. The two
                // kinds may show the quotes of a cell differently.
                QCOMPARE(toBytes(editable->getValue(row, column, false)), toBytes(written->getValue(r, col, false)));
                QCOMPARE(toBytes(readOnly->getValue(row, column, false)), toBytes(c->getValue(r, col, false)));
            }
        }
    }
}

void TestReadOnly::saveErrors()
{
    QString const file = path(QStringLiteral("errors.csv"));
    QVERIFY(writeFile(file, "a,b\n"));
    auto c = makeReadOnly(file);
    c->loadCSV();
    // A failed save leaves the table's path as it was, which the check of getFilepath after each
    // of the two failures makes sure of.
    QVERIFY(!c->saveCSV(QString(), false, false, {}, {}));
    QCOMPARE(c->getLastSaveError(), QStringLiteral("No file path was specified."));
    QCOMPARE(c->getFilepath(), file);
    QVERIFY(!c->saveCSV(path(QStringLiteral("missing/dir/out.csv")), false, false, {}, {}));
    QVERIFY(!c->getLastSaveError().isEmpty());
    QCOMPARE(c->getFilepath(), file);
    // Saving over the open file itself keeps the index readable.
    QVERIFY(c->saveCSV(false, false, {}, {}));
    QCOMPARE(toBytes(c->getValue(0, 1, false)), QByteArray("b"));
}

// Another program rewrites the file in place: the index no longer points at
// its fields, so nothing is read through it and a save fails. A file
// replaced by a rename is no change: the open handle still reads the old
// bytes, which the index matches.
void TestReadOnly::fileRewrittenOutside()
{
    QString const file = path(QStringLiteral("outside.csv"));
    QVERIFY(writeFile(file, "a,b\nc,d\n"));
    auto c = makeReadOnly(file);
    c->loadCSV();
    QVERIFY(!c->fileChangedSinceIndexed());
    QCOMPARE(toBytes(c->getValue(1, 1, false)), QByteArray("d"));

    QString const moved = path(QStringLiteral("replacement.csv"));
    QVERIFY(writeFile(moved, "xx,yy\nzz,ww\n"));
    // QFile::rename does not overwrite a file that exists, so the old one is removed first. The
    // table loaded above keeps its handle to it.
    QVERIFY(QFile::remove(file));
    QVERIFY(QFile::rename(moved, file));
    QVERIFY(!c->fileChangedSinceIndexed());
    QCOMPARE(toBytes(c->getValue(1, 1, false)), QByteArray("d"));

    // A second table, opened on the replacement, is the one whose file is then rewritten in place.
    auto rewritten = makeReadOnly(file);
    rewritten->loadCSV();
    QCOMPARE(toBytes(rewritten->getValue(0, 1, false)), QByteArray("yy"));
    {
        QFile same(file);
        // Truncating keeps the same file, so the open handle of the table sees the new bytes. The
        // inner scope closes the writer and so flushes the 19 bytes before the table is asked
        // about them; the old content had 12.
        QVERIFY(same.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(same.write("longer first,1\nz,9\n") > 0);
    }
    QVERIFY(rewritten->fileChangedSinceIndexed());
    // The old cell (0, 1) began at byte 3, where the file now has "ger first". An empty value is
    // given instead of such a fragment.
    QVERIFY(rewritten->getValue(0, 1, false).empty());
    QVERIFY(rewritten->getValue(1, 0, false).empty());
    QVERIFY(!rewritten->saveCSV(path(QStringLiteral("copy.csv")), false, false, {}, {}));
    // The refused save must not leave an empty or partial output behind.
    QVERIFY(!QFile::exists(path(QStringLiteral("copy.csv"))));

    // Loading again indexes the new bytes.
    rewritten->loadCSV();
    QVERIFY(!rewritten->fileChangedSinceIndexed());
    QCOMPARE(toBytes(rewritten->getValue(0, 0, false)), QByteArray("longer first"));
}

void TestReadOnly::emptyAndUnopenableFilesFinish()
{
    QString const empty = path(QStringLiteral("empty.csv"));
    QVERIFY(writeFile(empty, QByteArray()));
    for (QString const& file : {empty, path(QStringLiteral("does-not-exist.csv"))}) {
        auto c = makeReadOnly(file);
        QSignalSpy finished(c.get(), &AbstractDataContainer::loadFinishedSignal);
        // A file that is empty or cannot be opened still counts as loaded: the call returns true
        // and the finished signal comes exactly once, so whoever waits for it is released.
        QVERIFY(c->loadCSV());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(c->numRows(), 0);
        QCOMPARE(c->numCols(), 0);
        QVERIFY(c->getValue(0, 0, false).empty());
    }
    // A lone byte-order mark is an empty table too.
    QVERIFY(writeFile(empty, QByteArray("\xEF\xBB\xBF")));
    auto c = makeReadOnly(empty);
    c->loadCSV();
    QCOMPARE(c->numRows(), 0);
}

void TestReadOnly::progressReports()
{
    QString const file = path(QStringLiteral("big.csv"));
    QByteArray const line = QByteArray("abcdefghijklmnopqrstuvwxyz,0123456789,ABCDEFGHIJKLMNOPQRSTUVWXYZ\n");
    // The division rounds down, so one line more is needed to reach the step; truncate then cuts
    // the content to exactly that size. The last line may end anywhere, which does not matter
    // here.
    QByteArray content = line.repeated(int(ReadOnlyDataContainer::kProgressStep / line.size()) + 1);
    content.truncate(int(ReadOnlyDataContainer::kProgressStep));
    // The two sizes lie on either side of the threshold: a file of exactly one step reports
    // progress, and one that is a byte shorter sends no progress signal at all.
    for (int size : {int(content.size()), int(content.size()) - 1}) {
        QVERIFY(writeFile(file, content.left(size)));
        auto c = makeReadOnly(file);
        QSignalSpy started(c.get(), &AbstractDataContainer::startProgressUpdateSignal);
        QSignalSpy progress(c.get(), &AbstractDataContainer::loadProgressUpdateSignal);
        QSignalSpy finished(c.get(), &AbstractDataContainer::loadFinishedSignal);
        c->loadCSV();
        QCOMPARE(finished.count(), 1);
        if (size == content.size()) {
            QCOMPARE(started.count(), 1);
            // One pass over the file: one report per 24 MiB begun, out of
            // the file's report count.
            QCOMPARE(progress.count(), 1);
            QCOMPARE(progress.at(0), (QList<QVariant> {0, 2, 24}));
        } else {
            QCOMPARE(started.count(), 0);
            QCOMPARE(progress.count(), 0);
        }
    }
}

void TestReadOnly::cancelDuringCounting()
{
    QString const file = path(QStringLiteral("cancel.csv"));
    QVERIFY(writeFile(file, "a,b\nc,d\n"));
    auto c = makeReadOnly(file);
    // The flag is raised before the indexing starts, so the cancel does not depend on timing.
    // openCSV and indexCSV are called one by one to see the result of the indexing itself.
    c->setQuit(true);
    QSignalSpy finished(c.get(), &AbstractDataContainer::loadFinishedSignal);
    c->openCSV();
    QVERIFY(!c->indexCSV());
    // A cancelled load sends no finished signal and leaves no rows or checkpoints. This differs
    // from a file refused for its size, which ends with the signal.
    QCOMPARE(finished.count(), 0);
    QCOMPARE(c->numRows(), 0);
    QVERIFY(c->checkpoints().empty());
}

// Tokens split between two reads are still seen whole.
void TestReadOnly::chunkBoundaries()
{
    QString const file = path(QStringLiteral("chunks.csv"));
    // The first delimiter takes bytes 2 and 3 and the first CR LF bytes 6 and 7. Windows of 3
    // bytes cut the delimiter, windows of 7 the line end, and windows of 1 cut every pair. A CR LF
    // counted twice would show as extra rows.
    QByteArray const content("ab||cd\r\nef||\"g||h\"\r\nij||kl");
    QVERIFY(writeFile(file, content));
    for (int chunk = 1; chunk <= 8; ++chunk) {
        auto c = makeReadOnly(file, "||");
        c->setReadChunkSize(chunk);
        c->loadCSV();
        QCOMPARE(c->numRows(), 3);
        QCOMPARE(c->numCols(), 2);
        QCOMPARE(toBytes(c->getValue(1, 1, false)), QByteArray("g||h"));
        QCOMPARE(toBytes(c->getValue(2, 1, false)), QByteArray("kl"));
    }
}

void TestReadOnly::longFilesAgreeWithEditable_data()
{
    QTest::addColumn<int>("chunk");
    QTest::addColumn<bool>("vector");
    // 0 keeps the default window, 64 is the size of a block, 100 is no multiple of it, and 4096
    // holds 64 whole blocks.
    for (int chunk : {0, 64, 100, 4096}) {
        for (bool vector : {true, false})
            QTest::addRow("chunk %d, %s", chunk, vector ? "vector" : "portable") << chunk << vector;
    }
}

// Files of thousands of rows, indexed in windows of several sizes and by the
// vector and the portable scan, read back as the editable container reads
// them, cell by cell and a whole column at once.
void TestReadOnly::longFilesAgreeWithEditable()
{
    QFETCH(int, chunk);
    QFETCH(bool, vector);
    // The seed depends on the chunk size only, so the vector and the portable scan of one size
    // read the same file.
    QRandomGenerator rng(quint32(7 + chunk));
    QByteArray const content = longPlainTable(rng, 3000);
    QString const file = path(QStringLiteral("long.csv"));
    QVERIFY(writeFile(file, content));
    auto editable = makeContainer(file);
    QVERIFY(editable->loadCSV());
    auto readOnly = makeReadOnly(file);
    if (chunk > 0)
        readOnly->setReadChunkSize(chunk);
    readOnly->setVectorScan(vector);
    QVERIFY(readOnly->loadCSV());
    QCOMPARE(readOnly->numRows(), editable->numRows());
    QCOMPARE(readOnly->numCols(), editable->numCols());
    for (int r = 0; r < editable->numRows(); ++r) {
        for (int c = 0; c < editable->numCols(); ++c) {
            std::vector<char> const got = readOnly->getValue(r, c, false);
            std::vector<char> const expected = editable->getValue(r, c, false);
            if (got != expected)
                qWarning() << "cell" << r << c;
            QCOMPARE(toBytes(got), toBytes(expected));
        }
    }
    std::vector<std::vector<char>> col;
    // Column 1 is absent from the rows with one field, so the whole-column read has to put empty
    // entries at the right rows.
    readOnly->getCol(col, 1, false, GetRowColMaskType::ALL, {});
    QCOMPARE(int(col.size()), editable->numRows());
    for (int r = 0; r < editable->numRows(); ++r)
        QCOMPARE(toBytes(col[std::size_t(r)]), toBytes(editable->getValue(r, 1, false)));
}

// An index of more checkpoints than one chunk of its packed bytes holds,
// with steps of every size: every lookup gives what a plain list gives.
void TestReadOnly::checkpointIndexAcrossChunks()
{
    QRandomGenerator rng(11);
    CheckpointIndex index;
    std::vector<CheckpointIndex::Checkpoint> plain;
    CheckpointIndex::Checkpoint c;
    // The checkpoints must come in order, as the lookups search by place and by offset. A step
    // that stays in the row moves the column on by at least one, a step to a later row may start
    // at any column, and the offset grows each time.
    for (int k = 0; k < 1000000; ++k) {
        // Large steps now and then make varints of many bytes.
        int const rowStep = rng.bounded(8) == 0 ? int(rng.bounded(2000)) : int(rng.bounded(3));
        // The largest step is 1999, so a million of them reach at most 1999000000, which still
        // fits an int.
        c.row += rowStep;
        c.col = rowStep > 0 ? int(rng.bounded(40)) : c.col + 1 + int(rng.bounded(20));
        // One step in four can be as large as 2^30 bytes, the others at most 200. The sum soon
        // passes 32 bits, which the 64-bit offset holds.
        c.offset += 1 + qint64(rng.bounded(rng.bounded(4) == 0 ? 1u << 30 : 200u));
        index.append(c);
        plain.push_back(c);
    }
    index.squeeze();
    QVERIFY(index.memoryBytes() > std::size_t(3 * 1024 * 1024)); // several chunks
    auto same = [](CheckpointIndex::Checkpoint const& a, CheckpointIndex::Checkpoint const& b) {
        return a.row == b.row && a.col == b.col && a.offset == b.offset;
    };
    std::vector<CheckpointIndex::Checkpoint> const all = index.toVector();
    QCOMPARE(all.size(), plain.size());
    QVERIFY(std::equal(all.begin(), all.end(), plain.begin(), same));
    for (int i = 0; i < 5000; ++i) {
        std::size_t const k = rng.bounded(quint32(plain.size()));
        QVERIFY(same(index.at(k), plain[k]));
        // Asked for the exact place or offset of a checkpoint, both lookups have to give that
        // checkpoint and not a neighbour.
        QCOMPARE(index.lastAtOrBefore(plain[k].row, plain[k].col), k);
        QCOMPARE(index.firstAtOrAfterOffset(plain[k].offset), k);
        // Asks for an offset strictly between two checkpoints: with offsets 10 and 15 the question
        // is 11 and the answer the later one. When they are one byte apart there is nothing
        // between them, so the case is left out.
        if (k > 0 && plain[k - 1].offset + 1 < plain[k].offset)
            QCOMPARE(index.firstAtOrAfterOffset(plain[k - 1].offset + 1), k);
    }
    // The two searches report a miss differently: past the last offset the answer is the number of
    // checkpoints, and before the first row it is npos.
    QCOMPARE(index.firstAtOrAfterOffset(plain.back().offset + 1), plain.size());
    QCOMPARE(index.lastAtOrBefore(-1, 0), CheckpointIndex::npos);

    // Checkpoints appended after squeeze (in the middle of a block, with
    // large steps) are kept like the others.
    std::size_t const before = index.memoryBytes();
    for (int k = 0; k < 200; ++k) {
        if (k == 13)
            index.squeeze();
        // Adds at most 200 * 100000 rows to the highest row possible so far, 2019000000 in all, so
        // the row stays within an int. Raising the counts or steps has to respect that.
        c.row += 1 + int(rng.bounded(100000));
        c.col = int(rng.bounded(100000));
        // A step of 2^40 is wider than 32 bits. The shift is done on a qint64, as an int could not
        // hold it.
        c.offset += qint64(1) << 40;
        index.append(c);
        plain.push_back(c);
    }
    index.squeeze();
    QVERIFY(index.memoryBytes() > before);
    std::vector<CheckpointIndex::Checkpoint> const grown = index.toVector();
    QCOMPARE(grown.size(), plain.size());
    QVERIFY(std::equal(grown.begin(), grown.end(), plain.begin(), same));
    QCOMPARE(index.lastAtOrBefore(plain.back().row, plain.back().col), plain.size() - 1);
}

void TestReadOnly::fastIndexAgreesWithPortable_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<int>("standard");
    QTest::addColumn<int>("chunk");
    int const rfc = int(ParsingStandard::RFC_4180);
    int const unquoted = int(ParsingStandard::DELIMITER_ONLY);
    // 4099 is 64 * 64 + 3, so each window ends three bytes into a block; 100 also ends within one,
    // and 64 fits exactly.
    for (int chunk : {0, 64, 100, 4099}) {
        // The three tables are drawn one after another from one generator, so changing the first
        // or the order of the calls changes the ones after it.
        QRandomGenerator rng(quint32(31 + chunk));
        QByteArray const longPlain = longPlainTable(rng, 2000);
        QByteArray const mixed = narrowAndWideTable(rng, 3000, ',');
        QByteArray const tabs = narrowAndWideTable(rng, 3000, '\t');
        QTest::addRow("long plain rows, chunk %d", chunk) << longPlain << "," << rfc << chunk;
        QTest::addRow("narrow and wide rows, chunk %d", chunk) << mixed << "," << rfc << chunk;
        // The same bytes as the row before, with quotes as plain text: the delimiters inside
        // quoted fields now split them.
        QTest::addRow("without quotes, chunk %d", chunk) << mixed << "," << unquoted << chunk;
        QTest::addRow("tabs, chunk %d", chunk) << tabs << "\t" << rfc << chunk;
    }
    // A delimiter that is also a line end, a quote or a byte a quoted field
    // holds takes its part first.
    QRandomGenerator rng(5);
    // Every LF now splits fields, so rows end only at the CR LF and RS ends, about one row in
    // twenty. That leaves roughly 100 of the 2000, close to the row count the test requires, so
    // the seed and the number of rows cannot be changed freely.
    QTest::newRow("LF as the delimiter") << narrowAndWideTable(rng, 2000, ';').replace(';', '\n') << "\n" << rfc << 0;
    QTest::newRow("quote as the delimiter") << longPlainTable(rng, 2000) << "\"" << rfc << 0;
    QTest::newRow("CR as the delimiter") << narrowAndWideTable(rng, 2000, '\r') << "\r" << rfc << 0;
}

// The fast scan counts the fields of a block by their bits; it must lay the
// very checkpoints, and count the rows and the widest row, that the scan of
// one field at a time does, in windows of any size.
void TestReadOnly::fastIndexAgreesWithPortable()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, delimiter);
    QFETCH(int, standard);
    QFETCH(int, chunk);
    QString const file = path(QStringLiteral("fast.csv"));
    QVERIFY(writeFile(file, content));
    std::unique_ptr<ReadOnlyDataContainer> scans[2];
    for (bool vector : {true, false}) {
        // The vector scan goes to index 0 and the portable one to index 1, the order in which they
        // are named below.
        auto& c = scans[vector ? 0 : 1];
        c = makeReadOnly(file, delimiter, EncodingType::UTF_8, ParsingStandard(standard));
        if (chunk > 0)
            c->setReadChunkSize(chunk);
        c->setVectorScan(vector);
        QVERIFY(c->loadCSV());
    }
    ReadOnlyDataContainer const& fast = *scans[0];
    ReadOnlyDataContainer const& portable = *scans[1];
    // Makes sure the comparison has something to work on: a quote that swallowed the file would
    // leave both scans with few rows and an agreement that says little.
    QVERIFY(portable.numRows() > 100);
    QCOMPARE(fast.numRows(), portable.numRows());
    QCOMPARE(fast.numCols(), portable.numCols());
    auto const fastPoints = fast.checkpoints();
    auto const portablePoints = portable.checkpoints();
    QCOMPARE(fastPoints.size(), portablePoints.size());
    for (std::size_t k = 0; k < fastPoints.size(); ++k) {
        auto const& a = fastPoints[k];
        auto const& b = portablePoints[k];
        // Compared by hand so that the message can give both checkpoints, with their place and
        // offset, and the first position where they part.
        if (a.row != b.row || a.col != b.col || a.offset != b.offset)
            QFAIL(qPrintable(QStringLiteral("checkpoint %1: (%2, %3) at %4, not (%5, %6) at %7")
                                 .arg(k)
                                 .arg(a.row)
                                 .arg(a.col)
                                 .arg(a.offset)
                                 .arg(b.row)
                                 .arg(b.col)
                                 .arg(b.offset)));
    }
}

// The marks of a block with its stops told apart are the same from the
// vector compares and from the table, for every kind of byte.
void TestReadOnly::splitMarksAgree()
{
    QRandomGenerator rng(3);
    // Holds every stop byte of the setups below and the quote, next to ordinary text. The byte C3
    // has its high bit set and is negative where char is signed, so a compare that mixes up signs
    // would show here.
    char const alphabet[] = {',', '\r', '\n', '\x1e', '"', 'a', ' ', '\t', char(0xC3)};
    struct Setup {
        std::vector<std::uint8_t> stops;
        bool quotes;
    };
    // The first stop of each setup is the delimiter. The second setup has no RS and no quotes, so
    // those bytes must stay unmarked there; the last has LF as the delimiter and lists it twice.
    std::vector<Setup> const setups {{{',', '\r', '\n', 0x1E}, true},
                                     {{',', '\r', '\n'}, false},
                                     {{'\t', '\r', '\n', 0x1E}, true},
                                     {{'\n', '\r', '\n', 0x1E}, true}};
    for (Setup const& setup : setups) {
        StopMasks vector;
        StopMasks table;
        for (StopMasks* masks : {&vector, &table})
            masks->set(setup.stops.data(), setup.stops.size(), '"', setup.quotes);
        // Both objects get the same stops; this one is then switched to the table, which leaves
        // the way of finding the marks as the only difference.
        table.setVector(false);
        // Blocks of every kind of byte, and blocks of plain text with
        // delimiters and LFs only, or with one other stop or quote among them.
        char const plain[] = {char(setup.stops[0]), '\n', 'a', ' ', char(0xC3)};
        // The rounds take turns: bytes of every kind, plain text with delimiters and LFs only, and
        // such plain text with one byte drawn from the whole alphabet put in at a random place.
        for (int round = 0; round < 3000; ++round) {
            char block[StopMasks::kBlock];
            for (char& b : block)
                b = round % 3 == 0 ? alphabet[rng.bounded(int(sizeof alphabet))]
                                   : plain[rng.bounded(int(sizeof plain))];
            if (round % 3 == 2)
                block[rng.bounded(int(StopMasks::kBlock))] = alphabet[rng.bounded(int(sizeof alphabet))];
            StopMasks::Split a;
            StopMasks::Split b;
            vector.split(block, a);
            table.split(block, b);
            QCOMPARE(a.stops, b.stops);
            QCOMPARE(a.first, b.first);
            QCOMPARE(a.lineFeeds, b.lineFeeds);
            QCOMPARE(a.quotes, b.quotes);
            // And what the marks mean, from the bytes themselves.
            for (std::size_t i = 0; i < StopMasks::kBlock; ++i) {
                // Made unsigned to match the type of the stops: C3 is then 195 and not -61.
                auto const byte = static_cast<std::uint8_t>(block[i]);
                bool const stop = std::find(setup.stops.begin(), setup.stops.end(), byte) != setup.stops.end();
                // Bit i stands for byte i of the block. Checking one result is enough, as the two
                // were found equal above.
                QCOMPARE(bool((b.stops >> i) & 1), stop);
                QCOMPARE(bool((b.first >> i) & 1), byte == setup.stops[0]);
                // When LF is itself the delimiter it counts as the delimiter alone, so the mask of
                // line feeds stays empty in the last setup.
                QCOMPARE(bool((b.lineFeeds >> i) & 1), byte == '\n' && byte != setup.stops[0]);
                QCOMPARE(bool((b.quotes >> i) & 1), setup.quotes && byte == '"');
            }
        }
    }
}

// A file with more rows, or a row with more fields, than a table can number
// is refused whole: the load ends with an empty table instead of wrong cells.
// The limits are lowered so that small files reach them, through every
// scanner.
void TestReadOnly::lineLimits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<int>("maxRows");
    QTest::addColumn<int>("maxFields");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<int>("cols"); // when accepted
    // Three rows with 3, 2 and 1 fields, so the limits 3 and 3 are just met. Accepted texts must
    // have their widest row first and end it in c, which is the cell the test looks up.
    QString const three = QStringLiteral("a,b,c\nd,e\nf\n");
    QString const quoted = QStringLiteral("\"a\",\"b\",\"c\"\n\"d\"\n");
    int const utf8 = int(EncodingType::UTF_8);
    int const utf16 = int(EncodingType::UTF_16LE);
    QTest::newRow("rows at the limit") << three << "," << utf8 << 3 << 3 << false << 3;
    QTest::newRow("one row too many") << three << "," << utf8 << 2 << 3 << true << 0;
    // The c has no line end after it and still makes a third row, one over the limit of 2.
    QTest::newRow("no final line end") << QStringLiteral("a\nb\nc") << "," << utf8 << 2 << 3 << true << 0;
    QTest::newRow("fields at the limit") << three << "," << utf8 << 3 << 3 << false << 3;
    QTest::newRow("one field too many") << three << "," << utf8 << 3 << 2 << true << 0;
    QTest::newRow("quoted fields") << quoted << "," << utf8 << 9 << 2 << true << 0;
    // The comma at the end begins a third, empty field, which counts against the limit of 2 like
    // the others.
    QTest::newRow("trailing delimiter") << QStringLiteral("a,b,\n") << "," << utf8 << 9 << 2 << true << 0;
    QTest::newRow("UTF-16") << three << "," << utf16 << 3 << 2 << true << 0;
    QTest::newRow("UTF-16 rows") << three << "," << utf16 << 2 << 9 << true << 0;
    // Two bytes as the delimiter: a::b::c has three fields, so it is refused at a limit of 2 and
    // accepted at 3 in the next row.
    QTest::newRow("byte sequence") << QStringLiteral("a::b::c\n") << "::" << utf8 << 9 << 2 << true << 0;
    QTest::newRow("byte sequence at the limit") << QStringLiteral("a::b::c\n") << "::" << utf8 << 1 << 3 << false << 3;
    // Long enough that the fast scan takes blocks of them before it nears
    // the limit.
    QString const manyRows = QStringLiteral("a,b,c\n").repeated(200);
    // Each of these rows has 99 fields x and one c, 100 fields in 200 bytes, so a single row spans
    // more than three blocks of 64. The 200 narrow rows take 1200 bytes, or 18 whole blocks.
    QString const wideRows = (QStringLiteral("x,").repeated(99) + QStringLiteral("c\n")).repeated(3);
    QTest::newRow("many rows at the limit") << manyRows << "," << utf8 << 200 << 3 << false << 3;
    QTest::newRow("many rows, one too many") << manyRows << "," << utf8 << 199 << 3 << true << 0;
    QTest::newRow("wide rows at the limit") << wideRows << "," << utf8 << 9 << 100 << false << 100;
    QTest::newRow("wide rows, one field too many") << wideRows << "," << utf8 << 9 << 99 << true << 0;
}

void TestReadOnly::lineLimits()
{
    QFETCH(QString, text);
    QFETCH(QString, delimiter);
    QFETCH(int, encoding);
    QFETCH(int, maxRows);
    QFETCH(int, maxFields);
    QFETCH(bool, refused);
    QFETCH(int, cols);
    EncodingType const enc = EncodingType(encoding);
    QString const file = path(QStringLiteral("limits.csv"));
    QVERIFY(writeFile(file, encode(text, enc)));
    auto c = makeReadOnly(file, delimiter, enc);
    // Has to come before the indexing, which is where rows and fields are counted against the
    // limits.
    c->setLineLimits(maxRows, maxFields);
    QSignalSpy finished(c.get(), &AbstractDataContainer::loadFinishedSignal);
    c->openCSV();
    QCOMPARE(c->indexCSV(), !refused);
    // The finished signal comes once in both cases. A refused file is told from an accepted one by
    // the result of indexCSV and by isTooLarge.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(c->isTooLarge(), refused);
    if (refused) {
        // Nothing of what was indexed before the limit was passed may remain, neither sizes nor
        // checkpoints nor cells.
        QCOMPARE(c->numRows(), 0);
        QCOMPARE(c->numCols(), 0);
        QVERIFY(c->checkpoints().empty());
        QVERIFY(c->getValue(0, 0, false).empty());
    } else {
        QCOMPARE(c->numCols(), cols);
        QCOMPARE(decode(c->getValue(0, cols - 1, false), enc), QStringLiteral("c"));
    }
}

// Gives the program a main without a GUI application, so the tests need no display. The generated
// moc file is included after it because the class with Q_OBJECT is defined in a source file and
// not in a header.
QTEST_GUILESS_MAIN(TestReadOnly)
#include "tst_readonly.moc"
