/*
 * Tests the preferences page that edits file extensions with their delimiter, line ending,
 * encoding and parsing standard. Tests of the page build it from a list of records, change its
 * combo boxes or press its buttons, then compare cell texts, the number of update signals or the
 * file that apply() writes. Helpers join a page row or a file row with bars, so that one
 * comparison covers a whole row. The page's rows come from the records handed to it, not from the
 * file, so a test can give it fewer rows than the file holds.
 */
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>

#include "fileextensionswidget.h"
#include "pagetestutil.h"

namespace {

using Page = FileExtensionsWidget;

// The same text goes in for both delimiter arguments of ExtensionData, so a record made here never
// holds two different delimiters.
ExtensionData record(QString extension, QString delimiter, LineEndingType line_ending = LineEndingType::UNIX,
                     EncodingType encoding = EncodingType::UTF_8, ParsingStandard standard = ParsingStandard::RFC_4180)
{
    ExtensionData data(std::move(extension), delimiter, delimiter);
    data.line_ending = line_ending;
    data.encoding = encoding;
    data.parsing_standard = standard;
    return data;
}

// What the main window holds after reading the default file.
std::vector<ExtensionData> standardList()
{
    // Tests address these rows by number, so the order matters: 0 is csv, 3 is dsv, 4 is psv, and
    // row 5 is the empty row the page adds after the last record.
    return {record("csv", "(auto)"), record("tsv", "\t"), record("tab", "\t"), record("dsv", ";"), record("psv", "|")};
}

// The four texts after the extension, joined by "|".
QString rowTexts(Page const& page, int row)
{
    QStringList texts;
    // A delimiter that is itself a bar doubles the bar: psv reads "||Mac/Linux (LF)|UTF-8|RFC
    // 4180", where the first bar is the cell and the second the joint.
    for (int column = Page::DELIMITER_COLUMN; column <= Page::PARSING_STANDARD_COLUMN; ++column)
        texts << page.comboAt(row, column)->currentText();
    return texts.join(u'|');
}

// The file's rows below its header as "extension|delimiter|line ending|
// encoding|standard" (and "|save delimiter" when that column exists).
QStringList fileRows()
{
    PreferenceTable table;
    table.load(Utilities::getExtensionsFilepath());
    // Copied, so that adding a title does not change the shared list. As the last title, the save
    // delimiter also comes last in the joined row, wherever its column stands in the file.
    std::vector<QString> titles = PreferenceFiles::extensionTitles;
    titles.push_back(PreferenceFiles::saveDelimiterTitle);
    int header = -1;
    std::vector<int> columns;
    table.getHeaderRowInformation(header, columns, titles, 5, 100, 100);
    QStringList rows;
    // Without a header row the list stays empty, so a comparison with expected rows fails instead
    // of taking help text for data.
    if (header < 0)
        return rows;
    for (int row = header + 1; row < table.rowCount(); ++row) {
        QStringList cells;
        for (int const column : columns) {
            // A title the file lacks has a negative column and adds no cell, so a row has five
            // fields without the save delimiter column and six with it.
            if (column >= 0)
                cells << table.text(row, column);
        }
        rows << cells.join(u'|');
    }
    return rows;
}

// UTF-8 is here because the standard rows start with it; the coupling itself leaves the encoding
// alone.
QString const asciiRow = QStringLiteral("Unit Separator|Record Separator|UTF-8|ASCII Separated Values");

} // namespace

// QtTest runs init() before each test function and each data row, so every case starts without an
// extensions file, and a test that needs one has to create it.
class TestExtensionsPage : public QObject {
    Q_OBJECT

private slots:
    // This has to succeed before init() deletes anything: when initTestCase() fails, QtTest runs
    // no test function.
    void initTestCase() { QVERIFY(PrefTest::useTestAppData()); }
    void init() { QFile::remove(Utilities::getExtensionsFilepath()); }

    void rows()
    {
        std::vector<ExtensionData> list = standardList();
        // The page shows ".TXT " as "txt" and a blank delimiter as "space". In the next record an
        // empty delimiter becomes "(none)", and the INVALID standard falls back to RFC 4180.
        list.push_back(record(".TXT ", " ", LineEndingType::RECORD_SEPARATOR, EncodingType::UTF_16LE,
                              ParsingStandard::SPARSE_QUOTES));
        list.push_back(record("bad", "", LineEndingType::WINDOWS, EncodingType::UTF_8, ParsingStandard::INVALID));
        Page page(Settings(), list);
        QTableWidget* table = page.table();
        QCOMPARE(table->rowCount(), 8);
        QCOMPARE(page.comboAt(0, 0)->currentText(), QStringLiteral("csv"));
        QCOMPARE(rowTexts(page, 0), QStringLiteral("(auto)|Mac/Linux (LF)|UTF-8|RFC 4180"));
        QCOMPARE(rowTexts(page, 1), QStringLiteral("tab|Mac/Linux (LF)|UTF-8|RFC 4180"));
        QCOMPARE(page.comboAt(5, 0)->currentText(), QStringLiteral("txt"));
        QCOMPARE(rowTexts(page, 5), QStringLiteral("space|Record Separator|UTF-16LE|Sparse Quotes"));
        QCOMPARE(rowTexts(page, 6), QStringLiteral("(none)|Windows (CR LF)|UTF-8|RFC 4180"));
        // The trailing empty row, its buttons off; every other row's on.
        QCOMPARE(page.comboAt(7, 0)->currentText(), QString());
        QCOMPARE(rowTexts(page, 7), QStringLiteral("(auto)|(platform)|UTF-8|RFC 4180"));
        for (int row = 0; row < 8; ++row) {
            QCOMPARE(page.buttonAt(row, Page::DEFAULT_COLUMN)->isEnabled(), row < 7);
            QCOMPARE(page.buttonAt(row, Page::CLEAR_COLUMN)->isEnabled(), row < 7);
            QCOMPARE(page.comboAt(row, 1)->font(), page.comboAt(0, 0)->font());
        }
        QCOMPARE(table->minimumWidth(), 871);
        QCOMPARE(table->horizontalHeader()->objectName(), QStringLiteral("file_ext_options_hor_header"));
    }

    void typingInTheEmptyRowAddsOneRow()
    {
        Page page(Settings(), standardList());
        QSignalSpy updates(&page, &Page::updateSignal);
        QLineEdit* edit = page.comboAt(5, 0)->lineEdit();
        // Two keys give two update signals but one new row, not one per key: 5 records and the
        // empty row make 6, and typing makes 7.
        QTest::keyClicks(edit, QStringLiteral("md"));
        QCOMPARE(page.table()->rowCount(), 7);
        QCOMPARE(page.comboAt(5, 0)->currentText(), QStringLiteral("md"));
        QVERIFY(page.buttonAt(5, Page::DEFAULT_COLUMN)->isEnabled());
        QVERIFY(page.buttonAt(5, Page::CLEAR_COLUMN)->isEnabled());
        QVERIFY(!page.buttonAt(6, Page::DEFAULT_COLUMN)->isEnabled());
        QCOMPARE(page.comboAt(6, 0)->currentText(), QString());
        QCOMPARE(updates.count(), 2);
        // The new row shows the cell font as the first rows do.
        QCOMPARE(page.comboAt(6, 3)->font(), page.comboAt(0, 3)->font());
    }

    void asciiSeparatedCoupling_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("choice");
        // Any of these three cells can switch the coupling on, so the same checks run from each of
        // them.
        QTest::newRow("delimiter") << int(Page::DELIMITER_COLUMN) << QStringLiteral("Unit Separator");
        QTest::newRow("line ending") << int(Page::LINE_ENDING_COLUMN) << QStringLiteral("Record Separator");
        QTest::newRow("standard") << int(Page::PARSING_STANDARD_COLUMN) << QStringLiteral("ASCII Separated Values");
    }
    void asciiSeparatedCoupling()
    {
        QFETCH(int, column);
        QFETCH(QString, choice);
        Page page(Settings(), standardList());
        QSignalSpy updates(&page, &Page::updateSignal);
        page.comboAt(3, column)->setCurrentText(choice);
        QCOMPARE(rowTexts(page, 3), asciiRow);
        // The nested passes end: each of the three cells changed once.
        QCOMPARE(updates.count(), 3);
        QCOMPARE(page.table()->rowCount(), 6);

        // Any other choice in the row undoes all three.
        updates.clear();
        page.comboAt(3, Page::LINE_ENDING_COLUMN)->setCurrentText(QStringLiteral("Windows (CR LF)"));
        // The delimiter becomes a comma, not the semicolon the row began with, so the earlier
        // value is not brought back. The line ending stays because it is the cell just edited.
        QCOMPARE(rowTexts(page, 3), QStringLiteral(",|Windows (CR LF)|UTF-8|RFC 4180"));
        QCOMPARE(updates.count(), 3);

        page.comboAt(3, column)->setCurrentText(choice);
        page.comboAt(3, Page::ENCODING_COLUMN)->setCurrentText(QStringLiteral("UTF-16LE"));
        // This time the edited cell is the encoding, so the line ending falls back to "(platform)"
        // as well.
        QCOMPARE(rowTexts(page, 3), QStringLiteral(",|(platform)|UTF-16LE|RFC 4180"));
        page.comboAt(3, column)->setCurrentText(choice);
        page.comboAt(3, Page::EXTENSION_COLUMN)->setCurrentText(QStringLiteral("asv"));
        // UTF-16LE from the step before outlives the coupling being switched on and off again.
        // Changing the extension ends the coupling just as the other edits do.
        QCOMPARE(rowTexts(page, 3), QStringLiteral(",|(platform)|UTF-16LE|RFC 4180"));
        // Rows around it are untouched.
        QCOMPARE(rowTexts(page, 2), QStringLiteral("tab|Mac/Linux (LF)|UTF-8|RFC 4180"));
        QCOMPARE(rowTexts(page, 4), QStringLiteral("||Mac/Linux (LF)|UTF-8|RFC 4180"));
    }

    void defaultButton_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("updates");
        // Four cells differ from the csv default, hence four signals. The lookup respects case, so
        // "CSV" finds no default, and neither does "txt"; those rows keep their values and send
        // nothing.
        QTest::newRow("csv") << QStringLiteral("csv") << QStringLiteral("(auto)|Mac/Linux (LF)|UTF-8|RFC 4180") << 4;
        QTest::newRow("CSV") << QStringLiteral("CSV") << QStringLiteral("space|Windows (CR LF)|UTF-16LE|All Quotes")
                             << 0;
        QTest::newRow("txt") << QStringLiteral("txt") << QStringLiteral("space|Windows (CR LF)|UTF-16LE|All Quotes")
                             << 0;
    }
    void defaultButton()
    {
        QFETCH(QString, extension);
        QFETCH(QString, after);
        QFETCH(int, updates);
        Page page(Settings(), {record("other", ";")});
        // Typed with signals off, as the cell would hold it from a record.
        QComboBox* key = page.comboAt(0, 0);
        key->blockSignals(true);
        key->setCurrentText(extension);
        key->blockSignals(false);
        // std::pair deduces char const* for each literal, so the entries share one type despite
        // their different lengths, as the braced list needs.
        for (auto [column, text] : {std::pair(1, "space"), std::pair(2, "Windows (CR LF)"), std::pair(3, "UTF-16LE"),
                                    std::pair(4, "All Quotes")}) {
            page.comboAt(0, column)->setCurrentText(QString::fromLatin1(text));
        }
        QSignalSpy spy(&page, &Page::updateSignal);
        page.buttonAt(0, Page::DEFAULT_COLUMN)->click();
        QCOMPARE(rowTexts(page, 0), after);
        QCOMPARE(spy.count(), updates);
    }

    void restoreDefaultsAddsAndRemovesNothing()
    {
        // psv has a default that differs from its record, log has none. The button sets psv to a
        // bar, leaves log alone and does not bring in csv or tsv, so there are still 2 records and
        // the empty row.
        Page page(Settings(), {record("psv", ","), record("log", ";")});
        page.restoreDefaultsButton()->click();
        QCOMPARE(page.table()->rowCount(), 3);
        QCOMPARE(page.comboAt(0, 0)->currentText(), QStringLiteral("psv"));
        QCOMPARE(rowTexts(page, 0), QStringLiteral("||Mac/Linux (LF)|UTF-8|RFC 4180"));
        QCOMPARE(rowTexts(page, 1), QStringLiteral(";|Mac/Linux (LF)|UTF-8|RFC 4180"));
        QCOMPARE(rowTexts(page, 2), QStringLiteral("(auto)|(platform)|UTF-8|RFC 4180"));
    }

    void lineEndingTexts_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("file");
        // Cell and file use the same words for some choices and different ones for others, so a
        // cell's text cannot go to the file unconverted. An unknown text converts to an empty
        // string.
        QTest::newRow("platform") << QStringLiteral("(platform)") << QStringLiteral("(platform)");
        QTest::newRow("Windows") << QStringLiteral("Windows (CR LF)") << QStringLiteral("Windows");
        QTest::newRow("LF") << QStringLiteral("Mac/Linux (LF)") << QStringLiteral("Unix");
        QTest::newRow("record separator") << QStringLiteral("Record Separator") << QStringLiteral("Record Separator");
        QTest::newRow("nothing") << QStringLiteral("abc") << QString();
    }
    void lineEndingTexts()
    {
        QFETCH(QString, cell);
        QFETCH(QString, file);
        QCOMPARE(Page::convertLineEndingWidgetToFileString(cell), file);
    }

    void applyWritesTheRows()
    {
        PreferenceFiles::makeExtensionsFile();
        QByteArray const before = PrefTest::readFile(Utilities::getExtensionsFilepath());
        // The file also holds tab, dsv and psv, which this page does not show; apply() must leave
        // those rows as they are.
        Page page(Settings(),
                  {record("csv", "(auto)"), record("tsv", "\t"), record("rs", ",", LineEndingType::RECORD_SEPARATOR)});
        // A typed tab, "\t", a space and an empty delimiter.
        page.comboAt(0, 1)->setCurrentText(QStringLiteral("\t"));
        page.comboAt(1, 1)->setCurrentText(QStringLiteral("\\t"));
        // Typing into the empty row creates the next one, so rows 3, 4 and 5 have to be filled in
        // this order.
        QTest::keyClicks(page.comboAt(3, 0)->lineEdit(), QStringLiteral("spc"));
        page.comboAt(3, 1)->setCurrentText(QStringLiteral(" "));
        QTest::keyClicks(page.comboAt(4, 0)->lineEdit(), QStringLiteral("nil"));
        page.comboAt(4, 1)->setCurrentText(QString());
        QTest::keyClicks(page.comboAt(5, 0)->lineEdit(), QStringLiteral("asv"));
        page.comboAt(5, 1)->setCurrentText(QStringLiteral("Unit Separator"));
        page.apply();

        // Extensions already in the file keep their place, and new ones follow alphabetically:
        // asv, nil, rs, spc, although rs came first on the page. A real tab and a typed backslash
        // with t are both written as "tab", while the untouched tab row keeps its own spelling.
        QCOMPARE(fileRows(),
                 (QStringList {
                     "csv|tab|Unix|UTF-8|RFC 4180",
                     "tsv|tab|Unix|UTF-8|RFC 4180",
                     "tab|\\t|Unix|UTF-8|RFC 4180",
                     "dsv|;|Unix|UTF-8|RFC 4180",
                     "psv|||Unix|UTF-8|RFC 4180",
                     "asv|Unit Separator|Record Separator|UTF-8|ASCII Separated Values",
                     "nil|(none)|(platform)|UTF-8|RFC 4180",
                     "rs|,|Record Separator|UTF-8|RFC 4180",
                     "spc|space|(platform)|UTF-8|RFC 4180",
                 }));
        // The help text above the header stays.
        QByteArray const after = PrefTest::readFile(Utilities::getExtensionsFilepath());
        QCOMPARE(after.left(before.indexOf("Extension,")), before.left(before.indexOf("Extension,")));

        // What the main window reads back: the ASCII row with U+001F.
        PreferenceTable table;
        table.load(Utilities::getExtensionsFilepath());
        // The comparison above has settled that the asv row exists; this loop checks how its texts
        // are turned back into values.
        for (ExtensionData const& data : PreferenceFiles::readExtensionsTable(table)) {
            if (data.extension == QLatin1String("asv")) {
                QCOMPARE(data.delimiter, QString(QChar(0x1F)));
                QCOMPARE(data.line_ending, LineEndingType::RECORD_SEPARATOR);
                QCOMPARE(data.parsing_standard, ParsingStandard::ASCII_SEPARATED_VALUES);
            }
        }
    }

    void applyWritesAnOldSaveDelimiterColumn()
    {
        // For csv the two delimiter columns differ, a comma and a semicolon. After apply() both
        // hold "tab", so the page's one delimiter cell sets the two of them.
        QVERIFY(PrefTest::writeFile(Utilities::getExtensionsFilepath(),
                                    "help\nExtension,Delimiter,Delimiter (Save),Line Ending,Encoding,Parsing Standard\n"
                                    "csv,\",\",;,Unix,UTF-8,RFC 4180\nlog,|,|,Windows,UTF-8,All Quotes\n"));
        Page page(Settings(), {record("csv", ",")});
        page.comboAt(0, 1)->setCurrentText(QStringLiteral("tab"));
        page.apply();
        // Columns in the order of the titles, "Delimiter (Save)" last.
        QCOMPARE(fileRows(), (QStringList {"csv|tab|Unix|UTF-8|RFC 4180|tab", "log|||Windows|UTF-8|All Quotes||"}));
    }

    void keysAreSanitised()
    {
        PreferenceFiles::makeExtensionsFile();
        Page page(Settings(), standardList());
        // The csv row typed in capitals, a new extension with a dot and blanks,
        // and the same new extension again lower down, whose values win.
        page.comboAt(0, 0)->setCurrentText(QStringLiteral("CSV"));
        page.comboAt(0, 1)->setCurrentText(QStringLiteral(";"));
        // Row 5 is the empty row, and filling it creates row 6. Both spellings reduce to "dat", so
        // the file gains one row, not two.
        page.comboAt(5, 0)->setCurrentText(QStringLiteral(" .Dat"));
        page.comboAt(5, 1)->setCurrentText(QStringLiteral("|"));
        page.comboAt(6, 0)->setCurrentText(QStringLiteral("dat"));
        page.comboAt(6, 1)->setCurrentText(QStringLiteral("space"));
        page.apply();
        QStringList const rows = fileRows();
        QCOMPARE(rows.size(), 6);
        QCOMPARE(rows[0], QStringLiteral("csv|;|Unix|UTF-8|RFC 4180"));
        QCOMPARE(rows[5], QStringLiteral("dat|space|(platform)|UTF-8|RFC 4180"));
    }

    void clearedRowsLeaveTheFile()
    {
        QVERIFY(PrefTest::writeFile(Utilities::getExtensionsFilepath(),
                                    "help\nExtension,Delimiter,Line Ending,Encoding,Parsing Standard\n"
                                    "csv,\",\",Unix,UTF-8,RFC 4180\nlog,|,Windows,UTF-8,All Quotes\n"
                                    "dsv,;,Unix,UTF-8,RFC 4180\n"));
        // The page was built without "log" (the main window read it
        // another way); "dsv" is cleared, "csv" stays.
        Page page(Settings(), {record("csv", ","), record("dsv", ";")});
        QSignalSpy updates(&page, &Page::updateSignal);
        page.buttonAt(1, Page::CLEAR_COLUMN)->click();
        QCOMPARE(updates.count(), 1);
        QCOMPARE(page.table()->rowCount(), 2);
        page.apply();
        // apply() has to tell a row the user cleared from one the page never showed: dsv goes, log
        // stays with its values.
        QCOMPARE(fileRows(), (QStringList {"csv|,|Unix|UTF-8|RFC 4180", "log|||Windows|UTF-8|All Quotes"}));
    }

    void missingFileStartsFromTheDefaults()
    {
        Page page(Settings(), standardList());
        page.comboAt(4, 1)->setCurrentText(QStringLiteral(";"));
        // The spy is the one listener here, so nobody creates the file in answer to the signal.
        // The page must still write the five default rows with the edit on top.
        QSignalSpy asked(&page, &Page::makeExtensionsFileSignal);
        page.apply();
        QCOMPARE(asked.count(), 1);
        QStringList const rows = fileRows();
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows[4], QStringLiteral("psv|;|Unix|UTF-8|RFC 4180"));
    }
};

// QTEST_MAIN creates the QApplication that widgets need. The moc file is included below because a
// class with Q_OBJECT is defined in this .cpp.
QTEST_MAIN(TestExtensionsPage)
#include "tst_extensionspage.moc"
