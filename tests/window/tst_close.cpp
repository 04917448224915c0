/*
 * Drives a real MainWindow through closing tables, quitting, saving, reloading and switching to
 * read-only, and checks what the user is asked and what ends up on disk. A new temporary directory
 * and window are made ahead of each test, and the window starts out with one untitled table.
 * Answers to message boxes are queued before the action that needs them, and the recorded question
 * texts are compared afterwards. Tests with typed text leave an edit open on purpose, so the
 * action under test has to deal with it.
 */
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTabBar>

#include "editorpane.h"
#include "paneview.h"
#include "savetestutil.h"
#include "tabbar.h"
#include "windowtestaccess.h"
#include "windowtestutil.h"

using namespace SaveTest;

// Closing tables and the window: which table becomes active, when the user
// is asked, and where a refusal stops.
class TestClose : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this once, ahead of the first init(), so the test application data is set up
    // before any window exists.
    void initTestCase() { useTestAppData(); }
    void init();
    void cleanup();

    void lastTableLeavesUntitled();
    void activeTableHandsOver_data();
    void activeTableHandsOver();
    void unsavedInactiveTableIsActivatedThenAsked();
    void cancelledSaveAsKeepsTable();
    void closesWithoutQuestion_data();
    void closesWithoutQuestion();
    void windowCloseStopsAtFirstCancel();
    void typedTextIsAskedAbout_data();
    void typedTextIsAskedAbout();
    void typedTextIsCommittedBefore_data();
    void typedTextIsCommittedBefore();

private:
    // Opens a.csv, b.csv, c.csv (in that pane order) and makes the last one
    // active.
    std::vector<TableView*> openThree();
    // Opens "x,y\n1,2\n" as a.csv in a shown window and types "typed" over
    // its first cell, in the cell editor or in the editor pane, without
    // ending the edit.
    TableView* typeIntoFirstCell(bool in_editor_pane);

    // Has to outlast the window, whose tables are opened from files in it; cleanup() keeps that
    // order.
    std::unique_ptr<QTemporaryDir> dir;
    // Guarded because a test can make the window delete itself. The delete in cleanup() then gets
    // a null pointer, which does nothing.
    QPointer<MainWindow> window;
};

void TestClose::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    window = new MainWindow;
    setExtensions(*window);
}

void TestClose::cleanup()
{
    delete window.data();
    dir.reset();
}

// QVERIFY returns without a value, so it can't be used in here. The callers compare the size with
// 3 before they index the result.
std::vector<TableView*> TestClose::openThree()
{
    std::vector<TableView*> tables;
    for (QString const& name : {QStringLiteral("a.csv"), QStringLiteral("b.csv"), QStringLiteral("c.csv")}) {
        const QString file = dir->filePath(name);
        // The first cell of each file is its own name, as in "a.csv,1", so the files can be told
        // apart on disk. Column 1 holds the value that the tests change.
        writeFile(file, name.toUtf8() + ",1\n");
        window->openFiles({file});
    }
    // The untitled table the window began with is replaced by the first file, so three are
    // expected here and not four.
    tables = access(*window).current_pane_view()->getTableViews();
    if (tables.size() == 3)
        window->setActiveTable(tables[2]);
    return tables;
}

// The pane holds one table both before and after the close, so the count alone proves nothing. The
// name, the guarded pointer and the context flags show that it is a new one.
void TestClose::lastTableLeavesUntitled()
{
    const QString file = dir->filePath(QStringLiteral("a.csv"));
    QVERIFY(writeFile(file, "x\n"));
    QVERIFY(window->openFiles({file}));
    QCOMPARE(access(*window).current_pane_view()->getNumTables(), 1);
    // The closed table is deleted at once, so the new one may take its
    // address: only a guarded pointer tells the two apart.
    QPointer<TableView> closed = access(*window).current_table_view();
    // Set by hand so that the last check means something: the flag is known to be on before the
    // close and has to be off after it.
    window->addContext(Context::FILE_BACKED);

    QVERIFY(window->commandCloseFile());
    QCOMPARE(access(*window).current_pane_view()->getNumTables(), 1);
    TableView* fresh = access(*window).current_table_view();
    QVERIFY(fresh);
    QVERIFY(closed.isNull());
    QCOMPARE(access(*window).current_pane_view()->activeTable(), fresh);
    QCOMPARE(fresh->getModel()->getTableName(), QStringLiteral("untitled"));
    // Masked with the one flag, so other context flags may be on without failing the test.
    QCOMPARE(access(*window).window_context() & Context::TABLE, Context::TABLE);
    QCOMPARE(access(*window).window_context() & Context::FILE_BACKED, Context::NONE);
}

// The left neighbour takes over, and only index 0, which has none, hands over to the right. Index
// 1 of a, b, c is the telling row: it gives a.csv and not c.csv.
void TestClose::activeTableHandsOver_data()
{
    QTest::addColumn<int>("closed");
    QTest::addColumn<QString>("next");
    QTest::newRow("index 0 of 3") << 0 << "b.csv";
    QTest::newRow("index 1 of 3") << 1 << "a.csv";
    QTest::newRow("index 2 of 3") << 2 << "b.csv";
}

void TestClose::activeTableHandsOver()
{
    QFETCH(int, closed);
    QFETCH(QString, next);
    std::vector<TableView*> tables = openThree();
    QCOMPARE(tables.size(), size_t(3));
    // openThree() leaves c.csv active, so the table to be closed is made active first.
    window->setActiveTable(tables[size_t(closed)]);
    // Taken before the close, since the raw pointer in the vector dangles afterwards.
    QPointer<TableView> gone = tables[size_t(closed)];

    QVERIFY(window->closeFile(tables[size_t(closed)]));
    // Deleted at once, not later.
    QVERIFY(gone.isNull());
    QCOMPARE(access(*window).current_pane_view()->getNumTables(), 2);
    QCOMPARE(access(*window).current_table_view()->getModel()->getTableName(), next);
    QCOMPARE(access(*window).current_pane_view()->activeTable(), access(*window).current_table_view());
}

void TestClose::unsavedInactiveTableIsActivatedThenAsked()
{
    std::vector<TableView*> tables = openThree();
    QCOMPARE(tables.size(), size_t(3));
    // Changes the 1 of "a.csv,1" to 2 in the table only, while openThree() has made c.csv the
    // active one.
    editCell(tables[0], 0, 1, QStringLiteral("2"));

    BoxAnswers boxes;
    TableView* active_when_asked = nullptr;
    // Samples the active table while the question is open. After closeFile() it would be too late,
    // as a.csv is gone and another table is active.
    boxes.on_ask = [&] { active_when_asked = access(*window).current_table_view(); };
    boxes.script << QStringLiteral("Do&n't Save");
    QVERIFY(window->closeFile(dir->filePath(QStringLiteral("a.csv"))));
    // Compares addresses only; the table behind them has been closed and must not be followed.
    QCOMPARE(active_when_asked, tables[0]);
    QCOMPARE(boxes.texts, QStringList {QStringLiteral("Do you want to save changes to a.csv?")});
    // The box lays its buttons out by role; compare the set.
    QStringList buttons = boxes.buttons[0];
    buttons.sort();
    // Sorting puts "&" ahead of "D", which gives this order.
    QCOMPARE(buttons,
             (QStringList {QStringLiteral("&Cancel"), QStringLiteral("&Save"), QStringLiteral("Do&n't Save")}));
    QCOMPARE(boxes.defaults[0], QStringLiteral("&Save"));
    QCOMPARE(access(*window).current_pane_view()->getNumTables(), 2);
    // The discarded 2 never reached the file, which still reads as openThree() wrote it.
    QCOMPARE(readFile(dir->filePath(QStringLiteral("a.csv"))), QByteArray("a.csv,1\n"));

    // "&Save" writes the file before the table goes.
    editCell(tables[1], 0, 1, QStringLiteral("3"));
    // Answers are used up in order, one for each question, so this one goes to b.csv.
    boxes.script << QStringLiteral("&Save");
    QVERIFY(window->closeFile(tables[1]));
    QCOMPARE(readFile(dir->filePath(QStringLiteral("b.csv"))), QByteArray("b.csv,3\n"));
    QCOMPARE(access(*window).current_pane_view()->getNumTables(), 1);

    // A path that no table holds closes nothing.
    QVERIFY(!window->closeFile(dir->filePath(QStringLiteral("none.csv"))));
}

// An untitled table has no file, so "&Save" leads on to a file dialog. No answer is set for that
// dialog, which counts as cancelling it, and closeFile() has to return false with the table and
// its text unchanged.
void TestClose::cancelledSaveAsKeepsTable()
{
    TableView* table = access(*window).current_table_view();
    editCell(table, 0, 0, QStringLiteral("typed"));
    BoxAnswers boxes;
    DialogAnswers dialogs;
    boxes.script << QStringLiteral("&Save");
    QVERIFY(!window->closeFile(table));
    QCOMPARE(boxes.texts, QStringList {QStringLiteral("Do you want to save changes to untitled?")});
    // One request shows that "&Save" did reach the file dialog and that a cancelled dialog isn't
    // offered again.
    QCOMPARE(dialogs.requests.size(), 1);
    QCOMPARE(access(*window).current_table_view(), table);
    QCOMPARE(cellText(table, 0, 0), QStringLiteral("typed"));

    // "&Cancel" and a box closed without an answer keep it too.
    boxes.script << QStringLiteral("&Cancel") << QString();
    QVERIFY(!window->closeFile(table));
    QVERIFY(!window->closeFile(table));
    QCOMPARE(access(*window).current_table_view(), table);
}

// The strings in "kind" select the branches of the test, so both places have to change together.
void TestClose::closesWithoutQuestion_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("asked");
    QTest::newRow("clean") << "clean" << false;
    QTest::newRow("read-only") << "read-only" << false;
    QTest::newRow("saved after each edit") << "auto-saved" << false;
    // Without a file nothing was saved after the edits: they exist only here.
    QTest::newRow("saved after each edit, no file") << "auto-saved untitled" << true;
}

void TestClose::closesWithoutQuestion()
{
    QFETCH(QString, kind);
    QFETCH(bool, asked);
    TableView* table = access(*window).current_table_view();
    if (kind != QStringLiteral("auto-saved untitled")) {
        const QString file = dir->filePath(QStringLiteral("a.csv"));
        QVERIFY(writeFile(file, "x,y\n"));
        QVERIFY(window->openFiles({file}));
        // Opening the file replaces the untitled table, so the pointer taken above is no longer
        // the one to use.
        table = access(*window).current_table_view();
    }
    if (kind == QStringLiteral("read-only"))
        table->setReadOnly(true, false);
    // Matches both auto-saved kinds. It is set before the edit below, so for a.csv the edit is
    // already on disk when the table closes, while the untitled table has nowhere to write it.
    if (kind.startsWith(QStringLiteral("auto-saved")))
        table->setSaveAfterEachEdit(true);
    if (kind != QStringLiteral("clean"))
        editCell(table, 0, 0, QStringLiteral("z"));

    BoxAnswers boxes;
    // Queued for each row, though only the untitled one uses it. The number of recorded questions
    // tells whether one was asked.
    boxes.script << QStringLiteral("Do&n't Save");
    QVERIFY(window->closeFile(table));
    QCOMPARE(boxes.texts.size(), asked ? 1 : 0);
}

// The window closes its tables from c back to a, and only the edited ones, a and b, lead to a
// question. A refusal ends the run but doesn't bring back what is already closed.
void TestClose::windowCloseStopsAtFirstCancel()
{
    std::vector<TableView*> tables = openThree();
    QCOMPARE(tables.size(), size_t(3));
    editCell(tables[0], 0, 1, QStringLiteral("2"));
    editCell(tables[1], 0, 1, QStringLiteral("2"));
    QPointer<TableView> c = tables[2];

    BoxAnswers boxes;
    boxes.script << QStringLiteral("&Cancel");
    QVERIFY(!window->close());
    // c closed unasked; b asked and kept; a never reached.
    QVERIFY(c.isNull());
    QCOMPARE(boxes.texts, QStringList {QStringLiteral("Do you want to save changes to b.csv?")});
    QCOMPARE(access(*window).current_pane_view()->getNumTables(), 2);
    QCOMPARE(access(*window).current_table_view(), tables[1]);

    // With every table answered, the window goes.
    boxes.script << QStringLiteral("Do&n't Save") << QStringLiteral("Do&n't Save");
    // The two queued answers are for b.csv and a.csv, the tables still open after the refusal.
    QVERIFY(window->commandExit());
    // The window is deleted through a deferred delete, which needs an event loop to be carried
    // out. None runs here, so the event is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.isNull());
}

// Returns null as soon as a step fails, and the callers check that. On success the edit is still
// open, with "typed" in the editor and "x" still in the file.
TableView* TestClose::typeIntoFirstCell(bool in_editor_pane)
{
    const QString file = dir->filePath(QStringLiteral("a.csv"));
    if (!writeFile(file, "x,y\n1,2\n") || !window->openFiles({file}))
        return nullptr;
    TableView* table = access(*window).current_table_view();
    window->resize(900, 600);
    window->show();
    window->activateWindow();
    // The keyboard focus is used below to find the cell editor, and focusWidget() has nothing
    // useful to give until the window is active.
    if (!QTest::qWaitForWindowActive(window))
        return nullptr;
    table->setMainCellAsSelection(Range(0, 0, RangeIndexType::MODEL));

    QWidget* editor = nullptr;
    if (in_editor_pane) {
        window->showEditorPane(true, false);
        editor = access(*window).current_pane_view()->editor_pane;
        // A click into the pane starts the edit there.
        QTest::mouseClick(access(*window).current_pane_view()->editor_pane->viewport(), Qt::LeftButton);
        // Selects the old text of the pane, so that the typing replaces "x" and isn't added to it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    } else {
        table->startEditing(true, true);
        editor = QApplication::focusWidget();
        // The focus is still on the table, so no cell editor was opened.
        if (editor == table)
            return nullptr;
    }
    if (!editor || !WindowTest::has(access(*window).window_context(), Context::CELL_EDITING))
        return nullptr;
    // No Return or Tab follows, as either could end the edit.
    QTest::keyClicks(editor, QStringLiteral("typed"));
    return table;
}

// Two editors by four ways of closing make eight rows, named like "cell editor, Ctrl+W".
void TestClose::typedTextIsAskedAbout_data()
{
    QTest::addColumn<bool>("in_editor_pane");
    QTest::addColumn<QString>("path");
    for (bool pane : {false, true}) {
        char const* where = pane ? "editor pane" : "cell editor";
        for (char const* path : {"Ctrl+W", "close button", "middle click", "window close"})
            QTest::addRow("%s, %s", where, path) << pane << QString::fromLatin1(path);
    }
}

// Text typed and not yet committed is a change of the table: every way of
// closing it asks, and "&Save" writes the text.
void TestClose::typedTextIsAskedAbout()
{
    QFETCH(bool, in_editor_pane);
    QFETCH(QString, path);
    TableView* table = typeIntoFirstCell(in_editor_pane);
    QVERIFY(table);
    QPointer<TableView> guarded(table);

    BoxAnswers boxes;
    boxes.script << QStringLiteral("&Save");
    TabBar* tab_bar = access(*window).current_tab_bar();
    int const tab = tab_bar->tabs->currentIndex();
    if (path == QStringLiteral("Ctrl+W")) {
        // Triggers the action directly without a key event, so this row covers the command and not
        // how the key gets to it.
        window->commands.closeFile.action->trigger();
    } else if (path == QStringLiteral("close button")) {
        // The cast gives null if there is no button on that side of the tab, and the check below
        // then fails instead of crashing.
        auto* button = qobject_cast<QAbstractButton*>(tab_bar->tabs->tabButton(tab, QTabBar::RightSide));
        QVERIFY(button);
        button->click();
    } else if (path == QStringLiteral("middle click")) {
        const QPoint centre = tab_bar->tabs->tabRect(tab).center();
        QTest::mousePress(tab_bar->tabs, Qt::MiddleButton, Qt::NoModifier, centre);
        QTest::mouseRelease(tab_bar->tabs, Qt::MiddleButton, Qt::NoModifier, centre);
    } else {
        QVERIFY(window->close());
    }

    QCOMPARE(boxes.texts, QStringList {QStringLiteral("Do you want to save changes to a.csv?")});
    QCOMPARE(readFile(dir->filePath(QStringLiteral("a.csv"))), QByteArray("typed,y\n1,2\n"));
    QVERIFY(guarded.isNull());
}

// A plain save asks nothing, while read-only and reload each have their own wording. Two editors
// by three steps make six rows.
void TestClose::typedTextIsCommittedBefore_data()
{
    QTest::addColumn<bool>("in_editor_pane");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("question"); // empty: none is asked
    const QString save_changes = QStringLiteral("Do you want to save changes to a.csv?");
    for (bool pane : {false, true}) {
        char const* where = pane ? "editor pane" : "cell editor";
        QTest::addRow("%s, save", where) << pane << "save" << QString();
        QTest::addRow("%s, read-only", where) << pane << "read-only" << save_changes;
        QTest::addRow("%s, reload", where)
            << pane << "reload"
            << QStringLiteral("This file has unsaved changes.\n\n"
                              "Would you like to save the file first, discard the changes, or cancel?");
    }
}

// Saving (as the table's own save asks for it), switching to read-only and
// reloading take the typed text as an undoable edit first; the file gets it.
void TestClose::typedTextIsCommittedBefore()
{
    QFETCH(bool, in_editor_pane);
    QFETCH(QString, step);
    QFETCH(QString, question);
    TableView* table = typeIntoFirstCell(in_editor_pane);
    QVERIFY(table);

    BoxAnswers boxes;
    boxes.script << QStringLiteral("&Save");
    if (step == QStringLiteral("save"))
        table->saveFileSlot();
    else if (step == QStringLiteral("read-only"))
        table->setReadOnlyAndLoad(true);
    else
        table->reloadFileWithDelimiter(QStringLiteral(";"));

    QCOMPARE(boxes.texts, question.isEmpty() ? QStringList() : QStringList {question});
    QVERIFY(!WindowTest::has(access(*window).window_context(), Context::CELL_EDITING));
    // Holds for the reload too: the file is saved with its old comma before it is read again with
    // ";".
    QCOMPARE(readFile(dir->filePath(QStringLiteral("a.csv"))), QByteArray("typed,y\n1,2\n"));
    if (step == QStringLiteral("save")) {
        QVERIFY(table->getUndoStack()->canUndo());
        // Clean and undoable together mean that the typed text is a step on the stack and that the
        // save marked the state after it as the saved one.
        QVERIFY(table->getUndoStack()->isClean());
    }
}

// The widgets need a QApplication, which this macro creates. The moc output is included below
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestClose)
#include "tst_close.moc"
