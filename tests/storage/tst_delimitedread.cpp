/*
 * Writes delimited files into a temporary directory, loads them with EditableDataContainer and
 * compares the cells, the row and column counts and the signals with what the input should give.
 * The table test crosses one list of inputs with encodings, delimiters and parsing standards, then
 * reads each file again in tiny chunks. Other tests use random files to hold the vector scans
 * against the portable one, and check WindowMasks against masks worked out byte by byte. Chunk
 * size, limits and scan mode are set before loadCSV. Tests share the directory, so they write
 * their own input before they load it.
 */
#include <QtTest/QtTest>

#include <QtCore/QMutex>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtCore/QWaitCondition>

#include "storagetestutil.h"
#include "windowmasks.h"

using namespace StorageTest;

namespace {

// One way of writing the same test table. The name starts the test row's name, and the delimiter
// takes the place of the commas in the case texts.
struct Variant {
    char const* name;
    EncodingType encoding;
    QString delimiter;
};

QList<Variant> variants()
{
    return {
        {"utf8", EncodingType::UTF_8, QStringLiteral(",")},
        {"utf8 ::", EncodingType::UTF_8, QStringLiteral("::")},
        {"utf16le", EncodingType::UTF_16LE, QStringLiteral(",")},
        {"utf32be", EncodingType::UTF_32BE, QStringLiteral(",")},
    };
}

// The tests that cross their inputs with the parsing standards take them from this list, so a new
// standard is covered by them only once it is added here.
QList<ParsingStandard> allStandards()
{
    return {ParsingStandard::RFC_4180, ParsingStandard::DELIMITER_ONLY, ParsingStandard::ALL_QUOTES,
            ParsingStandard::SPARSE_QUOTES, ParsingStandard::ASCII_SEPARATED_VALUES};
}

// A file in the given encoding that lays its data out at a fixed size.
// Characters whose bytes in the encoding hold one of the given ASCII bytes
// after their first byte (for ISO 2022-JP: inside a kanji).
QString charsHidingBytes(EncodingType encoding, QList<char> const& hidden)
{
    // Holds at most one character for each wanted byte, in the order given. A byte with no match
    // adds nothing: in EUC-JP the later bytes of a character have the high bit set, so the result
    // is empty there.
    QString found;
    for (QList<char> wanted : {QList<char> {hidden.at(0)}, QList<char> {hidden.at(1)}}) {
        // Tries the common CJK ideographs in code point order and takes the first that fits, so
        // the result is the same on every run.
        for (char32_t u = 0x4E00; u < 0x9FA0; ++u) {
            QString const ch = QString::fromUcs4(&u, 1);
            QByteArray const b = encode(ch, encoding);
            // A codec may put a substitute in place of a character it lacks. Only characters that
            // survive the way there and back are of use.
            if (StorageTest::decode(bytes(b), encoding) != ch)
                continue;
            // In ISO 2022-JP a lone kanji is a three-byte escape, two bytes of its own and an
            // escape back to ASCII, so bytes 3 and 4 are the ones to look at. Elsewhere only the
            // bytes after the first count.
            QByteArray const body = encoding == EncodingType::ISO_2022_JP ? b.mid(3, 2) : b.mid(1);
            if (body.contains(wanted.at(0))) {
                found += ch;
                break;
            }
        }
    }
    return found;
}

// Returns exactly the given number of bytes, in lines of 64 bytes, so that file sizes turn into
// row counts by a division by 64.
QByteArray sizedFile(qint64 size)
{
    // The text is 22 bytes long, padded to 63, and the LF makes 64. Each full line has three
    // cells, the last one being 41 times "x".
    QByteArray const line = QByteArray("abcdefghij,0123456789,").leftJustified(63, 'x') + '\n';
    QByteArray content;
    content.reserve(size);
    while (content.size() + line.size() <= size)
        content += line;
    // Fills the rest with a last line that has no line end. For 25165823 bytes it is 63 bytes
    // long; for a multiple of 64 it is empty.
    content += QByteArray(size - content.size(), 'y');
    return content;
}

} // namespace

class TestDelimitedRead : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object and removes its files with it. The tests use it as common
    // ground, so a file name used twice means the later write wins.
    QTemporaryDir m_dir;

    QString path(QString const& name) const { return m_dir.filePath(name); }

    // Returns null only when the input could not be written. A failed load still returns the
    // container, so a caller that cares must pass ok. The file is always in.csv, and a second call
    // overwrites it. A chunk of 0 leaves the container's own read size in place.
    std::unique_ptr<EditableDataContainer> load(QByteArray const& content, QString const& delimiter,
                                                EncodingType encoding, ParsingStandard standard, qint64 chunk = 0,
                                                bool* ok = nullptr)
    {
        QString const file = path(QStringLiteral("in.csv"));
        if (!writeFile(file, content))
            return nullptr;
        auto c = makeContainer(file, delimiter, encoding, standard);
        if (chunk > 0)
            c->setReadChunkSize(chunk);
        bool const loaded = c->loadCSV();
        if (ok)
            *ok = loaded;
        return c;
    }

private slots:
    // Qt Test runs this first and skips the other tests if it fails, so they may take the
    // directory for granted.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Every case runs under every parsing standard, in UTF-8 with a one-byte
    // and a two-byte delimiter, and in UTF-16LE and UTF-32BE. Under "Delimiter
    // Only" quotes group nothing.
    // A file with more rows, or a row with more cells, than a table can hold
    // is refused whole: the load ends with an empty table instead of cutting
    // the file short. The limits are lowered so that small files reach them.
    void lineLimits_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<int>("maxRows");
        QTest::addColumn<int>("maxFields");
        QTest::addColumn<bool>("refused");
        // Three rows with at most three cells, so limits of 3 and 3 are just met. The limits are
        // inclusive: the first row of the table must load.
        QByteArray const three("a,b,c\nd,e\nf\n");
        QTest::newRow("at both limits") << three << "," << 3 << 3 << false;
        QTest::newRow("one row too many") << three << "," << 2 << 3 << true;
        // The "c" has no line end but is still a third row, one more than the two allowed.
        QTest::newRow("last line unterminated") << QByteArray("a\nb\nc") << "," << 2 << 3 << true;
        QTest::newRow("one cell too many") << three << "," << 3 << 2 << true;
        // Two empty cells at the end of a row are not stored, yet they count against the limit:
        // "a,," has three cells.
        QTest::newRow("trailing empty cells count") << QByteArray("a,,\n") << "," << 3 << 2 << true;
        QTest::newRow("quoted cells") << QByteArray("\"a\",\"b\",\"c\"") << "," << 3 << 2 << true;
        QTest::newRow("byte sequence") << QByteArray("a::b::c\n") << "::" << 3 << 2 << true;
    }

    void lineLimits()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, delimiter);
        QFETCH(int, maxRows);
        QFETCH(int, maxFields);
        QFETCH(bool, refused);
        QString const file = path(QStringLiteral("limits.csv"));
        QVERIFY(writeFile(file, input));
        auto c = makeContainer(file, delimiter);
        c->setLineLimits(maxRows, maxFields);
        QSignalSpy finished(c.get(), &EditableDataContainer::loadFinishedSignal);
        // A refused file makes loadCSV return false but still sends loadFinishedSignal once. A
        // missing file or a quit also returns false, but sends no such signal.
        QCOMPARE(c->loadCSV(), !refused);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(c->isTooLarge(), refused);
        if (refused) {
            QCOMPARE(c->numRows(), 0);
            QCOMPARE(c->numCols(), 0);
            // Asking for a cell that the emptied table does not have must give an empty value.
            QVERIFY(c->getValue(0, 0).empty());
        } else {
            // Fixed numbers are enough because only one row of the table is accepted. Another
            // accepted row would need the same shape, or columns for its own counts.
            QCOMPARE(c->numRows(), 3);
            QCOMPARE(c->numCols(), 3);
            QCOMPARE(toBytes(c->getValue(0, 2)), QByteArray("c"));
        }
    }

    void readTable_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<int>("standard");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");

        struct Case {
            char const* name;
            char const* input;
            char const* quoted; // every standard but "Delimiter Only"
            int rows, cols;
            char const* plain; // "Delimiter Only"; null: as quoted
            int plainRows, plainCols;
            char const* wide; // UTF-16 and UTF-32, where RS is data; null: as above
        };
        // In the expected text a stored cell stands in brackets and "|" parts the rows. Empty
        // cells at the end of a row are not stored and do not show: ",,\n" gives an empty text but
        // still 3 columns. In "a\r\rb" the first CR ends the row with "a" and the second ends an
        // empty row, so there are 3 rows.
        static Case const cases[] = {
            {"one cell", "a", "[a]", 1, 1, nullptr, 0, 0, nullptr},
            {"LF at end", "a\n", "[a]", 1, 1, nullptr, 0, 0, nullptr},
            {"CR LF at end", "a\r\n", "[a]", 1, 1, nullptr, 0, 0, nullptr},
            {"empty last line", "a\n\n", "[a]|", 2, 1, nullptr, 0, 0, nullptr},
            {"lone line end", "\n", "", 1, 1, nullptr, 0, 0, nullptr},
            {"CR alone", "a\rb", "[a]|[b]", 2, 1, nullptr, 0, 0, nullptr},
            {"CR CR", "a\r\rb", "[a]||[b]", 3, 1, nullptr, 0, 0, nullptr},
            {"LF CR", "a\n\rb", "[a]||[b]", 3, 1, nullptr, 0, 0, nullptr},
            {"delimiter at end of file", "a,b,", "[a][b]", 1, 3, nullptr, 0, 0, nullptr},
            {"delimiter before line end", "a,b,\n", "[a][b]", 1, 3, nullptr, 0, 0, nullptr},
            {"delimiters only", ",,\n", "", 1, 3, nullptr, 0, 0, nullptr},
            {"lone delimiter", ",", "", 1, 2, nullptr, 0, 0, nullptr},
            {"empty middle cell", "a,,b\n", "[a][][b]", 1, 3, nullptr, 0, 0, nullptr},
            {"trailing empties not stored", "a,,\nb", "[a]|[b]", 2, 3, nullptr, 0, 0, nullptr},
            {"ragged rows", "a,b,c\nd\ne,f\n", "[a][b][c]|[d]|[e][f]", 3, 3, nullptr, 0, 0, nullptr},
            {"quoted delimiter", "\"a,b\"", "[a,b]", 1, 1, "[\"a][b\"]", 1, 2, nullptr},
            {"doubled quote", "\"a\"\"b\",c", "[a\"b][c]", 1, 2, "[\"a\"\"b\"][c]", 1, 2, nullptr},
            {"two doubled quotes", "\"a\"\"\"\"b\"", "[a\"\"b]", 1, 1, "[\"a\"\"\"\"b\"]", 1, 1, nullptr},
            {"text after closing quote", "\"a\"x,c", "[\"a\"x][c]", 1, 2, nullptr, 0, 0, nullptr},
            {"quotes inside unquoted field", "x\"y\",z", "[x\"y\"][z]", 1, 2, nullptr, 0, 0, nullptr},
            {"two quotes", "\"\"", "", 1, 1, "[\"\"]", 1, 1, nullptr},
            {"three quotes", "\"\"\"", "[\"\"\"]", 1, 1, nullptr, 0, 0, nullptr},
            {"unterminated", "\"abc", "[\"abc]", 1, 1, nullptr, 0, 0, nullptr},
            {"unterminated over a line end", "\"a\nb", "[\"a\nb]", 1, 1, "[\"a]|[b]", 2, 1, nullptr},
            {"quoted CR LF", "\"a\r\nb\",c\r\n", "[a\r\nb][c]", 1, 2, "[\"a]|[b\"][c]", 2, 2, nullptr},
            {"quoted fields in rows", "\"a\"\r\n\"b\"", "[a]|[b]", 2, 1, "[\"a\"]|[\"b\"]", 2, 1, nullptr},
            {"quoted empty middle", "\"a\",\"\",\"c\"\n", "[a][][c]", 1, 3, "[\"a\"][\"\"][\"c\"]", 1, 3, nullptr},
            {"quoted then line end", "\"a\"\n,b", "[a]|[][b]", 2, 2, "[\"a\"]|[][b]", 2, 2, nullptr},
            {"record separator",
             "a\x1e"
             "b",
             "[a]|[b]", 2, 1, nullptr, 0, 0,
             "[a\x1e"
             "b]"},
            {"non-ASCII", "\xc3\xa9,\xc3\xbc\n\xe2\x82\xac", "[\xc3\xa9][\xc3\xbc]|[\xe2\x82\xac]", 2, 2, nullptr, 0, 0,
             nullptr},
        };

        for (Variant const& v : variants()) {
            // With more than one byte per character the record separator does not end a row, so
            // such encodings take the wide text where a case has one.
            bool const wide = Utilities::numBytesPerChar(v.encoding) > 1;
            for (ParsingStandard standard : allStandards()) {
                bool const plain = standard == ParsingStandard::DELIMITER_ONLY;
                for (Case const& c : cases) {
                    QString input = QString::fromUtf8(c.input);
                    QString expected = QString::fromUtf8(plain && c.plain ? c.plain : c.quoted);
                    // The counts must come from the same set as the text. When plain is null, its
                    // counts are only placeholders and the quoted ones apply.
                    int rows = plain && c.plain ? c.plainRows : c.rows;
                    int cols = plain && c.plain ? c.plainCols : c.cols;
                    // Comes after the choice by standard, so it overrides that too. The counts are
                    // fixed at 1 because the one case with a wide text is a single cell; another
                    // such case of a different shape would need its own counts.
                    if (wide && c.wide) {
                        expected = QString::fromUtf8(c.wide);
                        rows = 1;
                        cols = 1;
                    }
                    // Input and expected text are changed alike, so a comma kept inside a cell
                    // follows the delimiter: with "::" the input "\"a,b\"" is written as
                    // "\"a::b\"" and must read as a::b.
                    input.replace(QLatin1Char(','), v.delimiter);
                    expected.replace(QLatin1Char(','), v.delimiter);
                    QTest::addRow("%s %s: %s", v.name, qPrintable(Utilities::convertParsingStandardToString(standard)),
                                  c.name)
                        << encode(input, v.encoding) << v.delimiter << int(v.encoding) << int(standard) << expected
                        << rows << cols;
                }
            }
        }
    }

    // Loads the file once at the default read size and then once for each small chunk size,
    // against the same expected values.
    void readTable()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, delimiter);
        QFETCH(int, encoding);
        QFETCH(int, standard);
        QFETCH(QString, expected);
        QFETCH(int, rows);
        QFETCH(int, cols);
        auto const enc = EncodingType(encoding);
        bool ok = false;
        auto c = load(input, delimiter, enc, ParsingStandard(standard), 0, &ok);
        QVERIFY(c);
        QVERIFY(ok);
        QCOMPARE(dump(*c, enc), expected);
        // The counts are checked apart from the text, because the dump does not show empty cells
        // at the end of a row.
        QCOMPARE(c->numRows(), rows);
        QCOMPARE(c->numCols(), cols);

        // Chunk boundaries give the same table: fields, quoted fields,
        // delimiters and CR LF pairs that a boundary cuts are put together
        // again. One byte per read puts a boundary at every position.
        for (qint64 chunk : {1, 2, 3, 5}) {
            // Reads the file that load has written, so the chunk size is the only thing that
            // changes.
            auto chunked = makeContainer(c->getFilepath(), delimiter, enc, ParsingStandard(standard));
            // The size is in bytes, not characters. In UTF-16 and UTF-32 a chunk of 1, 3 or 5
            // bytes therefore also cuts characters in half.
            chunked->setReadChunkSize(chunk);
            QVERIFY(chunked->loadCSV());
            QCOMPARE(dump(*chunked, enc), expected);
            QCOMPARE(chunked->numRows(), rows);
            QCOMPARE(chunked->numCols(), cols);
        }
    }

    // The loads that mark delimiters, quotes and line ends thirty-two and
    // sixteen bytes at a time read the same cells as the one that looks at a
    // byte at a time, over random files that put every token at every position of the
    // 64-byte blocks the scan works in and across read blocks.
    void vectorAndPortableScansAgree_data()
    {
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<int>("standard");
        struct Setting {
            char const* name;
            QString delimiter;
            EncodingType encoding;
        };
        // Besides plain delimiters, this takes in the cases where one byte has two roles, as when
        // the delimiter is also the quote or a CR, and the case with no delimiter.
        Setting const settings[] = {
            {"comma", QStringLiteral(","), EncodingType::UTF_8},
            {"tab", QStringLiteral("\t"), EncodingType::WINDOWS_1252},
            {"none", QString(), EncodingType::UTF_8},
            {"quote", QStringLiteral("\""), EncodingType::UTF_8},
            {"CR", QStringLiteral("\r"), EncodingType::UTF_8},
            {"two bytes", QStringLiteral("::"), EncodingType::UTF_8},
            {"utf16", QStringLiteral(","), EncodingType::UTF_16LE},
            {"shift_jis", QStringLiteral(","), EncodingType::SHIFT_JIS},
        };
        for (Setting const& setting : settings) {
            for (ParsingStandard standard : allStandards())
                QTest::addRow("%s %s", setting.name, qPrintable(Utilities::convertParsingStandardToString(standard)))
                    << setting.delimiter << int(setting.encoding) << int(standard);
        }
    }

    // There is no expected table here: the portable load serves as the reference for the other
    // two. A fault common to the three would not show, so the cells themselves are checked in
    // readTable.
    void vectorAndPortableScansAgree()
    {
        QFETCH(QString, delimiter);
        QFETCH(int, encoding);
        QFETCH(int, standard);
        auto const enc = EncodingType(encoding);
        // The comma is listed twice, so it is drawn twice as often as the others. A single ":" is
        // half of the "::" delimiter, and two drawn in a row form a whole one. The run of 70
        // spaces is longer than a 64-byte block, so it shifts what follows into another one.
        QString const tokens[] = {
            QStringLiteral("a"),  QStringLiteral("bc"),          QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz"),
            QStringLiteral(","),  QStringLiteral(","),           QStringLiteral(":"),
            QStringLiteral("\""), QStringLiteral("\"\""),        QStringLiteral("\r"),
            QStringLiteral("\n"), QStringLiteral("\r\n"),        QStringLiteral("\x1e"),
            QString(QChar(0xE9)), QString(70, QLatin1Char(' ')),
        };
        // The seed is fixed for each encoding and standard, so a failure comes back on the next
        // run. The delimiter is not part of it: the UTF-8 settings draw the same tokens under the
        // same standard.
        QRandomGenerator random(20260101u + quint32(encoding * 16 + standard));
        QString const file = path(QStringLiteral("random.csv"));
        for (int round = 0; round < 25; ++round) {
            QString text;
            // The upper bound is not included, so a file has from 1 to 119 tokens and is never
            // empty.
            int const count = int(random.bounded(1, 120));
            for (int i = 0; i < count; ++i) {
                QString const& token = tokens[random.bounded(int(std::size(tokens)))];
                // A comma token stands for the delimiter of the setting. With no delimiter it
                // stays a comma and is plain data.
                text += token == QLatin1String(",") && !delimiter.isEmpty() ? delimiter : token;
            }
            QVERIFY(writeFile(file, encode(text, enc)));
            // Zero keeps the default read size, 1 puts a boundary after each byte, and 64 makes
            // the reads as long as a block of the scan.
            for (qint64 chunk : {qint64(0), qint64(1), qint64(64)}) {
                // Portable, sixteen bytes, thirty-two where the processor
                // has them.
                std::unique_ptr<EditableDataContainer> loaded[3];
                for (int way = 0; way < 3; ++way) {
                    auto& c = loaded[way];
                    c = makeContainer(file, delimiter, enc, ParsingStandard(standard));
                    // Over the three ways this is off, on, on, and the wide switch is off, off,
                    // on. Both must be set before loadCSV.
                    c->setVectorScan(way > 0);
                    c->setWideVectorScan(way == 2);
                    if (chunk > 0)
                        c->setReadChunkSize(chunk);
                    QVERIFY(c->loadCSV());
                }
                // Starts at 1, since entry 0 is the portable load that the others are held
                // against.
                for (int way = 1; way < 3; ++way) {
                    QCOMPARE(dump(*loaded[way], enc), dump(*loaded[0], enc));
                    QCOMPARE(loaded[way]->numRows(), loaded[0]->numRows());
                    QCOMPARE(loaded[way]->numCols(), loaded[0]->numCols());
                }
            }
        }
    }

    // Rows of many cells, long and short, with every line end, some with
    // quotes and some with more cells than most rows: each row reads as the
    // cells it was made of, whatever the read block size and wherever the
    // rows fall in the 64-byte blocks of the scan.
    void manyRowsOfManyCells_data()
    {
        // The two switches make three modes: both on for the wide scan, only the first on for the
        // narrower one, and both off for the portable one.
        QTest::addColumn<int>("standard");
        QTest::addColumn<bool>("vector");
        QTest::addColumn<bool>("wide");
        for (ParsingStandard standard : {ParsingStandard::RFC_4180, ParsingStandard::DELIMITER_ONLY}) {
            QString const name = Utilities::convertParsingStandardToString(standard);
            QTest::addRow("%s wide vector", qPrintable(name)) << int(standard) << true << true;
            QTest::addRow("%s vector", qPrintable(name)) << int(standard) << true << false;
            QTest::addRow("%s portable", qPrintable(name)) << int(standard) << false << false;
        }
    }

    // Builds the file and the rows it should give side by side. The expected rows come from the
    // cells that were drawn, not from another load, so this test also catches a fault that the
    // scan modes have in common.
    void manyRowsOfManyCells()
    {
        QFETCH(int, standard);
        QFETCH(bool, vector);
        QFETCH(bool, wide);
        bool const quotes = ParsingStandard(standard) != ParsingStandard::DELIMITER_ONLY;
        // One fixed seed for all modes and standards: the file is the same each time, and only the
        // expected cells differ with the quote rules.
        QRandomGenerator random(7031u);
        // The numbers of cells include 64, which is also the block size of the scan, and 255 to
        // 257, on both sides of a power of two.
        int const counts[] = {1, 2, 3, 10, 64, 255, 256, 257, 300, 449, 520};
        char const* const lineEnds[] = {"\n", "\r\n", "\r", "\x1e"};
        QByteArray content;
        QList<QList<QByteArray>> expected;
        int cols = 0;
        for (int r = 0; r < 600; ++r) {
            int const count = counts[random.bounded(int(std::size(counts)))];
            QList<QByteArray> cells;
            for (int i = 0; i < count; ++i) {
                // Of 20 kinds, 0 to 3 give an empty cell, 4 to 17 a short one of 1 to 39 bytes,
                // and 18 and 19 a long one of 60 to 399. A first cell of kind 0 to 3 falls through
                // to the short ones.
                int const kind = int(random.bounded(20));
                QByteArray cell;
                // A first cell is never empty, so that a CR and the line end
                // of an empty row after it never make one CR LF.
                if (kind < 4 && i > 0)
                    cell = QByteArray();
                else if (kind < 18)
                    cell = QByteArray(int(random.bounded(1, 40)), char('a' + random.bounded(26)));
                else
                    cell = QByteArray(int(random.bounded(60, 400)), 'L');
                if (i > 0)
                    content += ',';
                if (kind == 19 && r % 3 == 0) {
                    // A quoted cell holding a delimiter and a doubled quote.
                    content += '"' + cell + ",\"\"\"";
                    if (quotes) {
                        // The outer quotes go and the doubled quote becomes one: "LL,""" in the
                        // file reads as LL,".
                        cells << cell + ",\"";
                    } else {
                        // Without quote rules its delimiter splits it.
                        cells << '"' + cell;
                        // The part after the delimiter is three quotes, kept as they are. The row
                        // now has one cell more than count.
                        cells << "\"\"\"";
                    }
                } else {
                    content += cell;
                    cells << cell;
                }
            }
            content += lineEnds[random.bounded(int(std::size(lineEnds)))];
            // Taken from the cells and not from count, because a split quoted cell adds one. It
            // must also come before the loop below, since empty cells at the end of a row count as
            // columns though they are not stored.
            cols = std::max(cols, int(cells.size()));
            // A stored row ends at its last cell that is not empty. The first cell always has
            // text, so at least one cell is left.
            while (!cells.isEmpty() && cells.last().isEmpty())
                cells.removeLast();
            expected << cells;
        }
        QString const file = path(QStringLiteral("many.csv"));
        QVERIFY(writeFile(file, content));
        // Reads of 61 and 1000 bytes are not multiples of 64, so their ends fall at changing
        // places in the blocks of the scan, while 4096 is a multiple.
        for (qint64 chunk : {qint64(0), qint64(61), qint64(1000), qint64(4096)}) {
            auto c = makeContainer(file, QStringLiteral(","), EncodingType::UTF_8, ParsingStandard(standard));
            c->setVectorScan(vector);
            c->setWideVectorScan(wide);
            if (chunk > 0)
                c->setReadChunkSize(chunk);
            QVERIFY(c->loadCSV());
            QCOMPARE(c->numRows(), int(expected.size()));
            QCOMPARE(c->numCols(), cols);
            for (int r = 0; r < int(expected.size()); ++r) {
                CellRow const& row = c->storedRow(r);
                // Compares the sizes first. QCOMPARE leaves the test when they differ, so the loop
                // below never reads past the expected cells.
                QCOMPARE(row.size(), int(expected[r].size()));
                for (int i = 0; i < row.size(); ++i)
                    QCOMPARE(toBytes(row.cellVector(i)), expected[r][i]);
            }
        }
    }

    void crLfAcrossChunkBoundary()
    {
        // In chunks of 3 bytes the file arrives as "ab\r", "\ncd" and "\r\n". If the LF that opens
        // the second chunk were taken for a line end of its own, an empty row would appear between
        // the two.
        QByteArray const input("ab\r\ncd\r\n");
        for (QString const& delimiter : {QStringLiteral(","), QStringLiteral("::")}) {
            // A chunk of 3 bytes ends between CR and LF.
            auto c = load(input, delimiter, EncodingType::UTF_8, ParsingStandard::RFC_4180, 3);
            QCOMPARE(dump(*c), QStringLiteral("[ab]|[cd]"));
            QCOMPARE(c->numRows(), 2);
        }
    }

    // The three ways of marking a window (a byte at a time, sixteen and
    // thirty-two bytes at a time) mark exactly the delimiters, the line ends
    // that are not the delimiter and the quotes, whatever the window's length
    // and whatever follows it, when the masks are asked for in order and
    // when the reader jumps ahead.
    void windowMasksMarkTheSameBytes_data()
    {
        QTest::addColumn<int>("delimiter");
        QTest::addColumn<bool>("quotes");
        QTest::newRow("comma") << int(',') << true;
        QTest::newRow("comma, quotes off") << int(',') << false;
        // A CR that is the delimiter must be marked as a delimiter only, not as a line end too.
        QTest::newRow("CR delimiter") << int('\r') << true;
        // Unlike a line end, a quote that is also the delimiter is marked in both masks.
        QTest::newRow("quote delimiter") << int('"') << true;
        // No byte has the value -1, so nothing is marked as a delimiter.
        QTest::newRow("no delimiter") << -1 << true;
        // Where char is signed, byte 0xFF reads as -1, the very value that means no delimiter.
        // This row shows that the two are kept apart.
        QTest::newRow("byte 0xFF delimiter") << 0xFF << false;
    }

    void windowMasksMarkTheSameBytes()
    {
        QFETCH(int, delimiter);
        QFETCH(bool, quotes);
        char const alphabet[] = {'a', ',', '\r', '\n', '\x1e', '"', '\t', char(0xFF)};
        // The seed depends on the delimiter alone, so the two comma rows scan the same text with
        // quotes on and off. For -1 the unsigned sum wraps round to 4098, which is well defined.
        QRandomGenerator random(4099u + quint32(delimiter));
        // Takes a window of one byte, windows one below, at and one above the 64-byte block, and
        // longer ones whose last block is only partly filled or exactly full.
        for (std::size_t length : {std::size_t(1), std::size_t(63), std::size_t(64), std::size_t(65), std::size_t(1000),
                                   std::size_t(40000)}) {
            // What follows the window is read but never marked.
            std::vector<char> text(length + WindowMasks::kBlock, ',');
            for (std::size_t i = 0; i < length; ++i)
                text[i] = alphabet[random.bounded(int(sizeof alphabet))];
            // Fills the space after the window with quotes and commas in turn. A scan that did not
            // cut its last word at the window's end would show extra bits here.
            for (std::size_t i = length; i < text.size(); i += 2)
                text[i] = '"';
            // Rounds up to whole blocks: with blocks of 64 bytes, a length of 64 needs one word
            // and 65 needs two.
            std::size_t const words = (length + WindowMasks::kBlock - 1) / WindowMasks::kBlock;
            std::vector<WindowMasks::Word> expected(words, WindowMasks::Word {0, 0, 0});
            for (std::size_t i = 0; i < length; ++i) {
                // Without the cast, 0xFF could turn into -1 and match the value for no delimiter.
                auto const b = static_cast<unsigned char>(text[i]);
                // Byte i is bit i % kBlock of word i / kBlock, counted from the lowest bit. Byte
                // 65 is thus bit 1 of word 1.
                std::uint64_t const bit = std::uint64_t(1) << (i % WindowMasks::kBlock);
                WindowMasks::Word& word = expected[i / WindowMasks::kBlock];
                if (int(b) == delimiter)
                    word.delimiters |= bit;
                else if (b == '\r' || b == '\n' || b == 0x1E)
                    word.lineEnds |= bit;
                // Stands apart from the chain above, so a quote can be marked here as well as
                // among the delimiters.
                if (quotes && b == '"')
                    word.quotes |= bit;
            }
            for (auto level : {WindowMasks::Level::Portable, WindowMasks::Level::Sse2, WindowMasks::Level::Avx2}) {
                for (bool jump : {false, true}) {
                    WindowMasks masks;
                    // The bytes to look for and the level are set before the window starts, and
                    // words are asked for only after that.
                    masks.set(delimiter, '"', quotes);
                    masks.setLevel(level);
                    masks.startWindow(text.data(), length);
                    QCOMPARE(masks.words(), words);
                    // Asks for the last word first and drops the result. The loop then starts
                    // again at word 0, so the words that were jumped over must still come out
                    // right.
                    if (jump)
                        masks.word(words - 1);
                    for (std::size_t w = 0; w < words; ++w) {
                        WindowMasks::Word const& got = masks.word(w);
                        QVERIFY2(got.delimiters == expected[w].delimiters && got.lineEnds == expected[w].lineEnds
                                     && got.quotes == expected[w].quotes,
                                 qPrintable(QStringLiteral("level %1, length %2, word %3")
                                                .arg(int(masks.level()))
                                                .arg(length)
                                                .arg(w)));
                    }
                }
            }
        }
    }

    // The expected text never includes the mark: it has to be taken off before the first cell and
    // reported by the container instead.
    void byteOrderMarks_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QByteArray>("bom");
        QTest::newRow("UTF-8") << QByteArray("\xef\xbb\xbf"
                                             "a,b\n")
                               << int(EncodingType::UTF_8) << QStringLiteral("[a][b]") << QByteArray("\xef\xbb\xbf");
        QTest::newRow("UTF-8 without mark")
            << QByteArray("a,b\n") << int(EncodingType::UTF_8) << QStringLiteral("[a][b]") << QByteArray();
        QTest::newRow("UTF-16LE") << QByteArray("\xff\xfe"
                                                "a\0,\0b\0",
                                                8)
                                  << int(EncodingType::UTF_16LE) << QStringLiteral("[a][b]") << QByteArray("\xff\xfe");
        // The encoding leaves the byte order open, so the mark at the start is what settles it.
        QTest::newRow("UTF-16 open, little-endian mark")
            << QByteArray("\xff\xfe"
                          "a\0,\0b\0",
                          8)
            << int(EncodingType::UTF_16) << QStringLiteral("[a][b]") << QByteArray("\xff\xfe");
        QTest::newRow("UTF-32BE") << QByteArray("\0\0\xfe\xff\0\0\0a\0\0\0,\0\0\0b", 16) << int(EncodingType::UTF_32BE)
                                  << QStringLiteral("[a][b]") << QByteArray("\0\0\xfe\xff", 4);
        QTest::newRow("mark only") << QByteArray("\xef\xbb\xbf") << int(EncodingType::UTF_8) << QString()
                                   << QByteArray("\xef\xbb\xbf");
    }

    void byteOrderMarks()
    {
        QFETCH(QByteArray, input);
        QFETCH(int, encoding);
        QFETCH(QString, expected);
        QFETCH(QByteArray, bom);
        auto c = load(input, QStringLiteral(","), EncodingType(encoding), ParsingStandard::RFC_4180);
        // The cells need a definite byte order to be decoded. The one open UTF-16 row has a
        // little-endian mark, so UTF-16LE is right; a big-endian row would need a case of its own.
        QCOMPARE(
            dump(*c, EncodingType(encoding) == EncodingType::UTF_16 ? EncodingType::UTF_16LE : EncodingType(encoding)),
            expected);
        QCOMPARE(c->getHasBom(), !bom.isEmpty());
        QCOMPARE(toBytes(c->getBom()), bom);
        // Only the row with nothing but a mark expects an empty text. It counts as one row,
        // whereas a file of zero bytes has none, as emptyFile shows.
        if (expected.isEmpty()) {
            // Nothing but the mark: one row of one empty cell.
            QCOMPARE(c->numRows(), 1);
            QCOMPARE(c->numCols(), 1);
        }
    }

    // In UTF-8 a delimiter of two characters splits rows, but in UTF-16 it does not match, so each
    // row stays one cell with the bars in it. Quotes still work there: the second row loses its
    // outer pair.
    void longDelimiterInUtf16IsNeverFound()
    {
        QByteArray const input = encode(QStringLiteral("a||b\n\"c||d\"\n"), EncodingType::UTF_16LE);
        auto c = load(input, QStringLiteral("||"), EncodingType::UTF_16LE, ParsingStandard::RFC_4180);
        QCOMPARE(dump(*c, EncodingType::UTF_16LE), QStringLiteral("[a||b]|[c||d]"));
        QCOMPARE(c->numCols(), 1);
    }

    // An empty delimiter turns off the quote rules as well, even under RFC 4180: the first cell
    // keeps its quotes. Line ends still part the rows, here a CR LF, a CR and a LF.
    void noDelimiter()
    {
        for (EncodingType enc : {EncodingType::UTF_8, EncodingType::UTF_16BE}) {
            QByteArray const input = encode(QStringLiteral("\"a,b\"\r\nc\rd\n"), enc);
            auto c = load(input, QString(), enc, ParsingStandard::RFC_4180);
            QCOMPARE(dump(*c, enc), QStringLiteral("[\"a,b\"]|[c]|[d]"));
            QCOMPARE(c->numCols(), 1);
        }
    }

    // Trail bytes of Shift-JIS or Big5 may equal "|", and in ISO 2022-JP the
    // bytes of a kanji may equal "," or a quote: none of them may end a cell.
    void legacyMultiByteEncodings_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QString>("delimiter");
        for (EncodingType enc :
             {EncodingType::SHIFT_JIS, EncodingType::BIG5, EncodingType::BIG5_HKSCS, EncodingType::GB18030,
              EncodingType::EUC_JP, EncodingType::EUC_KR, EncodingType::WINDOWS_949}) {
            QTest::addRow("%s", qPrintable(Utilities::convertEncodingTypeToCodecName(enc)))
                << int(enc) << QStringLiteral("|");
        }
        // Kanji bytes in this encoding lie between 21 and 7E, so they can equal a comma, 2C, or a
        // quote, 22. Only the escapes around them tell the two uses apart.
        QTest::newRow("ISO 2022-JP") << int(EncodingType::ISO_2022_JP) << QStringLiteral(",");
    }

    // Puts the misleading characters in an unquoted cell, next to delimiters, and inside a quoted
    // cell, then compares the decoded cells with the text they were made from.
    void legacyMultiByteEncodings()
    {
        QFETCH(int, encoding);
        QFETCH(QString, delimiter);
        auto const enc = EncodingType(encoding);
        QString const hidden = charsHidingBytes(enc, {delimiter.toLatin1().at(0), '"'});
        // The content of the quoted cell as it should be read, with a real delimiter and a real
        // quote between the misleading characters.
        QString const quotedCell = hidden + delimiter + QStringLiteral("\"") + hidden;
        // The second row writes that content with its quote doubled and a pair of quotes around
        // it. The "x" keeps the second cell of the first row from being empty when no misleading
        // character was found.
        QString const text = hidden + delimiter + QStringLiteral("x") + hidden + QStringLiteral("\n\"")
            + QString(quotedCell).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + QStringLiteral("\"")
            + delimiter + hidden + QStringLiteral("\r\n");
        auto c = load(encode(text, enc), delimiter, enc, ParsingStandard::RFC_4180);
        QList<QStringList> const expected {{hidden, QStringLiteral("x") + hidden}, {quotedCell, hidden}};
        QCOMPARE(cells(*c, enc), expected);
    }

    // A file of zero bytes is a successful load with no rows and no columns, and it still sends
    // the finished signal. A lone line end, by contrast, gives one row and one column.
    void emptyFile()
    {
        QString const file = path(QStringLiteral("empty.csv"));
        QVERIFY(writeFile(file, QByteArray()));
        auto c = makeContainer(file);
        QSignalSpy finished(c.get(), &AbstractDataContainer::loadFinishedSignal);
        QVERIFY(c->loadCSV());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(c->numRows(), 0);
        QCOMPARE(c->numCols(), 0);
    }

    // A file that cannot be found is reported by the return value only. Code that waits for
    // loadFinishedSignal alone would not hear of it.
    void missingFile()
    {
        auto c = makeContainer(path(QStringLiteral("missing.csv")));
        QSignalSpy finished(c.get(), &AbstractDataContainer::loadFinishedSignal);
        QVERIFY(!c->loadCSV());
        QCOMPARE(finished.count(), 0);
    }

    void quitBeforeLoad_data()
    {
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<int>("encoding");
        QTest::newRow("one byte") << QStringLiteral(",") << int(EncodingType::UTF_8);
        QTest::newRow("byte sequence") << QStringLiteral("::") << int(EncodingType::UTF_8);
        QTest::newRow("no delimiter") << QString() << int(EncodingType::UTF_8);
        QTest::newRow("UTF-16") << QStringLiteral(",") << int(EncodingType::UTF_16LE);
    }

    // A quit asked for before the load begins must hold: loadCSV may not clear the flag when it
    // starts. The rows repeat this for each kind of delimiter and for UTF-16.
    void quitBeforeLoad()
    {
        QFETCH(QString, delimiter);
        QFETCH(int, encoding);
        QString const file = path(QStringLiteral("quit.csv"));
        QVERIFY(writeFile(file, encode(QStringLiteral("a,b\nc,d\n"), EncodingType(encoding))));
        auto c = makeContainer(file, delimiter, EncodingType(encoding));
        QSignalSpy finished(c.get(), &AbstractDataContainer::loadFinishedSignal);
        c->setQuit(true);
        QVERIFY(!c->loadCSV());
        QCOMPARE(finished.count(), 0);
    }

    void quitDuringLoadKeepsRowsRead()
    {
        QString const file = path(QStringLiteral("quit-during.csv"));
        QVERIFY(writeFile(file, sizedFile(24 * 1024 * 1024)));
        auto c = makeContainer(file);
        QSignalSpy finished(c.get(), &AbstractDataContainer::loadFinishedSignal);
        // The lambda takes the plain pointer, as the unique_ptr cannot be copied into it. The
        // container is also the context object, so the connection ends with it.
        EditableDataContainer* raw = c.get();
        // Reports are numbered from 0, so number 1 is the second one, sent after 8 MiB. The lambda
        // runs inside loadCSV, so the flag is set while the load is still under way.
        connect(raw, &AbstractDataContainer::loadProgressUpdateSignal, raw, [raw](int report, int, int) {
            if (report == 1)
                raw->setQuit(true);
        });
        QVERIFY(!c->loadCSV());
        QCOMPARE(finished.count(), 0);
        // Stopped at the first row start after 8 MiB: whole rows stay.
        QVERIFY(c->numRows() > 8 * 1024 * 1024 / 64 - 2);
        // At 64 bytes a row, 8 MiB are 131072 rows and the whole file is 393216. The count must
        // lie between them: the load stopped early, but kept what it had read.
        QVERIFY(c->numRows() < 24 * 1024 * 1024 / 64);
        QCOMPARE(c->numStoredRows(), c->numRows());
        // The second cell of the last row must be complete, which shows that the load did not stop
        // in the middle of a row.
        QCOMPARE(toBytes(c->getValue(c->numRows() - 1, 1, false)), QByteArray("0123456789"));
    }

    // 25165824 is 24 * 1024 * 1024, the smallest size that reports progress. One byte less must
    // stay silent, so the limit is inclusive.
    void progressOfLargeFile_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("large");
        QTest::newRow("24 MiB") << qint64(25165824) << true;
        QTest::newRow("one byte less") << qint64(25165823) << false;
    }

    void progressOfLargeFile()
    {
        QFETCH(qint64, size);
        QFETCH(bool, large);
        QString const file = path(QStringLiteral("large.csv"));
        QVERIFY(writeFile(file, sizedFile(size)));
        auto c = makeContainer(file);
        QSignalSpy started(c.get(), &AbstractDataContainer::startProgressUpdateSignal);
        QSignalSpy progress(c.get(), &AbstractDataContainer::loadProgressUpdateSignal);
        QSignalSpy finished(c.get(), &AbstractDataContainer::loadFinishedSignal);
        QVERIFY(c->loadCSV());
        QCOMPARE(finished.count(), 1);
        // Rounds up so that a last line without a line end counts. Both sizes give 393216 rows:
        // the smaller file has 393215 full lines and one of 63 bytes.
        QCOMPARE(c->numRows(), int((size + 63) / 64));
        if (!large) {
            QCOMPARE(started.count(), 0);
            QCOMPARE(progress.count(), 0);
            return;
        }
        QCOMPARE(started.count(), 1);
        // One report per 8 MiB, at row starts.
        QCOMPARE(progress.count(), 3);
        for (int i = 0; i < progress.count(); ++i) {
            // The first argument counts the reports from 0 to 2. The other two are the same in
            // each report, and the last equals the file size in MiB.
            QCOMPARE(progress.at(i).at(0).toInt(), i);
            QCOMPARE(progress.at(i).at(1).toInt(), 4);
            QCOMPARE(progress.at(i).at(2).toInt(), 24);
        }
    }

    void progressHandshakeWithOwnerPointers()
    {
        QString const file = path(QStringLiteral("large2.csv"));
        QVERIFY(writeFile(file, sizedFile(25165824)));
        auto c = makeContainer(file);
        QMutex mutex;
        QWaitCondition condition;
        // Both pointers must be set before the load starts. Nothing in this test wakes the
        // condition, so the load has to finish without a wake-up.
        c->setProgressMutex(&mutex);
        c->setProgressWaitCondition(&condition);
        QSignalSpy progress(c.get(), &AbstractDataContainer::loadProgressUpdateSignal);
        // The loader holds the mutex while it reports; a receiver on its own
        // thread could not lock it now.
        bool heldDuringReport = true;
        // QMutex is not recursive, so tryLock fails even on the thread that holds the lock, and it
        // returns at once instead of blocking. The flag can only go from true to false, so one
        // report without the lock is enough to fail the test.
        connect(c.get(), &AbstractDataContainer::loadProgressUpdateSignal, this,
                [&] { heldDuringReport = heldDuringReport && !mutex.tryLock(); });
        QVERIFY(c->loadCSV());
        QCOMPARE(progress.count(), 3);
        QVERIFY(heldDuringReport);
        // After the load the mutex must be free again. It is unlocked at once, because a QMutex
        // must not be destroyed while locked.
        QVERIFY(mutex.tryLock());
        mutex.unlock();
    }
};

QTEST_GUILESS_MAIN(TestDelimitedRead)
#include "tst_delimitedread.moc"
