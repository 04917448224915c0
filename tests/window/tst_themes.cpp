/*
 * Checks how a window turns the CSV files of the user's themes folder into selectable themes, from
 * parsing one file to scanning the folder and following changes on disk. Folder and settings file
 * lie in app data shared by all the tests, so both are removed around each one. A window reads
 * them while it is constructed, so tests about the starting state write their files first. Some
 * tests call the loading methods directly and check at once; those that rely on the file watcher
 * have to wait with the QTRY macros.
 */
#include <algorithm>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileSystemWatcher>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include "appdata.h"
#include "testutil.h"
#include "windowtestaccess.h"
#include "windowtestutil.h"

namespace {

// Takes up the first line, which is not read as a key, and sets the width of three columns without
// which a file yields no theme.
QByteArray const themeHeader = "Key,Color,Amount\n";

QString themesFolder()
{
    return Utilities::getThemesFolderpath();
}

// Also creates the folder when it is missing; mkpath succeeds on one that exists. The file is not
// attempted if that fails.
bool writeTheme(QString const& file_name, QByteArray const& bytes)
{
    return QDir().mkpath(themesFolder()) && TestUtil::writeFile(QDir(themesFolder()).filePath(file_name), bytes);
}

// Sorted, so that comparisons don't depend on the order in which the folder was scanned.
QStringList themeNames(Theme const& theme)
{
    QStringList names;
    for (Theme::ThemeFileType const& entry : theme.themeFileList)
        names << entry.name;
    names.sort();
    return names;
}

// Each key with its fields joined by "/", in key order.
QStringList describeFields(std::map<QString, std::vector<QString>> const& fields)
{
    // The map iterates in key order, whatever the order in the file. An empty last field shows as
    // a trailing slash, as in "TextColor/445566/".
    QStringList out;
    for (auto const& [key, values] : fields) {
        QStringList parts {key};
        for (QString const& value : values)
            parts << value;
        out << parts.join(QLatin1Char('/'));
    }
    return out;
}

// The results are ignored because either may well be absent, as before the first test.
void removeUserFiles()
{
    QDir(themesFolder()).removeRecursively();
    QFile::remove(Utilities::getSettingsFilepath());
}

// The settings file naming the theme to use.
bool chooseTheme(QByteArray const& name)
{
    // Replaces the whole settings file. Call it before constructing the window that is to start
    // with this theme.
    return TestUtil::writeFile(Utilities::getSettingsFilepath(), "Setting,User Value\nTheme," + name + "\n");
}

} // namespace

class TestThemes : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(WindowTest::useTestAppData()); }
    // QTest runs init and cleanup around each data row as well, and cleanup also after a failure,
    // so a broken test leaves nothing for the next.
    void init() { removeUserFiles(); }
    void cleanup() { removeUserFiles(); }

    void loadThemeFile_data()
    {
        QTest::addColumn<QString>("file_name");
        QTest::addColumn<QByteArray>("bytes");
        // An empty list means that the file adds no entry at all.
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("fields");

        QTest::newRow("key and two fields")
            << "Mine.csv" << themeHeader + "Background1Color,112233,0\nTextColor,445566,-20\n"
            << QStringList {"Mine"} << QStringList {"Background1Color/112233/0", "TextColor/445566/-20"};
        // The first line is dropped even when it looks like data, so Background1Color is missing
        // from the result.
        QTest::newRow("first line is never a key")
            << "Mine.csv" << QByteArray("Background1Color,AAAAAA,0\nTextColor,445566,0\n") << QStringList {"Mine"}
            << QStringList {"TextColor/445566/0"};
        // The row has two of the three columns; its missing amount becomes an empty field instead
        // of dropping the row.
        QTest::newRow("short row has empty fields")
            << "Mine.csv" << themeHeader + "TextColor,445566\nCellColor,ABCDEF,10\n"
            << QStringList {"Mine"} << QStringList {"CellColor/ABCDEF/10", "TextColor/445566/"};
        QTest::newRow("texts kept untrimmed") << "Mine.csv" << themeHeader + "TextColor, 445566 ,0\n"
                                              << QStringList {"Mine"} << QStringList {"TextColor/ 445566 /0"};
        // Fields are held by key, so a repeated key keeps one entry, with the values read last.
        QTest::newRow("lower row wins") << "Mine.csv" << themeHeader + "TextColor,111111,0\nTextColor,222222,5\n"
                                        << QStringList {"Mine"} << QStringList {"TextColor/222222/5"};
        // The name ends at the first dot, not at the extension.
        QTest::newRow("name before the first dot") << "Night.blue.csv" << themeHeader + "TextColor,445566,0\n"
                                                   << QStringList {"Night"} << QStringList {"TextColor/445566/0"};
        // The rows are complete for their header, yet two columns are too few.
        QTest::newRow("two columns: no theme")
            << "Mine.csv" << QByteArray("Key,Color\nTextColor,445566\nCellColor,ABCDEF\n") << QStringList {}
            << QStringList {};
        QTest::newRow("header only: no theme") << "Mine.csv" << themeHeader << QStringList {} << QStringList {};
        QTest::newRow("empty file: no theme") << "Mine.csv" << QByteArray() << QStringList {} << QStringList {};
    }

    void loadThemeFile()
    {
        QFETCH(QString, file_name);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, names);
        QFETCH(QStringList, fields);

        // A folder of its own, apart from the themes folder, so the window's scan at construction
        // doesn't pick the file up. The result goes into a local Theme, not into the settings.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString const path = dir.filePath(file_name);
        QVERIFY(TestUtil::writeFile(path, bytes));
        MainWindow window;
        Theme theme(QStringLiteral("dark"));

        window.loadThemeFile(path, theme);

        QCOMPARE(themeNames(theme), names);
        // front() on an empty list is undefined, so rows that expect no theme stop at the name
        // check.
        if (!names.isEmpty())
            QCOMPARE(describeFields(theme.themeFileList.front().fields), fields);
    }

    void loadThemeFileReplacesEntryOfSameName()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        MainWindow window;
        Theme theme(QStringLiteral("dark"));
        // "Mine" is seeded second, so size 2 and index 1 together show that it was replaced in
        // place and not added again.
        theme.addOrReplaceTheme(QStringLiteral("Other"), {{QStringLiteral("TextColor"), {"000000", "0"}}});
        theme.addOrReplaceTheme(QStringLiteral("Mine"), {{QStringLiteral("CellColor"), {"000000", "0"}}});

        QString const path = dir.filePath(QStringLiteral("Mine.csv"));
        QVERIFY(TestUtil::writeFile(path, themeHeader + "TextColor,445566,0\n"));
        window.loadThemeFile(path, theme);
        QCOMPARE(theme.themeFileList.size(), std::size_t(2));
        QCOMPARE(theme.themeFileList[1].name, QStringLiteral("Mine"));
        // CellColor is gone: the new fields replace the old ones and are not merged into them.
        QCOMPARE(describeFields(theme.themeFileList[1].fields), QStringList {"TextColor/445566/0"});

        // A file that now yields nothing leaves the entry as it was.
        QVERIFY(TestUtil::writeFile(path, "Key,Color\nTextColor,445566\n"));
        window.loadThemeFile(path, theme);
        QCOMPARE(describeFields(theme.themeFileList[1].fields), QStringList {"TextColor/445566/0"});
    }

    void folderReadAtConstruction()
    {
        QVERIFY(writeTheme(QStringLiteral("Mine.csv"), themeHeader + "Background1Color,112233,0\n"));
        QVERIFY(writeTheme(QStringLiteral("Other.csv"), themeHeader + "Background1Color,445566,0\n"));
        // Neither hidden files nor folders are themes.
        QVERIFY(writeTheme(QStringLiteral(".Hidden.csv"), themeHeader + "Background1Color,778899,0\n"));
        // A directory whose name ends like a theme file, to show that the extension alone is not
        // enough.
        QVERIFY(QDir(themesFolder()).mkpath(QStringLiteral("Folder.csv")));
        QVERIFY(chooseTheme("Mine"));

        MainWindow window;

        Theme const theme = window.settings.getTheme();
        // The extra parentheses keep the preprocessor from splitting the macro argument at the
        // comma inside the braces.
        QCOMPARE(themeNames(theme), (QStringList {"Mine", "Other"}));
        // The settings file chose a theme that only the folder defines.
        QCOMPARE(theme.name, QStringLiteral("Mine"));
        // The file gives the digits without the "#".
        QCOMPARE(theme.background1Color, QColor(QStringLiteral("#112233")));

        QVERIFY(access(window).themes_watcher());
        QCOMPARE(access(window).themes_watcher()->directories(), QStringList {QDir(themesFolder()).absolutePath()});
        QStringList watched = access(window).themes_watcher()->files();
        // QFileSystemWatcher promises no order for its paths.
        watched.sort();
        QCOMPARE(watched,
                 (QStringList {QDir(themesFolder()).absoluteFilePath(QStringLiteral("Mine.csv")),
                               QDir(themesFolder()).absoluteFilePath(QStringLiteral("Other.csv"))}));
    }

    void sameBaseNameGivesOneEntry()
    {
        QVERIFY(writeTheme(QStringLiteral("Mine.csv"), themeHeader + "Background1Color,112233,0\n"));
        // Both names are cut to "Mine". Which file's colours remain is not checked, just that
        // there is one entry.
        QVERIFY(writeTheme(QStringLiteral("Mine.old.csv"), themeHeader + "Background1Color,445566,0\n"));
        MainWindow window;
        QCOMPARE(themeNames(window.settings.getTheme()), QStringList {"Mine"});
    }

    void scanPropagatesOnlyWhenAsked()
    {
        QVERIFY(QDir().mkpath(themesFolder()));
        MainWindow window;
        // Created after the window, so signals sent during construction are not counted.
        QSignalSpy applied(&window, &MainWindow::setThemeSignal);
        QVERIFY(writeTheme(QStringLiteral("Mine.csv"), themeHeader + "Background1Color,112233,0\n"));

        // The themes reach the settings without a signal; the first argument decides whether one
        // is sent.
        window.loadThemesDirectory(false, true);
        QCOMPARE(themeNames(window.settings.getTheme()), QStringList {"Mine"});
        QCOMPARE(applied.count(), 0);

        window.loadThemesDirectory(true, false);
        QCOMPARE(applied.count(), 1);
        // The signal carries the whole theme, including its list of files.
        QCOMPARE(themeNames(applied.first().first().value<Theme>()), QStringList {"Mine"});
    }

    void removedFolderKeepsTheThemes()
    {
        QVERIFY(writeTheme(QStringLiteral("Mine.csv"), themeHeader + "Background1Color,112233,0\n"));
        QVERIFY(chooseTheme("Mine"));
        MainWindow window;
        QSignalSpy applied(&window, &MainWindow::setThemeSignal);
        // With the folder gone, neither a scan nor a report about a single file may empty the list
        // or send the theme out again.
        QVERIFY(QDir(themesFolder()).removeRecursively());

        window.loadThemesDirectory(true, true);
        window.onThemesFileChanged(QDir(themesFolder()).absoluteFilePath(QStringLiteral("Mine.csv")));

        QCOMPARE(themeNames(window.settings.getTheme()), QStringList {"Mine"});
        QCOMPARE(window.settings.getTheme().name, QStringLiteral("Mine"));
        QCOMPARE(applied.count(), 0);
    }

    void folderMadeLaterIsWatched()
    {
        // The app data folder exists but the themes folder doesn't, and a path that doesn't exist
        // can't be watched.
        QVERIFY(QDir().mkpath(Utilities::getAppDataLocation()));
        MainWindow window;
        QVERIFY(window.settings.getTheme().themeFileList.empty());
        QVERIFY(writeTheme(QStringLiteral("Mine.csv"), themeHeader + "Background1Color,112233,0\n"));
        // Runs the event loop until the values match or the time is up, as the watcher's report
        // arrives only there.
        QTRY_COMPARE(themeNames(window.settings.getTheme()), QStringList {"Mine"});
        QTRY_COMPARE(access(window).themes_watcher()->directories(), QStringList {QDir(themesFolder()).absolutePath()});
        // From now on the folder itself is watched.
        QVERIFY(writeTheme(QStringLiteral("New.csv"), themeHeader + "Background1Color,445566,0\n"));
        QTRY_COMPARE(themeNames(window.settings.getTheme()), (QStringList {"Mine", "New"}));
    }

    // A settings file whose "Theme" value is empty (as a fresh one has it)
    // puts the setting back to its default; the user theme files read at
    // start and after a reload of the settings file must stay offered.
    void userThemesSurviveAnEmptyThemeValue_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::newRow("empty value") << QByteArray("Setting,User Value\nTheme,\n");
        QTest::newRow("no theme row") << QByteArray("Setting,User Value\nFont Size,12\n");
        QTest::newRow("built-in theme") << QByteArray("Setting,User Value\nTheme,Light\n");
    }
    void userThemesSurviveAnEmptyThemeValue()
    {
        QFETCH(QByteArray, settings);
        QVERIFY(writeTheme(QStringLiteral("Mine.csv"), themeHeader + "Background1Color,112233,0\n"));
        QVERIFY(TestUtil::writeFile(Utilities::getSettingsFilepath(), settings));

        MainWindow window;
        QCOMPARE(themeNames(window.settings.getTheme()), QStringList {"Mine"});

        // Adds an empty "Theme" row below the existing ones, so all three cases reload with an
        // empty value.
        QVERIFY(TestUtil::writeFile(Utilities::getSettingsFilepath(), settings + "Theme,\n"));
        // Called directly, so the reload is finished when the next line checks it.
        window.onPreferenceChanged(Utilities::getSettingsFilepath());
        QCOMPARE(themeNames(window.settings.getTheme()), QStringList {"Mine"});
    }

    void changedFileIsAppliedOnItsOwn()
    {
        QVERIFY(writeTheme(QStringLiteral("Mine.csv"), themeHeader + "Background1Color,112233,0\n"));
        QVERIFY(writeTheme(QStringLiteral("Other.csv"), themeHeader + "Background1Color,445566,0\n"));
        QVERIFY(chooseTheme("Mine"));
        MainWindow window;
        QSignalSpy applied(&window, &MainWindow::setThemeSignal);
        QString const path = QDir(themesFolder()).absoluteFilePath(QStringLiteral("Mine.csv"));
        QVERIFY(TestUtil::writeFile(path, themeHeader + "Background1Color,ABCDEF,0\n"));

        window.onThemesFileChanged(path);

        QCOMPARE(applied.count(), 1);
        Theme const theme = applied.first().first().value<Theme>();
        QCOMPARE(theme.name, QStringLiteral("Mine"));
        // QColor compares values, so the upper-case digits in the file make no difference.
        QCOMPARE(theme.background1Color, QColor(QStringLiteral("#abcdef")));
        // Only Mine.csv was reported, yet the theme sent out still lists the other one.
        QCOMPARE(themeNames(theme), (QStringList {"Mine", "Other"}));
    }

    void watcherReportsChanges()
    {
        QVERIFY(writeTheme(QStringLiteral("Mine.csv"), themeHeader + "Background1Color,112233,0\n"));
        QVERIFY(chooseTheme("Mine"));
        MainWindow window;
        QSignalSpy applied(&window, &MainWindow::setThemeSignal);

        QVERIFY(writeTheme(QStringLiteral("Mine.csv"), themeHeader + "Background1Color,ABCDEF,0\n"));
        QTRY_COMPARE(window.settings.getTheme().background1Color, QColor(QStringLiteral("#abcdef")));
        // One write can be reported more than once, so the exact count is left open.
        QVERIFY(applied.count() >= 1);

        QVERIFY(writeTheme(QStringLiteral("New.csv"), themeHeader + "Background1Color,445566,0\n"));
        // A new file can't be under watch itself yet; it shows up through the folder.
        QTRY_COMPARE(themeNames(window.settings.getTheme()), (QStringList {"Mine", "New"}));
        // The new file must join the watched files too, or later edits to it would go unnoticed.
        QTRY_VERIFY(access(window).themes_watcher()->files().contains(
            QDir(themesFolder()).absoluteFilePath(QStringLiteral("New.csv"))));
    }
};

QTEST_MAIN(TestThemes)
#include "tst_themes.moc"
