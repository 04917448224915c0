/*
 * Runs a real MainWindow against files in a temporary folder and, after each operation, checks
 * both the disk and the window's own records. A test opens its tables through open(), queues
 * answers for the message boxes and folder dialogs it expects, and then calls the window method
 * being tested. The answers have to be queued before that call, because the boxes and dialogs come
 * up inside it. The window and the folder are rebuilt for every test and every data row, so no
 * open table or leftover file reaches the next one.
 */
#include <QtCore/QDir>
#include <QtCore/QFileSystemWatcher>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include "paneview.h"
#include "savetestutil.h"
#include "tabbar.h"
#include "windowtestaccess.h"
#include "windowtestutil.h"

using namespace SaveTest;

// Closing several tables, renaming files and folders and moving files: the
// file system first, then every open table follows its file.
class TestFileMoves : public QObject {
    Q_OBJECT

private slots:
    // Runs once, ahead of the first init(), so before any MainWindow is built.
    void initTestCase() { useTestAppData(); }
    void init();
    void cleanup();

    void closeFilesGoesOnPastARefusal();
    void renameFileRepointsTheTable();
    void failedRenameChangesNothing();
    void renameFolderRepointsAtAnyDepth();
    void moveIntoTheSameFolderIsRefused_data();
    void moveIntoTheSameFolderIsRefused();
    void moveRepointsTheTable();
    void moveOfAMissingFileTellsTheUser();
    void dontOverwriteAsksForAFolderAgain();
    void overwriteReplacesTheTarget();
    void overwriteNeverLosesTheSource();

private:
    QString path(QString const& name) const { return dir->filePath(name); }
    TableView* open(QString const& filepath, QByteArray const& bytes);
    // Every place a re-pointed table shows its path agrees on the new one.
    void verifyPointsAt(TableView* table, QString const& old_path, QString const& new_path);

    std::unique_ptr<QTemporaryDir> dir;
    // Becomes null by itself if the window is destroyed, so cleanup() can delete it in any case.
    QPointer<MainWindow> window;
};

void TestFileMoves::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    window = new MainWindow;
    setExtensions(*window);
}

void TestFileMoves::cleanup()
{
    // The window goes first, while the files it has open and watches still exist. Destroying the
    // QTemporaryDir then removes the folder with its contents.
    delete window.data();
    dir.reset();
}

// Writes the file, opens it in the window and returns its table, or null if writing or opening
// fails. The result is whichever table is current afterwards, so this relies on openFiles() making
// the new table current.
TableView* TestFileMoves::open(QString const& filepath, QByteArray const& bytes)
{
    // Creates all missing parents, so a nested path such as data/sub/deeper/b.csv can be passed
    // directly.
    QDir().mkpath(QFileInfo(filepath).absolutePath());
    if (!writeFile(filepath, bytes) || !window->openFiles({filepath}))
        return nullptr;
    return access(*window).current_table_view();
}

// A failed check here returns only from this helper. The test is still marked as failed, but the
// caller carries on with its next line.
void TestFileMoves::verifyPointsAt(TableView* table, QString const& old_path, QString const& new_path)
{
    QCOMPARE(MainWindow::filepathOfTable(table), new_path);
    QVERIFY(access(*window).file_watcher()->files().contains(new_path));
    QVERIFY(!access(*window).file_watcher()->files().contains(old_path));
    QVERIFY(access(*window).watched_file_sizes().contains(new_path));
    QVERIFY(!access(*window).watched_file_sizes().contains(old_path));
    QCOMPARE(window->getTableView(new_path), table);
    // The newest entry is expected first. value(0) gives an empty string for an empty list, so
    // that case fails the comparison instead of reading out of range.
    QCOMPARE(normalizeRecentFilepath(access(*window).recent_filepaths().value(0)), normalizeRecentFilepath(new_path));
    QVERIFY(!access(*window).recent_filepaths().contains(old_path));
    int const tab = access(*window).current_tab_bar()->getIndexFromTable(table);
    QVERIFY(tab >= 0);
    QCOMPARE(access(*window).current_tab_bar()->tabs->tabText(tab), QFileInfo(new_path).fileName());
}

void TestFileMoves::closeFilesGoesOnPastARefusal()
{
    TableView* a = open(path("a.csv"), "a\n");
    TableView* b = open(path("b.csv"), "b\n");
    TableView* c = open(path("c.csv"), "c\n");
    QVERIFY(a && b && c);
    // Only b has unsaved changes, so only b should ask. It stands between a and c to show that a
    // refusal does not stop the files after it from closing.
    editCell(b, 0, 0, QStringLiteral("edited"));
    // Closing deletes the tables, so the raw a and c must not be used afterwards. The guards turn
    // null when that happens, which has to be by the time closeFiles() returns.
    QPointer<TableView> guarded_a = a;
    QPointer<TableView> guarded_c = c;
    BoxAnswers boxes;
    boxes.script << QStringLiteral("&Cancel");
    window->closeFiles({a, b, c});
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY(guarded_a.isNull());
    QVERIFY(guarded_c.isNull());
    QCOMPARE(access(*window).current_pane_view()->getTableViews(), std::vector<TableView*> {b});
}

void TestFileMoves::renameFileRepointsTheTable()
{
    TableView* table = open(path("a.csv"), "a,1\n");
    QVERIFY(table);
    QVERIFY(window->renameFile(path("a.csv"), path("renamed.csv")));
    QVERIFY(!QFile::exists(path("a.csv")));
    QCOMPARE(readFile(path("renamed.csv")), QByteArray("a,1\n"));
    verifyPointsAt(table, path("a.csv"), path("renamed.csv"));
    QVERIFY(window->windowTitle().contains(QStringLiteral("renamed.csv")));
}

void TestFileMoves::failedRenameChangesNothing()
{
    TableView* table = open(path("a.csv"), "a\n");
    QVERIFY(writeFile(path("taken.csv"), "other\n"));
    BoxAnswers boxes;
    // QFile::rename does not replace an existing file.
    QVERIFY(!window->renameFile(path("a.csv"), path("taken.csv")));
    // The user is told, naming the file.
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY(boxes.texts.value(0).startsWith(QStringLiteral("The file could not be renamed.")));
    QVERIFY(boxes.texts.value(0).contains(path("a.csv")));
    QCOMPARE(MainWindow::filepathOfTable(table), path("a.csv"));
    QCOMPARE(readFile(path("taken.csv")), QByteArray("other\n"));
    // The old path must still be watched: a failed rename may not drop the watch.
    QVERIFY(access(*window).file_watcher()->files().contains(path("a.csv")));
}

void TestFileMoves::renameFolderRepointsAtAnyDepth()
{
    TableView* shallow = open(path("data/a.csv"), "a\n");
    TableView* deep = open(path("data/sub/deeper/b.csv"), "b\n");
    // Its folder's name only begins with the renamed folder's.
    TableView* sibling = open(path("data2/c.csv"), "c\n");
    QVERIFY(shallow && deep && sibling);
    QVERIFY(window->renameFolder(path("data"), path("moved")));
    QCOMPARE(MainWindow::filepathOfTable(shallow), path("moved/a.csv"));
    QCOMPARE(MainWindow::filepathOfTable(deep), path("moved/sub/deeper/b.csv"));
    // Replacing the bare text "data" at the start would have turned this path into moved2/c.csv.
    // The match has to end at a folder separator.
    QCOMPARE(MainWindow::filepathOfTable(sibling), path("data2/c.csv"));
    QVERIFY(access(*window).file_watcher()->files().contains(path("moved/sub/deeper/b.csv")));
    QVERIFY(access(*window).file_watcher()->files().contains(path("data2/c.csv")));
    QVERIFY(!access(*window).watched_file_sizes().contains(path("data/a.csv")));
    QVERIFY(access(*window).watched_file_sizes().contains(path("data2/c.csv")));
    // A refused rename is reported, not silent.
    BoxAnswers boxes;
    // The first rename already took the data folder away, so this one fails for want of a source.
    QVERIFY(!window->renameFolder(path("data"), path("again")));
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY(boxes.texts.value(0).startsWith(QStringLiteral("The folder could not be renamed.")));
}

void TestFileMoves::moveIntoTheSameFolderIsRefused_data()
{
    // Appended to the folder's path. For a folder /tmp/x, the last two rows give /tmp/x/ and
    // /tmp/x/., which name the same folder in different text, so a plain string comparison would
    // miss them.
    QTest::addColumn<QString>("folder_suffix");
    QTest::newRow("same text") << "";
    QTest::newRow("trailing slash") << "/";
    QTest::newRow("dot segment") << "/.";
}

void TestFileMoves::moveIntoTheSameFolderIsRefused()
{
    QFETCH(QString, folder_suffix);
    TableView* table = open(path("a.csv"), "a\n");
    QVERIFY(table);
    BoxAnswers boxes;
    DialogAnswers dialogs;
    dialogs.paths << dir->path() + folder_suffix;
    QVERIFY(!window->moveFile(path("a.csv")));
    QCOMPARE(dialogs.requests.size(), 1);
    QCOMPARE(dialogs.requests[0].caption, QStringLiteral("Select Folder"));
    QCOMPARE(dialogs.requests[0].kind, FileDialogHelper::Kind::EXISTING_DIRECTORY);
    // This refusal is silent. In particular, the file must not find itself at the target and raise
    // the overwrite question.
    QCOMPARE(boxes.texts, QStringList());
    QCOMPARE(readFile(path("a.csv")), QByteArray("a\n"));
    QCOMPARE(MainWindow::filepathOfTable(table), path("a.csv"));
}

void TestFileMoves::moveRepointsTheTable()
{
    TableView* table = open(path("a.csv"), "a,1\n");
    QVERIFY(table && QDir().mkpath(path("target")));
    DialogAnswers dialogs;
    dialogs.paths << path("target");
    QVERIFY(window->moveFile(path("a.csv")));
    QVERIFY(!QFile::exists(path("a.csv")));
    QCOMPARE(readFile(path("target/a.csv")), QByteArray("a,1\n"));
    verifyPointsAt(table, path("a.csv"), path("target/a.csv"));
}

void TestFileMoves::moveOfAMissingFileTellsTheUser()
{
    TableView* table = open(path("a.csv"), "a\n");
    QVERIFY(table && QDir().mkpath(path("target")));
    // The table stays open while its file disappears from disk. The target folder exists, so the
    // missing source is the only reason to fail.
    QVERIFY(QFile::remove(path("a.csv")));
    BoxAnswers boxes;
    DialogAnswers dialogs;
    dialogs.paths << path("target");
    QVERIFY(!window->moveFile(path("a.csv")));
    QCOMPARE(boxes.texts, QStringList {QStringLiteral("The file doesn't exist. Save it first.")});
    // A single button: the box informs and offers no choice.
    QCOMPARE(boxes.buttons[0].size(), 1);
}

void TestFileMoves::dontOverwriteAsksForAFolderAgain()
{
    TableView* table = open(path("a.csv"), "mine\n");
    QVERIFY(table && QDir().mkpath(path("full")) && QDir().mkpath(path("empty")));
    QVERIFY(writeFile(path("full/a.csv"), "theirs\n"));
    BoxAnswers boxes;
    DialogAnswers dialogs;
    // The first folder already holds an a.csv and leads to the question; declining brings up the
    // dialog again, which takes the second folder.
    dialogs.paths << path("full") << path("empty");
    boxes.script << QStringLiteral("Do&n't Overwrite");
    QVERIFY(window->moveFile(path("a.csv")));
    QCOMPARE(dialogs.requests.size(), 2);
    QCOMPARE(boxes.texts, QStringList {QStringLiteral("A file already exists there. Do you want to overwrite it?")});
    QStringList buttons = boxes.buttons[0];
    // Sorted so the check does not depend on the order in which the box lists its buttons. "&"
    // sorts before "D", which puts "&Cancel" first.
    buttons.sort();
    QCOMPARE(buttons, (QStringList {"&Cancel", "&Overwrite", "Do&n't Overwrite"}));
    QCOMPARE(boxes.defaults[0], QStringLiteral("Do&n't Overwrite"));
    QCOMPARE(readFile(path("full/a.csv")), QByteArray("theirs\n"));
    QCOMPARE(readFile(path("empty/a.csv")), QByteArray("mine\n"));
    QCOMPARE(MainWindow::filepathOfTable(table), path("empty/a.csv"));

    // "&Cancel" moves nothing.
    dialogs.paths << path("full");
    // Unlike "Do&n't Overwrite", this ends the move without asking for another folder. The source
    // is now empty/a.csv, where the first move put it.
    boxes.script << QStringLiteral("&Cancel");
    QVERIFY(!window->moveFile(path("empty/a.csv")));
    QCOMPARE(readFile(path("empty/a.csv")), QByteArray("mine\n"));
}

void TestFileMoves::overwriteReplacesTheTarget()
{
    TableView* table = open(path("a.csv"), "mine\n");
    QVERIFY(table && QDir().mkpath(path("full")));
    QVERIFY(writeFile(path("full/a.csv"), "theirs\n"));
    BoxAnswers boxes;
    DialogAnswers dialogs;
    dialogs.paths << path("full");
    boxes.script << QStringLiteral("&Overwrite");
    QVERIFY(window->moveFile(path("a.csv")));
    QCOMPARE(readFile(path("full/a.csv")), QByteArray("mine\n"));
    QVERIFY(!QFile::exists(path("a.csv")));
    verifyPointsAt(table, path("a.csv"), path("full/a.csv"));
    // No temporary copy is left beside it.
    QCOMPARE(QDir(path("full")).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("a.csv")});
}

void TestFileMoves::overwriteNeverLosesTheSource()
{
    // The target folder holds a link to the source: overwriting "it" would
    // remove the file being moved.
    TableView* table = open(path("a.csv"), "mine\n");
    QVERIFY(table && QDir().mkpath(path("links")));
    QVERIFY(QFile::link(path("a.csv"), path("links/a.csv")));
    BoxAnswers boxes;
    DialogAnswers dialogs;
    dialogs.paths << path("links");
    // Two answers for two boxes: the overwrite question, then the notice that the move was
    // refused.
    boxes.script << QStringLiteral("&Overwrite") << QString();
    QVERIFY(!window->moveFile(path("a.csv")));
    QCOMPARE(readFile(path("a.csv")), QByteArray("mine\n"));
    QCOMPARE(MainWindow::filepathOfTable(table), path("a.csv"));
    // The refusal was told.
    QCOMPARE(boxes.texts.size(), 2);

    // Also through the two-argument form: a file of the name is there.
    QVERIFY(!window->moveFile(path("a.csv"), path("links")));
    // The two-argument form is given the folder directly, so no dialog answer is queued for it.
    QCOMPARE(readFile(path("a.csv")), QByteArray("mine\n"));
}

// Supplies main(), which creates the application object before the tests run. The moc include
// after it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestFileMoves)
#include "tst_filemoves.moc"
