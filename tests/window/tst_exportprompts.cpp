/*
 * Drives the main window's export command from the first prompt to the closing message, with
 * scripted answers in place of a user. A test opens tables in a fresh temporary folder, installs
 * Boxes and, where a file dialog may come up, DialogAnswers, then calls commandExport and types
 * one answer for each step. Documents are on disk once the last answer returns, but the completion
 * message comes from a timer, so its texts and the shown folders are read after waitForMessage.
 * The URL catcher outlives the single tests and is emptied in init, while window and folder are
 * made anew each time.
 */
#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>

#include "optionlistwidget.h"
#include "optionwidget.h"
#include "paneview.h"
#include "savetestutil.h"
#include "waitbeginhook.h"
#include "waitprogress.h"
#include "windowtestaccess.h"

using namespace SaveTest;

// Stands in for the file manager: collects the folders it is asked to show.
class ExportPromptsUrlCatcher : public QObject {
    Q_OBJECT

public:
    // Kept in order of arrival with repeats, so a folder shown twice would show up as two entries.
    QList<QUrl> urls;

    // QDesktopServices finds the handler by name through the meta-object, so the name, the single
    // QUrl argument and Q_INVOKABLE must fit the setUrlHandler call in initTestCase. A plain
    // method would not be found.
    Q_INVOKABLE void open(QUrl const& url) { urls << url; }
};

// "Export to JSON or XML": which steps are posed, where each table's
// document lands, the overwrite question, and the completion message, which
// lists failed conversions and clashing targets apart from the written ones.
namespace ExportPromptsTest {

// Every message box: its texts and check box, answered by a scripted button
// text (none: the default button; the check box can be cleared first).
struct Boxes {
    // The four lists grow together, one entry for each box, so one index describes one box in all
    // of them. A test that clears only some of them, as existingTargetsAskInThePlural does, can no
    // longer match the others by index.
    QStringList titles;
    QStringList texts;
    QStringList informative;
    // The check box's text with its state as the box came up, noted before clear_check_box acts. A
    // box without a check box adds a null string, which keeps the indices in step.
    QStringList checks;
    // Used up from the front, one entry a box. An empty entry and an exhausted script both mean
    // the default button.
    QStringList script;
    bool clear_check_box = false;

    // The answerer captures this, so the object has to stay where it was built while it is
    // installed. Build it before the export starts: a box that comes up earlier is not recorded.
    Boxes()
    {
        MsgBox::setAnswerer([this](MsgBox& box) -> QAbstractButton* {
            titles << box.windowTitle();
            texts << box.text();
            informative << box.informativeText();
            checks << (box.checkBox() ? box.checkBox()->text() + (box.checkBox()->isChecked() ? " [x]" : " [ ]")
                                      : QString());
            if (box.checkBox() && clear_check_box)
                box.checkBox()->setChecked(false);
            QString const answer = script.isEmpty() ? QString() : script.takeFirst();
            // The tests write the button text with its mnemonic ampersand, as in "Do&n't
            // Overwrite".
            if (!answer.isEmpty())
                return box.buttonWithText(answer);
            // A box without a default button is answered with its Ok button.
            return box.defaultButton() ? static_cast<QAbstractButton*>(box.defaultButton())
                                       : box.button(QMessageBox::Ok);
        });
    }
    // Takes the answerer away before the lists it writes to are destroyed.
    ~Boxes() { MsgBox::setAnswerer({}); }
};

} // namespace ExportPromptsTest

// Qt Test runs the private slots in the order declared, with init and cleanup around each test.
// The helpers stand under plain private, otherwise they would be run as tests too.
class TestExportPrompts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Comes before any window is made, since init builds the first one only after this slot.
        useTestAppData();
        // From here on each file address opened through QDesktopServices in this process goes to
        // the catcher, so no real file manager starts.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    void init();
    void cleanup();

    void oneTableSkipsTheFirstStep();
    void unsavedCurrentFileAsksForAPath();
    void originatingFoldersWriteBesideEachFile();
    void cancelledFolderDialogWritesNothing();
    void nameIsCutAtTheFirstDot();
    void existingTargetsAskInThePlural();
    void singularOriginatingFolderDescribesTheFirstTable();
    void clashingTargetsAreRefusedBeforeWriting();
    void failedConversionIsListedApart();
    void stopEndsTheWholeExport();

private:
    // Cleaned so that the result can be compared as a string with the paths the window reports.
    // Usable only between init and cleanup, while dir is set.
    QString path(QString const& name) const { return QDir::cleanPath(dir->filePath(name)); }
    TableView* open(QString const& filepath, QByteArray const& bytes);
    // Types the text into the open step and presses Enter.
    void answer(QString const& text);
    // The "(none)" makes a comparison fail with a readable text when no step is open, where a null
    // launcher would crash.
    QString title() const
    {
        return access(*window).launcher() ? access(*window).launcher()->getTitleLabel()->text() : "(none)";
    }
    QStringList optionTexts() const;
    // Waits long enough for the completion message's timer.
    static void waitForMessage() { QTest::qWait(80); }
    QStringList openedFolders() const;

    std::unique_ptr<QTemporaryDir> dir;
    // Turns null if the window is destroyed elsewhere, so the delete in cleanup can't free it
    // twice.
    QPointer<MainWindow> window;
    // A member and not a local, because the URL handler refers to it from initTestCase to
    // cleanupTestCase.
    ExportPromptsUrlCatcher catcher;
};

void TestExportPrompts::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    // The catcher is shared by the tests: without this, folders shown in an earlier one would be
    // counted here.
    catcher.urls.clear();
    window = new MainWindow;
    setExtensions(*window);
    window->resize(1000, 700);
    window->show();
    // The steps are answered with key events sent to widgets of this window, so a test starts only
    // when it is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(window.data()));
}

void TestExportPrompts::cleanup()
{
    // The window goes before the folder that holds its open files. Deleting a null pointer does
    // nothing, so this also holds when init stopped early.
    delete window.data();
    dir.reset();
}

// Writes the file, making its folders first so that names such as "a/one.csv" work, opens it and
// returns the table that is current afterwards. Null means that the write or the open failed.
TableView* TestExportPrompts::open(QString const& filepath, QByteArray const& bytes)
{
    QDir().mkpath(QFileInfo(filepath).absolutePath());
    if (!writeFile(filepath, bytes) || !window->openFiles({filepath}))
        return nullptr;
    return access(*window).current_table_view();
}

void TestExportPrompts::answer(QString const& text)
{
    // A failure here returns from this helper only. It is recorded, but the calling test goes on
    // to its next line.
    QVERIFY(access(*window).launcher());
    QTest::keyClicks(access(*window).launcher()->getPromptEditor(), text);
    QTest::keyClick(access(*window).launcher()->getPromptEditor(), Qt::Key_Return);
    // Lets widgets released with deleteLater go, so that the caller looks at the next step and not
    // at remains of the last one. The launcher is fetched anew in each call for the same reason.
    WindowTest::processDeferredDeletes();
}

// One string a row, text and description joined by a bar: "JSON|" is a row with an empty
// description. The list is empty when no launcher is open or it has no option list.
QStringList TestExportPrompts::optionTexts() const
{
    QStringList texts;
    if (access(*window).launcher() && access(*window).launcher()->getOptionList()) {
        for (OptionWidget const* row : access(*window).launcher()->getOptionList()->getRows())
            texts << row->getText() + u'|' + row->getDescription();
    }
    return texts;
}

// Sorted, so the tests don't depend on the order in which folders are shown. Repeats stay in, and
// an address that is not a local file becomes an empty string, so both would fail a comparison.
QStringList TestExportPrompts::openedFolders() const
{
    QStringList folders;
    for (QUrl const& url : catcher.urls)
        folders << url.toLocalFile();
    folders.sort();
    return folders;
}

// ---- Steps --------------------------------------------------------------------------------------

void TestExportPrompts::oneTableSkipsTheFirstStep()
{
    // A new window holds one untitled table, so there is no choice of files to offer and the
    // format comes first.
    QCOMPARE(window->getAllTableViews().size(), std::size_t(1));
    QVERIFY(window->commandExport());
    QCOMPARE(title(), QStringLiteral("Select Which Format to Export to:"));
    QCOMPARE(optionTexts(), (QStringList {"JSON|", "XML|"}));
    // The previous options are the answers given so far in the chain. The skipped step must not
    // leave one behind.
    QVERIFY(access(*window).current_pane_view()->getPrevOptions().empty());
}

void TestExportPrompts::unsavedCurrentFileAsksForAPath()
{
    TableView* saved = open(path("saved.csv"), "h\n1\n");
    QVERIFY(saved);
    // The new table becomes current, while saved.csv stays open beside it. That makes "Current
    // File" differ from "All Open Files", and saved.json must not appear.
    QVERIFY(window->commandNewFile());
    TableView* unsaved = access(*window).current_table_view();
    QVERIFY(unsaved != saved && !unsaved->hasFile());
    // An untitled table has no folder of its own, so the save dialog is expected to start here,
    // with "untitled.json" as the proposed name.
    window->default_open_folderpath = path("defaults");
    QVERIFY(QDir().mkpath(path("defaults")));

    ExportPromptsTest::Boxes boxes;
    DialogAnswers dialogs;
    // Differs from the proposed name, so the file found later shows that the dialog's answer was
    // used.
    dialogs.paths << path("defaults/mine.json");
    QVERIFY(window->commandExport());
    QCOMPARE(title(), QStringLiteral("Select Which File(s) to Export:"));
    QCOMPARE(optionTexts(), (QStringList {"Current File|", "All Open Files|"}));
    answer(QStringLiteral("Current File"));
    QCOMPARE(title(), QStringLiteral("Select Which Format to Export to:"));
    answer(QStringLiteral("JSON"));
    // No where-step: the save dialog is the only question.
    QCOMPARE(dialogs.requests.size(), 1);
    QCOMPARE(dialogs.requests[0].kind, FileDialogHelper::Kind::SAVE_FILE_NAME);
    QCOMPARE(dialogs.requests[0].caption, QStringLiteral("Export Unsaved File"));
    QCOMPARE(dialogs.requests[0].dir, path("defaults/untitled.json"));
    QCOMPARE(dialogs.selected_filters.value(0), QStringLiteral("JSON File (*.json)"));
    QVERIFY(QFile::exists(path("defaults/mine.json")));
    QVERIFY(!QFile::exists(path("saved.json")));
    QVERIFY(access(*window).current_pane_view()->getPrevOptions().empty());
    waitForMessage();
    // This way of exporting brings up no completion message, even after the timer's wait.
    QCOMPARE(boxes.texts, QStringList());
}

void TestExportPrompts::originatingFoldersWriteBesideEachFile()
{
    QVERIFY(open(path("a/one.csv"), "h\n1\n"));
    QVERIFY(open(path("b/two.csv"), "h\n2\n"));
    QVERIFY(open(path("a/three.csv"), "h\n3\n"));
    // Three opens give three tables: the first file takes the place of the untitled table the
    // window starts with.
    QCOMPARE(window->getAllTableViews().size(), std::size_t(3));

    ExportPromptsTest::Boxes boxes;
    DialogAnswers dialogs;
    QVERIFY(window->commandExport());
    answer(QStringLiteral("All Open Files"));
    answer(QStringLiteral("XML"));
    QCOMPARE(title(), QStringLiteral("Select Where to Save the Files:"));
    QCOMPARE(optionTexts(), (QStringList {"Originating Folders|", "Another Folder|"}));
    // The format and the choice of files are both remembered while the third step is open. The
    // list is empty again once the chain has ended.
    QCOMPARE(access(*window).current_pane_view()->getPrevOptions().size(), std::size_t(2));
    answer(QStringLiteral("Originating Folders"));
    QCOMPARE(dialogs.requests.size(), 0);
    for (char const* name : {"a/one.xml", "b/two.xml", "a/three.xml"})
        QVERIFY2(readFile(path(QString::fromUtf8(name))).startsWith("<?xml"), name);
    QVERIFY(access(*window).current_pane_view()->getPrevOptions().empty());

    // The documents are written by now, but the message is still to come. Reading the boxes
    // without the wait below would find nothing.
    QCOMPARE(boxes.texts, QStringList());
    waitForMessage();
    QCOMPARE(boxes.titles, QStringList {QStringLiteral("Export Completed")});
    QCOMPARE(boxes.texts, QStringList {QStringLiteral("The following exports were successfully performed:")});
    // The message is rich text, so the arrow's ">" appears as an entity.
    for (char const* line : {"one.csv -&gt; one.xml", "two.csv -&gt; two.xml", "three.csv -&gt; three.xml"})
        QVERIFY2(boxes.informative.value(0).contains(QString::fromUtf8(line)), qPrintable(boxes.informative.value(0)));
    QVERIFY(!boxes.informative.value(0).contains(QStringLiteral("failed")));
    QCOMPARE(boxes.checks, QStringList {QStringLiteral("Show exported files in file system. [x]")});
    // Each folder once, by its local-file address.
    QCOMPARE(openedFolders(), (QStringList {path("a"), path("b")}));
}

void TestExportPrompts::cancelledFolderDialogWritesNothing()
{
    QVERIFY(open(path("a/one.csv"), "h\n1\n"));
    ExportPromptsTest::Boxes boxes;
    DialogAnswers dialogs;
    QVERIFY(window->commandExport());
    answer(QStringLiteral("JSON"));
    QCOMPARE(title(), QStringLiteral("Select Where to Save the File:"));
    // No path was scripted, so the folder dialog counts as cancelled.
    answer(QStringLiteral("Another Folder"));
    QCOMPARE(dialogs.requests.size(), 1);
    QCOMPARE(dialogs.requests[0].kind, FileDialogHelper::Kind::EXISTING_DIRECTORY);
    QCOMPARE(dialogs.requests[0].caption, QStringLiteral("Save to Folder"));
    QCOMPARE(dialogs.requests[0].dir, path("a"));
    waitForMessage();
    QCOMPARE(boxes.texts, QStringList());
    // The source is the only file listed, so no document was left in the folder where the dialog
    // started.
    QCOMPARE(QDir(path("a")).entryList(QDir::Files), QStringList {QStringLiteral("one.csv")});
}

void TestExportPrompts::nameIsCutAtTheFirstDot()
{
    // Two dots tell the rules apart: cutting at the last one would give report.final.json, cutting
    // at the first gives report.json.
    QVERIFY(open(path("report.final.csv"), "h\n1\n"));
    QVERIFY(QDir().mkpath(path("out")));
    ExportPromptsTest::Boxes boxes;
    // Clears the box's check box before the answer, as a user would who doesn't want the folder
    // shown.
    boxes.clear_check_box = true;
    DialogAnswers dialogs;
    dialogs.paths << path("out");
    QVERIFY(window->commandExport());
    answer(QStringLiteral("JSON"));
    answer(QStringLiteral("Another Folder"));
    QVERIFY(QFile::exists(path("out/report.json")));
    waitForMessage();
    QVERIFY(boxes.informative.value(0).contains(QStringLiteral("report.final.csv -&gt; report.json")));
    // The check box cleared: no folder is shown.
    QVERIFY(catcher.urls.isEmpty());
}

void TestExportPrompts::existingTargetsAskInThePlural()
{
    QVERIFY(open(path("a.csv"), "h\n1\n"));
    QVERIFY(open(path("b.csv"), "h\n2\n"));
    QVERIFY(open(path("c.csv"), "h\n3\n"));
    QVERIFY(writeFile(path("a.json"), "old a"));
    QVERIFY(writeFile(path("b.json"), "old b"));
    ExportPromptsTest::Boxes boxes;
    // Answers only the overwrite question. It spares a.json and b.json, but c.json has no clash
    // and is still written.
    boxes.script << QStringLiteral("Do&n't Overwrite");
    QVERIFY(window->commandExport());
    answer(QStringLiteral("All Open Files"));
    answer(QStringLiteral("JSON"));
    answer(QStringLiteral("Originating Folders"));
    QCOMPARE(boxes.texts.value(0), QStringLiteral("The following files already exist. Do you want to overwrite them?"));
    // The paths stand one on a line, in either order.
    QVERIFY(boxes.informative.value(0).contains(path("a.json") + u'\n' + path("b.json"))
            || boxes.informative.value(0).contains(path("b.json") + u'\n' + path("a.json")));
    QCOMPARE(readFile(path("a.json")), QByteArray("old a"));
    QCOMPARE(readFile(path("b.json")), QByteArray("old b"));
    QVERIFY(QFile::exists(path("c.json")));
    waitForMessage();
    // Index 0 is the overwrite question and index 1 the completion message.
    QCOMPARE(boxes.texts.size(), 2);
    QString const listed = boxes.informative.value(1);
    QVERIFY(listed.contains(QStringLiteral("c.csv -&gt; c.json")));
    QVERIFY(!listed.contains(QStringLiteral("a.json")) && !listed.contains(QStringLiteral("b.json")));

    // One existing target: the singular, and "&Overwrite" is the default.
    boxes.texts.clear();
    boxes.informative.clear();
    // Calls the export directly, without the steps. The script is used up by now, so the default
    // button answers the question.
    window->exportFiles({window->getTableView(path("a.csv"))}, FileType::JSON, true);
    QCOMPARE(boxes.texts.value(0), QStringLiteral("The following file already exists. Do you want to overwrite it?"));
    QVERIFY(readFile(path("a.json")).startsWith("["));
}

void TestExportPrompts::singularOriginatingFolderDescribesTheFirstTable()
{
    // The untitled table the window starts with, then a saved one, then a
    // new untitled one.
    QVERIFY(window->commandNewFile());
    QVERIFY(open(path("only.csv"), "h\n1\n"));
    QVERIFY(window->commandNewFile());
    std::vector<TableView*> const tables = window->getAllTableViews();
    // The counts go 1, 2, 2, 3: the open takes over the second untitled table, so one saved table
    // stands between two untitled ones.
    QCOMPARE(tables.size(), std::size_t(3));
    QVERIFY(!tables[0]->hasFile() && tables[1]->hasFile() && !tables[2]->hasFile());
    QVERIFY(window->commandExport());
    answer(QStringLiteral("All Open Files"));
    answer(QStringLiteral("JSON"));
    QCOMPARE(title(), QStringLiteral("Select Where to Save the Files:"));
    // Only one of the three tables has a file, hence the singular in the option while the title
    // keeps its plural. The first table has no file, and the option carries no description.
    QCOMPARE(optionTexts(), (QStringList {"Originating Folder|", "Another Folder|"}));
}

// ---- Failures are reported ----------------------------------------------------------------------

void TestExportPrompts::clashingTargetsAreRefusedBeforeWriting()
{
    // Same name in two folders, so both aim at out/sales.json. The differing cell tells which one
    // was written.
    QVERIFY(open(path("a/sales.csv"), "h\nfrom a\n"));
    QVERIFY(open(path("b/sales.csv"), "h\nfrom b\n"));
    QVERIFY(QDir().mkpath(path("out")));
    ExportPromptsTest::Boxes boxes;
    DialogAnswers dialogs;
    dialogs.paths << path("out");
    QVERIFY(window->commandExport());
    answer(QStringLiteral("All Open Files"));
    answer(QStringLiteral("JSON"));
    answer(QStringLiteral("Another Folder"));
    // The first table keeps the target; the second is not written over it.
    QVERIFY(readFile(path("out/sales.json")).contains("from a"));
    waitForMessage();
    QCOMPARE(boxes.texts, QStringList {QStringLiteral("The following exports were successfully performed:")});
    QString const listed = boxes.informative.value(0);
    // This heading divides the list: written exports stand before it, failed ones after it.
    int const failed_at = int(listed.indexOf(QStringLiteral("The following exports failed:")));
    QVERIFY2(failed_at > 0, qPrintable(listed));
    // Both lines read the same, so the first and last positions are checked against the heading to
    // show one on each side.
    QCOMPARE(listed.count(QStringLiteral("sales.csv -&gt; sales.json")), 2);
    QVERIFY(listed.lastIndexOf(QStringLiteral("sales.csv -&gt; sales.json")) > failed_at);
    QVERIFY(listed.indexOf(QStringLiteral("sales.csv -&gt; sales.json")) < failed_at);
    ExportOutcomes const& outcomes = window->getExportOutcomes();
    QCOMPARE(outcomes.size(), std::size_t(2));
    QVERIFY(outcomes[0].written() && !outcomes[1].written());
    // Only the written document counts as a target, so the refused table adds none.
    QCOMPARE(access(*window).export_targets().size(), std::size_t(1));
    QCOMPARE(openedFolders(), QStringList {path("out")});
}

void TestExportPrompts::failedConversionIsListedApart()
{
    QVERIFY(open(path("ok.csv"), "h\n1\n"));
    QVERIFY(open(path("blocked.csv"), "h\n2\n"));
    // A folder where the document should go: the conversion cannot write it.
    QVERIFY(QDir().mkpath(path("blocked.json")));
    ExportPromptsTest::Boxes boxes;
    // The folder named blocked.json counts as an existing target and brings up the question.
    // Agreeing doesn't help the conversion, and the folder stays.
    boxes.script << QStringLiteral("&Overwrite");
    QVERIFY(window->commandExport());
    answer(QStringLiteral("All Open Files"));
    answer(QStringLiteral("JSON"));
    answer(QStringLiteral("Originating Folders"));
    QVERIFY(QFile::exists(path("ok.json")));
    QVERIFY(QFileInfo(path("blocked.json")).isDir());
    waitForMessage();
    QCOMPARE(boxes.texts.size(), 2);
    QString const listed = boxes.informative.value(1);
    int const failed_at = int(listed.indexOf(QStringLiteral("The following exports failed:")));
    QVERIFY2(failed_at > 0, qPrintable(listed));
    QVERIFY(listed.indexOf(QStringLiteral("ok.csv -&gt; ok.json")) < failed_at);
    QVERIFY(listed.indexOf(QStringLiteral("blocked.csv -&gt; blocked.json")) > failed_at);

    // Nothing written: the message says so, and offers no folder.
    boxes.texts.clear();
    boxes.informative.clear();
    boxes.checks.clear();
    boxes.script << QStringLiteral("&Overwrite");
    window->exportFiles({window->getTableView(path("blocked.csv"))}, FileType::JSON, true);
    // Called directly, so there is no need to wait for the timer. Box 0 is the overwrite question
    // again and box 1 the message.
    window->exportCompleteMessageBox();
    QCOMPARE(boxes.texts.value(1), QStringLiteral("The following exports failed:"));
    QCOMPARE(boxes.checks.value(1), QString());
}

// A stop of one table's export ends the export: that table's target keeps
// its bytes, no later table is written, and the message lists the table as
// stopped.
void TestExportPrompts::stopEndsTheWholeExport()
{
    // Rows enough for each export to run beside the window, where it can be
    // stopped.
    QByteArray const rows = "h\n" + QByteArray("1\n").repeated(60000);
    QVERIFY(open(path("first.csv"), rows));
    QVERIFY(open(path("second.csv"), rows));
    // Both targets exist beforehand, so unchanged bytes prove that neither was written.
    QVERIFY(writeFile(path("first.json"), "old"));
    QVERIFY(writeFile(path("second.json"), "old"));
    ExportPromptsTest::Boxes boxes;
    boxes.script << QStringLiteral("&Overwrite");
    // Asks for the stop when a wait begins. It has to live until the last answer returns, as the
    // export runs inside that call.
    WaitBeginHook stop([] { WaitProgress::stop(); });
    QVERIFY(window->commandExport());
    answer(QStringLiteral("All Open Files"));
    answer(QStringLiteral("JSON"));
    answer(QStringLiteral("Originating Folders"));
    // Without a wait no stop would have been asked for, and the checks below would say nothing
    // about stopping.
    QVERIFY(stop.ran());
    QCOMPARE(readFile(path("first.json")), QByteArray("old"));
    QCOMPARE(readFile(path("second.json")), QByteArray("old"));
    waitForMessage();
    QCOMPARE(boxes.texts.size(), 2);
    QCOMPARE(boxes.texts.value(1), QStringLiteral("The following exports failed:"));
    QString const listed = boxes.informative.value(1);
    QCOMPARE(listed.count(QStringLiteral("(the export was stopped)")), 1);
    // One arrow in the whole message: first.csv is listed as stopped and second.csv isn't listed
    // at all.
    QCOMPARE(listed.count(QStringLiteral(".csv -&gt; ")), 1);
    QCOMPARE(boxes.checks.value(1), QString());
}

// The include that follows is needed because the Q_OBJECT classes are declared in this source
// file, so their meta-object code must be compiled with it.
QTEST_MAIN(TestExportPrompts)
#include "tst_exportprompts.moc"
