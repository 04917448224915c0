/*
 * Checks the application-data folder on disk, the move of files out of a folder nested in it, the
 * description of a path as a file or folder, the clipboard copies and the clean-up of extensions.
 * The folder's location is fetched once, after Qt's test mode is on, and the folder is deleted
 * before each test function and data row and again at the end. Each test of the move therefore
 * builds its own starting tree, runs the move and compares what lies on disk. The tests of path
 * descriptions and of the clipboard work in temporary directories instead.
 */
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QtTest>

#include "appdata.h"

namespace {

// A short write counts as failure too. The parent folder has to exist, since QFile does not create
// it.
bool writeFile(QString const& path, QByteArray const& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray readFile(QString const& path)
{
    // The marker tells a file that is missing or cannot be opened from an empty one, and shows up
    // in the message of a failed comparison.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestAppData : public QObject {
    Q_OBJECT

    QString location;
    // The redundant folder: one named like the application, inside the application's own data
    // folder.
    QString nested;

private slots:
    void initTestCase()
    {
        // Has to come before the location is asked for: test mode points QStandardPaths at
        // separate test folders, and init() deletes the folder found here with all it holds.
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setApplicationName(QStringLiteral("Gridlark"));
        location = Utilities::getAppDataLocation();
        // When one of these checks fails, Qt Test runs none of the test functions, which would
        // write to this location.
        QVERIFY(!location.isEmpty());
        QVERIFY(location.startsWith(QDir::homePath()));
        nested = location + QStringLiteral("/Gridlark");
    }

    // Qt Test calls this before each test function and each data row. A folder that is already
    // gone is no error.
    void init() { QDir(location).removeRecursively(); }

    void cleanupTestCase() { QDir(location).removeRecursively(); }

    void paths()
    {
        QCOMPARE(Utilities::getTutorialFilepath(), location + "/Tutorial (Fake Data).csv");
        QCOMPARE(Utilities::getSettingsFilepath(), location + "/Settings (User).csv");
        QCOMPARE(Utilities::getShortcutsFilepath(), location + "/Shortcuts (User).csv");
        QCOMPARE(Utilities::getExtensionsFilepath(), location + "/File Extensions (User).csv");
        QCOMPARE(Utilities::getThemesFolderpath(), location + "/Themes");
        // The paths above are built by appending "/" and a name, so a slash at the end would be
        // doubled.
        QVERIFY(!location.endsWith('/'));
        QVERIFY(!QFileInfo::exists(location)); // asking for paths creates nothing
    }

    // Covers a name present on both sides, a file only outside, a hidden file and a sub-folder.
    // For the shared name the nested copy wins: "old" outside and "new" inside leave "new".
    void nestedFolderMovesUp()
    {
        QVERIFY(QDir().mkpath(nested + "/Themes"));
        QVERIFY(writeFile(location + "/Settings (User).csv", "old"));
        QVERIFY(writeFile(location + "/keep.txt", "untouched"));
        QVERIFY(writeFile(nested + "/Settings (User).csv", "new"));
        QVERIFY(writeFile(nested + "/.hidden", "hidden"));
        QVERIFY(writeFile(nested + "/Themes/Dusk", "theme"));

        Utilities::handleAppDataInRedundantFolders();

        QCOMPARE(readFile(location + "/Settings (User).csv"), QByteArray("new"));
        QCOMPARE(readFile(location + "/.hidden"), QByteArray("hidden"));
        QCOMPARE(readFile(location + "/keep.txt"), QByteArray("untouched"));
        QCOMPARE(readFile(location + "/Themes/Dusk"), QByteArray("theme"));
        QVERIFY(!QFileInfo::exists(nested));
        // Without QDir::Hidden the listing would leave out .hidden. The full list also shows that
        // no temporary or backup file stays behind.
        QStringList left =
            QDir(location).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
        // QStringList::sort() compares by character code, so the dot comes first and the capitals
        // S and T come before the small k.
        left.sort();
        QCOMPARE(left, (QStringList {".hidden", "Settings (User).csv", "Themes", "keep.txt"}));
    }

    // A sub-folder whose name is taken stays where it is, and so does the
    // nested folder holding it.
    void nestedSubFolderInTheWayStays()
    {
        QVERIFY(QDir().mkpath(nested + "/Themes"));
        QVERIFY(QDir().mkpath(location + "/Themes"));
        QVERIFY(writeFile(nested + "/Themes/Dusk", "nested theme"));
        QVERIFY(writeFile(nested + "/Shortcuts (User).csv", "shortcuts"));

        Utilities::handleAppDataInRedundantFolders();

        // One sub-folder that cannot move does not hold up the rest: the file beside it still goes
        // up.
        QCOMPARE(readFile(location + "/Shortcuts (User).csv"), QByteArray("shortcuts"));
        QCOMPARE(readFile(nested + "/Themes/Dusk"), QByteArray("nested theme"));
        QVERIFY(!QFileInfo::exists(nested + "/Shortcuts (User).csv"));
    }

    // When the file cannot be put in place, both copies stay as they were.
    void failedMoveLosesNothing()
    {
        QVERIFY(QDir().mkpath(nested));
        // A folder holding a file takes the name the settings file needs, so the file can neither
        // replace it nor be renamed onto it.
        QVERIFY(QDir().mkpath(location + "/Settings (User).csv"));
        QVERIFY(writeFile(location + "/Settings (User).csv/inside", "current"));
        QVERIFY(writeFile(nested + "/Settings (User).csv", "older"));

        Utilities::handleAppDataInRedundantFolders();

        QCOMPARE(readFile(nested + "/Settings (User).csv"), QByteArray("older"));
        QCOMPARE(readFile(location + "/Settings (User).csv/inside"), QByteArray("current"));
        QStringList left =
            QDir(location).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
        left.sort();
        // Only the two entries set up above remain, so the failed move leaves no partial copy
        // under another name.
        QCOMPARE(left, (QStringList {"Gridlark", "Settings (User).csv"}));
    }

    // First the data folder itself is missing and must not be created by the call; then a plain
    // file bears the nested folder's name and must be left alone.
    void noNestedFolder()
    {
        Utilities::handleAppDataInRedundantFolders();
        QVERIFY(!QFileInfo::exists(location));
        QVERIFY(QDir().mkpath(location));
        QVERIFY(writeFile(location + "/Gridlark", "a file, not a folder"));
        Utilities::handleAppDataInRedundantFolders();
        QCOMPARE(readFile(location + "/Gridlark"), QByteArray("a file, not a folder"));
    }

    // The extension is what follows the last dot, so archive.tar.gz splits into archive.tar and
    // gz. A name whose only dot comes first keeps its whole text as base name, though it still has
    // an extension.
    void folderFileInfo_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("baseName");
        QTest::newRow("dot file") << ".bashrc"
                                  << "bashrc"
                                  << ".bashrc";
        QTest::newRow("two suffixes") << "archive.tar.gz"
                                      << "gz"
                                      << "archive.tar";
        QTest::newRow("no suffix") << "README"
                                   << ""
                                   << "README";
        QTest::newRow("spaces") << "Settings (User).csv"
                                << "csv"
                                << "Settings (User)";
    }

    void folderFileInfo()
    {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QFETCH(QString, baseName);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir().mkpath(dir.filePath("sub")));
        const QString path = dir.filePath("sub/" + name);
        QVERIFY(writeFile(path, "12345"));

        const FolderFileInfo info = Utilities::getFolderFileInfoFromPath(path);
        // A description made from a path alone carries no position, which is shown as -1.
        QCOMPARE(info.index, -1);
        QVERIFY(info.is_file);
        QCOMPARE(info.file_name, name);
        QCOMPARE(info.file_path, path);
        QCOMPARE(info.folder_name, QStringLiteral("sub"));
        QCOMPARE(info.folder_path, QDir(dir.filePath("sub")).absolutePath());
        QCOMPARE(info.extension, extension);
        QCOMPARE(info.base_name, baseName);
        QCOMPARE(info.size, qint64(5));
    }

    void folderFileInfoKinds()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir().mkpath(dir.filePath("data")));
        QVERIFY(writeFile(dir.filePath("data/t.csv"), "a"));

        // The relative paths need another current directory. It is put back before the
        // comparisons, because a failing one returns at once and would leave later tests in a
        // deleted directory.
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        const FolderFileInfo relative = Utilities::getFolderFileInfoFromPath("data/t.csv");
        const FolderFileInfo folder = Utilities::getFolderFileInfoFromPath("data/");
        QVERIFY(QDir::setCurrent(previous));

        // The file path stays as it was given, while the folder path is made absolute.
        QCOMPARE(relative.file_path, QStringLiteral("data/t.csv"));
        QCOMPARE(relative.folder_path, QDir(dir.filePath("data")).absolutePath());

        QVERIFY(!folder.is_file);
        QCOMPARE(folder.folder_name, QStringLiteral("data"));
        QCOMPARE(folder.folder_path, QDir(dir.filePath("data")).absolutePath());
        QVERIFY(folder.file_name.isEmpty() && folder.file_path.isEmpty() && folder.extension.isEmpty()
                && folder.base_name.isEmpty());
        QCOMPARE(folder.size, qint64(0));

        // A missing file and a null path give the same empty description. is_file stays true in
        // it, so that flag alone does not show that a file exists.
        for (QString const& path : {dir.filePath("missing.csv"), QString()}) {
            const FolderFileInfo missing = Utilities::getFolderFileInfoFromPath(path);
            QVERIFY(missing.is_file);
            QVERIFY(missing.file_path.isEmpty() && missing.folder_path.isEmpty() && missing.folder_name.isEmpty());
        }
    }

    // The offscreen platform's clipboard lives in this process.
    void clipboard()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
        QTemporaryDir dir;
        const QString path = dir.filePath("a.csv");
        QVERIFY(writeFile(path, "x"));
        QClipboard* clipboard = QGuiApplication::clipboard();

        Utilities::copyFilePathToClipboard(path);
        QCOMPARE(clipboard->text(), path);
        // Given a file, this copies the folder that holds it, as an absolute path.
        Utilities::copyFolderPathToClipboard(path);
        QCOMPARE(clipboard->text(), QDir(dir.path()).absolutePath());
        Utilities::copyFileNameToClipboard(path);
        QCOMPARE(clipboard->text(), QStringLiteral("a.csv"));
        // A folder has no file path, so the clipboard ends up with empty text rather than keeping
        // the "a.csv" copied before.
        Utilities::copyFilePathToClipboard(dir.path());
        QCOMPARE(clipboard->text(), QString());
    }

    // Spaces have to go before the dot is looked for: in " .CSV " the dot is not the first
    // character until then. Only one leading dot is removed, so "..csv" keeps its second.
    void sanitizeExtension_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("extension");
        QTest::newRow("dot, case and spaces") << " .CSV "
                                              << "csv";
        QTest::newRow("one dot only") << "..csv"
                                      << ".csv";
        QTest::newRow("plain") << "tsv"
                               << "tsv";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("dot alone") << "."
                                   << "";
    }

    void sanitizeExtension()
    {
        QFETCH(QString, text);
        QFETCH(QString, extension);
        QCOMPARE(Utilities::sanitizeExtension(text), extension);
    }
};

// The clipboard needs a QGuiApplication, which QTEST_GUILESS_MAIN would not create.
QTEST_MAIN(TestAppData)
#include "tst_appdata.moc"
