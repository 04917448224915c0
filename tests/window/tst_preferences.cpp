/*
 * Writes small settings, shortcuts and extensions files to the places where the program looks for
 * them and checks what a MainWindow makes of them. The files are read in three ways: when the
 * window is built, by a direct call of a load method, and after a notice that a file has changed.
 * Whether a test writes its file before or after building the window therefore decides which of
 * these ways it checks. All tests share the same three paths, so the files are deleted before and
 * after each run.
 */
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileSystemWatcher>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QMenu>

#include "appdata.h"
#include "preferencefiles.h"
#include "preferencetable.h"
#include "sidebar.h"
#include "tablemodel.h"
#include "testutil.h"
#include "windowtestaccess.h"
#include "windowtestutil.h"

namespace {

// Rows that follow may leave the middle columns empty, as in "Text Size,,,,17": the name and the
// user value are what these tests rely on.
QByteArray const settingsHeader = "Setting,Scope,Type,Default Value,User Value\n";

// Blanks, tabs and unit separators would look alike or vanish in a failure message, so they are
// spelled out. A tab becomes "<tab>", for instance.
QString visible(QString text)
{
    text.replace(QLatin1Char('\t'), QLatin1String("<tab>"));
    text.replace(QLatin1Char(' '), QLatin1String("<sp>"));
    text.replace(QChar(0x1F), QLatin1String("<us>"));
    return text;
}

// One entry as "extension/load/save/line ending/encoding/standard", the
// enums as numbers and blanks and tabs made visible.
QString describe(ExtensionData const& entry)
{
    // The rows below show which number belongs to which text: 1 is Unix and 0 Windows for the line
    // ending, the first 0 of "1/0/0" is UTF-8 and the second RFC 4180. A plain csv row with a
    // semicolon thus reads "csv/;/;/1/0/0".
    return QStringLiteral("%1/%2/%3/%4/%5/%6")
        .arg(visible(entry.extension), visible(entry.delimiter), visible(entry.save_delimiter))
        .arg(int(entry.line_ending))
        .arg(int(entry.encoding))
        .arg(int(entry.parsing_standard));
}

// Keeps the order and any duplicates of the list, so a comparison covers both.
QStringList describe(std::vector<ExtensionData> const& list)
{
    QStringList out;
    for (ExtensionData const& entry : list)
        out << describe(entry);
    return out;
}

// Appended to every list read from a file without these extensions.
QString const csvFallback = QStringLiteral("csv/,/,/1/0/0");
// The csv fall-back comes before the tsv one, and each is added only if the file has no row for
// its extension. An expected list can therefore end with both, one or neither.
QString const tsvFallback = QStringLiteral("tsv/<tab>/<tab>/1/0/0");

// The result of remove is ignored, because a file that is already absent is just what is wanted.
void removePreferenceFiles()
{
    for (QString const& path :
         {Utilities::getSettingsFilepath(), Utilities::getShortcutsFilepath(), Utilities::getExtensionsFilepath()})
        QFile::remove(path);
}

} // namespace

class TestPreferences : public QObject {
    Q_OBJECT

private slots:
    // Has to succeed before init deletes files for the first time, since the paths to delete are
    // taken from Utilities.
    void initTestCase() { QVERIFY(WindowTest::useTestAppData()); }
    // QTest calls init and cleanup around every data row, not just every function, so no row reads
    // a file left by the one before it, even if that one failed.
    void init() { removePreferenceFiles(); }
    void cleanup() { removePreferenceFiles(); }

    void settingsFile_data()
    {
        // The three sources have different numbers, so the result tells what happened: 20 means
        // that the file changed nothing, 13 that the value was empty or refused, and anything else
        // that the file's value was taken.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("text_size");

        // The window holds 20 before each read; the default is 13.
        QTest::newRow("value") << settingsHeader + "Text Size,Global,Integer,13,17\n" << 17;
        QTest::newRow("empty value gives the default") << settingsHeader + "Text Size,Global,Integer,13,\n" << 13;
        QTest::newRow("rejected value gives the default") << settingsHeader + "Text Size,Global,Integer,13,big\n" << 13;
        // Rows are applied from top to bottom, so 17 replaces 15.
        QTest::newRow("lower row wins") << settingsHeader + "Text Size,,,,15\nText Size,,,,17\n" << 17;
        // Names have to match exactly: neither another letter case nor a trailing blank, as in the
        // next row, is forgiven.
        QTest::newRow("letter case differs") << settingsHeader + "text size,,,,17\n" << 20;
        QTest::newRow("trailing blank") << settingsHeader + "Text Size ,,,,17\n" << 20;
        QTest::newRow("header below help lines") << "help,,,,\nmore help,,,,\n" + settingsHeader + "Text Size,,,,16\n"
                                                 << 16;
        // The columns are found by their titles and not by position: here the value stands in the
        // second column and the name in the fourth.
        QTest::newRow("header in other columns") << QByteArray("x,User Value,y,Setting\nx,14,y,Text Size\n") << 14;
        QTest::newRow("unknown name ignored") << settingsHeader + "Text Sizes,,,,17\n" << 20;
        QTest::newRow("no User Value title") << QByteArray("Setting,Value\nText Size,17\n") << 20;
        // A hundred lines of help put the header on row 101. It is no longer found there, and the
        // file has no effect.
        QByteArray late_header;
        for (int i = 0; i < 100; ++i)
            late_header += "help\n";
        QTest::newRow("header past row 100") << late_header + settingsHeader + "Text Size,,,,17\n" << 20;
        // An empty array tells the test body to write no file at all.
        QTest::newRow("missing file") << QByteArray() << 20;
    }

    void settingsFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, text_size);
        // The window is built before the file is written, so the values can come only from the
        // explicit load below, not from the constructor.
        MainWindow window;
        if (!file.isEmpty())
            QVERIFY(TestUtil::writeFile(Utilities::getSettingsFilepath(), file));
        window.settings.setValue(SettingType::TEXT_SIZE, 20);
        // None of the files in the rows names this setting, so it shows whether a load resets more
        // than it reads.
        window.settings.setValue(SettingType::SHOW_TAB_BAR, false);

        window.loadSettingsFromFile();

        QCOMPARE(window.settings.getValueInt(SettingType::TEXT_SIZE), text_size);
        // Settings that no row names keep their values.
        QCOMPARE(window.settings.getValueBool(SettingType::SHOW_TAB_BAR), false);
    }

    void settingsReadAtConstruction()
    {
        QVERIFY(TestUtil::writeFile(Utilities::getSettingsFilepath(),
                                    settingsHeader + "Text Size,,,,18\nShow Tab Bar,,,,false\n"));
        MainWindow window;
        QCOMPARE(window.settings.getValueInt(SettingType::TEXT_SIZE), 18);
        QCOMPARE(window.settings.getValueBool(SettingType::SHOW_TAB_BAR), false);
        // Tables made now start from the values of the file.
        TableView* table = window.addEmptyTableEditor();
        // The new table holds the value as well, so the file was read before the table was made.
        QCOMPARE(table->getSettings(false).getValueInt(SettingType::TEXT_SIZE), 18);
    }

    // One number too many in the settings file must not keep the window
    // from appearing: a table-size count above its bound is read as its
    // default, and the first table is built with the defaults' size.
    void tableSizeCountsAboveTheirBounds()
    {
        // Each number is exactly one above its bound: 1000 for the column counts and 100000 for
        // the row counts.
        QVERIFY(TestUtil::writeFile(Utilities::getSettingsFilepath(),
                                    settingsHeader
                                        + "Minimum Number of Table Columns,,,,1001\nNumber of Buffer Columns,,,,1001\n"
                                          "Minimum Number of Table Rows,,,,100001\nNumber of Buffer Rows,,,,100001\n"));
        MainWindow window;
        QCOMPARE(window.settings.getValueInt(SettingType::MIN_TABLE_COLUMNS), 50);
        QCOMPARE(window.settings.getValueInt(SettingType::BUFFER_COLUMNS), 2);
        QCOMPARE(window.settings.getValueInt(SettingType::MIN_TABLE_ROWS), 50);
        QCOMPARE(window.settings.getValueInt(SettingType::BUFFER_ROWS), 2);
        // This table was made by the window's constructor. Its 50 by 50 cells come from the two
        // default minimums, so the refused numbers never reached it.
        TableModel* model = access(window).current_table_view()->getModel();
        QCOMPARE(model->columnCount(), 50);
        QCOMPARE(model->rowCount(), 50);

        // At the bounds the numbers are taken.
        QVERIFY(TestUtil::writeFile(
            Utilities::getSettingsFilepath(),
            settingsHeader + "Minimum Number of Table Columns,,,,1000\nMinimum Number of Table Rows,,,,100000\n"));
        // The bounds themselves are allowed. This load also has to replace the defaults that the
        // refused values left behind.
        window.loadSettingsFromFile();
        QCOMPARE(window.settings.getValueInt(SettingType::MIN_TABLE_COLUMNS), 1000);
        QCOMPARE(window.settings.getValueInt(SettingType::MIN_TABLE_ROWS), 100000);
    }

    void extensionsFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("expected");

        QByteArray const header = "Extension,Delimiter,Line Ending,Encoding,Parsing Standard\n";
        // The older layout has a save delimiter of its own. In the current one a single delimiter
        // serves for both loading and saving.
        QByteArray const old_header = "Extension,Delimiter,Delimiter (Save),Line Ending,Encoding,Parsing Standard\n";

        QTest::newRow("current layout: save follows load")
            << header + "csv,(auto),Unix,UTF-8,RFC 4180\ndsv,;,Windows,UTF-16LE,Delimiter Only\n"
            << QStringList {"csv/(auto)/(auto)/1/0/0",
                            "dsv/;/;/0/" + QString::number(int(EncodingType::UTF_16LE)) + "/"
                                + QString::number(int(ParsingStandard::DELIMITER_ONLY)),
                            tsvFallback};
        // The first row keeps its own save delimiter, the semicolon. The second leaves that column
        // empty and saves with the delimiter it loads with, the tab. With both extensions present,
        // no fall-back is added.
        QTest::newRow("older layout with save column")
            << old_header + "csv,(auto),;,Unix,UTF-8,RFC 4180\ntsv,tab,,Unix,UTF-8,RFC 4180\n"
            << QStringList {"csv/(auto)/;/1/0/0", "tsv/<tab>/<tab>/1/0/0"};
        QTest::newRow("help lines above the header") << "some help,,,,\n\n" + header + "psv,|,Unix,UTF-8,RFC 4180\n"
                                                     << QStringList {"psv/|/|/1/0/0", csvFallback, tsvFallback};
        QTest::newRow("header only: fall-backs alone") << header << QStringList {csvFallback, tsvFallback};
        // The first extension loses its blanks and its dot and is put in lower case. Of the two
        // rows after it, one "(none)" and one empty, a single "(none)" entry comes out.
        QTest::newRow("extension cleaned")
            << header + " .CSV ,;,Unix,UTF-8,RFC 4180\n(none),;,Unix,UTF-8,RFC 4180\n,;,Unix,UTF-8,RFC 4180\n"
            << QStringList {"csv/;/;/1/0/0", "(none)/;/;/1/0/0", tsvFallback};
        // Keywords become characters, and "TAB" shows that their letter case does not matter.
        // "(none)" gives an empty delimiter, while "(auto)" stays as it is. In row "g" the quoted
        // CSV field holds one quotation mark, which is not accepted and becomes a comma. In row
        // "h" both characters are kept.
        QTest::newRow("delimiter keywords")
            << header
                + "a,tab,Unix,UTF-8,RFC 4180\nb,\\t,Unix,UTF-8,RFC 4180\nc,space,Unix,UTF-8,RFC 4180\n"
                  "d,\\s,Unix,UTF-8,RFC 4180\ne,(none),Unix,UTF-8,RFC 4180\nf,(auto),Unix,UTF-8,RFC 4180\n"
                  "g,\"\"\"\",Unix,UTF-8,RFC 4180\nh,::,Unix,UTF-8,RFC 4180\n"
                  "i,TAB,Unix,UTF-8,RFC 4180\nj,Unit Separator,Record,UTF-8,ASCII Separated Values\n"
            << QStringList {"a/<tab>/<tab>/1/0/0", "b/<tab>/<tab>/1/0/0",   "c/<sp>/<sp>/1/0/0", "d/<sp>/<sp>/1/0/0",
                            "e///1/0/0",           "f/(auto)/(auto)/1/0/0", "g/,/,/1/0/0",       "h/::/::/1/0/0",
                            "i/<tab>/<tab>/1/0/0", "j/<us>/<us>/4/0/4",     csvFallback,         tsvFallback};
        // Each unreadable option falls back by itself to Unix, UTF-8 or RFC 4180, while the
        // extension and the delimiter of the row are kept.
        QTest::newRow("unreadable options fall back") << header + "csv,;,Sometimes,Klingon,Loose\n"
                                                      << QStringList {"csv/;/;/1/0/0", tsvFallback};
        // Both rows stay in file order; a repeated extension neither replaces nor drops the
        // earlier one.
        QTest::newRow("duplicate extensions kept") << header + "csv,;,Unix,UTF-8,RFC 4180\ncsv,|,Unix,UTF-8,RFC 4180\n"
                                                   << QStringList {"csv/;/;/1/0/0", "csv/|/|/1/0/0", tsvFallback};
        // The previous list stays, without fall-backs.
        QTest::newRow("two titles missing")
            << QByteArray("Extension,Delimiter,Encoding,Parsing Standard\ncsv,;,UTF-8,RFC 4180\n")
            << QStringList {"old/;/;/1/0/0"};
        // As with an incomplete header, the list from before stays and gets no fall-backs.
        QTest::newRow("missing file") << QByteArray() << QStringList {"old/;/;/1/0/0"};
    }

    void extensionsFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, expected);
        MainWindow window;
        if (!file.isEmpty())
            QVERIFY(TestUtil::writeFile(Utilities::getExtensionsFilepath(), file));
        // A single known entry is put in place first. If it is still there afterwards, the file
        // was not taken over; a successful read replaces it.
        access(window).user_extensions() = {
            ExtensionData(QStringLiteral("old"), QStringLiteral(";"), QStringLiteral(";"))};

        window.setupExtensions();

        QCOMPARE(describe(access(window).user_extensions()), expected);
        // The side bar's folder trees list the same extensions.
        QStringList filters;
        // The filters are built from the list as it stands now, in the same order: "csv" gives
        // "*.csv", while an entry without an extension gives "*" and so lets through every file.
        for (ExtensionData const& extension : access(window).user_extensions()) {
            bool const any = extension.extension.isEmpty() || extension.extension == QStringLiteral("(none)");
            filters << (any ? QStringLiteral("*") : QStringLiteral("*.") + extension.extension);
        }
        QCOMPARE(access(window).side_bar()->getFilenameFilters(), filters);
    }

    void tsvWithoutRowSavesWithTabs()
    {
        QVERIFY(TestUtil::writeFile(Utilities::getExtensionsFilepath(),
                                    "Extension,Delimiter,Line Ending,Encoding,Parsing Standard\n"
                                    "csv,;,Unix,UTF-8,RFC 4180\n"));
        MainWindow window;
        // The file has no tsv row, yet a tab has to come back for either value of the second
        // argument.
        QCOMPARE(window.getDelimiterFromFileExtension(QStringLiteral("tsv"), true, true), QStringLiteral("\t"));
        QCOMPARE(window.getDelimiterFromFileExtension(QStringLiteral("tsv"), false, true), QStringLiteral("\t"));
        // The file's own csv row is used, not a fall-back.
        QCOMPARE(window.getDelimiterFromFileExtension(QStringLiteral("csv"), false, true), QStringLiteral(";"));
    }

    void extensionsWithoutFileAtConstruction()
    {
        // The files were deleted before this test, so the window finds none. The csv and tsv
        // fall-backs belong to a file that was read and are not added here.
        MainWindow window;
        QVERIFY(access(window).user_extensions().empty());
    }

    void extensionsOfTheWrittenDefaultFile()
    {
        // The file the program writes itself reads back with its own values.
        PreferenceFiles::makeExtensionsFile();
        MainWindow window;
        QStringList const list = describe(access(window).user_extensions());
        // The written file brings its own csv and tsv rows at the top. Fall-backs would have been
        // appended at the end instead.
        QCOMPARE(list.size(), 5);
        QCOMPARE(list.first(), QStringLiteral("csv/(auto)/(auto)/1/0/0"));
        QCOMPARE(list.at(1), QStringLiteral("tsv/<tab>/<tab>/1/0/0"));
    }

    void shortcutsFile()
    {
        MainWindow window;
        // The action is held across both loads, so the test sees the same action change and not a
        // new one.
        QAction* save = window.commands.saveFile.action;
        // The name is taken from the command itself, because the file's rows are matched to
        // commands by it.
        QString const name = window.commands.saveFile.name;
        QCOMPARE(save->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));

        QVERIFY(
            TestUtil::writeFile(Utilities::getShortcutsFilepath(),
                                "Command,Default Shortcut,User Shortcut\n" + name.toUtf8() + ",Ctrl+S,Ctrl+Alt+S\n"));
        window.loadCommandsFromFile();
        QCOMPARE(save->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+S")));

        QVERIFY(TestUtil::writeFile(Utilities::getShortcutsFilepath(),
                                    "Command,Default Shortcut,User Shortcut\n" + name.toUtf8() + ",Ctrl+S,(none)\n"));
        // "(none)" removes the shortcut altogether. It does not fall back to the default Ctrl+S,
        // nor leave the one from the first load.
        window.loadCommandsFromFile();
        QVERIFY(save->shortcut().isEmpty());
    }

    void changeNotice_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("ignore");
        // Names the one kind of file that is expected to be read again; empty means none.
        QTest::addColumn<QString>("reloaded");

        QString const settings = Utilities::getSettingsFilepath();
        QString const shortcuts = Utilities::getShortcutsFilepath();
        QString const extensions = Utilities::getExtensionsFilepath();
        QTest::newRow("settings") << settings << false << "settings";
        QTest::newRow("shortcuts") << shortcuts << false << "shortcuts";
        QTest::newRow("extensions") << extensions << false << "extensions";
        // Suffix tests: any folder will do.
        QTest::newRow("settings elsewhere") << "/elsewhere/Settings (User).csv" << false << "settings";
        // The suffix is compared with its letter case, so this path counts as some other file.
        QTest::newRow("letter case differs") << "/elsewhere/settings (user).csv" << false << "";
        QTest::newRow("other file") << "/elsewhere/Settings.csv" << false << "";
        // With the flag set, a notice has no effect, even for the exact path of a preference file.
        QTest::newRow("settings while migrating") << settings << true << "";
        QTest::newRow("shortcuts while migrating") << shortcuts << true << "";
        QTest::newRow("extensions while migrating") << extensions << true << "";
    }

    void changeNotice()
    {
        QFETCH(QString, path);
        QFETCH(bool, ignore);
        QFETCH(QString, reloaded);

        // The window starts without any preference file. What it holds at the end can come only
        // from the notice, since all three files are written after it was built.
        MainWindow window;
        QString const name = window.commands.saveFile.name;
        QVERIFY(TestUtil::writeFile(Utilities::getSettingsFilepath(), settingsHeader + "Text Size,,,,19\n"));
        QVERIFY(TestUtil::writeFile(Utilities::getShortcutsFilepath(),
                                    "Command,User Shortcut\n" + name.toUtf8() + ",Ctrl+Alt+S\n"));
        QVERIFY(TestUtil::writeFile(Utilities::getExtensionsFilepath(),
                                    "Extension,Delimiter,Line Ending,Encoding,Parsing Standard\n"
                                    "csv,;,Unix,UTF-8,RFC 4180\n"));
        // The pointer turns null when the menu is deleted, which is how the test notices that the
        // menus were built anew.
        QPointer<QMenu> file_menu = access(window).file_menu();
        QSignalSpy themes(&window, &MainWindow::setThemeSignal);
        window.ignore_preference_change = ignore;

        window.onPreferenceChanged(path);

        // Each kind of file leaves its own trace: the text size 19, the new shortcut, or a list
        // that is no longer empty. Checking all three shows that a notice reloads its own file and
        // leaves the others alone.
        bool const settings_read = window.settings.getValueInt(SettingType::TEXT_SIZE) == 19;
        bool const shortcuts_read =
            window.commands.saveFile.action->shortcut() == QKeySequence(QStringLiteral("Ctrl+Alt+S"));
        bool const extensions_read = !access(window).user_extensions().empty();
        QCOMPARE(settings_read, reloaded == QLatin1String("settings"));
        // A settings reload is applied to the window at once.
        QCOMPARE(themes.count(), settings_read ? 1 : 0);
        QCOMPARE(shortcuts_read, reloaded == QLatin1String("shortcuts"));
        // The menus are built again for the new shortcuts.
        QCOMPARE(file_menu.isNull(), shortcuts_read);
        QCOMPARE(extensions_read, reloaded == QLatin1String("extensions"));
        // Ignoring a notice does not clear the flag: only propagateSettings does.
        QCOMPARE(window.ignore_preference_change, ignore);
    }

    void watcherFollowsReplacedFiles()
    {
        // Written the way the preference writers write: a new file renamed
        // over the old one, which the watcher would otherwise stop following.
        auto writeTextSize = [](int size) {
            // Row 0 holds the titles and row 1 the single setting. These two columns are enough,
            // as the reader goes by their titles.
            PreferenceTable table;
            table.setText(0, 0, PreferenceFiles::settingTitle);
            table.setText(0, 1, PreferenceFiles::userValueTitle);
            table.setText(1, 0, QStringLiteral("Text Size"));
            table.setText(1, 1, QString::number(size));
            return table.save(Utilities::getSettingsFilepath());
        };
        // The file has to exist before the window is built, because the check below expects the
        // watcher to follow it from the start.
        QVERIFY(writeTextSize(14));
        MainWindow window;
        QCOMPARE(window.settings.getValueInt(SettingType::TEXT_SIZE), 14);
        QVERIFY(access(window).preference_watcher()->files().contains(Utilities::getSettingsFilepath()));

        QVERIFY(writeTextSize(15));
        QTRY_COMPARE(window.settings.getValueInt(SettingType::TEXT_SIZE), 15);
        // The watcher has to list the file again before the next write. A replacement made in the
        // gap could go unnoticed, and the wait for 16 would fail.
        QTRY_VERIFY(access(window).preference_watcher()->files().contains(Utilities::getSettingsFilepath()));
        // The second replacement is the real proof: it is noticed only if the watcher follows the
        // new file and not the one renamed away.
        QVERIFY(writeTextSize(16));
        QTRY_COMPARE(window.settings.getValueInt(SettingType::TEXT_SIZE), 16);
    }

    void isPreferenceFilepath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("expected");

        // The paths are requested here and not written out, so the rows fit whatever folder the
        // program uses.
        QString const settings = Utilities::getSettingsFilepath();
        QString const folder = QFileInfo(settings).absolutePath();
        QTest::newRow("settings") << settings << true;
        QTest::newRow("shortcuts") << Utilities::getShortcutsFilepath() << true;
        QTest::newRow("extensions") << Utilities::getExtensionsFilepath() << true;
        // This path and the next one lead to the settings file but are spelled differently. The
        // comparison is by text, so they do not match, and neither does the relative path.
        QTest::newRow("doubled separator") << folder + "//Settings (User).csv" << false;
        QTest::newRow("dot segment") << folder + "/./Settings (User).csv" << false;
        QTest::newRow("relative") << QDir::current().relativeFilePath(settings) << false;
        QTest::newRow("letter case") << folder + "/settings (user).csv" << false;
        // A change notice goes by the file name at the end of the path and would accept this one.
        // Here the folder counts too.
        QTest::newRow("other folder") << "/tmp/Settings (User).csv" << false;
        QTest::newRow("empty") << QString() << false;
    }

    void isPreferenceFilepath()
    {
        QFETCH(QString, path);
        QFETCH(bool, expected);
        MainWindow window;
        QCOMPARE(window.isPreferenceFilepath(path), expected);
    }

    void isPreferenceFilepathThroughLink()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The file is really there, so the link leads to an existing preference file and is not
        // refused for being broken.
        QVERIFY(TestUtil::writeFile(Utilities::getSettingsFilepath(), settingsHeader));
        QString const link = dir.filePath(QStringLiteral("Settings (User).csv"));
        QVERIFY(QFile::link(Utilities::getSettingsFilepath(), link));
        MainWindow window;
        // The link has the right file name and opens the same content, but its path is a different
        // text. Links are not resolved before the comparison.
        QVERIFY(!window.isPreferenceFilepath(link));
    }
};

// The generated main creates the application object before any test runs; without one, neither the
// windows nor the retries that wait on the event loop would work.
QTEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
