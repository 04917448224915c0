/*
 * Checks the settings file from both ends: the full file written with defaults, single values
 * written into files a user has edited, and older files carried over into the current layout. Each
 * test starts without a settings file, writes or makes one, calls one of the file operations and
 * reads the result back as bytes or cells. Two readers serve this: one finds the columns by their
 * titles and lets the last row of a name win, the other relies on the fixed layout, so it suits
 * files the program wrote in full.
 */
#include <QtTest/QtTest>

#include <QtCore/QHash>

#include "preferencefiles.h"
#include "preferencetable.h"
#include "preftestutil.h"
#include "settings.h"

namespace {

QString settingsPath()
{
    return Utilities::getSettingsFilepath();
}

// What the main window's loader reads: below the header, a later row of a
// name replaces an earlier one.
QHash<QString, QString> readerView(QString const& path)
{
    PreferenceTable table;
    table.load(path);
    int header = -1;
    std::vector<int> columns;
    table.getHeaderRowInformation(header, columns, {QStringLiteral("Setting"), QStringLiteral("User Value")}, -1, 100,
                                  100);
    QHash<QString, QString> values;
    // Without a header both columns are -1 and there is nothing to read, so the result stays
    // empty.
    if (header == -1)
        return values;
    // QHash::insert replaces an existing value: Text Size 20 followed by Text Size 14 reads as 14.
    for (int r = header + 1; r < table.rowCount(); ++r)
        values.insert(table.text(r, columns[0]), table.text(r, columns[1]));
    return values;
}

QString userValueInFile(QString const& name)
{
    PreferenceTable table;
    table.load(settingsPath());
    // Valid for the made layout, with the header in row 7, names in column 0 and user values in
    // column 4. Unlike readerView the first match wins, and the marker below tells a missing row
    // from a blank value.
    for (int r = 8; r < table.rowCount(); ++r) {
        if (table.text(r, 0) == name)
            return table.text(r, 4);
    }
    return QStringLiteral("<no row>");
}

} // namespace

class TestSettingsFile : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(PrefTest::useTestAppData()); }
    void init() { QFile::remove(settingsPath()); }

    void defaultLayout()
    {
        PreferenceFiles::makeSettingsFile();
        PreferenceTable table;
        QVERIFY(table.load(settingsPath()));
        // Rows 0 to 6 stand above the header, row 7 is the header, and rows 8 to 54 are the 47
        // settings.
        QCOMPARE(table.rowCount(), 55);
        QCOMPARE(table.columnCount(), 5);
        QCOMPARE(table.text(6, 4), QStringLiteral("!!! Make changes below !!!"));
        QCOMPARE(PrefTest::rowText(table, 7), QStringLiteral("Setting|Scope|Type|Default Value|User Value"));
        for (int r = 8; r < 55; ++r)
            QVERIFY2(table.text(r, 4).isEmpty(), qPrintable(table.text(r, 0)));

        // Rows follow the settings list, which is sorted by name.
        Settings settings;
        int row = 8;
        for (Setting const* setting : settings.setting_list) {
            // Only settings marked for the file use up a row, so ending at 55 proves that none is
            // missing or extra.
            if (setting->in_settings_file)
                QCOMPARE(table.text(row++, 0), setting->name);
        }
        QCOMPARE(row, 55);
        // The bars inside the type belong to that one cell: the type is "true|false" and the
        // default "true". The blank User Value leaves no trace at the end.
        QCOMPARE(PrefTest::rowText(table, 8), QStringLiteral("Auto-Fit Column Width|Table|true|false|true"));
        QCOMPARE(PrefTest::rowText(table, 10),
                 QStringLiteral("Behavior When File Is Changed Externally|Global|refresh|ignore|ask|refresh"));
        QCOMPARE(PrefTest::rowText(table, 52), QStringLiteral("Text Size|Global|integer >= 1|13"));
        QCOMPARE(PrefTest::rowText(table, 54), QStringLiteral("UUID Type|Global|v4|v7|Random (v4)"));
        QCOMPARE(table.text(18, 0), QStringLiteral("Font"));
        // No fixed name is expected for the default font, just its form: a family without further
        // comma-separated fields.
        QVERIFY(!table.text(18, 3).isEmpty());
        QVERIFY(!table.text(18, 3).contains(u','));
        QVERIFY(PreferenceFiles::testSettingsFileValidity());
    }

    // The help lines hold double quotes: saved as quoted fields with the
    // quotes doubled, read back unchanged.
    void helpLines()
    {
        PreferenceFiles::makeSettingsFile();
        QByteArray const content = PrefTest::readFile(settingsPath());
        QByteArray const golden = PrefTest::readFile(TestUtil::dataPath(QStringLiteral("settings-top.csv")));
        // An empty reference would match any content, since left(0) is empty as well.
        QVERIFY(!golden.isEmpty());
        QCOMPARE(content.left(golden.size()), golden);

        PreferenceTable table;
        QVERIFY(table.load(settingsPath()));
        QCOMPARE(table.text(0, 0), QStringLiteral("Place your desired setting in the \"User Value\" column."));
        QCOMPARE(table.text(1, 0),
                 QStringLiteral("If \"User Value\" is blank or invalid, the default value will be used."));
        QCOMPARE(table.text(2, 0), QStringLiteral("The \"Type\" and \"Default Value\" columns are for informative"));
    }

    void writeSettingDefaultFile()
    {
        PreferenceFiles::makeSettingsFile();
        QByteArray const original = PrefTest::readFile(settingsPath());
        PreferenceTable before;
        before.load(settingsPath());

        Settings settings;
        // 14 differs from the default of 13, so the value appears in the file, in row 52, the row
        // of Text Size; no other cell may change.
        settings.setValue(SettingType::TEXT_SIZE, 14);
        PreferenceFiles::writeSettingToFile(settings, SettingType::TEXT_SIZE);
        PreferenceTable after;
        after.load(settingsPath());
        QCOMPARE(after.rowCount(), before.rowCount());
        QCOMPARE(after.columnCount(), before.columnCount());
        for (int r = 0; r < after.rowCount(); ++r) {
            for (int c = 0; c < after.columnCount(); ++c) {
                if (r == 52 && c == 4)
                    QCOMPARE(after.text(r, c), QStringLiteral("14"));
                else
                    QCOMPARE(after.text(r, c), before.text(r, c));
            }
        }

        // Going back to the default blanks the cell again, which makes the file equal to the
        // original byte for byte.
        settings.setValue(SettingType::TEXT_SIZE, 13);
        PreferenceFiles::writeSettingToFile(settings, SettingType::TEXT_SIZE);
        QCOMPARE(PrefTest::readFile(settingsPath()), original);
    }

    void writeSetting_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<int>("textSize");
        QTest::addColumn<QByteArray>("after");

        QTest::newRow("matching row") << QByteArray("Setting,Scope,User Value\nTheme,Global,\nText Size,Global,\n")
                                      << 14
                                      << QByteArray("Setting,Scope,User Value\nTheme,Global,\nText Size,Global,14\n");
        QTest::newRow("default empties the cell")
            << QByteArray("Setting,User Value\nText Size,20\n") << 13 << QByteArray("Setting,User Value\nText Size,\n");
        // A name without a row gets one at the end instead of losing the change.
        QTest::newRow("deleted row appended") << QByteArray("Setting,User Value\nTheme,Light\n") << 14
                                              << QByteArray("Setting,User Value\nTheme,Light\nText Size,14\n");
        QTest::newRow("other case is another name") << QByteArray("Setting,User Value\ntext size,20\n") << 14
                                                    << QByteArray("Setting,User Value\ntext size,20\nText Size,14\n");
        // The last row is the one readers use, so it is the one to change: 30 becomes 14 and the
        // 20 above it stays.
        QTest::newRow("last of two rows") << QByteArray("Setting,User Value\nText Size,20\nText Size,30\n") << 14
                                          << QByteArray("Setting,User Value\nText Size,20\nText Size,14\n");
        // The Text Size in row 0 is above the header and does not count as a setting. The titles
        // are swapped here, so the new row has the value first: 14, then the name.
        QTest::newRow("rows above the header ignored")
            << QByteArray("Text Size,20\nUser Value,Setting\n") << 14
            << QByteArray("Text Size,20\nUser Value,Setting\n14,Text Size\n");
        QTest::newRow("no header: untouched")
            << QByteArray("help\nText Size,20\n") << 14 << QByteArray("help\nText Size,20\n");
    }

    void writeSetting()
    {
        QFETCH(QByteArray, before);
        QFETCH(int, textSize);
        QFETCH(QByteArray, after);
        QVERIFY(PrefTest::writeFile(settingsPath(), before));
        Settings settings;
        settings.setValue(SettingType::TEXT_SIZE, textSize);
        PreferenceFiles::writeSettingToFile(settings, SettingType::TEXT_SIZE);
        QCOMPARE(PrefTest::readFile(settingsPath()), after);
        // The unchanged case has no header, so readerView would find no value to compare.
        if (after != before) {
            // The loader, which lets the last row win, sees the new value.
            QString const expected = textSize == 13 ? QString() : QString::number(textSize);
            QCOMPARE(readerView(settingsPath()).value(QStringLiteral("Text Size")), expected);
        }
    }

    // A file removed while the program runs is written anew from the
    // current settings.
    void writeSettingMissingFile()
    {
        Settings settings;
        settings.setValue(SettingType::TEXT_SIZE, 15);
        // init removed the file, so this call has to write the whole of it, with 15 in its place.
        PreferenceFiles::writeSettingToFile(settings, SettingType::TEXT_SIZE);
        QVERIFY(PreferenceFiles::testSettingsFileValidity());
        QCOMPARE(userValueInFile(QStringLiteral("Text Size")), QStringLiteral("15"));

        // With the records cleared there is no Text Size to write, and the call throws instead of
        // writing a blank.
        Settings empty;
        empty.clear();
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, PreferenceFiles::writeSettingToFile(empty, SettingType::TEXT_SIZE));
    }

    void migration_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");

        QByteArray const header("Setting,User Value\n");
        QTest::newRow("value unlike the default kept") << header + "Show Tab Bar,false\n"
                                                       << QStringLiteral("Show Tab Bar") << QStringLiteral("false");
        // A blank cell stands for the default, so carrying over a value equal to it leaves the
        // cell empty; the comparison ignores case, as TRUE in the next row shows.
        QTest::newRow("value equal to the default blanked") << header + "Show Tab Bar,true\n"
                                                            << QStringLiteral("Show Tab Bar") << QString();
        QTest::newRow("default in other case blanked") << header + "Show Tab Bar,TRUE\n"
                                                       << QStringLiteral("Show Tab Bar") << QString();
        // Forty empty lines fill rows 0 to 39, still within the search for a header.
        QTest::newRow("header at row 40") << QByteArray(40, '\n') + header + "Text Size,17\n"
                                          << QStringLiteral("Text Size") << QStringLiteral("17");
        QTest::newRow("user theme kept as written") << header + "Theme,My Own Theme\n"
                                                    << QStringLiteral("Theme") << QStringLiteral("My Own Theme");
        QTest::newRow("built-in theme") << header + "Theme,Light\n"
                                        << QStringLiteral("Theme") << QStringLiteral("Light");
        QTest::newRow("later row wins") << header + "Text Size,17\nText Size,18\n"
                                        << QStringLiteral("Text Size") << QStringLiteral("18");
        QTest::newRow("lower-case name ignored") << header + "text size,17\n"
                                                 << QStringLiteral("Text Size") << QString();
        QTest::newRow("unknown setting dropped") << header + "No Such Setting,1\n"
                                                 << QStringLiteral("No Such Setting") << QStringLiteral("<no row>");
        QTest::newRow("extra columns dropped") << QByteArray("Note,Setting,User Value\nmine,Text Size,16\n")
                                               << QStringLiteral("Text Size") << QStringLiteral("16");
    }

    void migration()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QVERIFY(PrefTest::writeFile(settingsPath(), file));
        PreferenceFiles::updateSettingsFile();
        PreferenceTable table;
        table.load(settingsPath());
        // Whatever the old file looked like, the result has the full layout, which userValueInFile
        // depends on.
        QCOMPARE(table.rowCount(), 55);
        QCOMPARE(table.columnCount(), 5);
        QCOMPARE(table.text(7, 0), QStringLiteral("Setting"));
        QCOMPARE(userValueInFile(name), expected);
    }

    void migrationWithoutHeaderOrFile()
    {
        PreferenceFiles::makeSettingsFile();
        QByteArray const defaults = PrefTest::readFile(settingsPath());

        // Value is not the title User Value, so no header is found. The 20 is not carried over and
        // the file becomes the default one.
        QVERIFY(PrefTest::writeFile(settingsPath(), "Setting,Value\nText Size,20\n"));
        PreferenceFiles::updateSettingsFile();
        QCOMPARE(PrefTest::readFile(settingsPath()), defaults);

        QFile::remove(settingsPath());
        // Updating does not create a missing file, unlike writing a single setting.
        PreferenceFiles::updateSettingsFile();
        QVERIFY(!QFileInfo::exists(settingsPath()));
    }
};

QTEST_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
