/*
 * Checks the parts of EditableDataContainer that work without loading a file: delimiter and
 * encoding state, byte order marks, byte search and replace, and the wording of save errors. A
 * slot whose name ends in _data fills a table, and Qt Test runs the slot of the same name once for
 * each row of it, fetching the columns by name. The tests build their own container, so no state
 * passes from one row to the next. Where a test sets both, the delimiter goes in before the
 * encoding, and the getters are read last.
 */
#include <QtTest/QtTest>

#include "storagetestutil.h"

using namespace StorageTest;

Q_DECLARE_METATYPE(std::vector<char>)

class TestContainerBase : public QObject {
    Q_OBJECT

private slots:
    // Pins the state of a container on which no setter has run. The delimiter is checked as bytes
    // and the save delimiter as a single char, the two forms that delimiterBytes compares in full.
    void defaults()
    {
        EditableDataContainer c;
        QCOMPARE(c.getDelimiterBytes(), std::vector<char> {','});
        QCOMPARE(c.getSaveDelimiterChar(), ',');
        QCOMPARE(c.getEncoding(), EncodingType::UTF_8);
        QCOMPARE(c.getNumBytesPerChar(), 1);
        QVERIFY(!c.isReadOnly());
    }

    // Byte strings that hold zeros are built with an explicit length, because QByteArray would
    // otherwise stop at the first zero. The chr columns expect 0 when the delimiter is not exactly
    // one byte long.
    void delimiterBytes_data()
    {
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("saveDelimiter");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("saveBytes");
        QTest::addColumn<int>("chr");
        QTest::addColumn<int>("saveChr");
        // The semicolon becomes 3B 00 and the tab 09 00. Two bytes do not fit the single-char
        // getters, so both are expected to give 0.
        QTest::newRow("UTF-16LE") << ";"
                                  << "\t" << int(EncodingType::UTF_16LE) << QByteArray(";\0", 2)
                                  << QByteArray("\t\0", 2) << 0 << 0;
        // UTF_16 leaves the byte order open, and with no mark seen the low byte must come first,
        // as in UTF_16LE.
        QTest::newRow("UTF-16 open is little-endian")
            << ";"
            << ";" << int(EncodingType::UTF_16) << QByteArray(";\0", 2) << QByteArray(";\0", 2) << 0 << 0;
        QTest::newRow("UTF-16BE") << ";"
                                  << ";" << int(EncodingType::UTF_16_DETECTED_BE) << QByteArray("\0;", 2)
                                  << QByteArray("\0;", 2) << 0 << 0;
        QTest::newRow("UTF-32BE") << ","
                                  << "," << int(EncodingType::UTF_32BE) << QByteArray("\0\0\0,", 4)
                                  << QByteArray("\0\0\0,", 4) << 0 << 0;
        QTest::newRow("UTF-32 open is little-endian")
            << ","
            << "," << int(EncodingType::UTF_32) << QByteArray(",\0\0\0", 4) << QByteArray(",\0\0\0", 4) << 0 << 0;
        // The two delimiters are judged apart: "||" takes two bytes and has no single-char form,
        // while the save delimiter "," still has one.
        QTest::newRow("two bars") << "||"
                                  << "," << int(EncodingType::UTF_8) << QByteArray("||") << QByteArray(",") << 0
                                  << int(',');
        // An empty delimiter gives 0 as its char, just as a long one does. Only the byte vector
        // tells the two apart.
        QTest::newRow("empty") << ""
                               << "," << int(EncodingType::UTF_8) << QByteArray() << QByteArray(",") << 0 << int(',');
        // The expected value passes through char first, so that it has the same sign as the
        // getter's result: where char is signed, 0xA7 becomes -89 on both sides.
        QTest::newRow("Latin-1") << "§"
                                 << "§" << int(EncodingType::ISO_8859_1) << QByteArray("\xa7") << QByteArray("\xa7")
                                 << int(char(0xa7)) << int(char(0xa7));
        // The euro sign is U+20AC, which does not fit in one byte, yet Windows-1252 stores it as
        // 80. Cutting the code point down to a byte would give AC, so the encoding's own table has
        // to be used.
        QTest::newRow("codec") << "€"
                               << "€" << int(EncodingType::WINDOWS_1252) << QByteArray("\x80") << QByteArray("\x80")
                               << int(char(0x80)) << int(char(0x80));
    }

    void delimiterBytes()
    {
        QFETCH(QString, delimiter);
        QFETCH(QString, saveDelimiter);
        QFETCH(int, encoding);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, saveBytes);
        QFETCH(int, chr);
        QFETCH(int, saveChr);
        // The owner sets the delimiters first; the encoding re-encodes them.
        EditableDataContainer c;
        c.setDelimiter(delimiter, saveDelimiter);
        c.setEncoding(EncodingType(encoding));
        QCOMPARE(toBytes(c.getDelimiterBytes()), bytes);
        QCOMPARE(toBytes(c.getSaveDelimiterBytes()), saveBytes);
        QCOMPARE(int(c.getDelimiterChar()), chr);
        QCOMPARE(int(c.getSaveDelimiterChar()), saveChr);
    }

    // Walks the enum from 0 up to INVALID, so an encoding added before INVALID is tested without a
    // change here. The number in the row name keeps rows apart even if two encodings share a codec
    // name.
    void everyEncodingHasACodec_data()
    {
        QTest::addColumn<int>("encoding");
        for (int e = 0; e < int(EncodingType::INVALID); ++e)
            QTest::addRow("%d %s", e, qPrintable(Utilities::convertEncodingTypeToCodecName(EncodingType(e)))) << e;
    }

    void everyEncodingHasACodec()
    {
        QFETCH(int, encoding);
        QVERIFY(codecFor(EncodingType(encoding)) != nullptr);
    }

    // The offset column is the number of leading bytes to skip before the table, and bom holds the
    // mark that the container should report afterwards.
    void tableBomOffset_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("bom");
        // The literal is split before "a" because a hex escape takes in all hex digits that
        // follow, so "\xbfa" would be read as one escape.
        QTest::newRow("UTF-8") << int(EncodingType::UTF_8)
                               << QByteArray("\xef\xbb\xbf"
                                             "a")
                               << true << 3 << QByteArray("\xef\xbb\xbf");
        // With keep off the mark is still skipped, hence offset 3, but the container must not
        // report one.
        QTest::newRow("UTF-8 not kept") << int(EncodingType::UTF_8)
                                        << QByteArray("\xef\xbb\xbf"
                                                      "a")
                                        << false << 3 << QByteArray();
        QTest::newRow("UTF-8 without") << int(EncodingType::UTF_8) << QByteArray("a") << true << 0 << QByteArray();
        QTest::newRow("UTF-16 open LE") << int(EncodingType::UTF_16)
                                        << QByteArray("\xff\xfe"
                                                      "A\0",
                                                      4)
                                        << true << 2 << QByteArray("\xff\xfe");
        // The mark is reported here although keep is off, unlike in the UTF-8 row above. In open
        // UTF-16 it is what tells that the bytes are big-endian, against the little-endian
        // default.
        QTest::newRow("UTF-16 open BE, not kept")
            << int(EncodingType::UTF_16) << QByteArray("\xfe\xff\0A", 4) << false << 2 << QByteArray("\xfe\xff");
        // FF FE 00 00 begins with the UTF-16LE mark FF FE. The full four bytes must be matched, or
        // two zero bytes would be left in front of the data.
        QTest::newRow("UTF-32 open LE") << int(EncodingType::UTF_32) << QByteArray("\xff\xfe\0\0A\0\0\0", 8) << true
                                        << 4 << QByteArray("\xff\xfe\0\0", 4);
        // Three bytes cannot hold the four-byte mark, so nothing is skipped and no mark is
        // reported.
        QTest::newRow("too short") << int(EncodingType::UTF_32BE) << QByteArray("\0\0\xfe", 3) << true << 0
                                   << QByteArray();
    }

    void tableBomOffset()
    {
        QFETCH(int, encoding);
        QFETCH(QByteArray, data);
        QFETCH(bool, keep);
        QFETCH(int, offset);
        QFETCH(QByteArray, bom);
        EditableDataContainer c;
        c.setEncoding(EncodingType(encoding));
        // This call both returns the offset and records the mark, so it has to run before the two
        // getters below.
        QCOMPARE(c.computeTableBomOffset(bytes(data), keep), offset);
        QCOMPARE(c.getHasBom(), !bom.isEmpty());
        QCOMPARE(toBytes(c.getBom()), bom);
    }

    void bomConsistency()
    {
        EditableDataContainer c;
        QVERIFY(!c.isBomConsistentWithEncoding(bytes("\xef\xbb\xbf"), EncodingType::ISO_8859_1));
        QVERIFY(c.isBomConsistentWithEncoding(bytes("\xfe\xff"), EncodingType::UTF_16));
        // No mark agrees with Latin-1 but not with UTF-8, so an empty mark is not accepted for
        // every encoding.
        QVERIFY(c.isBomConsistentWithEncoding({}, EncodingType::ISO_8859_1));
        QVERIFY(!c.isBomConsistentWithEncoding({}, EncodingType::UTF_8));
        QVERIFY(c.isBomConsistentWithEncoding(bytes(QByteArray("\0\0\xfe\xff", 4)), EncodingType::UTF_32));
        QVERIFY(!c.isBomConsistentWithEncoding(bytes("\xff\xfe"), EncodingType::UTF_16BE));
        QCOMPARE(c.computeBomOffset(bytes("\xff\xfe"), EncodingType::UTF_16LE), 2);
        // For open UTF-16 this function gives 0, while computeTableBomOffset gives 2 for the same
        // two bytes. The two are not interchangeable.
        QCOMPARE(c.computeBomOffset(bytes("\xff\xfe"), EncodingType::UTF_16), 0);
    }

    void byteHelpers()
    {
        EditableDataContainer c;
        // The search starts at index 3, so it passes over the "c" at index 2 and gives 5, counted
        // from the start of the data and not from the start of the search.
        QCOMPARE(c.findChars(bytes("abcabc"), std::string("c"), 3), 5);
        QCOMPARE(c.findChars(bytes("abc"), std::string(), 0), -1);
        QCOMPARE(c.findChars(bytes("abc"), std::string("bc"), 2), -1);
        QCOMPARE(c.findChars(bytes("ab"), std::string("abc"), 0), -1);
        // Four quotes are two pairs, and each pair becomes one quote. Replaced text is not
        // searched again, or the two quotes left would shrink to one.
        std::vector<char> quotes = bytes("a\"\"\"\"b");
        c.stringReplace(quotes, std::string("\"\""), std::string("\""));
        QCOMPARE(toBytes(quotes), QByteArray("a\"\"b"));
        // Matches are taken from the left and do not overlap: the first two letters become "b" and
        // the third stays.
        std::vector<char> overlap = bytes("aaa");
        c.stringReplace(overlap, std::string("aa"), std::string("b"));
        QCOMPARE(toBytes(overlap), QByteArray("ba"));
        std::vector<char> chars = bytes("a,b,c");
        c.stringReplace(chars, ',', ';');
        QCOMPARE(toBytes(chars), QByteArray("a;b;c"));
        // Indexes 1 to 3 of "a;b;c", the bytes ";b;", give way to two bytes, so the vector shrinks
        // from five bytes to four.
        c.replaceChars(chars, 1, 3, std::string("XY"));
        QCOMPARE(toBytes(chars), QByteArray("aXYc"));
        QVERIFY(c.areCharVecsEqual({}, {}));
        QCOMPARE(c.charVecToStdString(c.stdStringToCharVec("hé")), std::string("hé"));
    }

    // The container fills seven vectors passed by reference, in the encoding set before the call.
    // In UTF-32BE each character takes four bytes, so the doubled quote in the last vector takes
    // eight.
    void keyCharVecs()
    {
        EditableDataContainer c;
        c.setDelimiter(QStringLiteral(","), QStringLiteral(";"));
        c.setEncoding(EncodingType::UTF_32BE);
        std::vector<char> d, sd, cr, lf, rs, q, qq;
        c.setKeyCharVecs(d, sd, cr, lf, rs, q, qq);
        QCOMPARE(toBytes(sd), QByteArray("\0\0\0;", 4));
        QCOMPARE(toBytes(cr), QByteArray("\0\0\0\r", 4));
        QCOMPARE(toBytes(rs), QByteArray("\0\0\0\x1e", 4));
        QCOMPARE(toBytes(qq), QByteArray("\0\0\0\"\0\0\0\"", 8));
    }

    void saveErrorReason_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("expected");
        QString const open = QStringLiteral("The file could not be opened for writing.");
        QTest::newRow("adds a period") << ""
                                       << "Permission denied" << open << "Permission denied.";
        QTest::newRow("empty reason") << ""
                                      << "" << open << open;
        QTest::newRow("unknown error") << ""
                                       << "Unknown error" << open << open;
        // Only the exact spelling "Unknown error" counts as no reason. Any other spelling is kept
        // and just gets its period.
        QTest::newRow("unknown is case-sensitive") << ""
                                                   << "unknown error" << open << "unknown error.";
        // Taking out the path leaves spaces before the colon, which must go too, and the final
        // exclamation mark turns into a period.
        QTest::newRow("path, colon, exclamation")
            << "/tmp/x.csv"
            << "Cannot write /tmp/x.csv : Disk full!" << open << "Cannot write: Disk full.";
        // The quotes around the path go with it, the space before the comma is closed up, and
        // three final periods become one.
        QTest::newRow("quoted path") << "/tmp/x.csv"
                                     << "Cannot open \"/tmp/x.csv\" , sorry..." << open << "Cannot open, sorry.";
        // Once the path and its quotes are gone nothing is left to say, so the fallback is used as
        // it is.
        QTest::newRow("only the path") << "/tmp/x.csv"
                                       << "'/tmp/x.csv'" << open << open;
        QTest::newRow("white space") << ""
                                     << "  No   space\tleft ?" << open << "No space left.";
    }

    void saveErrorReason()
    {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        QFETCH(QString, fallback);
        QFETCH(QString, expected);
        EditableDataContainer c;
        // The path to be cut out of the message is taken from the container, not passed to the
        // formatter, so it must be set first. No file is opened.
        c.setFilepath(path);
        QCOMPARE(c.formatSaveErrorReason(reason, fallback), expected);
    }
};

// Builds a main with a QCoreApplication, so no display is needed. The moc output is included below
// because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestContainerBase)
#include "tst_containerbase.moc"
