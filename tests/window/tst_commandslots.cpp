/*
 * Drives the main window's command slots on small CSV files and checks what they leave in the
 * cells, on the undo stack and on disk. The slots are reached in three ways: by name through the
 * meta-object, by a direct call, and through the actions. QtTest runs init and cleanup around each
 * test and each data row, so every row starts with a new folder and a new window. Tests about open
 * edits begin with typeIntoCell, which leaves an uncommitted editor over cell (1, 1). Answers for
 * dialogs and boxes must be in place before a slot is invoked, because the call returns only when
 * the slot has finished.
 */
#include <memory>

#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

#include "commandtable.h"
#include "paneview.h"
#include "savetestutil.h"
#include "windowtestaccess.h"
#include "windowtestutil.h"

using namespace SaveTest;

// The command slot pattern: every command of the table reaches a slot, a
// table slot without its table does nothing, and the slots that must see
// typed text commit an open cell edit as an undo step of its own first.
class TestCommandSlots : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first init, so the application data is set up before any MainWindow
    // exists.
    void initTestCase() { useTestAppData(); }
    void init();
    void cleanup();

    void everyCommandHasItsSlot();
    // QtTest pairs this with the test of the same name without _data: it fills the rows, and the
    // test then runs once a row and reads the columns with QFETCH. The column names and types must
    // match those fetches.
    void withoutTableNothingChanges_data();
    void withoutTableNothingChanges();
    void emptyPaneReturnsFalse();
    void openEditIsCommittedFirst_data();
    void openEditIsCommittedFirst();
    void upperCaseUndoKeepsTypedText();
    void editSelectedCellAppends();

private:
    // Opens "h1,h2,h3\na,b,c\nd,e,f\ng,h,i\n" as t.csv in a shown window and
    // types `text` over cell (1, 1), the editor left open.
    TableView* typeIntoCell(QString const& text);

    // Holds the files of one test or data row. As it is made anew each time, a t.csv saved by one
    // row is not there for the next.
    std::unique_ptr<QTemporaryDir> dir;
    // Owned by the test, not by the pointer: cleanup deletes it. QPointer turns null once the
    // window is gone, so no dangling address is left between tests.
    QPointer<MainWindow> window;
};

void TestCommandSlots::init()
{
    // The folder comes first: if it is not valid, QVERIFY leaves init before a window is made, and
    // window stays null.
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    window = new MainWindow;
    setExtensions(*window);
}

void TestCommandSlots::cleanup()
{
    // The answerers are set through static functions, not on the window, so they would outlive it.
    // cleanup also runs after a failed check, which makes this the place to clear them.
    MsgBox::setAnswerer({});
    FileDialogHelper::setAnswerer({});
    // The window goes before the folder that holds its open files. Deleting null does nothing,
    // which covers an init that stopped early.
    delete window.data();
    dir.reset();
}

// Returns null when a step fails instead of using QVERIFY, which expands to a plain return and so
// does not compile in a function that returns a value. Callers check the pointer with QVERIFY
// before they use the table.
TableView* TestCommandSlots::typeIntoCell(QString const& text)
{
    const QString file = dir->filePath(QStringLiteral("t.csv"));
    if (!writeFile(file, "h1,h2,h3\na,b,c\nd,e,f\ng,h,i\n") || !window->openFiles({file}))
        return nullptr;
    TableView* table = access(*window).current_table_view();
    window->resize(900, 600);
    window->show();
    window->activateWindow();
    // The editor is looked up as the application's focus widget below, and there is one only while
    // a window of the program is active.
    if (!QTest::qWaitForWindowActive(window))
        return nullptr;
    // Rows count from 0 with the line "h1,h2,h3" as row 0, so (1, 1) is the "b" of "a,b,c".
    table->setMainCellAsSelection(Range(1, 1, RangeIndexType::MODEL));
    // An edit started this way replaces the cell's text: typing "mixed Word" gives "mixed Word",
    // not "bmixed Word". editSelectedCellAppends shows the other way to start one.
    table->startEditing(true, true);
    QWidget* editor = QApplication::focusWidget();
    // If the focus stayed on the table, the keys would go to it and not to an editor. The context
    // must also say that a cell is being edited, as the tests later check that this flag is
    // cleared.
    if (!editor || editor == table || !WindowTest::has(access(*window).window_context(), Context::CELL_EDITING))
        return nullptr;
    QTest::keyClicks(editor, text);
    return table;
}

// Commands::populate connects by name and only warns about a missing slot.
void TestCommandSlots::everyCommandHasItsSlot()
{
    // The lookup is by signature, so "()" is added to the name from the table, as in
    // "commandUpperCase()". A slot whose parameters all have defaults is also listed by moc
    // without them, so it is found this way too.
    QMetaObject const* meta = window->metaObject();
    QStringList missing;
    for (CommandRow const& row : command_table) {
        const QByteArray signature = commandSlotName(row) + "()";
        if (meta->indexOfSlot(signature.constData()) < 0)
            missing << QString::fromLatin1(signature);
    }
    // Reached from the side bar only.
    for (char const* signature : {"commandRenameFolder()", "commandRevealFolderInFileSystem()"}) {
        if (meta->indexOfSlot(signature) < 0)
            missing << QString::fromLatin1(signature);
    }
    // The names are gathered first, so one run reports on the whole table instead of ending at the
    // first slot that is missing.
    QCOMPARE(missing, QStringList());
    // The loop above cannot notice a row that has gone from the table, so the count is pinned. It
    // has to be changed along with the table when a command is added or removed.
    QCOMPARE(int(command_table.size()), 327);
}

void TestCommandSlots::withoutTableNothingChanges_data()
{
    QTest::addColumn<QByteArray>("slot");
    for (char const* slot :
         {"commandSaveFile", "commandSaveFileAs", "commandCloseFile", "commandReloadFile", "commandToggleReadOnly",
          "commandCloseAllFilesExceptCurrent", "commandShowFileInFileSystem", "commandOpenFileInTextEditor",
          "commandCopyFilePathToClipboard", "commandPrint", "commandStopEditing", "commandUpperCase",
          "commandRemoveRows", "commandMoveRowsUp", "commandDuplicateColumns",
          "commandDuplicateSelectedCellContentsDown", "commandReloadFileWithDifferentParameters"})
        QTest::newRow(slot) << QByteArray(slot);
}

// A path that names no open table: false, and the open table, its file, the
// context and the clipboard-free rest stay as they were.
void TestCommandSlots::withoutTableNothingChanges()
{
    QFETCH(QByteArray, slot);
    const QString file = dir->filePath(QStringLiteral("open.csv"));
    // This file exists on disk but is not opened, so a slot that returns false does so because no
    // table has the path, not because the file is missing.
    const QString other = dir->filePath(QStringLiteral("not open.csv"));
    QVERIFY(writeFile(file, "a,b\nc,d\n"));
    QVERIFY(writeFile(other, "x\n"));
    QVERIFY(window->openFiles({file}));
    TableView* table = access(*window).current_table_view();
    table->setMainCellAsSelection(Range(1, 1, RangeIndexType::MODEL));
    // Taken after the selection is set, since the comparison at the end is with the state just
    // before the slot runs.
    const Context context = access(*window).window_context();
    BoxAnswers boxes;
    DialogAnswers dialogs;

    // Starts as true, the opposite of what is expected, so that the false checked below must have
    // come from the slot.
    bool result = true;
    // invokeMethod itself returns whether a slot with this name and a QString parameter was found;
    // the slot's own answer goes to result. The direct connection runs the slot before the call
    // returns, which a return value needs.
    QVERIFY(QMetaObject::invokeMethod(window, slot.constData(), Qt::DirectConnection, Q_RETURN_ARG(bool, result),
                                      Q_ARG(QString, other)));
    QVERIFY(!result);
    // A new window already has a table of its own, as emptyPaneReturnsFalse relies on. One table
    // here means that the opened file took its place and that the slot neither added nor closed
    // one.
    QCOMPARE(access(*window).current_pane_view()->getNumTables(), 1);
    QCOMPARE(access(*window).current_table_view(), table);
    QCOMPARE(table->getUndoStack()->count(), 0);
    QCOMPARE(cellText(table, 1, 1), QStringLiteral("d"));
    QCOMPARE(readFile(file), QByteArray("a,b\nc,d\n"));
    QCOMPARE(readFile(other), QByteArray("x\n"));
    QCOMPARE(access(*window).window_context(), context);
    // The slot must decline silently: neither a message box nor a file dialog may have been asked
    // for.
    QVERIFY(boxes.texts.isEmpty());
    QVERIFY(dialogs.requests.isEmpty());
}

// Covers a pane that has no table at all, where the test above has one that the path does not
// name. The lookup is checked first, then slots that edit, save, close and act on the file: each
// must return false.
void TestCommandSlots::emptyPaneReturnsFalse()
{
    TableView* table = access(*window).current_pane_view()->activeTable();
    QVERIFY(table);
    // The pane without a table, as while its last table is being replaced.
    access(*window).current_pane_view()->removeTable(table);
    QVERIFY(!access(*window).current_pane_view()->activeTable());
    QString path;
    QVERIFY(!window->commandTable(path, MainWindow::OpenEdit::COMMIT));
    QVERIFY(!window->commandUpperCase());
    QVERIFY(!window->commandSaveFile());
    QVERIFY(!window->commandCloseFile());
    QVERIFY(!window->commandStopEditing());
    QVERIFY(!window->commandDeleteFile());
    QVERIFY(!window->commandOpenTerminalToFilesDirectory());
    QVERIFY(!window->commandCloseAllFilesExceptCurrent());
}

void TestCommandSlots::openEditIsCommittedFirst_data()
{
    // The columns are read by name in openEditIsCommittedFirst. For a row with steps = 1, the
    // stack must hold 2 entries after the command: the committed edit and the command's own.
    QTest::addColumn<QByteArray>("slot");
    // The undo steps of the command itself, after the committed edit.
    QTest::addColumn<int>("steps");
    // Cell (1, 1) after the command, before any undo.
    QTest::addColumn<QString>("cell");
    // The file the dialog answers with (none: no dialog), the file that is
    // checked afterwards and its text (empty: t.csv unchanged).
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QByteArray>("file");

    const QByteArray unchanged;
    QTest::newRow("Stop Editing") << QByteArray("commandStopEditing") << 0 << "mixed Word"
                                  << ""
                                  << "t.csv" << unchanged;
    QTest::newRow("Upper Case") << QByteArray("commandUpperCase") << 1 << "MIXED WORD"
                                << ""
                                << "t.csv" << unchanged;
    QTest::newRow("Lower Case") << QByteArray("commandLowerCase") << 1 << "mixed word"
                                << ""
                                << "t.csv" << unchanged;
    QTest::newRow("Title Case") << QByteArray("commandTitleCase") << 1 << "Mixed Word"
                                << ""
                                << "t.csv" << unchanged;
    // The case commands work on the committed "mixed Word", whose space separates two words: camel
    // case drops it, snake case puts "_" there, and the acronym keeps the first letters, "MW".
    QTest::newRow("Upper Camel Case") << QByteArray("commandUpperCamelCase") << 1 << "MixedWord"
                                      << ""
                                      << "t.csv" << unchanged;
    QTest::newRow("Lower Camel Case") << QByteArray("commandLowerCamelCase") << 1 << "mixedWord"
                                      << ""
                                      << "t.csv" << unchanged;
    QTest::newRow("Upper Snake Case") << QByteArray("commandUpperSnakeCase") << 1 << "MIXED_WORD"
                                      << ""
                                      << "t.csv" << unchanged;
    QTest::newRow("Lower Snake Case") << QByteArray("commandLowerSnakeCase") << 1 << "mixed_word"
                                      << ""
                                      << "t.csv" << unchanged;
    QTest::newRow("Acronym") << QByteArray("commandConvertToAcronym") << 1 << "MW"
                             << ""
                             << "t.csv" << unchanged;
    // The check stays on position (1, 1) while the content moves. Row 1 goes up and row 0 takes
    // its place, so "h2" is seen there; moving down brings up "e" from row 2.
    QTest::newRow("Move Rows Up") << QByteArray("commandMoveRowsUp") << 1 << "h2"
                                  << ""
                                  << "t.csv" << unchanged;
    QTest::newRow("Move Rows Down") << QByteArray("commandMoveRowsDown") << 1 << "e"
                                    << ""
                                    << "t.csv" << unchanged;
    // The same with columns: the typed text moves to column 0 and "a" comes to column 1, or "c"
    // when moving right.
    QTest::newRow("Move Columns Left") << QByteArray("commandMoveColumnsLeft") << 1 << "a"
                                       << ""
                                       << "t.csv" << unchanged;
    QTest::newRow("Move Columns Right") << QByteArray("commandMoveColumnsRight") << 1 << "c"
                                        << ""
                                        << "t.csv" << unchanged;
    // The cell at (1, 1) reads the same before and after a duplication, so the command shows here
    // by its undo step.
    QTest::newRow("Duplicate Rows") << QByteArray("commandDuplicateRows") << 1 << "mixed Word"
                                    << ""
                                    << "t.csv" << unchanged;
    QTest::newRow("Duplicate Columns") << QByteArray("commandDuplicateColumns") << 1 << "mixed Word"
                                       << ""
                                       << "t.csv" << unchanged;
    // What followed moves up into the gap: "e" from the next row, or "c" from the next column.
    QTest::newRow("Remove Rows") << QByteArray("commandRemoveRows") << 1 << "e"
                                 << ""
                                 << "t.csv" << unchanged;
    QTest::newRow("Remove Columns") << QByteArray("commandRemoveColumns") << 1 << "c"
                                    << ""
                                    << "t.csv" << unchanged;
    QTest::newRow("Duplicate Up") << QByteArray("commandDuplicateSelectedCellContentsUp") << 1 << "mixed Word"
                                  << ""
                                  << "t.csv" << unchanged;
    QTest::newRow("Duplicate Down") << QByteArray("commandDuplicateSelectedCellContentsDown") << 1 << "mixed Word"
                                    << ""
                                    << "t.csv" << unchanged;
    QTest::newRow("Duplicate Left") << QByteArray("commandDuplicateSelectedCellContentsLeft") << 1 << "mixed Word"
                                    << ""
                                    << "t.csv" << unchanged;
    QTest::newRow("Duplicate Right") << QByteArray("commandDuplicateSelectedCellContentsRight") << 1 << "mixed Word"
                                     << ""
                                     << "t.csv" << unchanged;
    // The commands that pose a prompt commit the edit and change nothing else
    // until the prompt is answered.
    for (char const* prompt_slot :
         {"commandMoveCellContentsTo", "commandDuplicateCellContentsTo", "commandMoveRowsJustAboveRow",
          "commandMoveColumnsToTheLeftOfColumn", "commandDuplicateRowsMultipleTimes",
          "commandDuplicateColumnsMultipleTimes", "commandConvertNumberFormat", "commandConvertDateTimeFormat",
          "commandPlaceCurrentDateTimeStampNowInSelectedCells", "commandFillSelectedCellsWithUuidGuid",
          "commandParseSelectedCellContentsAsTable", "commandAddOrUpdateIdColumn"})
        QTest::newRow(prompt_slot) << QByteArray(prompt_slot) << 0 << "mixed Word"
                                   << ""
                                   << "t.csv" << unchanged;
    // The typed text must be in the written file, which holds only if the edit is committed before
    // the write. Saving adds no undo step, so these rows have steps = 0 and the edit can still be
    // undone afterwards.
    const QByteArray saved("h1,h2,h3\na,mixed Word,c\nd,e,f\ng,h,i\n");
    const QByteArray original("h1,h2,h3\na,b,c\nd,e,f\ng,h,i\n");
    QTest::newRow("Save File") << QByteArray("commandSaveFile") << 0 << "mixed Word"
                               << ""
                               << "t.csv" << saved;
    QTest::newRow("Save All Files") << QByteArray("commandSaveAllFiles") << 0 << "mixed Word"
                                    << ""
                                    << "t.csv" << saved;
    // The dialog answers with the file that is already open, so the save goes back to t.csv.
    QTest::newRow("Save File As") << QByteArray("commandSaveFileAs") << 0 << "mixed Word"
                                  << "t.csv"
                                  << "t.csv" << saved;
    // Nothing is hidden in this table, so the visible data is the whole of it, and v.csv gets the
    // same bytes as a save.
    QTest::newRow("Save Visible Data As") << QByteArray("commandSaveVisibleDataAs") << 0 << "mixed Word"
                                          << "v.csv"
                                          << "v.csv" << saved;
    // The move writes nothing: the file moves as it was.
    QTest::newRow("Move File") << QByteArray("commandMoveFile") << 0 << "mixed Word"
                               << "moved"
                               << "moved/t.csv" << original;
}

// The edit is one step, the command's work the next: undoing the command's
// steps leaves the typed text, undoing one more takes it back.
void TestCommandSlots::openEditIsCommittedFirst()
{
    QFETCH(QByteArray, slot);
    QFETCH(int, steps);
    QFETCH(QString, cell);
    QFETCH(QString, answer);
    QFETCH(QString, checked);
    QFETCH(QByteArray, file);

    TableView* table = typeIntoCell(QStringLiteral("mixed Word"));
    QVERIFY(table);
    // The typed text is still only in the editor. Starting from 0 lets the count after the command
    // be read as the edit plus the command's steps.
    QCOMPARE(table->getUndoStack()->count(), 0);
    // Made for every row, though only Move File answers with it. The answer is the folder, and the
    // file keeps its name inside it.
    QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("moved")));
    DialogAnswers dialogs;
    if (!answer.isEmpty())
        dialogs.paths << dir->filePath(answer);
    BoxAnswers boxes;

    // Starts as false, so the true checked below must come from the slot.
    bool result = false;
    // This slot is called without a path. invokeMethod matches the argument types exactly, so a
    // QString passed to a slot that takes none would not be found.
    if (slot == "commandSaveAllFiles")
        QVERIFY(QMetaObject::invokeMethod(window, slot.constData(), Qt::DirectConnection, Q_RETURN_ARG(bool, result)));
    else
        QVERIFY(QMetaObject::invokeMethod(window, slot.constData(), Qt::DirectConnection, Q_RETURN_ARG(bool, result),
                                          Q_ARG(QString, QString())));
    QVERIFY(result);
    QVERIFY(!WindowTest::has(access(*window).window_context(), Context::CELL_EDITING));
    QUndoStack* stack = table->getUndoStack();
    QCOMPARE(stack->count(), 1 + steps);
    QCOMPARE(cellText(table, 1, 1), cell);
    // An answer given must have been used by exactly one dialog, and a row without an answer must
    // not have opened any.
    QCOMPARE(dialogs.requests.size(), answer.isEmpty() ? 0 : 1);
    if (file.isEmpty())
        QCOMPARE(readFile(dir->filePath(checked)), QByteArray("h1,h2,h3\na,b,c\nd,e,f\ng,h,i\n"));
    else
        QCOMPARE(readFile(dir->filePath(checked)), file);

    // For Upper Case one undo turns "MIXED WORD" into "mixed Word", and the next gives "b". With
    // steps = 0 the loop does not run, and the only undo is that of the edit.
    for (int i = 0; i < steps; ++i)
        table->undo();
    QCOMPARE(cellText(table, 1, 1), QStringLiteral("mixed Word"));
    table->undo();
    QCOMPARE(cellText(table, 1, 1), QStringLiteral("b"));
}

void TestCommandSlots::upperCaseUndoKeepsTypedText()
{
    TableView* table = typeIntoCell(QStringLiteral("typed text"));
    QVERIFY(table);
    // Through the actions, as the menu and the shortcuts reach them.
    window->commands.upperCase.action->trigger();
    QCOMPARE(cellText(table, 1, 1), QStringLiteral("TYPED TEXT"));
    window->commands.undo.action->trigger();
    QCOMPARE(cellText(table, 1, 1), QStringLiteral("typed text"));
    window->commands.undo.action->trigger();
    QCOMPARE(cellText(table, 1, 1), QStringLiteral("b"));
    // Two redos mirror the two undos: the first brings back "typed text", the second its upper
    // case form. One merged step would fail the checks between the undos.
    window->commands.redo.action->trigger();
    window->commands.redo.action->trigger();
    QCOMPARE(cellText(table, 1, 1), QStringLiteral("TYPED TEXT"));
}

void TestCommandSlots::editSelectedCellAppends()
{
    TableView* table = typeIntoCell(QStringLiteral("typed"));
    QVERIFY(table);
    // Commits "typed" as the first undo step and closes the editor; the cell stays selected, which
    // the next command depends on.
    QVERIFY(window->commandStopEditing());
    QVERIFY(!WindowTest::has(access(*window).window_context(), Context::CELL_EDITING));
    QVERIFY(window->commandEditSelectedCell());
    QVERIFY(WindowTest::has(access(*window).window_context(), Context::CELL_EDITING));
    // Looked up again, as the editor of the first edit is closed and this one belongs to a new
    // edit.
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(editor && editor != table);
    QTest::keyClicks(editor, QStringLiteral(" more"));
    QVERIFY(window->commandStopEditing());
    QCOMPARE(cellText(table, 1, 1), QStringLiteral("typed more"));
    // Each committed edit is a step of its own: "b" to "typed", then "typed" to "typed more".
    QCOMPARE(table->getUndoStack()->count(), 2);
}

// Supplies main with a QApplication and runs the private slots in the order of their declaration.
// The .moc file has to be included below because the Q_OBJECT class is defined in a source file,
// not in a header.
QTEST_MAIN(TestCommandSlots)
#include "tst_commandslots.moc"
