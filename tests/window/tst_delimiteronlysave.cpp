/*
 * Drives saves that the unquoted format cannot represent and compares the bytes on disk with what
 * each answer should produce. Message boxes and file dialogs are answered from scripts, so a save
 * that has to ask runs without a user and returns false. Cancel ends it there and Remove finishes
 * it within the same call, while Change and Replace open a launcher prompt and keep the save
 * pending. Answering the prompt changes the standard or the cells and resumes the save; closing it
 * drops the save. Closed launchers go away through deferred deletion, which the tests flush before
 * they look at the outcome.
 */
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "launcher.h"
#include "modeltestaccess.h"
#include "paneview.h"
#include "savetestutil.h"
#include "windowtestaccess.h"
#include "windowtestutil.h"

using namespace SaveTest;
using WindowTest::has;

// Saves without quoting of tables whose cells hold line breaks or the save
// delimiter: the question, the remedies, the pending save and its ends.
class TestDelimiterOnlySave : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { useTestAppData(); }
    void init();
    void cleanup();

    void noQuestion_data();
    void noQuestion();
    void countSentence_data();
    void countSentence();
    void removeSavesAndUndoesInOneStep();
    void replacements_data();
    void replacements();
    void escapeDropsTheSave_data();
    void escapeDropsTheSave();
    void changeDuringSaveAs();
    void cancelledSaveAsKeepsTheOldFormat_data();
    void cancelledSaveAsKeepsTheOldFormat();
    void anotherPromptKeepsTheSavePending();
    void closedTableWritesNothing();
    void cellsHoldingTheDelimiter();
    void replacementWithTheDelimiterIsRefused();

private:
    // Opens "x,y\n<row>\n" as a.csv and switches its save standard to
    // "Delimiter Only" as an undo step (so the table is unsaved).
    TableView* openDelimiterOnly(QByteArray const& rows);
    void answerOption(QString const& option);
    void answerTyped(QString const& text);
    // Delivers the queued deleteLater() calls at once. The tests run straight through without
    // returning to an event loop, so a closed launcher would otherwise linger and what follows
    // from its destruction would not have happened yet.
    static void processDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Built anew on each call because dir is replaced for every test.
    QString file() const { return dir->filePath(QStringLiteral("a.csv")); }
    std::unique_ptr<QTemporaryDir> dir;
    // Becomes null by itself once the window is deleted.
    QPointer<MainWindow> window;
};

// Runs before each test and again for each data row, so no pending save, open launcher or written
// file carries over to the next one.
void TestDelimiterOnlySave::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    window = new MainWindow;
    setExtensions(*window);
}

// Also runs when a QVERIFY has left the test early. The window goes first and its queued deletions
// next, while the directory still exists; only then are the files removed.
void TestDelimiterOnlySave::cleanup()
{
    delete window.data();
    processDeferredDeletes();
    dir.reset();
}

// Returns null when the file cannot be written or opened, and the callers check for that: QVERIFY
// holds a plain return and cannot be used in a function with a result. The header is row 0, so the
// first of the given rows is row 1 in the table.
TableView* TestDelimiterOnlySave::openDelimiterOnly(QByteArray const& rows)
{
    if (!writeFile(file(), "x,y\n" + rows) || !window->openFiles({file()}))
        return nullptr;
    TableView* table = access(*window).current_table_view();
    // Switched only after the file has been read with its quotes, so "a\nb",2 has already become a
    // cell with a line break inside and a cell 2.
    table->setParsingStandardForFileSaveCommand(ParsingStandard::DELIMITER_ONLY, true);
    return table;
}

// Hands the text to the launcher as if that option had been chosen. A QVERIFY that fails here is
// recorded but leaves just this helper, not the calling test.
void TestDelimiterOnlySave::answerOption(QString const& option)
{
    QVERIFY(access(*window).launcher());
    access(*window).launcher()->returnOptionResponseString(option);
}

void TestDelimiterOnlySave::answerTyped(QString const& text)
{
    QVERIFY(access(*window).launcher());
    // setText replaces what the editor holds, so an empty text can be submitted as well.
    access(*window).launcher()->getPromptEditor()->setText(text);
    QTest::keyClick(access(*window).launcher()->getPromptEditor(), Qt::Key_Return);
}

void TestDelimiterOnlySave::noQuestion_data()
{
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<bool>("hide_row_with_break");
    QTest::newRow("no line breaks") << QByteArray("1,2\n3,4\n") << false;
    QTest::newRow("line break only in a concealed row") << QByteArray("\"a\nb\",2\n3,4\n") << true;
}

void TestDelimiterOnlySave::noQuestion()
{
    QFETCH(QByteArray, rows);
    QFETCH(bool, hide_row_with_break);
    TableView* table = openDelimiterOnly(rows);
    QVERIFY(table);
    // Gets no script because no box is expected; the comparison at the end fails on any text
    // collected.
    BoxAnswers boxes;
    if (!hide_row_with_break) {
        QVERIFY(window->saveFile(table));
        QCOMPARE(readFile(file()), QByteArray("x,y\n1,2\n3,4\n"));
    } else {
        // Row 1 is the one with the line break, as row 0 is the header. Rows left out of the
        // output do not count for the question, so saving the visible data goes straight through.
        table->getModel()->setAndApplyHiddenRowsList({1});
        DialogAnswers dialogs;
        dialogs.paths << dir->filePath(QStringLiteral("visible.csv"));
        QVERIFY(window->commandSaveVisibleDataAs());
        QCOMPARE(readFile(dir->filePath(QStringLiteral("visible.csv"))), QByteArray("x,y\n3,4\n"));
    }
    QCOMPARE(boxes.texts, QStringList());
}

void TestDelimiterOnlySave::countSentence_data()
{
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("one") << QByteArray("\"a\nb\",2\n") << "1 cell contains line breaks.";
    // Cells are counted, not line break characters: the \r\n in the second cell still makes it one
    // cell, for a total of 2.
    QTest::newRow("two") << QByteArray("\"a\nb\",\"c\r\nd\"\n") << "2 cells contain line breaks.";
}

void TestDelimiterOnlySave::countSentence()
{
    QFETCH(QByteArray, rows);
    QFETCH(QString, sentence);
    TableView* table = openDelimiterOnly(rows);
    QVERIFY(table);
    const QByteArray before = readFile(file());
    BoxAnswers boxes;
    boxes.script << QStringLiteral("Cancel");
    QVERIFY(!window->saveFile(table));
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts[0].contains(sentence), qPrintable(boxes.texts[0]));
    QVERIFY(boxes.texts[0].contains(QStringLiteral("Delimiter Only")));
    // Sorted so that the order in which the box lists its buttons does not matter.
    QStringList buttons = boxes.buttons[0];
    buttons.sort();
    QCOMPARE(buttons, (QStringList {"Cancel", "Change", "Remove", "Replace"}));
    QCOMPARE(boxes.defaults[0], QString());
    QCOMPARE(readFile(file()), before);
    QVERIFY(!window->hasPendingDelimiterOnlySave());
}

void TestDelimiterOnlySave::removeSavesAndUndoesInOneStep()
{
    TableView* table = openDelimiterOnly("\"a\nb\",\"c\nd\"\n");
    QVERIFY(table);
    // Taken after the switch of standard, which is an undo step of its own. Cleaning both cells
    // may add just one more, so a single undo brings both line breaks back.
    int const steps = table->getUndoStack()->count();
    BoxAnswers boxes;
    boxes.script << QStringLiteral("Remove");
    // Cleared by hand, so that finding the bit again below shows the resumed save went through its
    // full course.
    window->removeContext(Context::FILE_BACKED);
    // The save that asked writes nothing itself; the resumed one wrote.
    QVERIFY(!window->saveFile(table));
    QCOMPARE(readFile(file()), QByteArray("x,y\nab,cd\n"));
    QVERIFY(has(access(*window).window_context(), Context::FILE_BACKED));
    QVERIFY(!window->hasPendingDelimiterOnlySave());
    QCOMPARE(table->getUndoStack()->count(), steps + 1);
    table->getUndoStack()->undo();
    QCOMPARE(cellText(table, 1, 0), QStringLiteral("a\nb"));
    QCOMPARE(cellText(table, 1, 1), QStringLiteral("c\nd"));
}

// The second answer, where there is one, is the text typed after choosing Custom. The option \n
// stands for two characters, a backslash and an n, so the file gets a\nb on one line and no line
// break.
void TestDelimiterOnlySave::replacements_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("Space") << QStringList {"Space"} << QByteArray("x,y\na b,2\n");
    QTest::newRow("Tab") << QStringList {"Tab"} << QByteArray("x,y\na\tb,2\n");
    QTest::newRow("backslash n") << QStringList {"\\n"} << QByteArray("x,y\na\\nb,2\n");
    QTest::newRow("custom") << QStringList {"Custom", "<br>"} << QByteArray("x,y\na<br>b,2\n");
    QTest::newRow("custom empty removes") << QStringList {"Custom", ""} << QByteArray("x,y\nab,2\n");
}

void TestDelimiterOnlySave::replacements()
{
    QFETCH(QStringList, answers);
    QFETCH(QByteArray, written);
    TableView* table = openDelimiterOnly("\"a\nb\",2\n");
    QVERIFY(table);
    BoxAnswers boxes;
    boxes.script << QStringLiteral("Replace");
    QVERIFY(!window->saveFile(table));
    QVERIFY(access(*window).launcher());
    QCOMPARE(access(*window).launcher()->getTitleLabel()->text(), QStringLiteral("Replace line breaks with:"));
    answerOption(answers[0]);
    if (answers.size() > 1) {
        // Custom closes the first launcher and opens another for the text. The old one has to be
        // gone before the checks, which show that its end did not drop the save.
        processDeferredDeletes();
        QVERIFY(window->hasPendingDelimiterOnlySave());
        QCOMPARE(access(*window).launcher()->getTitleLabel()->text(), QStringLiteral("Custom Line Break Replacement:"));
        answerTyped(answers[1]);
    }
    processDeferredDeletes();
    QCOMPARE(readFile(file()), written);
    QVERIFY(!window->hasPendingDelimiterOnlySave());
    // The replacement is itself an undo step, made before the file is written, so the stack counts
    // as clean with that step included.
    QVERIFY(table->getUndoStack()->isClean());
}

// Each row stops at a different prompt. With an empty first_answer the launcher opened by the
// button is closed directly; Custom goes one prompt deeper first.
void TestDelimiterOnlySave::escapeDropsTheSave_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("first_answer");
    QTest::newRow("parsing standard") << "Change"
                                      << "";
    QTest::newRow("replacement") << "Replace"
                                 << "";
    QTest::newRow("custom replacement") << "Replace"
                                        << "Custom";
}

void TestDelimiterOnlySave::escapeDropsTheSave()
{
    QFETCH(QString, button);
    QFETCH(QString, first_answer);
    TableView* table = openDelimiterOnly("\"a\nb\",2\n");
    QVERIFY(table);
    const QByteArray before = readFile(file());
    BoxAnswers boxes;
    boxes.script << button;
    QVERIFY(!window->saveFile(table));
    if (!first_answer.isEmpty()) {
        answerOption(first_answer);
        processDeferredDeletes();
    }
    QVERIFY(window->hasPendingDelimiterOnlySave());

    // What Escape in the window does with an open launcher.
    window->closeLauncher();
    processDeferredDeletes();
    QVERIFY(!access(*window).launcher());
    QVERIFY(!window->hasPendingDelimiterOnlySave());
    QCOMPARE(readFile(file()), before);

    // The dropped save must leave nothing behind that answers or skips the next question: a new
    // save asks again, which makes two boxes in all.
    boxes.script << QStringLiteral("Cancel");
    QVERIFY(!window->saveFile(table));
    QCOMPARE(boxes.texts.size(), 2);
    QCOMPARE(readFile(file()), before);
}

void TestDelimiterOnlySave::changeDuringSaveAs()
{
    // The table the new window starts with, which has no file yet, so the save has to ask for a
    // path.
    TableView* table = access(*window).current_table_view();
    editCell(table, 0, 0, QStringLiteral("a\nb"));
    editCell(table, 0, 1, QStringLiteral("c"));
    table->setParsingStandardForFileSaveCommand(ParsingStandard::DELIMITER_ONLY, true);
    window->removeContext(Context::FILE_BACKED);
    const QString target = dir->filePath(QStringLiteral("new.csv"));
    BoxAnswers boxes;
    DialogAnswers dialogs;
    // One path for one dialog: the resumed save has to remember the chosen target and not ask for
    // it again.
    dialogs.paths << target;
    boxes.script << QStringLiteral("Change");
    QVERIFY(!window->commandSaveFileAs());
    QVERIFY(!QFile::exists(target));
    QCOMPARE(access(*window).launcher()->getTitleLabel()->text(),
             QStringLiteral("Select a different Parsing Standard:"));
    // With quotes around each cell the line break can be stored as it is, so this remedy leaves
    // the cell text alone.
    answerOption(QStringLiteral("All Quotes"));
    processDeferredDeletes();

    const QByteArray written = readFile(target);
    // Compares just the beginning, so the check does not depend on what the table holds after the
    // two edited cells.
    QVERIFY2(written.startsWith("\"a\nb\",\"c\""), written.constData());
    QCOMPARE(table->getParsingStandard(), ParsingStandard::ALL_QUOTES);
    QVERIFY(access(*table->getModel()).parsingStandardChangedByCommand());
    QCOMPARE(MainWindow::filepathOfTable(table), target);
    QVERIFY(has(access(*window).window_context(), Context::FILE_BACKED));
}

void TestDelimiterOnlySave::cancelledSaveAsKeepsTheOldFormat_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("cancelled at the question") << "Cancel";
    // Held by a prompt, then dropped with Escape.
    QTest::newRow("escape at the parsing standard") << "Change";
    QTest::newRow("escape at the replacement") << "Replace";
}

void TestDelimiterOnlySave::cancelledSaveAsKeepsTheOldFormat()
{
    QFETCH(QString, button);
    TableView* table = openDelimiterOnly("\"a\nb\",2\n");
    QVERIFY(table);
    const QByteArray before = readFile(file());
    BoxAnswers boxes;
    DialogAnswers dialogs;
    // The .tsv ending switches the save delimiter from comma to tab, which gives the test a format
    // change to see taken back.
    dialogs.paths << dir->filePath(QStringLiteral("new.tsv"));
    boxes.script << button;
    QVERIFY(!window->commandSaveFileAs());
    QCOMPARE(boxes.texts.size(), 1);
    // After Cancel the old format is already back when the command returns. The other two rows
    // still hold the save and get there through the closed prompt.
    if (button != QStringLiteral("Cancel")) {
        QVERIFY(window->hasPendingDelimiterOnlySave());
        // The new file's format holds while the prompt is open.
        QCOMPARE(table->getSaveDelimiter(), QStringLiteral("\t"));
        window->closeLauncher();
        processDeferredDeletes();
        QVERIFY(!window->hasPendingDelimiterOnlySave());
    }
    QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("new.tsv"))));
    // Still on a.csv, with its own delimiter and extension.
    QCOMPARE(MainWindow::filepathOfTable(table), file());
    QCOMPARE(table->getSaveDelimiter(), QStringLiteral(","));
    QCOMPARE(table->getExtension(), QStringLiteral("csv"));
    QCOMPARE(readFile(file()), before);
}

// Opening an unrelated prompt replaces the launcher that was asking. Unlike closing it, this must
// not drop the save, and the flush makes sure the old launcher's destruction is included in the
// check.
void TestDelimiterOnlySave::anotherPromptKeepsTheSavePending()
{
    TableView* table = openDelimiterOnly("\"a\nb\",2\n");
    QVERIFY(table);
    BoxAnswers boxes;
    boxes.script << QStringLiteral("Replace");
    QVERIFY(!window->saveFile(table));
    QVERIFY(window->onSetTextSizePrompt());
    processDeferredDeletes();
    QVERIFY(window->hasPendingDelimiterOnlySave());
    QCOMPARE(access(*window).pending_save_table().data(), table);
}

void TestDelimiterOnlySave::closedTableWritesNothing()
{
    TableView* table = openDelimiterOnly("\"a\nb\",2\n");
    QVERIFY(table);
    const QByteArray before = readFile(file());
    BoxAnswers boxes;
    boxes.script << QStringLiteral("Replace");
    QVERIFY(!window->saveFile(table));
    QVERIFY(window->closeFileNoSave(table));
    // The pending save notices by itself that its table is gone, so the raw table pointer is not
    // used from here on.
    QVERIFY(access(*window).pending_save_table().isNull());
    // Passes a late answer straight to its receiver, which has to refuse it because there is no
    // table left to change or write.
    QVERIFY(!window->onDelimiterOnlyLineBreakReplacementLauncherReceived(QStringLiteral("Space")));
    processDeferredDeletes();
    QCOMPARE(readFile(file()), before);
    QVERIFY(!window->hasPendingDelimiterOnlySave());
}

void TestDelimiterOnlySave::cellsHoldingTheDelimiter()
{
    // Read as RFC 4180, the quoted comma is cell text.
    TableView* table = openDelimiterOnly("\"a,b\",2\n");
    QVERIFY(table);
    const QByteArray before = readFile(file());
    BoxAnswers boxes;
    boxes.script << QStringLiteral("Cancel");
    QVERIFY(!window->saveFile(table));
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts[0].contains(QStringLiteral("1 cell contains the delimiter comma (,).")),
             qPrintable(boxes.texts[0]));
    QStringList buttons = boxes.buttons[0];
    buttons.sort();
    // Remove and Replace are missing here, unlike in the question about line breaks; what is left
    // is another standard or no save.
    QCOMPARE(buttons, (QStringList {"Cancel", "Change"}));
    QCOMPARE(readFile(file()), before);

    boxes.script << QStringLiteral("Change");
    QVERIFY(!window->saveFile(table));
    // RFC 4180 quotes a cell that holds the delimiter, so the file ends up with the same bytes it
    // was opened with.
    answerOption(QStringLiteral("RFC 4180"));
    processDeferredDeletes();
    QCOMPARE(readFile(file()), QByteArray("x,y\n\"a,b\",2\n"));
}

// A line break replaced by a comma would turn the cell into a,b, which unquoted reads back as two
// cells. The answer is therefore turned down and the prompt comes back.
void TestDelimiterOnlySave::replacementWithTheDelimiterIsRefused()
{
    TableView* table = openDelimiterOnly("\"a\nb\",2\n");
    QVERIFY(table);
    const QByteArray before = readFile(file());
    BoxAnswers boxes;
    boxes.script << QStringLiteral("Replace");
    QVERIFY(!window->saveFile(table));
    // Queued ahead of the answer, because the refusal brings up a second box.
    boxes.script << QString();
    answerOption(QStringLiteral("Comma"));
    processDeferredDeletes();
    QCOMPARE(boxes.texts.size(), 2);
    QVERIFY(boxes.texts[1].contains(QStringLiteral("delimiter")));
    QCOMPARE(readFile(file()), before);
    // The refusal comes before any cell is touched, so the line break is still there for the next
    // answer to replace.
    QCOMPARE(cellText(table, 1, 0), QStringLiteral("a\nb"));
    // Asked again, the save still pending.
    QVERIFY(window->hasPendingDelimiterOnlySave());
    QCOMPARE(access(*window).launcher()->getTitleLabel()->text(), QStringLiteral("Replace line breaks with:"));
    answerOption(QStringLiteral("Space"));
    processDeferredDeletes();
    QCOMPARE(readFile(file()), QByteArray("x,y\na b,2\n"));
}

QTEST_MAIN(TestDelimiterOnlySave)
#include "tst_delimiteronlysave.moc"
