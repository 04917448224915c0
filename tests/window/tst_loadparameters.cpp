/*
 * Checks how LoadParameters tells the byte order of a text from its bytes, and how it finds the
 * format settings and the delimiter for a file extension. The byte order rows are written to a
 * temporary file and put to three functions that must agree. The lookups build a LoadParameters
 * from a short list of entries and ask it by extension. The delimiter cases follow empty and
 * "(auto)" entries to their result, which may be detected from a file written for the test. The
 * tests share one temporary directory but write the files they read themselves, so they do not
 * depend on each other's order.
 */
#include <QtTest/QtTest>

#include "loadparameters.h"
#include "testutil.h"

namespace {

// Takes ints because a braced 0xFE would be a narrowing error where char is signed. Appending one
// char at a time keeps zero bytes, at which a plain C string would end.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int value : values)
        out.append(char(value));
    return out;
}

// A unit with zero bytes needs an explicit length, as in QByteArray("a\0", 2), or the constructor
// stops at the first zero.
QByteArray repeated(QByteArray const& unit, int times)
{
    return unit.repeated(times);
}

ExtensionData entry(QString extension, QString delimiter, QString save_delimiter)
{
    return ExtensionData(std::move(extension), std::move(delimiter), std::move(save_delimiter));
}

} // namespace

class TestLoadParameters : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;

    // Returns an empty path when the write fails. Rows reuse the same name, so the new content has
    // to replace what an earlier row wrote.
    QString writeTemp(QString const& name, QByteArray const& content)
    {
        const QString path = dir.filePath(name);
        if (!TestUtil::writeFile(path, content))
            return {};
        return path;
    }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    // ---- Byte order ---------------------------------------------------------------------

    void byteOrder_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("expected");

        // The enum values travel through the table as int, so the column type needs no meta type
        // of its own.
        int const utf16 = int(EncodingType::UTF_16);
        int const utf32 = int(EncodingType::UTF_32);
        int const be16 = int(EncodingType::UTF_16_DETECTED_BE);
        int const le16 = int(EncodingType::UTF_16_DETECTED_LE);
        int const be32 = int(EncodingType::UTF_32_DETECTED_BE);
        int const le32 = int(EncodingType::UTF_32_DETECTED_LE);

        QTest::newRow("utf16 be mark and ascii") << utf16 << bytes({0xFE, 0xFF, 0, 0x61, 0, 0x62, 0, 0x63}) << be16;
        QTest::newRow("utf16 le mark and ascii") << utf16 << bytes({0xFF, 0xFE, 0x61, 0, 0x62, 0, 0x63, 0}) << le16;
        // Without a mark the position of the zero bytes decides. The letter a is 00 61 in
        // big-endian order, so here the zeros sit at the even offsets 0 and 2. In the next row
        // they sit at 1 and 3.
        QTest::newRow("utf16 be ascii, no mark") << utf16 << bytes({0, 0x61, 0, 0x62}) << be16;
        QTest::newRow("utf16 le ascii, no mark") << utf16 << bytes({0x61, 0, 0x62, 0}) << le16;
        // Shorter than one group of four: nothing is counted.
        QTest::newRow("utf16 3 bytes") << utf16 << bytes({0, 0x41, 0}) << le16;
        // Nothing counted is a tie of zero to zero, and a tie gives little-endian. An empty file
        // is therefore decided, unlike one that cannot be read.
        QTest::newRow("utf16 empty") << utf16 << QByteArray() << le16;
        // Six bytes are judged on the first four, which tie; all six would
        // say big-endian.
        QTest::newRow("utf16 6 bytes") << utf16 << bytes({0x41, 0, 0, 0x42, 0, 0x43}) << le16;
        // The zeros are at offsets 0 and 3, one for each order.
        QTest::newRow("utf16 tie") << utf16 << bytes({0, 0x41, 0x42, 0}) << le16;
        // Cyrillic "АБ": no zero byte anywhere, only the mark tells.
        QTest::newRow("utf16 be mark, no zeros") << utf16 << bytes({0xFE, 0xFF, 0x04, 0x10, 0x04, 0x11}) << be16;
        // Little-endian is also the result of a tie, so this row would pass even if the mark were
        // not read. The big-endian row above is the one that proves it is.
        QTest::newRow("utf16 le mark, no zeros") << utf16 << bytes({0xFF, 0xFE, 0x10, 0x04, 0x11, 0x04}) << le16;
        // The mark wins over zero bytes that point the other way.
        QTest::newRow("utf16 le mark beats counts") << utf16 << bytes({0xFF, 0xFE, 0, 0x41, 0, 0x42, 0, 0x43}) << le16;
        // The mark counts even below the four bytes that counting needs; without it these three
        // bytes would give little-endian.
        QTest::newRow("utf16 be mark in 3 bytes") << utf16 << bytes({0xFE, 0xFF, 0x41}) << be16;
        // Only the first 1000 bytes count: little-endian there, big-endian
        // in the 4,000 after them.
        QTest::newRow("utf16 5000 bytes")
            << utf16 << repeated(QByteArray("a\0", 2), 500) + repeated(QByteArray("\0a", 2), 2000) << le16;

        // For such letters the non-zero byte comes last in each group of four in big-endian order
        // and first in little-endian.
        QTest::newRow("utf32 be ascii") << utf32 << bytes({0, 0, 0, 0x41, 0, 0, 0, 0x42}) << be32;
        QTest::newRow("utf32 le ascii") << utf32 << bytes({0x41, 0, 0, 0, 0x42, 0, 0, 0}) << le32;
        QTest::newRow("utf32 empty") << utf32 << QByteArray() << le32;
        // The one whole group says big-endian. The three bytes left over look like the start of a
        // little-endian 42 00 00 00 and must not change that.
        QTest::newRow("utf32 7 bytes") << utf32 << bytes({0, 0, 0, 0x41, 0x42, 0, 0}) << be32;
        // The mark FF FE 00 00 stands against two big-endian groups. Its first two bytes are also
        // the UTF-16 little-endian mark, so the asked encoding has to settle which family is
        // meant.
        QTest::newRow("utf32 le mark beats counts")
            << utf32 << bytes({0xFF, 0xFE, 0, 0, 0, 0, 0, 0x41, 0, 0, 0, 0x42}) << le32;
        QTest::newRow("utf32 be mark beats counts")
            << utf32 << bytes({0, 0, 0xFE, 0xFF, 0x41, 0, 0, 0, 0x42, 0, 0, 0, 0x43, 0, 0, 0}) << be32;
        // 250 groups of four fill the first 1000 bytes with little-endian text, and 4000
        // big-endian bytes follow. A count over the whole content would give the opposite result.
        QTest::newRow("utf32 5000 bytes")
            << utf32 << repeated(QByteArray("a\0\0\0", 4), 250) + repeated(QByteArray("\0\0\0a", 4), 1000) << le32;
    }

    void byteOrder()
    {
        QFETCH(int, asked);
        QFETCH(QByteArray, content);
        QFETCH(int, expected);
        const QString path = writeTemp(QStringLiteral("guess.txt"), content);
        QVERIFY(!path.isEmpty());
        auto const encoding = EncodingType(asked);
        // Two of the functions read the file and the third takes the bytes directly. A change to
        // one that is not made in the others fails here.
        QCOMPARE(int(LoadParameters::guessEncodingFromFile(encoding, path)), expected);
        QCOMPARE(int(LoadParameters::getEncodingFromBom(encoding, path)), expected);
        QCOMPARE(int(LoadParameters::guessEncodingFromBytes(encoding, content)), expected);
    }

    // A file that cannot be read keeps the byte order open.
    void byteOrderOfUnreadableFile()
    {
        const QString missing = dir.filePath(QStringLiteral("missing.txt"));
        QCOMPARE(LoadParameters::guessEncodingFromFile(EncodingType::UTF_16, missing), EncodingType::UTF_16);
        QCOMPARE(LoadParameters::getEncodingFromBom(EncodingType::UTF_32, missing), EncodingType::UTF_32);
        // A directory exists but cannot be opened as a file, so it has to end like the missing
        // one.
        QCOMPARE(LoadParameters::getEncodingFromBom(EncodingType::UTF_16, dir.path()), EncodingType::UTF_16);
    }

    // ---- Extension lookups ----------------------------------------------------------------

    void lookupIgnoresCaseOfTheAskedExtensionOnly()
    {
        std::vector<ExtensionData> list {entry("csv", ";", ";"), entry("csv", "|", "|"), entry("TXT", "^", "^")};
        // These three values differ from the fallbacks for an unknown extension, so a lookup that
        // missed the entry could not pass by chance.
        list[0].line_ending = LineEndingType::RECORD_SEPARATOR;
        list[0].encoding = EncodingType::UTF_16;
        list[0].parsing_standard = ParsingStandard::ALL_QUOTES;
        const LoadParameters parameters(list);

        // "CSV" finds "csv", and the first of two entries wins.
        const ExtensionData found = parameters.getExtensionData(QStringLiteral("CSV"));
        QCOMPARE(found.extension, QStringLiteral("csv"));
        QCOMPARE(found.delimiter, QStringLiteral(";"));
        QCOMPARE(parameters.getLineEnding(QStringLiteral("Csv")), LineEndingType::RECORD_SEPARATOR);
        QCOMPARE(parameters.getEncoding(QStringLiteral("csv")), EncodingType::UTF_16);
        QCOMPARE(parameters.getParsingStandard(QStringLiteral("cSV")), ParsingStandard::ALL_QUOTES);
        // A stored upper-case extension is never matched: the asked one is
        // lower-cased, the stored one is compared as it is.
        QVERIFY(!parameters.findEntry(QStringLiteral("TXT")));
    }

    // The whole set and the single fields fall back to different line endings.
    void lookupWithoutEntry()
    {
        const std::vector<ExtensionData> list {entry("csv", ";", ";")};
        const LoadParameters parameters(list);
        const ExtensionData none = parameters.getExtensionData(QStringLiteral("dat"));
        QVERIFY(none.extension.isEmpty());
        QVERIFY(none.delimiter.isEmpty());
        QVERIFY(none.save_delimiter.isEmpty());
        QCOMPARE(none.line_ending, LineEndingType::UNIX);
        QCOMPARE(none.encoding, EncodingType::UTF_8);
        QCOMPARE(none.parsing_standard, ParsingStandard::RFC_4180);
        // For an extension without an entry, taking line_ending from getExtensionData instead of
        // this call would turn WINDOWS into UNIX.
        QCOMPARE(parameters.getLineEnding(QStringLiteral("dat")), LineEndingType::WINDOWS);
        QCOMPARE(parameters.getEncoding(QStringLiteral("dat")), EncodingType::UTF_8);
        QCOMPARE(parameters.getParsingStandard(QStringLiteral("dat")), ParsingStandard::RFC_4180);
    }

    // ---- Delimiters -----------------------------------------------------------------------

    void delimiterFromEntry_data()
    {
        QTest::addColumn<QString>("entryText");
        QTest::addColumn<bool>("newTable");
        QTest::addColumn<bool>("activeHasFile");
        QTest::addColumn<QString>("expected");

        // The active table's file is separated by "|".
        QTest::newRow("auto, new table") << "(auto)" << true << true << ",";
        // An empty entry acts like "(auto)". For a new table both give "," although the active
        // file is separated by "|".
        QTest::newRow("empty, new table") << "" << true << true << ",";
        QTest::newRow("auto, active file") << "(auto)" << false << true << "|";
        QTest::newRow("empty, active file") << "" << false << true << "|";
        // No active table, or one without a file: nothing to detect from.
        QTest::newRow("auto, no active file") << "(auto)" << false << false << ",";
        QTest::newRow("auto, new, no active") << "(auto)" << true << false << ",";
        // The keyword is matched exactly here, whereas a stored save delimiter is recognised in
        // any case and with spaces around it, as the "aut" entry below shows.
        QTest::newRow("auto in other case is a delimiter") << "(AUTO)" << false << true << "(AUTO)";
        QTest::newRow("plain") << ";" << false << true << ";";
        // Blank text is not the same as empty: if the tab were trimmed away, this row would give
        // ",".
        QTest::newRow("tab") << "\t" << true << false << "\t";
    }

    void delimiterFromEntry()
    {
        QFETCH(QString, entryText);
        QFETCH(bool, newTable);
        QFETCH(bool, activeHasFile);
        QFETCH(QString, expected);
        // An empty path stands for no active table as well as for a table without a file.
        const QString active = activeHasFile ? writeTemp(QStringLiteral("active.txt"), "a|b|c\n1|2|3\n") : QString();
        QCOMPARE(LoadParameters::getDelimiterFromUserEntry(entryText, newTable, active), expected);
    }

    void delimiterForExtension_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("load");
        QTest::addColumn<bool>("newTable");
        QTest::addColumn<bool>("tableActive");
        QTest::addColumn<QString>("expected");

        // The default "csv" entry: "(auto)" to load, "," to save. A new table
        // resolves "(auto)" to ",", even while no table is active yet.
        QTest::newRow("csv load, new, none active") << "csv" << true << true << false << ",";
        // The new table rule comes before detection, so the ";" of the active file is not used.
        QTest::newRow("csv load, new, active") << "csv" << true << true << true << ",";
        QTest::newRow("csv save, new") << "csv" << false << true << false << ",";
        // Not a new table, so "(auto)" is resolved from the shown file, which is separated by ";".
        QTest::newRow("csv load, save as") << "csv" << true << false << true << ";";
        // Save delimiters that follow the load delimiter ";".
        QTest::newRow("empty save") << "emp" << false << false << true << ";";
        // The stored text is "  (Auto) ", so spaces and case must be ignored before it is taken
        // for the keyword.
        QTest::newRow("auto save, odd case") << "aut" << false << false << true << ";";
        // The entry's load delimiter ";" is used before the new table rule is reached, otherwise
        // this would give ",".
        QTest::newRow("auto save, new") << "aut" << false << true << true << ";";
        // Load "(auto)" and save "(auto)": the active table's file decides.
        QTest::newRow("both auto, save as") << "two" << false << false << true << ";";
        QTest::newRow("both auto, new") << "two" << false << true << true << ",";
        QTest::newRow("both auto, no table") << "two" << false << false << false << ",";
        // A plain save delimiter wins over the load delimiter and the shown file, which are both
        // ";".
        QTest::newRow("stored save") << "psv" << false << false << true << "|";
        // No entry: "," for a new table, the shown file's delimiter otherwise.
        QTest::newRow("no entry, new") << "dat" << true << true << true << ",";
        QTest::newRow("no entry, save as") << "dat" << false << false << true << ";";
        QTest::newRow("no entry, no table") << "dat" << false << false << false << ",";
    }

    void delimiterForExtension()
    {
        QFETCH(QString, extension);
        QFETCH(bool, load);
        QFETCH(bool, newTable);
        QFETCH(bool, tableActive);
        QFETCH(QString, expected);

        // Each entry holds the extension, then the load delimiter, then the save delimiter.
        const std::vector<ExtensionData> list {
            entry("csv", "(auto)", ","),      entry("emp", ";", ""),  entry("aut", ";", "  (Auto) "),
            entry("two", "(auto)", "(auto)"), entry("psv", ";", "|"),
        };
        const LoadParameters parameters(list);
        const QString file = writeTemp(QStringLiteral("shown.txt"), "a;b;c\n1;2;3\n");
        const QString path = tableActive ? file : QString();
        // Both path arguments name the shown file or both are empty, depending on tableActive.
        QCOMPARE(parameters.getDelimiter(extension, load, newTable, path, path), expected);
    }

    // No resolution ever hands the keyword itself to a table, which would
    // then write "(auto)" between its cells.
    void keywordNeverReturned()
    {
        const std::vector<ExtensionData> list {entry("csv", "(auto)", "(auto)"), entry("tsv", "", "")};
        const LoadParameters parameters(list);
        for (QString extension : {QStringLiteral("csv"), QStringLiteral("tsv")}) {
            for (bool load : {true, false}) {
                for (bool new_table : {true, false}) {
                    // Two extensions, two directions and both values of new_table make eight
                    // cases. With empty paths there is nothing to detect from, so saving "csv"
                    // goes from the save "(auto)" to the load "(auto)" and ends at ",". The "tsv"
                    // entry ends there too, since the extension's name implies no tab.
                    const QString delimiter = parameters.getDelimiter(extension, load, new_table, {}, {});
                    QCOMPARE(delimiter, QStringLiteral(","));
                }
            }
        }
    }
};

// Nothing here needs a widget, so the test runs on a plain QCoreApplication and without a display.
QTEST_GUILESS_MAIN(TestLoadParameters)
#include "tst_loadparameters.moc"
