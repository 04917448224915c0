/*
 * Tests that a PrintSettings record survives being written to an INI file and read back, and that
 * missing, older or malformed entries give the expected values. The tests share one file path in a
 * temporary directory, and init() deletes that file first, so none depends on what another wrote.
 * Some build the file through writeToConfig(), others write raw INI text to control exactly what
 * readFromConfig() meets. The key table is checked against a second, hand-written copy.
 */
#include <QtTest/QtTest>

#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include <vector>

#include "changedprintsettings.h"
#include "printsettings.h"

// A record with every field away from its default.
static PrintSettings changedRecord()
{
    // The tests that write this record rely on no field being at its default: a field that was
    // never saved would read back as its default and still compare equal.
    return changedPrintSettings();
}

class TestPrintSettings : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Every QSettings object here opens this same path, which is how one object reads what another
    // wrote.
    QString iniPath() const { return dir.filePath(QStringLiteral("print.ini")); }

    // Replaces the whole file. The QFile destructor flushes and closes it on return, so call this
    // before constructing the QSettings that is to read the text.
    void writeIni(QByteArray const& text)
    {
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

private slots:
    // Qt Test calls init() before each test function and again before each data row, so every row
    // of units() starts without a file. Removing a file that is not there just returns false.
    void init() { QFile::remove(iniPath()); }

    void defaults()
    {
        PrintSettings s;
        QCOMPARE(s.page_size, QStringLiteral("Letter"));
        QCOMPARE(s.custom_width, 8.5);
        QCOMPARE(s.custom_height, 11.0);
        QCOMPARE(s.page_units, QStringLiteral("Inches"));
        QCOMPARE(s.duplex_mode, QStringLiteral("Off"));
        QCOMPARE(s.copies, 1);
        QVERIFY(s.is_portrait && s.show_title && s.row_wise && s.show_row_gridlines);
        QVERIFY(!s.show_row_labels && !s.center_vertically && !s.center_horizontally);

        // A file without print keys gives exactly this record.
        QSettings config(iniPath(), QSettings::IniFormat);
        // An unrelated key makes the configuration non-empty, so the check covers a file that
        // exists but has no print entries.
        config.setValue(QStringLiteral("main/show_tab_bar"), true);
        QVERIFY(PrintSettings::readFromConfig(config) == PrintSettings());
    }

    void roundTrip()
    {
        PrintSettings const written = changedRecord();
        {
            // The block ends this object's life before the file is opened again; its destructor
            // writes pending changes to disk.
            QSettings config(iniPath(), QSettings::IniFormat);
            written.writeToConfig(config);
            // One key per field: 9 for page setup, 5 for the printer and 13 for the CSV options. A
            // new field changes this number and needs a row in keyTable().
            QCOMPARE(config.allKeys().size(), 27);
        }
        QSettings config(iniPath(), QSettings::IniFormat);
        PrintSettings const read = PrintSettings::readFromConfig(config);
        // Single fields go first because QCOMPARE prints both values on a mismatch, while the
        // whole-record check below only reports false.
        QCOMPARE(read.printer_name, written.printer_name);
        QCOMPARE(read.margin_right, written.margin_right);
        QVERIFY(read == written);
    }

    // The key table: every key once, in field order, naming its own field
    // with the kind of that field; and the file holds each value under its key.
    void keyTable()
    {
        using K = PrintSettingKind;
        using S = PrintSettings;
        // Each field is a pointer to a member of PrintSettings, held in a variant because the
        // member types differ. The order matters, since the loop below compares by index.
        std::vector<PrintSettingKey> const expected {
            {"print/page_setup/page_size", &S::page_size, K::Text},
            {"print/page_setup/custom_width", &S::custom_width, K::Number},
            {"print/page_setup/custom_height", &S::custom_height, K::Number},
            {"print/page_setup/is_portrait", &S::is_portrait, K::Boolean},
            {"print/page_setup/margin_left", &S::margin_left, K::Number},
            {"print/page_setup/margin_right", &S::margin_right, K::Number},
            {"print/page_setup/margin_top", &S::margin_top, K::Number},
            {"print/page_setup/margin_bottom", &S::margin_bottom, K::Number},
            {"print/page_setup/page_units", &S::page_units, K::Text},
            {"print/printer_settings/printer_name", &S::printer_name, K::Text},
            {"print/printer_settings/copies", &S::copies, K::Integer},
            {"print/printer_settings/collate", &S::collate, K::Boolean},
            {"print/printer_settings/reverse", &S::reverse, K::Boolean},
            {"print/printer_settings/duplex_mode", &S::duplex_mode, K::Text},
            {"print/csv_options/show_title", &S::show_title, K::Boolean},
            {"print/csv_options/show_page_numbers", &S::show_page_numbers, K::Boolean},
            {"print/csv_options/show_row_headers", &S::show_row_headers, K::Boolean},
            {"print/csv_options/show_column_headers", &S::show_column_headers, K::Boolean},
            {"print/csv_options/show_row_labels", &S::show_row_labels, K::Boolean},
            {"print/csv_options/show_column_labels", &S::show_column_labels, K::Boolean},
            {"print/csv_options/row_wise", &S::row_wise, K::Boolean},
            {"print/csv_options/selected_rows_only", &S::selected_rows_only, K::Boolean},
            {"print/csv_options/selected_columns_only", &S::selected_columns_only, K::Boolean},
            {"print/csv_options/show_row_gridlines", &S::show_row_gridlines, K::Boolean},
            {"print/csv_options/show_column_gridlines", &S::show_column_gridlines, K::Boolean},
            {"print/csv_options/center_vertically", &S::center_vertically, K::Boolean},
            {"print/csv_options/center_horizontally", &S::center_horizontally, K::Boolean},
        };
        // Must come before the loop: a mismatch ends the test here, so the loop cannot index past
        // the end of the shorter table.
        QCOMPARE(print_setting_keys.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            QCOMPARE(QString::fromLatin1(print_setting_keys[i].key), QString::fromLatin1(expected[i].key));
            // Member pointers have no printable form, so the key serves as the failure message.
            QVERIFY2(print_setting_keys[i].field == expected[i].field, expected[i].key);
            QCOMPARE(int(print_setting_keys[i].kind), int(expected[i].kind));
        }

        PrintSettings const written = changedRecord();
        {
            QSettings config(iniPath(), QSettings::IniFormat);
            written.writeToConfig(config);
        }
        QSettings config(iniPath(), QSettings::IniFormat);
        for (PrintSettingKey const& row : expected) {
            // Reads by literal key, not through readFromConfig(). Two keys swapped in both writing
            // and reading would pass roundTrip() but fail here.
            QVariant const stored = config.value(QString::fromLatin1(row.key));
            // A missing key gives an invalid QVariant, which would otherwise convert to a default
            // value such as 0 or false.
            QVERIFY2(stored.isValid(), row.key);
            // The lambda is instantiated for each member type. T is that type without const and
            // reference, so page_size is compared as QString and copies as int. A failed QCOMPARE
            // leaves only the lambda, and the loop goes on to the next key.
            std::visit(
                [&](auto member) {
                    using T = std::remove_cvref_t<decltype(written.*member)>;
                    QCOMPARE(stored.value<T>(), written.*member);
                },
                row.field);
        }
    }

    // Qt Test pairs this with units() by the _data suffix. In INI text a backslash inside a key
    // stands for the slash, so page_setup\margin_units under [print] is
    // print/page_setup/margin_units.
    void units_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("units");

        QTest::newRow("legacy key alone")
            << QByteArray("[print]\npage_setup\\margin_units=Millimeters\n") << QStringLiteral("Millimeters");
        QTest::newRow("current key wins") << QByteArray("[print]\npage_setup\\margin_units=Millimeters\n"
                                                        "page_setup\\page_units=Pixels\n")
                                          << QStringLiteral("Pixels");
        // The file has a print entry but no unit under either key, so the default applies.
        QTest::newRow("neither") << QByteArray("[print]\npage_setup\\margin_left=1\n") << QStringLiteral("Inches");
    }

    void units()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, units);
        writeIni(ini);
        QSettings config(iniPath(), QSettings::IniFormat);
        PrintSettings const read = PrintSettings::readFromConfig(config);
        QCOMPARE(read.page_units, units);

        // The next write keeps the unit under the current key only.
        read.writeToConfig(config);
        // config is still alive, so its changes must be pushed to disk before the file is read
        // again.
        config.sync();
        QSettings reread(iniPath(), QSettings::IniFormat);
        QVERIFY(!reread.contains(QStringLiteral("print/page_setup/margin_units")));
        QCOMPARE(reread.value(QStringLiteral("print/page_setup/page_units")).toString(), units);
    }

    void wrongKinds()
    {
        // Text that is no number reads as 0; other fields keep their defaults.
        writeIni("[print]\nprinter_settings\\copies=many\npage_setup\\margin_top=wide\n");
        QSettings config(iniPath(), QSettings::IniFormat);
        PrintSettings const read = PrintSettings::readFromConfig(config);
        // Unreadable is not the same as absent: copies becomes 0, not its default 1, while
        // margin_left, which the file does not mention, stays at 0.5.
        QCOMPARE(read.copies, 0);
        QCOMPARE(read.margin_top, 0.0);
        QCOMPARE(read.margin_left, 0.5);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include follows
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestPrintSettings)
#include "tst_printsettings.moc"
