#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtTest/QTest>

#include "cellbytes.h"
#include "readonlydatacontainer.h"
#include "storagetestutil.h"

using namespace StorageTest;

namespace {

using ByteRows = QList<QList<QByteArray>>;

std::unique_ptr<ReadOnlyDataContainer> makeMultiByteReadOnly(QString const& path, EncodingType encoding)
{
    auto c = std::make_unique<ReadOnlyDataContainer>();
    c->setFilepath(path);
    c->setDelimiter(QStringLiteral(","), QStringLiteral(","));
    c->setLineEnding(LineEndingType::UNIX);
    c->setEncoding(encoding);
    c->setParsingStandard(ParsingStandard::RFC_4180);
    return c;
}

// Every cell's bytes, padded to the column count.
ByteRows cellBytesOf(AbstractDataContainer const& c)
{
    ByteRows rows;
    for (int r = 0; r < c.numRows(); ++r) {
        QList<QByteArray> row;
        for (int col = 0; col < c.numCols(); ++col)
            row << toBytes(c.getValue(r, col, false));
        rows << row;
    }
    return rows;
}

// Replaces every "L" of an ASCII pattern by the stray bytes.
QByteArray withStray(char const* pattern, QByteArray const& stray)
{
    return QByteArray(pattern).replace('L', stray);
}

ByteRows strayRows(std::initializer_list<std::initializer_list<char const*>> rows, QByteArray const& stray)
{
    ByteRows out;
    for (auto const& row : rows) {
        QList<QByteArray> cells;
        for (char const* cell : row)
            cells << withStray(cell, stray);
        out << cells;
    }
    return out;
}

QTextCodec* codecOf(EncodingType encoding)
{
    return QTextCodec::codecForName(Utilities::convertEncodingTypeToCodecName(encoding).toUtf8());
}

} // namespace

Q_DECLARE_METATYPE(ByteRows)

// Files in multi-byte encodings whose bytes do not make whole characters: a
// lead byte of a legacy encoding that no trail byte follows, and a UTF-16 or
// UTF-32 file whose last code unit is cut short. Both containers read them
// as the decoders do, and a save writes every cell the user left alone back
// as it was read.
class TestMultiByteFiles : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(QString const& name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // A lead byte followed by a byte that cannot be its trail byte ends
    // there: the delimiter, line end or quote after it is read as one.
    void strayLeadByte_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QByteArray>("stray");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<ByteRows>("expected");
        // The file an edit of its first cell and a save write: rows are
        // filled up to the column count and end in LF, and a cell holding
        // a quote is quoted, every quote doubled.
        QTest::addColumn<QByteArray>("saved");
        struct Lead {
            char const* name;
            EncodingType encoding;
            char const* bytes;
        };
        static Lead const leads[] = {
            {"Shift-JIS 81", EncodingType::SHIFT_JIS, "\x81"}, {"Shift-JIS E0", EncodingType::SHIFT_JIS, "\xE0"},
            {"GB 18030 81", EncodingType::GB18030, "\x81"},    {"GB 18030 81 30", EncodingType::GB18030, "\x81\x30"},
            {"EUC-KR B0", EncodingType::EUC_KR, "\xB0"},       {"Windows-949 81", EncodingType::WINDOWS_949, "\x81"},
            {"Big5 A4", EncodingType::BIG5, "\xA4"},           {"EUC-JP B0", EncodingType::EUC_JP, "\xB0"},
            {"EUC-JP 8F", EncodingType::EUC_JP, "\x8F"},
        };
        struct Case {
            char const* name;
            char const* file;
            std::initializer_list<std::initializer_list<char const*>> cells;
            char const* saved;
        };
        static Case const cases[] = {
            {"comma", "x,y\naL,b\n", {{"x", "y"}, {"aL", "b"}}, "X,y\naL,b\n"},
            {"line feed", "x,y\ncL\nd,e\n", {{"x", "y"}, {"cL", ""}, {"d", "e"}}, "X,y\ncL,\nd,e\n"},
            {"CR LF", "x,y\r\ngL\r\nh,i\r\n", {{"x", "y"}, {"gL", ""}, {"h", "i"}}, "X,y\ngL,\nh,i\n"},
            {"quote", "x,y\nfL\"q\",z\n", {{"x", "y"}, {"fL\"q\"", "z"}}, "X,y\n\"fL\"\"q\"\"\",z\n"},
            {"closing quote", "x,y\n\"jL\",k\n", {{"x", "y"}, {"jL", "k"}}, "X,y\njL,k\n"},
            {"doubled quote", "x,y\n\"pL\"\"r\",s\n", {{"x", "y"}, {"pL\"r", "s"}}, "X,y\n\"pL\"\"r\",s\n"},
            {"end of file", "x,y\nm,nL", {{"x", "y"}, {"m", "nL"}}, "X,y\nm,nL"},
        };
        for (Lead const& lead : leads) {
            for (Case const& c : cases) {
                QTest::addRow("%s: %s", lead.name, c.name)
                    << int(lead.encoding) << QByteArray(lead.bytes) << withStray(c.file, lead.bytes)
                    << strayRows(c.cells, lead.bytes) << withStray(c.saved, lead.bytes);
            }
        }
    }

    void strayLeadByte()
    {
        QFETCH(int, encoding);
        QFETCH(QByteArray, stray);
        QFETCH(QByteArray, file);
        QFETCH(ByteRows, expected);
        QFETCH(QByteArray, saved);
        auto const enc = EncodingType(encoding);
        QString const name = path(QStringLiteral("stray.csv"));
        QVERIFY(writeFile(name, file));

        // Every read window size from one byte up puts the stray byte at a
        // window's edge; 0 is the default window.
        for (qint64 chunk : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}) {
            auto editable = makeContainer(name, QStringLiteral(","), enc);
            editable->setReadChunkSize(chunk);
            QVERIFY(editable->loadCSV());
            QCOMPARE(cellBytesOf(*editable), expected);
            auto readOnly = makeMultiByteReadOnly(name, enc);
            readOnly->setReadChunkSize(chunk);
            QVERIFY(readOnly->loadCSV());
            QCOMPARE(cellBytesOf(*readOnly), expected);
        }

        // The decoder shows the stray byte as a replacement character, also
        // at the end of a cell.
        QTextCodec* codec = codecOf(enc);
        for (QList<QByteArray> const& row : expected) {
            for (QByteArray const& cell : row) {
                if (cell.contains(stray)) {
                    QString const text =
                        Utilities::cellBytesToQString(std::string_view(cell.constData(), cell.size()), enc, codec);
                    QVERIFY2(text.contains(QChar::ReplacementCharacter), qPrintable(text));
                }
            }
        }

        // An edit elsewhere and a save write the cells back as they were.
        auto editable = makeContainer(name, QStringLiteral(","), enc);
        QVERIFY(editable->loadCSV());
        QVERIFY(editable->setValue(0, 0, bytes("X")));
        QVERIFY(editable->saveCSV(false, false, {}, {}));
        QCOMPARE(readFile(name), saved);
        auto reread = makeContainer(name, QStringLiteral(","), enc);
        QVERIFY(reread->loadCSV());
        ByteRows edited = expected;
        edited[0][0] = "X";
        QCOMPARE(cellBytesOf(*reread), edited);
    }

    // A cell that ends in a stray lead byte is quoted where the delimiter
    // written after it could be read as its trail byte.
    void strayLeadByteBeforeDelimiter_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QByteArray>("lead");
        QTest::newRow("Shift-JIS") << int(EncodingType::SHIFT_JIS) << QByteArray("\x83");
        QTest::newRow("GB 18030") << int(EncodingType::GB18030) << QByteArray("\x81");
        QTest::newRow("GB 18030 81 30 81") << int(EncodingType::GB18030) << QByteArray("\x81\x30\x81");
        QTest::newRow("Big5") << int(EncodingType::BIG5) << QByteArray("\xA4");
        QTest::newRow("Windows-949") << int(EncodingType::WINDOWS_949) << QByteArray("\xB0");
    }

    void strayLeadByteBeforeDelimiter()
    {
        QFETCH(int, encoding);
        QFETCH(QByteArray, lead);
        auto const enc = EncodingType(encoding);
        QString const name = path(QStringLiteral("stray-pipe.csv"));
        QVERIFY(writeFile(name, "x|y\nc" + lead + "\nd|e\n"));
        auto c = makeContainer(name, QStringLiteral("|"), enc);
        QVERIFY(c->loadCSV());
        ByteRows const expected {{"x", "y"}, {"c" + lead, ""}, {"d", "e"}};
        QCOMPARE(cellBytesOf(*c), expected);
        // The row is filled up with a delimiter after the cell.
        QVERIFY(c->setValue(0, 0, bytes("X")));
        QVERIFY(c->saveCSV(false, false, {}, {}));
        QCOMPARE(readFile(name), "X|y\n\"c" + lead + "\"|\nd|e\n");
        auto reread = makeContainer(name, QStringLiteral("|"), enc);
        QVERIFY(reread->loadCSV());
        ByteRows edited = expected;
        edited[0][0] = "X";
        QCOMPARE(cellBytesOf(*reread), edited);
    }

    // The bytes of a UTF-16 or UTF-32 file after its last whole code unit
    // belong to the last cell: shown as a replacement character and written
    // back by a save.
    void cutLastCodeUnit_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<QStringList>("lastRow");
        for (EncodingType enc :
             {EncodingType::UTF_16LE, EncodingType::UTF_16BE, EncodingType::UTF_32LE, EncodingType::UTF_32BE}) {
            QString const name = Utilities::convertEncodingTypeToCodecName(enc);
            QList<QByteArray> tails {QByteArray("A")};
            if (Utilities::numBytesPerChar(enc) == 4)
                tails << QByteArray("\x0A\x00", 2) << QByteArray("\x00\x00\x2C", 3);
            for (QByteArray const& tail : tails) {
                QString const tailName = QString::number(tail.size()) + QStringLiteral(" byte");
                QTest::addRow("%s, %s after a line end", qPrintable(name), qPrintable(tailName))
                    << int(enc) << QStringLiteral("a,b\r\nc,d\r\n") << tail << QStringList {QString(), QString()};
                QTest::addRow("%s, %s in the last field", qPrintable(name), qPrintable(tailName))
                    << int(enc) << QStringLiteral("a,b\r\nc,d") << tail << QStringList {QStringLiteral("c"), "d"};
                QTest::addRow("%s, %s after a delimiter", qPrintable(name), qPrintable(tailName))
                    << int(enc) << QStringLiteral("a,b\r\nc,") << tail << QStringList {QStringLiteral("c"), ""};
            }
        }
    }

    void cutLastCodeUnit()
    {
        QFETCH(int, encoding);
        QFETCH(QString, text);
        QFETCH(QByteArray, tail);
        QFETCH(QStringList, lastRow);
        auto const enc = EncodingType(encoding);
        QTextCodec* codec = codecOf(enc);
        QTextCodec::ConverterState state(QTextCodec::DefaultConversion);
        QByteArray const file = codec->fromUnicode(text.constData(), int(text.size()), &state) + tail;
        QString const name = path(QStringLiteral("cut.csv"));

        for (qint64 chunk : {0, 1, 3, 8}) {
            QVERIFY(writeFile(name, file));
            auto editable =
                makeContainer(name, QStringLiteral(","), enc, ParsingStandard::RFC_4180, LineEndingType::WINDOWS);
            editable->setReadChunkSize(chunk);
            QVERIFY(editable->loadCSV());
            auto readOnly = makeMultiByteReadOnly(name, enc);
            readOnly->setReadChunkSize(chunk);
            QVERIFY(readOnly->loadCSV());
            for (AbstractDataContainer const* c : {static_cast<AbstractDataContainer const*>(editable.get()),
                                                   static_cast<AbstractDataContainer const*>(readOnly.get())}) {
                int const last = c->numRows() - 1;
                QCOMPARE(c->numCols(), 2);
                // A row after the line end holds the bytes alone.
                int const col = lastRow[0].isNull() ? 0 : 1;
                QCOMPARE(last, lastRow[0].isNull() ? 2 : 1);
                if (!lastRow[0].isNull())
                    QCOMPARE(decode(c->getValue(last, 0, false), enc), lastRow[0]);
                std::vector<char> const cell = c->getValue(last, col, false);
                QVERIFY(toBytes(cell).endsWith(tail));
                QString const shown =
                    Utilities::cellBytesToQString(std::string_view(cell.data(), cell.size()), enc, codec);
                QString const before = lastRow[0].isNull() ? QString() : lastRow[1];
                QCOMPARE(shown, before + QChar(QChar::ReplacementCharacter));
            }

            // A save without an edit leaves the file as it was; one after an
            // edit of the first cell keeps the cut unit at the end.
            QVERIFY(editable->saveCSV(false, false, {}, {}));
            QCOMPARE(readFile(name), file);
            QVERIFY(editable->setValue(0, 0, bytes(encode(QStringLiteral("X"), enc))));
            QVERIFY(editable->saveCSV(false, false, {}, {}));
            QByteArray expected = file;
            QByteArray const a = encode(QStringLiteral("a"), enc);
            QByteArray const x = encode(QStringLiteral("X"), enc);
            qsizetype const at = expected.indexOf(a);
            QVERIFY(at > 0);
            expected.replace(at, a.size(), x);
            QCOMPARE(readFile(name), expected);

            // Once a row follows, the cut unit is written as the replacement
            // character it shows as: the units after it stay whole.
            int const rows = editable->numRows();
            QVERIFY(editable->setValue(rows, 0, bytes(encode(QStringLiteral("Z"), enc))));
            QVERIFY(editable->saveCSV(false, false, {}, {}));
            auto reread = makeContainer(name, QStringLiteral(","), enc);
            QVERIFY(reread->loadCSV());
            QCOMPARE(reread->numRows(), rows + 1);
            QCOMPARE(decode(reread->getValue(rows, 0, false), enc), QStringLiteral("Z"));
            QCOMPARE(decode(reread->getValue(0, 0, false), enc), QStringLiteral("X"));
            std::vector<char> const filled = reread->getValue(rows - 1, lastRow[0].isNull() ? 0 : 1, false);
            QCOMPARE(filled.size() % std::size_t(Utilities::numBytesPerChar(enc)), std::size_t(0));
            QCOMPARE(Utilities::cellBytesToQString(std::string_view(filled.data(), filled.size()), enc, codec),
                     (lastRow[0].isNull() ? QString() : lastRow[1]) + QChar(QChar::ReplacementCharacter));
        }
    }

    // Where a save writes something after a cut code unit (the line end of
    // a read-only table's save, a row added after it), the unit is written
    // as the replacement character it shows as: the cell reads back as the
    // text the user saw, and the units after it stay whole.
    void cutUnitWrittenAsShown_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<QString>("file"); // the text before the tail
        QTest::addColumn<bool>("readOnly");
        // The saved file as text, U+FFFD in place of the cut unit.
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("shown"); // the last cell, as read and as read back
        struct Case {
            char const* name;
            char const* file;
            bool readOnly;
            char const* saved;
            char const* shown;
        };
        // A quote that the cut unit follows closes no field: the quotes are
        // the cell's own text.
        static Case const cases[] = {
            {"read-only save as", "a,b\nz", true, "a,b\nz\uFFFD,\n", "z\uFFFD"},
            {"read-only save as, quoted", "a,b\n\"z\"", true, "a,b\n\"\"\"z\"\"\uFFFD\",\n", "\"z\"\uFFFD"},
            {"row added", "a,b\nz", false, "a,b\nz\uFFFD,\nY,", "z\uFFFD"},
        };
        for (EncodingType enc :
             {EncodingType::UTF_16LE, EncodingType::UTF_16BE, EncodingType::UTF_32LE, EncodingType::UTF_32BE}) {
            QByteArray const tails[] = {QByteArray("A"), QByteArray("\x0A\x00", 2), QByteArray("\x00\x00\x2C", 3)};
            for (int n = 1; n < Utilities::numBytesPerChar(enc); ++n) {
                for (Case const& c : cases) {
                    QTest::addRow("%s, %d byte, %s", qPrintable(Utilities::convertEncodingTypeToCodecName(enc)), n,
                                  c.name)
                        << int(enc) << tails[n - 1] << QString::fromUtf8(c.file) << c.readOnly
                        << QString::fromUtf8(c.saved) << QString::fromUtf8(c.shown);
                }
            }
        }
    }

    void cutUnitWrittenAsShown()
    {
        QFETCH(int, encoding);
        QFETCH(QByteArray, tail);
        QFETCH(QString, file);
        QFETCH(bool, readOnly);
        QFETCH(QString, saved);
        QFETCH(QString, shown);
        auto const enc = EncodingType(encoding);
        QByteArray const mark = encode(QString(QChar(QChar::ByteOrderMark)), enc);
        QString const name = path(QStringLiteral("cut-shown.csv"));
        QString const copy = path(QStringLiteral("cut-shown-copy.csv"));
        QVERIFY(writeFile(name, mark + encode(file, enc) + tail));
        if (readOnly) {
            auto c = makeMultiByteReadOnly(name, enc);
            QVERIFY(c->loadCSV());
            QVERIFY(c->saveCSV(copy, false, false, {}, {}));
        } else {
            auto c = makeContainer(name, QStringLiteral(","), enc);
            QVERIFY(c->loadCSV());
            QVERIFY(c->setValue(c->numRows(), 0, bytes(encode(QStringLiteral("Y"), enc))));
            QVERIFY(c->saveCSV(copy, false, false, {}, {}));
        }
        QCOMPARE(readFile(copy).toHex(' '), (mark + encode(saved, enc)).toHex(' '));
        auto reread = makeContainer(copy, QStringLiteral(","), enc);
        QVERIFY(reread->loadCSV());
        std::vector<char> const cell = reread->getValue(1, 0, false);
        QCOMPARE(Utilities::cellBytesToQString(std::string_view(cell.data(), cell.size()), enc, codecOf(enc)), shown);
    }

    // A UTF-32 code unit that is no character (above U+10FFFF, or a
    // surrogate value) shows as one replacement character, and a save that
    // leaves its cell alone writes its bytes back.
    void invalidUtf32Unit_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<quint32>("unit");
        for (EncodingType enc : {EncodingType::UTF_32LE, EncodingType::UTF_32BE}) {
            for (quint32 unit : {0xFFFFFF41u, 0x00110000u, 0x0000D800u}) {
                QTest::addRow("%s, %08x", qPrintable(Utilities::convertEncodingTypeToCodecName(enc)), unit)
                    << int(enc) << unit;
            }
        }
    }

    void invalidUtf32Unit()
    {
        QFETCH(int, encoding);
        QFETCH(quint32, unit);
        auto const enc = EncodingType(encoding);
        QByteArray raw(4, Qt::Uninitialized);
        if (enc == EncodingType::UTF_32BE)
            qToBigEndian(unit, raw.data());
        else
            qToLittleEndian(unit, raw.data());
        QByteArray const tail = encode(QStringLiteral("y,c\n"), enc);
        QByteArray const file = encode(QStringLiteral("a,b\nx"), enc) + raw + raw + tail;
        QString const name = path(QStringLiteral("invalid-unit.csv"));
        QVERIFY(writeFile(name, file));

        auto editable = makeContainer(name, QStringLiteral(","), enc);
        QVERIFY(editable->loadCSV());
        auto readOnly = makeMultiByteReadOnly(name, enc);
        QVERIFY(readOnly->loadCSV());
        for (AbstractDataContainer const* c : {static_cast<AbstractDataContainer const*>(editable.get()),
                                               static_cast<AbstractDataContainer const*>(readOnly.get())}) {
            std::vector<char> const cell = c->getValue(1, 0, false);
            QCOMPARE(Utilities::cellBytesToQString(std::string_view(cell.data(), cell.size()), enc, codecOf(enc)),
                     QStringLiteral("x\uFFFD\uFFFDy"));
        }

        QString const copy = path(QStringLiteral("invalid-unit-copy.csv"));
        QVERIFY(readOnly->saveCSV(copy, false, false, {}, {}));
        QCOMPARE(readFile(copy), file);
        QVERIFY(editable->saveCSV(false, false, {}, {}));
        QCOMPARE(readFile(name), file);
        QVERIFY(editable->setValue(0, 0, bytes(encode(QStringLiteral("X"), enc))));
        QVERIFY(editable->saveCSV(false, false, {}, {}));
        QCOMPARE(readFile(name), encode(QStringLiteral("X,b\nx"), enc) + raw + raw + tail);
    }
};

QTEST_GUILESS_MAIN(TestMultiByteFiles)
#include "tst_multibytefiles.moc"
