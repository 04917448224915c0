/*
 * Drives a MainWindow through its file and folder prompts with key presses, then checks the prompt
 * on screen, the message boxes and the files on disk. QtTest runs init() and cleanup() around
 * every data row, so a row gets its own temporary folder and window. A typical test opens a file
 * with open(), poses a prompt through one of the window's command methods and replies through
 * answer(), which also runs pending deletes before anything is compared. A BoxAnswers object has
 * to exist before the step that may raise a message box, because it supplies the scripted buttons
 * and records the texts.
 */
#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include "optionlistwidget.h"
#include "optionwidget.h"
#include "paneview.h"
#include "savetestutil.h"
#include "sidebar.h"
#include "windowtestaccess.h"

using namespace SaveTest;

// The prompts that act on files and folders: the proposals and selections of
// the duplicate and rename steps, what each answer does on disk (the same
// file under another spelling is never removed, a target is replaced only by
// a complete file), and the option lists of go-to-file, recent files and
// close-folder.
namespace FilePromptsTest {

// One row of a prompt's option list copied out as plain strings, so that an expected list can be
// written as literals.
struct Offered {
    QString text;
    QString description;
    QString response;
    bool operator==(Offered const& other) const
    {
        return text == other.text && description == other.description && response == other.response;
    }
};

// Turns a list into one string, a line per option, so that a failing QCOMPARE prints both lists in
// full. An option {"a.csv", "/t", "/t/a.csv"} becomes "a.csv|/t|/t/a.csv". The order of the
// options counts.
QString describe(std::vector<Offered> const& options)
{
    QStringList lines;
    for (Offered const& option : options)
        lines << option.text + u'|' + option.description + u'|' + option.response;
    return lines.join(u'\n');
}

// The files in the folder, hidden ones (a left-over temporary copy) too.
QStringList filesIn(QString const& folder)
{
    // Sorted by name, so the result can be compared with a literal list. Folders are left out.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace FilePromptsTest

using FilePromptsTest::Offered;

// QtTest calls the private slots in the order of their declaration; a slot named with the suffix
// _data fills the rows for the test of the same name.
class TestFilePrompts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { useTestAppData(); }
    void init();
    void cleanup();

    void duplicateProposal_data();
    void duplicateProposal();
    void duplicateCopiesAndOpens();
    void duplicateRefusesTheFileItself_data();
    void duplicateRefusesTheFileItself();
    void duplicateOntoExistingFile_data();
    void duplicateOntoExistingFile();
    void duplicateOfVanishedFileCloses();
    void failedDuplicateIsReportedAndKeepsTheText();
    void duplicateStepComesBackWhenClosed();

    void renameSelectsTheNameWithoutItsLastSuffix();
    void renameToTheSameFileDoesNothing_data();
    void renameToTheSameFileDoesNothing();
    void renameOntoExistingFile_data();
    void renameOntoExistingFile();
    void renameOfMissingFile();
    void renameFolder();

    void goToFileLists();
    void recentFilesListOnlyExisting();
    void closeFolderIgnoresOtherTexts();

private:
    // Cleans the path, so it can be compared with the paths the window reports. A test that needs
    // an odd spelling has to join dir->path() and the name by hand: path("./sales.csv") would
    // already have lost its dot segment.
    QString path(QString const& name) const { return QDir::cleanPath(dir->filePath(name)); }
    TableView* open(QString const& filepath, QByteArray const& bytes);
    // Gives "(none)" when no prompt is open, so a comparison fails with a readable value instead
    // of going through a null launcher.
    QString editorText() const
    {
        return access(*window).launcher() ? access(*window).launcher()->getPromptEditor()->text() : "(none)";
    }
    QString selectedText() const
    {
        return access(*window).launcher() ? access(*window).launcher()->getPromptEditor()->selectedText() : "(none)";
    }
    // Puts the text into the open step with the selection, then presses
    // Enter.
    void answer(QString const& text, int selection_start = 0, int selection_length = 0);
    std::vector<Offered> offered() const;

    // Owns the folder on disk: resetting the pointer deletes the folder with everything in it.
    std::unique_ptr<QTemporaryDir> dir;
    // Turns null by itself if the window is destroyed during a test, which keeps the delete in
    // cleanup() valid.
    QPointer<MainWindow> window;
    // The process's working folder before the test. One row of duplicateRefusesTheFileItself()
    // changes it, and cleanup() puts it back.
    QString working_dir;
};

void TestFilePrompts::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    working_dir = QDir::currentPath();
    window = new MainWindow;
    setExtensions(*window);
    window->resize(1000, 700);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.data()));
}

void TestFilePrompts::cleanup()
{
    // The order matters: the process leaves the temporary folder first, then the window goes while
    // the files of its tables still exist, and only then is the folder deleted.
    QDir::setCurrent(working_dir);
    delete window.data();
    dir.reset();
}

// Writes the file, opens it in the window and returns the table that is current afterwards, or
// null when writing or opening failed. Callers check the result before they go on.
TableView* TestFilePrompts::open(QString const& filepath, QByteArray const& bytes)
{
    // Creates missing parent folders, as for "elsewhere/c.csv"; a folder that already exists is no
    // error.
    QDir().mkpath(QFileInfo(filepath).absolutePath());
    if (!writeFile(filepath, bytes) || !window->openFiles({filepath}))
        return nullptr;
    return access(*window).current_table_view();
}

void TestFilePrompts::answer(QString const& text, int selection_start, int selection_length)
{
    // A failed QVERIFY returns from this helper only. The test is marked as failed, but the
    // calling function still runs on.
    QVERIFY(access(*window).launcher());
    QLineEdit* editor = access(*window).launcher()->getPromptEditor();
    // The text goes in first, because setText() drops any selection. With a length of 0 nothing is
    // selected and the cursor stays at the end.
    editor->setText(text);
    if (selection_length > 0)
        editor->setSelection(selection_start, selection_length);
    QTest::keyClick(editor, Qt::Key_Return);
    // Several tests expect launcher() to be null right after an answer, so a prompt that closed
    // itself has to be really deleted by then.
    WindowTest::processDeferredDeletes();
}

// Reads the option rows of the open prompt. Without a prompt or an option list the result is
// empty, which describe() turns into an empty string.
std::vector<Offered> TestFilePrompts::offered() const
{
    std::vector<Offered> options;
    if (!access(*window).launcher() || !access(*window).launcher()->getOptionList())
        return options;
    for (OptionWidget const* row : access(*window).launcher()->getOptionList()->getRows())
        options.push_back({row->getText(), row->getDescription(), row->getResponse()});
    return options;
}

// ---- Duplicate ----------------------------------------------------------------------------------

void TestFilePrompts::duplicateProposal_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("proposal");
    QTest::addColumn<QString>("selected");
    QTest::newRow("csv") << "sales.csv"
                         << "sales Duplicate.csv"
                         << "sales Duplicate";
    // Only the last suffix stays out of the name.
    QTest::newRow("two suffixes") << "archive.tar.gz"
                                  << "archive.tar Duplicate.gz"
                                  << "archive.tar Duplicate";
    // Without a dot there is no suffix to keep, so the addition goes at the very end and the whole
    // name is selected.
    QTest::newRow("no suffix") << "notes"
                               << "notes Duplicate"
                               << "notes Duplicate";
}

void TestFilePrompts::duplicateProposal()
{
    QFETCH(QString, name);
    QFETCH(QString, proposal);
    QFETCH(QString, selected);
    QVERIFY(writeFile(path(name), "a\n"));
    // The path is passed in and no table is open: the command has to work on a file that was never
    // opened.
    QVERIFY(window->commandDuplicateFile(path(name)));
    QVERIFY(access(*window).launcher());
    QCOMPARE(access(*window).launcher()->getTitleLabel()->text(), QStringLiteral("Duplicate File Name:"));
    // The step must outlive the answer, since a refused name is handed back in the same prompt
    // with its text and selection.
    QVERIFY(!access(*window).launcher()->closesOnResponse());
    QCOMPARE(editorText(), path(proposal));
    QCOMPARE(selectedText(), selected);
    // The selection has to start where the file name starts, which is the full length less the
    // length of the name. For "/tmp/t/sales Duplicate.csv" that is 26 - 19 = 7, just past the last
    // slash.
    QCOMPARE(access(*window).launcher()->getPromptEditor()->selectionStart(),
             int(path(proposal).size() - proposal.size()));
}

void TestFilePrompts::duplicateCopiesAndOpens()
{
    TableView* table = open(path("sales.csv"), "a,b\n1,2\n");
    QVERIFY(table);
    BoxAnswers boxes;
    // Without an argument the command takes the file of the current table.
    QVERIFY(window->commandDuplicateFile());
    answer(editorText());
    QCOMPARE(boxes.texts, QStringList());
    QCOMPARE(readFile(path("sales Duplicate.csv")), QByteArray("a,b\n1,2\n"));
    QCOMPARE(readFile(path("sales.csv")), QByteArray("a,b\n1,2\n"));
    QVERIFY(!access(*window).launcher());
    QCOMPARE(MainWindow::filepathOfTable(access(*window).current_table_view()), path("sales Duplicate.csv"));
    // No temporary copy is left beside it.
    QCOMPARE(FilePromptsTest::filesIn(dir->path()), (QStringList {"sales Duplicate.csv", "sales.csv"}));
}

void TestFilePrompts::duplicateRefusesTheFileItself_data()
{
    QTest::addColumn<QString>("spelling");
    QTest::newRow("same text") << "sales.csv";
    QTest::newRow("dot segment") << "./sales.csv";
    // The test puts a slash between folder and spelling, so this row's own slash makes two in a
    // row.
    QTest::newRow("double slash") << "/sales.csv";
    QTest::newRow("symbolic link") << "link.csv";
    // A marker and not a file name: the test swaps it for a bare "sales.csv" typed from inside the
    // folder.
    QTest::newRow("relative") << "relative";
}

void TestFilePrompts::duplicateRefusesTheFileItself()
{
    QFETCH(QString, spelling);
    TableView* table = open(path("sales.csv"), "a\n");
    QVERIFY(table);
    QVERIFY(QFile::link(path("sales.csv"), path("link.csv")));
    // Joined by hand, because path() would clean away the very spelling under test.
    QString typed = dir->path() + u'/' + spelling;
    if (spelling == u"relative") {
        // Taken as typed: relative to the working folder.
        QVERIFY(QDir::setCurrent(dir->path()));
        typed = QStringLiteral("sales.csv");
    }
    BoxAnswers boxes;
    // Overwriting would be the only answer to the question, were one asked.
    boxes.script << QStringLiteral("&Overwrite");
    QVERIFY(window->commandDuplicateFile());
    // A guarded pointer, so that a prompt deleted and posed anew is told apart from one that
    // stayed open.
    QPointer<Launcher> const step = access(*window).launcher();
    // Selects characters 1 to 4, which is not what the prompt proposes. Only a restore of the
    // user's own selection can pass; for "sales.csv" that is "ales".
    answer(typed, 1, 4);
    QCOMPARE(boxes.texts, QStringList {QStringLiteral("Choose a different name from the original.")});
    // The same step, the same text and selection, now and after the
    // deferred restore.
    QCOMPARE(access(*window).launcher().data(), step.data());
    QCOMPARE(editorText(), typed);
    QCOMPARE(selectedText(), typed.mid(1, 4));
    // Turns the event loop once, so that a restore queued by the refusal has run before the second
    // look.
    QTest::qWait(1);
    QCOMPARE(editorText(), typed);
    QCOMPARE(selectedText(), typed.mid(1, 4));
    QCOMPARE(readFile(path("sales.csv")), QByteArray("a\n"));
}

void TestFilePrompts::duplicateOntoExistingFile_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("copied");
    QTest::newRow("overwrite") << "&Overwrite" << true;
    QTest::newRow("don't overwrite") << "Do&n't Overwrite" << false;
    QTest::newRow("cancel") << "&Cancel" << false;
}

void TestFilePrompts::duplicateOntoExistingFile()
{
    QFETCH(QString, button);
    QFETCH(bool, copied);
    QVERIFY(open(path("sales.csv"), "new\n"));
    QVERIFY(writeFile(path("old.csv"), "old\n"));
    BoxAnswers boxes;
    boxes.script << button;
    QVERIFY(window->commandDuplicateFile());
    answer(path("old.csv"), 2, 3);
    QCOMPARE(boxes.texts, QStringList {QStringLiteral("A file already exists there. Do you want to overwrite it?")});
    // value(0) gives an empty list when no box came up, so the comparison fails without an index
    // out of range. The buttons are sorted because their order on screen is not what is tested.
    QStringList buttons = boxes.buttons.value(0);
    buttons.sort();
    QCOMPARE(buttons, (QStringList {"&Cancel", "&Overwrite", "Do&n't Overwrite"}));
    // Pressing Enter without reading must not cost the user the existing file.
    QCOMPARE(boxes.defaults.value(0), QStringLiteral("Do&n't Overwrite"));
    QCOMPARE(readFile(path("old.csv")), copied ? QByteArray("new\n") : QByteArray("old\n"));
    if (copied) {
        QVERIFY(!access(*window).launcher());
        QCOMPARE(MainWindow::filepathOfTable(access(*window).current_table_view()), path("old.csv"));
    } else {
        // Both refusals, Don't Overwrite and Cancel, keep the step open with what was typed. The
        // rename step differs: there Cancel ends it.
        QCOMPARE(editorText(), path("old.csv"));
        QCOMPARE(selectedText(), path("old.csv").mid(2, 3));
    }
    QCOMPARE(FilePromptsTest::filesIn(dir->path()), (QStringList {"old.csv", "sales.csv"}));
}

void TestFilePrompts::duplicateOfVanishedFileCloses()
{
    QVERIFY(open(path("sales.csv"), "a\n"));
    QVERIFY(window->commandDuplicateFile());
    // The file goes after the prompt was posed and before it is answered, so the check has to be
    // made at the answer. No other name could help, and the step closes.
    QVERIFY(QFile::remove(path("sales.csv")));
    BoxAnswers boxes;
    answer(path("copy.csv"));
    QCOMPARE(boxes.texts, QStringList {QStringLiteral("The file doesn't exist. Save it first.")});
    QVERIFY(!access(*window).launcher());
    QVERIFY(!QFile::exists(path("copy.csv")));
}

void TestFilePrompts::failedDuplicateIsReportedAndKeepsTheText()
{
    QVERIFY(open(path("sales.csv"), "a\n"));
    BoxAnswers boxes;
    QVERIFY(window->commandDuplicateFile());
    // The parent folder is missing and must not be created on the way, so the copy itself fails.
    QString const target = path("no such folder/copy.csv");
    answer(target);
    QCOMPARE(boxes.texts.size(), 1);
    // Only the opening sentence is compared; the message may go on after it.
    QVERIFY(boxes.texts.value(0).startsWith(QStringLiteral("The file could not be copied.")));
    QCOMPARE(editorText(), target);
    QVERIFY(!QFile::exists(target));
}

void TestFilePrompts::duplicateStepComesBackWhenClosed()
{
    // Called with only the text while no step is open: the step is posed
    // anew with the text and the cursor at its end.
    QVERIFY(open(path("sales.csv"), "a\n"));
    // No command has run that would have noted the source file, so the test sets it itself before
    // calling the handler directly.
    access(*window).duplicate_filepath() = path("sales.csv");
    BoxAnswers boxes;
    QVERIFY(!access(*window).launcher());
    // The handler returns true although the name was refused, as the prompt has been posed again.
    QVERIFY(window->onDuplicateFilePromptReceived(path("sales.csv")));
    QCOMPARE(boxes.texts, QStringList {QStringLiteral("Choose a different name from the original.")});
    QVERIFY(access(*window).launcher());
    QCOMPARE(editorText(), path("sales.csv"));
    QCOMPARE(access(*window).launcher()->getPromptEditor()->cursorPosition(), int(path("sales.csv").size()));
}

// ---- Rename -------------------------------------------------------------------------------------

void TestFilePrompts::renameSelectsTheNameWithoutItsLastSuffix()
{
    TableView* table = open(path("report.final.csv"), "a\n");
    QVERIFY(table);
    QVERIFY(window->commandRenameFile());
    QCOMPARE(access(*window).launcher()->getTitleLabel()->text(), QStringLiteral("Rename File:"));
    QCOMPARE(editorText(), path("report.final.csv"));
    QCOMPARE(selectedText(), QStringLiteral("report.final"));
    // Typing replaces the selection and keeps the suffix.
    QTest::keyClicks(access(*window).launcher()->getPromptEditor(), QStringLiteral("summary"));
    QCOMPARE(editorText(), path("summary.csv"));
    QTest::keyClick(access(*window).launcher()->getPromptEditor(), Qt::Key_Return);
    WindowTest::processDeferredDeletes();
    QVERIFY(!QFile::exists(path("report.final.csv")));
    QCOMPARE(readFile(path("summary.csv")), QByteArray("a\n"));
    // The table opened at the start now answers for the new path: a rename keeps the table instead
    // of opening another.
    QCOMPARE(MainWindow::filepathOfTable(table), path("summary.csv"));
}

void TestFilePrompts::renameToTheSameFileDoesNothing_data()
{
    QTest::addColumn<QString>("spelling");
    QTest::newRow("unchanged") << "a.csv";
    QTest::newRow("dot segment") << "./a.csv";
    QTest::newRow("symbolic link") << "link.csv";
}

void TestFilePrompts::renameToTheSameFileDoesNothing()
{
    QFETCH(QString, spelling);
    TableView* table = open(path("a.csv"), "a\n");
    QVERIFY(table);
    QVERIFY(QFile::link(path("a.csv"), path("link.csv")));
    BoxAnswers boxes;
    boxes.script << QStringLiteral("&Overwrite");
    QVERIFY(window->commandRenameFile());
    // The unchanged row sends just what the prompt shows; the others bypass path(), which would
    // undo the dot segment.
    QString const typed = spelling == u"a.csv" ? path("a.csv") : dir->path() + u'/' + spelling;
    answer(typed);
    // Nothing asked, nothing shown, nothing moved.
    QCOMPARE(boxes.texts, QStringList());
    QCOMPARE(readFile(path("a.csv")), QByteArray("a\n"));
    // Link and target are the same file. Moving the file onto its link would destroy the link, and
    // an overwrite could lose the contents.
    QVERIFY(QFileInfo(path("link.csv")).isSymLink());
    QCOMPARE(MainWindow::filepathOfTable(table), path("a.csv"));
}

void TestFilePrompts::renameOntoExistingFile_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("renamed");
    // Tells the two refusals apart: after Don't Overwrite the prompt returns for another name,
    // after Cancel it stays closed.
    QTest::addColumn<bool>("posed_again");
    QTest::newRow("overwrite") << "&Overwrite" << true << false;
    QTest::newRow("don't overwrite") << "Do&n't Overwrite" << false << true;
    QTest::newRow("cancel") << "&Cancel" << false << false;
}

void TestFilePrompts::renameOntoExistingFile()
{
    QFETCH(QString, button);
    QFETCH(bool, renamed);
    QFETCH(bool, posed_again);
    TableView* table = open(path("a.csv"), "a\n");
    QVERIFY(table);
    QVERIFY(writeFile(path("b.csv"), "b\n"));
    BoxAnswers boxes;
    boxes.script << button;
    QVERIFY(window->commandRenameFile());
    answer(path("b.csv"));
    QCOMPARE(boxes.texts, QStringList {QStringLiteral("A file already exists there. Do you want to overwrite it?")});
    QCOMPARE(boxes.defaults.value(0), QStringLiteral("Do&n't Overwrite"));
    // An overwrite moves the file, so the old name disappears and the target holds its contents; a
    // refusal leaves both files as they were.
    QCOMPARE(QFile::exists(path("a.csv")), !renamed);
    QCOMPARE(readFile(path("b.csv")), renamed ? QByteArray("a\n") : QByteArray("b\n"));
    QCOMPARE(MainWindow::filepathOfTable(table), renamed ? path("b.csv") : path("a.csv"));
    QCOMPARE(bool(access(*window).launcher()), posed_again);
    if (posed_again) {
        // The file's own path again, not the typed one.
        QCOMPARE(editorText(), path("a.csv"));
        // The name without its suffix is selected, just as when the command first poses the
        // prompt.
        QCOMPARE(selectedText(), QStringLiteral("a"));
    }
}

void TestFilePrompts::renameOfMissingFile()
{
    QVERIFY(open(path("a.csv"), "a\n"));
    QVERIFY(window->commandRenameFile());
    // Removed between the command and the answer, so the missing file is noticed only when the
    // rename is tried.
    QVERIFY(QFile::remove(path("a.csv")));
    BoxAnswers boxes;
    answer(path("b.csv"));
    QCOMPARE(boxes.texts, QStringList {QStringLiteral("The file doesn't exist. Save it first.")});
    QVERIFY(!QFile::exists(path("b.csv")));
}

void TestFilePrompts::renameFolder()
{
    TableView* table = open(path("projects/a.csv"), "a\n");
    QVERIFY(table);
    QVERIFY(QDir().mkpath(path("taken")));
    BoxAnswers boxes;

    QVERIFY(window->commandRenameFolder(path("projects")));
    QCOMPARE(access(*window).launcher()->getTitleLabel()->text(), QStringLiteral("Rename Folder:"));
    QCOMPARE(editorText(), path("projects"));
    QCOMPARE(selectedText(), QStringLiteral("projects"));

    // An existing folder: told, and nothing changes; no overwrite offered.
    answer(path("taken"));
    QCOMPARE(boxes.texts, QStringList {QStringLiteral("A folder already exists at that location.")});
    // A single button means the box only informs. The step closes as well, which is why the
    // command is given again before the next answer.
    QCOMPARE(boxes.buttons.value(0).size(), 1);
    QVERIFY(!access(*window).launcher());
    QVERIFY(QFile::exists(path("projects/a.csv")));

    // The same folder by another spelling: nothing.
    QVERIFY(window->commandRenameFolder(path("projects")));
    answer(dir->path() + QStringLiteral("/./projects/"));
    // The same BoxAnswers serves the whole test, so a count still at 1 shows that this answer
    // raised no further message.
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY(QFile::exists(path("projects/a.csv")));

    QVERIFY(window->commandRenameFolder(path("projects")));
    answer(path("work"));
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY(QFile::exists(path("work/a.csv")));
    // The table's file lies inside the renamed folder, and its path has to follow, or a later save
    // would go to the old place.
    QCOMPARE(MainWindow::filepathOfTable(table), path("work/a.csv"));

    // A folder gone since the command: told.
    QVERIFY(window->commandRenameFolder(path("projects")));
    answer(path("again"));
    QCOMPARE(boxes.texts.value(1), QStringLiteral("The folder doesn't exist."));
}

// ---- Lists --------------------------------------------------------------------------------------

void TestFilePrompts::goToFileLists()
{
    QVERIFY(QDir().mkpath(path("folder/sub")));
    QVERIFY(writeFile(path("folder/a.csv"), "a\n"));
    QVERIFY(writeFile(path("folder/sub/b.csv"), "b\n"));
    // Brings b.csv into the list although no table shows it, while c.csv below lies outside the
    // folder and is listed for its table alone.
    QVERIFY(window->openFolder(path("folder")));
    QVERIFY(open(path("elsewhere/c.csv"), "c\n"));
    // A table of the open folder is listed once.
    QVERIFY(open(path("folder/a.csv"), "a\n"));

    QVERIFY(window->commandGoToFile());
    QCOMPARE(access(*window).launcher()->getTitleLabel()->text(), QStringLiteral("Go to File:"));
    // Each entry holds the file name, its folder and the full path that is sent as the answer.
    std::vector<Offered> const expected {
        {"a.csv", path("folder"), path("folder/a.csv")},
        {"b.csv", path("folder/sub"), path("folder/sub/b.csv")},
        {"c.csv", path("elsewhere"), path("elsewhere/c.csv")},
    };
    QCOMPARE(FilePromptsTest::describe(offered()), FilePromptsTest::describe(expected));

    // Choosing a file opens it, or brings its table forward.
    QTest::keyClicks(access(*window).launcher()->getPromptEditor(), QStringLiteral("b.csv"));
    QTest::keyClick(access(*window).launcher()->getPromptEditor(), Qt::Key_Return);
    WindowTest::processDeferredDeletes();
    QCOMPARE(MainWindow::filepathOfTable(access(*window).current_table_view()), path("folder/sub/b.csv"));
    QVERIFY(window->commandGoToFile());
    QTest::keyClicks(access(*window).launcher()->getPromptEditor(), QStringLiteral("c.csv"));
    QTest::keyClick(access(*window).launcher()->getPromptEditor(), Qt::Key_Return);
    WindowTest::processDeferredDeletes();
    QCOMPARE(MainWindow::filepathOfTable(access(*window).current_table_view()), path("elsewhere/c.csv"));
    // Counts the tables showing c.csv, each comparison adding 0 or 1. A total of 2 would mean the
    // file was opened again instead of its table being brought forward.
    int tables_of_c = 0;
    for (TableView* table : window->getAllTableViews())
        tables_of_c += MainWindow::filepathOfTable(table) == path("elsewhere/c.csv");
    QCOMPARE(tables_of_c, 1);
}

void TestFilePrompts::recentFilesListOnlyExisting()
{
    QVERIFY(writeFile(path("kept.csv"), "k\n"));
    QVERIFY(writeFile(path("gone.csv"), "g\n"));
    window->setRecentFiles({path("gone.csv"), path("kept.csv")});
    // Removed only after both paths were recorded, so the list has to check the disk when it is
    // shown.
    QVERIFY(QFile::remove(path("gone.csv")));

    QVERIFY(window->commandOpenRecentFile());
    QCOMPARE(access(*window).launcher()->getTitleLabel()->text(), QStringLiteral("Open Recent File:"));
    std::vector<Offered> const expected {{"kept.csv", dir->path(), path("kept.csv")}};
    QCOMPARE(FilePromptsTest::describe(offered()), FilePromptsTest::describe(expected));
    // Being left out of the list does not remove the path from the stored recent files.
    QVERIFY(access(*window).recent_filepaths().contains(path("gone.csv")));

    // Nothing is typed: Return takes the only option on offer.
    QTest::keyClick(access(*window).launcher()->getPromptEditor(), Qt::Key_Return);
    WindowTest::processDeferredDeletes();
    QCOMPARE(MainWindow::filepathOfTable(access(*window).current_table_view()), path("kept.csv"));

    // A path that went between the list and the answer: told and dropped.
    BoxAnswers boxes;
    // Called directly, because the prompt no longer offers this path. The false result tells that
    // nothing was opened.
    QVERIFY(!window->onOpenRecentFilePromptResponseReceived(path("gone.csv")));
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY(!access(*window).recent_filepaths().contains(path("gone.csv")));
}

void TestFilePrompts::closeFolderIgnoresOtherTexts()
{
    QVERIFY(QDir().mkpath(path("one")));
    QVERIFY(QDir().mkpath(path("two")));
    QVERIFY(window->openFolder(path("one")));
    QVERIFY(window->openFolder(path("two")));
    QVERIFY(window->commandCloseFolder());
    QCOMPARE(access(*window).launcher()->getTitleLabel()->text(), QStringLiteral("Close Folder:"));
    // Matches no open folder, so both must stay in the side bar.
    answer(QStringLiteral("no such folder"));
    QCOMPARE(access(*window).side_bar()->getRootFolderpaths().size(), 2);
    QVERIFY(window->commandCloseFolder());
    // The full path of an open folder is the text that counts, and only that folder is closed.
    answer(path("two"));
    QCOMPARE(access(*window).side_bar()->getRootFolderpaths(), QStringList {path("one")});
}

// Supplies main() with the application object that has to exist before any widget is created.
QTEST_MAIN(TestFilePrompts)
#include "tst_fileprompts.moc"
