/*
 * Tests how the extensions file is written, read, checked and migrated. Most tests put bytes in
 * the file or have PreferenceFiles write it, then load the result into a PreferenceTable and
 * compare its rows as text. The file at extensionsPath() is the state the tests share, so it is
 * removed before each of them, after the folder has been switched once to the test location.
 */
#include <QtTest/QtTest>

#include "preferencefiles.h"
#include "preferencetable.h"
#include "preftestutil.h"

namespace {

// Asked for at each call, not kept in a constant, because the location is right only after
// initTestCase() has turned on Qt's test mode.
QString extensionsPath()
{
    return Utilities::getExtensionsFilepath();
}

// The layout that migration converts, with the save delimiter as third column. It ends in a
// newline so that test rows can be appended directly.
QByteArray const legacyHeader("Extension,Delimiter,Delimiter (Save),Line Ending,Encoding,Parsing Standard\n");

// The header row and the data rows of a written extensions file.
QStringList writtenRows(PreferenceTable const& table)
{
    QStringList rows;
    // Rows 0 to 7 hold the help and row 8 is empty, so the titles are in row 9. A shorter table
    // gives an empty list, which fails the comparison instead of reading past the end.
    for (int r = 9; r < table.rowCount(); ++r)
        rows << PrefTest::rowText(table, r);
    return rows;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them as tests; a slot ending in
// _data supplies the rows for the test of the same name.
class TestExtensionsFile : public QObject {
    Q_OBJECT

private slots:
    // A failure here ends the run before init() or a test can remove or write a file outside the
    // test folder.
    void initTestCase() { QVERIFY(PrefTest::useTestAppData()); }
    // Runs before each data row too. The result is ignored because there may be no file to remove.
    void init() { QFile::remove(extensionsPath()); }

    void extensionData()
    {
        // A default record is invalid even though both of its delimiters are already set.
        ExtensionData const empty;
        QCOMPARE(empty.delimiter, QStringLiteral(","));
        QCOMPARE(empty.save_delimiter, QStringLiteral(","));
        QVERIFY(!Utilities::extensionDataValid(empty));
        ExtensionData const csv(QStringLiteral("csv"), QStringLiteral("(auto)"), QStringLiteral(","));
        QCOMPARE(csv.line_ending, LineEndingType::UNIX);
        QCOMPARE(csv.encoding, EncodingType::UTF_8);
        QCOMPARE(csv.parsing_standard, ParsingStandard::RFC_4180);
        QVERIFY(Utilities::extensionDataValid(csv));
    }

    // Byte for byte: the help columns (with the blanks that end two lines of
    // the last topic), an empty row, the titles and five default rows.
    void defaultFile()
    {
        PreferenceFiles::makeExtensionsFile();
        QCOMPARE(PrefTest::readFile(extensionsPath()),
                 PrefTest::readFile(TestUtil::dataPath(QStringLiteral("extensions-default.csv"))));
        PreferenceTable table;
        QVERIFY(table.load(extensionsPath()));
        // Nine rows of help and blank, one of titles and five of defaults.
        QCOMPARE(table.rowCount(), 15);
        QCOMPARE(PrefTest::rowText(table, 8), QString());
        QCOMPARE(table.text(4, 1), QStringLiteral("Tab: Type \"\\t\" or \"tab\"."));
        QCOMPARE(table.text(1, 4), QStringLiteral("The current options include "));
        // A pipe delimiter looks like two extra separators in the joined text: the cells "psv",
        // "|" and "Unix" become "psv|||Unix".
        QCOMPARE(writtenRows(table),
                 (QStringList {
                     "Extension|Delimiter|Line Ending|Encoding|Parsing Standard",
                     "csv|(auto)|Unix|UTF-8|RFC 4180",
                     "tsv|\\t|Unix|UTF-8|RFC 4180",
                     "tab|\\t|Unix|UTF-8|RFC 4180",
                     "dsv|;|Unix|UTF-8|RFC 4180",
                     "psv|||Unix|UTF-8|RFC 4180",
                 }));
        QVERIFY(PreferenceFiles::testExtensionsFileValidity());
    }

    // The second record has no extension and must be skipped without using up a row: the third
    // lands in row 11, directly below the first, and the count is 9 + 1 + 2 = 12.
    void invalidRecordLeavesNoGap()
    {
        std::vector<ExtensionData> records = {
            {QStringLiteral("a"), QStringLiteral(";"), QStringLiteral(";")},
            {QString(), QStringLiteral(";"), QStringLiteral(";")},
            {QStringLiteral("c"), QStringLiteral("|"), QStringLiteral("|")},
        };
        // Values other than the defaults show that the row after the skipped record is filled from
        // its own record.
        records[2].line_ending = LineEndingType::WINDOWS;
        records[2].encoding = EncodingType::UTF_16LE;
        records[2].parsing_standard = ParsingStandard::ALL_QUOTES;
        PreferenceTable table;
        PreferenceFiles::makeExtensionsTable(table, records);
        QCOMPARE(table.rowCount(), 12);
        QCOMPARE(PrefTest::rowText(table, 10), QStringLiteral("a|;|Unix|UTF-8|RFC 4180"));
        QCOMPARE(PrefTest::rowText(table, 11), QStringLiteral("c|||Windows|UTF-16LE|All Quotes"));
    }

    void migration_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("rows"); // header and data rows of the result

        QString const five = QStringLiteral("Extension|Delimiter|Line Ending|Encoding|Parsing Standard");
        // When the save column is kept, it moves from third place to the end.
        QString const six = five + QStringLiteral("|Delimiter (Save)");
        // The extension is put in lower case but keeps its dot. With an empty save cell there is
        // no separate save delimiter, so the column goes.
        QTest::newRow("legacy example") << legacyHeader + ".CSV,;,,Windows,UTF-8,RFC 4180\n"
                                        << QStringList {five, ".csv|;|Windows|UTF-8|RFC 4180"};
        QTest::newRow("empty extension dropped")
            << legacyHeader + ",;,;,Unix,UTF-8,RFC 4180\n  TXT ,|,|,Unix,UTF-8,RFC 4180\n"
            << QStringList {five, "txt|||Unix|UTF-8|RFC 4180"};
        // Each unknown value falls back to its default on its own; the delimiter beside them is
        // kept.
        QTest::newRow("invalid values replaced") << legacyHeader + "dat,^,^,sideways,EBCDIC,Loose\n"
                                                 << QStringList {five, "dat|^|Unix|UTF-8|RFC 4180"};
        QTest::newRow("blank load delimiter dropped")
            << legacyHeader + "dat,,;,Unix,UTF-8,RFC 4180\nssv,;,;,Unix,UTF-8,RFC 4180\n"
            << QStringList {five, "ssv|;|Unix|UTF-8|RFC 4180"};
        // The two cells are compared by meaning, not by spelling, and the spelling of the load
        // delimiter is the one that stays.
        QTest::newRow("same delimiter in two spellings") << legacyHeader + "tsv,tab,\\t,Unix,UTF-8,RFC 4180\n"
                                                         << QStringList {five, "tsv|tab|Unix|UTF-8|RFC 4180"};
        QTest::newRow("duplicates stay") << legacyHeader + "a,;,;,Unix,UTF-8,RFC 4180\na,|,|,Unix,UTF-8,RFC 4180\n"
                                         << QStringList {five, "a|;|Unix|UTF-8|RFC 4180", "a|||Unix|UTF-8|RFC 4180"};
        // One differing row keeps the column for the whole file. The empty save cell of tsv is not
        // seen in its text because rowText() drops trailing empty cells.
        QTest::newRow("own save delimiter keeps the column")
            << legacyHeader + "csv,(auto),;,Unix,UTF-8,RFC 4180\ntsv,\\t,,Unix,UTF-8,RFC 4180\n"
            << QStringList {six, "csv|(auto)|Unix|UTF-8|RFC 4180|;", "tsv|\\t|Unix|UTF-8|RFC 4180"};
        // Cells must be found by column title, not by position.
        QTest::newRow("columns in another order")
            << QByteArray("Delimiter (Save),Parsing Standard,Encoding,Line Ending,Delimiter,Extension\n"
                          ",Sparse Quotes,UTF-8,Windows,|,PSV\n")
            << QStringList {five, "psv|||Windows|UTF-8|Sparse Quotes"};
    }

    void migration()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, rows);
        QVERIFY(PrefTest::writeFile(extensionsPath(), file));
        PreferenceFiles::updateExtensionsFile();
        PreferenceTable table;
        QVERIFY(table.load(extensionsPath()));
        // The input has no help rows, so finding them here shows that the file was written anew.
        QCOMPARE(table.text(0, 0), QStringLiteral("For a given file extension,"));
        QCOMPARE(writtenRows(table), rows);
        QVERIFY(PreferenceFiles::testExtensionsFileValidity());
        // Whatever the migration kept reads back with the delimiter the old
        // file saved with.
        for (ExtensionData const& record : PreferenceFiles::readExtensionsTable(table)) {
            // Two cases reach this check: the legacy example, where ".csv" reads as "csv" and the
            // empty save delimiter falls back to ";", and the one with its own save delimiter.
            if (record.extension == QStringLiteral("csv"))
                QCOMPARE(record.save_delimiter, QStringLiteral(";"));
        }
    }

    void migrationLeavesOtherFiles()
    {
        PreferenceFiles::makeExtensionsFile();
        QByteArray const current = PrefTest::readFile(extensionsPath());
        PreferenceFiles::updateExtensionsFile();
        QCOMPARE(PrefTest::readFile(extensionsPath()), current);

        // Lacks both the help and the save column and has an additional one; a rewrite would show
        // as changed bytes.
        QByteArray const mine(
            "Extension,Delimiter,Line Ending,Encoding,Parsing Standard,Note\nx,;,Unix,UTF-8,RFC 4180,kept\n");
        QVERIFY(PrefTest::writeFile(extensionsPath(), mine));
        PreferenceFiles::updateExtensionsFile();
        QCOMPARE(PrefTest::readFile(extensionsPath()), mine);

        QFile::remove(extensionsPath());
        // Migrating a missing file must not create one.
        PreferenceFiles::updateExtensionsFile();
        QVERIFY(!QFileInfo::exists(extensionsPath()));
    }

    void delimiterFromFileText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("delimiter");
        QTest::newRow("(none)") << "(none)"
                                << "";
        QTest::newRow("(NONE)") << "(NONE)"
                                << "";
        QTest::newRow("\\t") << "\\t"
                             << "\t";
        QTest::newRow("Tab") << "Tab"
                             << "\t";
        QTest::newRow("\\s") << "\\s"
                             << " ";
        QTest::newRow("space") << "space"
                               << " ";
        QTest::newRow("Unit Separator") << "Unit Separator"
                                        << "\x1f";
        QTest::newRow("unit separator with blanks") << " unit SEPARATOR "
                                                    << "\x1f";
        QTest::newRow("lone quote") << "\""
                                    << ",";
        QTest::newRow("(auto)") << "(auto)"
                                << "(auto)";
        QTest::newRow("literal") << ";"
                                 << ";";
        // A lone blank is a delimiter itself and must survive, although blanks around a name such
        // as "unit SEPARATOR" are ignored.
        QTest::newRow("blank") << " "
                               << " ";
        QTest::newRow("several characters") << "::"
                                            << "::";
    }

    void delimiterFromFileText()
    {
        QFETCH(QString, text);
        QFETCH(QString, delimiter);
        QCOMPARE(PreferenceFiles::convertDelimiterFromFileText(text), delimiter);
        // The round trip starts from the converted value, so "Tab" and "\t" both begin with the
        // tab character. The spelling in between is not checked, only that it reads back the same.
        if (delimiter != QStringLiteral("(auto)") && delimiter != QStringLiteral(","))
            QCOMPARE(
                PreferenceFiles::convertDelimiterFromFileText(PreferenceFiles::convertDelimiterToFileText(delimiter)),
                delimiter);
    }

    void readExtensions()
    {
        // The titles are in row 1 here, so the reader has to look for them instead of relying on
        // row 9.
        QVERIFY(PrefTest::writeFile(extensionsPath(),
                                    "help\n"
                                    "Extension,Delimiter,Line Ending,Encoding,Parsing Standard,Delimiter (Save)\n"
                                    " .USV ,Unit Separator,Windows,UTF-16LE,All Quotes,\n"
                                    ",;,Unix,UTF-8,RFC 4180,\n"
                                    "csv,(auto),bogus,bogus,bogus,;\n"
                                    "none,(none),Unix,UTF-8,RFC 4180,tab\n"));
        PreferenceTable table;
        QVERIFY(table.load(extensionsPath()));
        std::vector<ExtensionData> const records = PreferenceFiles::readExtensionsTable(table);
        QCOMPARE(records.size(), std::size_t(3));
        QCOMPARE(records[0].extension, QStringLiteral("usv"));
        QCOMPARE(records[0].delimiter, QStringLiteral("\x1f"));
        // An empty save cell takes over the load delimiter.
        QCOMPARE(records[0].save_delimiter, QStringLiteral("\x1f"));
        QCOMPARE(records[0].line_ending, LineEndingType::WINDOWS);
        QCOMPARE(records[0].encoding, EncodingType::UTF_16LE);
        QCOMPARE(records[0].parsing_standard, ParsingStandard::ALL_QUOTES);
        QCOMPARE(records[1].delimiter, QStringLiteral("(auto)"));
        QCOMPARE(records[1].save_delimiter, QStringLiteral(";"));
        // Reading replaces an unknown line ending with the platform's, whereas migration writes
        // Unix in its place.
        QCOMPARE(records[1].line_ending, Utilities::getLineEndingFromPlatform());
        QCOMPARE(records[1].encoding, EncodingType::UTF_8);
        QCOMPARE(records[1].parsing_standard, ParsingStandard::RFC_4180);
        // "(none)" gives an empty delimiter, yet the record is kept; only the row without an
        // extension was dropped.
        QCOMPARE(records[2].delimiter, QString());
        QCOMPARE(records[2].save_delimiter, QStringLiteral("\t"));
    }
};

// Supplies main() with an application object. The moc file is included below because the Q_OBJECT
// class is defined in this source file, not in a header.
QTEST_MAIN(TestExtensionsFile)
#include "tst_extensionsfile.moc"
