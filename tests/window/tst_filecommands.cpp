/*
 * Exercises the window's file commands on real files in a temporary folder: opening, saving,
 * reloading, closing, deleting, moving and handing a file to other programs. The tests call the
 * command slots, trigger their actions or emit the tab bar's signals, then look at the tables, the
 * files on disk and the window's context bits. Dialogs and message boxes are answered by scripted
 * answerers, which cleanup removes before it deletes the window. The window is shown only where
 * keys are typed into a cell, and init builds a new window and folder for each test.
 */
#include <memory>

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include "launcher.h"
#include "paneview.h"
#include "savetestutil.h"
#include "sidebar.h"
#include "windowtestaccess.h"
#include "windowtestutil.h"

using namespace SaveTest;

namespace {

// A table like the benchmark files: ten columns of ids, names, e-mails,
// dates, amounts, cities and notes, about one row in twenty with a note that
// needs quotes (a comma, a doubled quote or a line break). The same row
// count always gives the same cells.
std::vector<QStringList> makeRows(int num_rows)
{
    const QStringList first {"Ada", "Bruno", "Chloé", "Dmitri", "Eun-ji", "Farah", "Gustav", "Hana"};
    const QStringList last {"Okafor", "Müller", "Nakamura", "Silva", "O'Neil", "Kowalski"};
    const QStringList city {"Lisbon", "Osaka", "Nairobi", "Montréal", "Kraków", "Lima", "Oslo"};
    const QStringList status {"open", "closed", "pending", "void"};
    // The fixed seed repeats the same numbers in each run. An added or moved draw changes the
    // cells of the rows after it.
    QRandomGenerator random(20261213);
    // The header is row 0, so the row with id i sits at index i and the result has num_rows + 1
    // rows.
    std::vector<QStringList> rows {
        {"id", "uuid", "name", "email", "date", "amount", "quantity", "city", "notes", "status"}};
    for (int i = 1; i <= num_rows; ++i) {
        const QString name = first[random.bounded(first.size())] + u' ' + last[random.bounded(last.size())];
        QString notes = QStringLiteral("note %1").arg(i);
        // Three rows in each twenty get a special note: row 3 a comma, row 9 quotes, row 15 a line
        // break, then row 23 a comma again. A test that looks for one of them by row number
        // depends on these remainders.
        if (i % 20 == 3)
            notes = QStringLiteral("with, comma");
        else if (i % 20 == 9)
            notes = QStringLiteral("a \"quoted\" word");
        else if (i % 20 == 15)
            notes = QStringLiteral("two\nlines");
        // The values stay in range for any i. The day is at most 28, so each month has it: i = 15
        // gives 2026-04-16. The amount runs from 0.00 to 999.99, and the random number is padded
        // to eight hex digits.
        rows.push_back(
            {QString::number(i), QStringLiteral("%1-4a5b-8c7d").arg(random.generate(), 8, 16, QChar('0')), name,
             QStringLiteral("user%1@example.org").arg(i),
             QStringLiteral("2026-%1-%2").arg(1 + i % 12, 2, 10, QChar('0')).arg(1 + i % 28, 2, 10, QChar('0')),
             QString::number(random.bounded(100000) / 100.0, 'f', 2), QString::number(random.bounded(50)),
             city[random.bounded(city.size())], notes, status[random.bounded(status.size())]});
    }
    return rows;
}

// Gives the bytes a save is expected to write, so its rules must match the window's default
// format. Only cells with a comma, quote or line break are quoted, inner quotes are doubled, and
// each row ends with a line feed, the last one too. The cell a "quoted" word becomes "a ""quoted""
// word".
QByteArray toCsv(std::vector<QStringList> const& rows)
{
    QByteArray bytes;
    for (QStringList const& row : rows) {
        QStringList cells;
        // Taken by value, because replace changes the string in place and the rows must stay as
        // they are for later comparisons.
        for (QString cell : row) {
            if (cell.contains(u',') || cell.contains(u'"') || cell.contains(u'\n'))
                cell = u'"' + cell.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
            cells << cell;
        }
        bytes += cells.join(u',').toUtf8() + '\n';
    }
    return bytes;
}

QString filepathOf(TableView const* table)
{
    return MainWindow::filepathOfTable(table);
}

} // namespace

// The file commands: the main road (open, edit, save, close), the open and
// folder dialogs, reloading, closing several tables, deleting, the context
// bits they leave, and the desktop hand-offs.
class TestFileCommands : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { useTestAppData(); }
    void init();
    void cleanup();

    void openEditSaveClose();
    void openDialog();
    void openCancelledAndByPath();
    void openFolderRefusesMissingFolder();
    void reloadThreshold_data();
    void reloadThreshold();
    void reloadDropsFiltersAndUndo();
    void reloadCancelledKeepsEverything();
    void closeAllExceptCurrent();
    void closeAllExceptCurrentKeepsUntitled();
    void closeAllWithCancelledQuestion();
    void closeFolder();
    void newFileIsEditable();
    void contextAfterSlot_data();
    void contextAfterSlot();
    void deleteFromTabKeepsTable();
    void deleteFromMenuClosesTable();
    void deleteFailureKeepsTable();
    void deleteDeclined_data();
    void deleteDeclined();
    void deleteUntitledAsksNothing();
    void closeVanishedFileByPath();
    void terminalFolder_data();
    void terminalFolder();
    void showInFileSystem();
    void invalidEditor();
    void editorGetsOneAbsolutePath();
    void diskCommandsRecordTheirPath();
    void moveFromTabMovesThatFile();
    void formatPromptsArePosed_data();
    void formatPromptsArePosed();

private:
    QString writeTable(QString const& name, QByteArray const& bytes = "a,b\n1,2\n");
    // Opens a.csv, b.csv and c.csv in pane order; the last one is current.
    std::vector<TableView*> openThree();
    // Shows the window and types text into model cell (row, col) of the
    // current table, then commits it.
    bool typeIntoCell(int row, int col, QString const& text);

    std::unique_ptr<QTemporaryDir> dir;
    // Turns null if the window is destroyed elsewhere, which makes the delete in cleanup harmless.
    QPointer<MainWindow> window;
};

// Leaves the window hidden, with its one untitled table. Only typeIntoCell shows it.
void TestFileCommands::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    window = new MainWindow;
    setExtensions(*window);
}

void TestFileCommands::cleanup()
{
    // Some tests install lambdas that refer to their own locals, which are gone by now. Both
    // answerers are removed first, so a box that comes up while the window is deleted can't reach
    // them.
    MsgBox::setAnswerer({});
    FileDialogHelper::setAnswerer({});
    delete window.data();
    dir.reset();
}

// Makes the folders on the way, so names such as "sub/t.csv" work. Returns a null string when the
// write fails, otherwise the full path.
QString TestFileCommands::writeTable(QString const& name, QByteArray const& bytes)
{
    const QString path = dir->filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return writeFile(path, bytes) ? path : QString();
}

std::vector<TableView*> TestFileCommands::openThree()
{
    for (char const* name : {"a.csv", "b.csv", "c.csv"})
        window->openFiles({writeTable(QString::fromLatin1(name))});
    // The first file takes the place of the starting untitled table, so three opens leave three
    // tables and not four.
    std::vector<TableView*> tables = access(*window).current_pane_view()->getTableViews();
    // Guards the index when an open failed. The callers check the size themselves before they use
    // the tables.
    if (tables.size() == 3)
        window->setActiveTable(tables[2]);
    return tables;
}

// Types into the cell's editor and leaves it open, so the text is committed by whatever the caller
// does next. Returns false when the window doesn't become active or no editor takes the focus.
bool TestFileCommands::typeIntoCell(int row, int col, QString const& text)
{
    TableView* table = access(*window).current_table_view();
    window->resize(900, 600);
    window->show();
    window->activateWindow();
    // Keyboard focus belongs to the active window. Without this wait focusWidget could be null
    // although the editor had opened.
    if (!QTest::qWaitForWindowActive(window))
        return false;
    table->setMainCellAsSelection(Range(row, col, RangeIndexType::MODEL));
    table->startEditing(true, true);
    QWidget* editor = QApplication::focusWidget();
    // If the focus is still on the table, no editor opened, and the keys would go to the table
    // itself.
    if (!editor || editor == table)
        return false;
    QTest::keyClicks(editor, text);
    return true;
}

// The whole road through the commands' actions, as the menu and the keys
// reach them.
void TestFileCommands::openEditSaveClose()
{
    // Kept as the expected content: each saved edit is made here as well, and the file is compared
    // with toCsv of it.
    std::vector<QStringList> rows = makeRows(100);
    const QString file = writeTable(QStringLiteral("rows.csv"), toCsv(rows));
    DialogAnswers dialogs;
    dialogs.paths << file;
    BoxAnswers boxes;

    window->commands.openFile.action->trigger();
    TableView* table = access(*window).current_table_view();
    QVERIFY(table);
    QCOMPARE(table->getModel()->getTableName(), QStringLiteral("rows.csv"));
    // The opened file replaced the untitled table and was not added beside it.
    QCOMPARE(access(*window).current_pane_view()->getNumTables(), 1);
    QCOMPARE(table->getModel()->rowCountRaw(), 101);
    QCOMPARE(table->getModel()->columnCountRaw(), 10);
    // Row 15 has the note with a line break (15 % 20 is 15), so this shows that a quoted line
    // break stays within one cell.
    QCOMPARE(cellText(table, 15, 8), QStringLiteral("two\nlines"));
    QVERIFY(WindowTest::has(access(*window).window_context(), Context::FILE_BACKED));

    // Typed into the cell editor and left open: the save commits it.
    QVERIFY(typeIntoCell(5, 2, QStringLiteral("Edited City")));
    window->commands.saveFile.action->trigger();
    // The same cell as typed above. The comparison covers the whole file, so a change to any other
    // cell would fail it too.
    rows[5][2] = QStringLiteral("Edited City");
    QCOMPARE(readFile(file), toCsv(rows));
    QVERIFY(table->getUndoStack()->isClean());
    QVERIFY(boxes.texts.isEmpty());

    // Gives the table an unsaved change again, so that closing has something to ask about.
    editCell(table, 2, 2, QStringLiteral("not saved"));
    boxes.script << QStringLiteral("&Cancel");
    window->commands.closeFile.action->trigger();
    QCOMPARE(boxes.texts, QStringList {QStringLiteral("Do you want to save changes to rows.csv?")});
    QCOMPARE(access(*window).current_table_view(), table);

    boxes.script << QStringLiteral("Do&n't Save");
    // Becomes null when the table is destroyed, which a raw pointer couldn't tell.
    QPointer<TableView> guarded(table);
    QVERIFY(window->commandCloseFile());
    // The list still holds the first question, so the second close added exactly one.
    QCOMPARE(boxes.texts.size(), 2);
    QVERIFY(guarded.isNull());
    // The discarded edit must not have reached the disk.
    QCOMPARE(readFile(file), toCsv(rows));
    // Closing the last table leaves an untitled one, so the window still has a current table.
    QCOMPARE(access(*window).current_table_view()->getModel()->getTableName(), QStringLiteral("untitled"));
}

// The dialog opens on the table-files filter in the current table's folder;
// the first chosen file's folder is remembered.
void TestFileCommands::openDialog()
{
    // Three separate folders, so the checks can tell where a path came from: the dialog starts in
    // C, the files picked lie in D and E, and D is the one remembered.
    const QString current = writeTable(QStringLiteral("C/current.csv"));
    const QString in_d = writeTable(QStringLiteral("D/x.csv"));
    const QString in_e = writeTable(QStringLiteral("E/y.csv"));
    QVERIFY(window->openFiles({current}));

    QList<FileDialogHelper::Request> requests;
    QString selected;
    FileDialogHelper::setAnswerer([&](FileDialogHelper::Request const& request) {
        requests << request;
        // The filter is passed by a pointer that may be null, and its text is copied during the
        // call, as the request kept in the list holds only the pointer.
        selected = request.selected_filter ? *request.selected_filter : QString();
        return QStringList {in_d, in_e};
    });
    QVERIFY(window->commandOpenFile());
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].kind, FileDialogHelper::Kind::OPEN_FILE_NAMES);
    QCOMPARE(requests[0].caption, QStringLiteral("Select one or more files to open."));
    QCOMPARE(requests[0].filter, QStringLiteral("All Files (*.*);;Table Files (*.csv *.tsv)"));
    QCOMPARE(selected, QStringLiteral("Table Files (*.csv *.tsv)"));
    QCOMPARE(requests[0].dir, QFileInfo(current).absolutePath());
    QCOMPARE(access(*window).last_directory(), QFileInfo(in_d).absolutePath());
    QVERIFY(window->getTableView(in_d));
    QVERIFY(window->getTableView(in_e));
    // The current file and the two picked ones. The untitled table had already been replaced by
    // the first open.
    QCOMPARE(access(*window).current_pane_view()->getNumTables(), 3);
}

void TestFileCommands::openCancelledAndByPath()
{
    DialogAnswers dialogs;
    BoxAnswers boxes;
    // The accessor gives a reference, so this plants a remembered folder that doesn't exist.
    access(*window).last_directory() = dir->filePath(QStringLiteral("gone"));
    // Nothing is scripted, so the dialog is cancelled and the command returns false.
    QVERIFY(!window->commandOpenFile());
    QCOMPARE(dialogs.requests.size(), 1);
    // No current table with a file: the dialog's own default folder.
    QCOMPARE(dialogs.requests[0].dir, QString());
    // The remembered folder was missing and is replaced by the home folder, although the dialog
    // was cancelled.
    QCOMPARE(access(*window).last_directory(), QDir::homePath());
    QCOMPARE(access(*window).current_pane_view()->getNumTables(), 1);

    // With a path the slot reports the request as done, also when the open
    // fails (the open tells the user itself).
    QVERIFY(window->commandOpenFile(dir->filePath(QStringLiteral("missing.csv"))));
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY(window->commandOpenFile(writeTable(QStringLiteral("there.csv"))));
    QCOMPARE(access(*window).current_table_view()->getModel()->getTableName(), QStringLiteral("there.csv"));
    // Still the one request from the start: neither call with a path opened a dialog.
    QCOMPARE(dialogs.requests.size(), 1);
}

void TestFileCommands::openFolderRefusesMissingFolder()
{
    DialogAnswers dialogs;
    // The dialog hands back a folder that was never created. The command must return false and
    // leave the side bar empty.
    dialogs.paths << dir->filePath(QStringLiteral("no such folder"));
    QVERIFY(!window->commandOpenFolder());
    QCOMPARE(dialogs.requests.size(), 1);
    QCOMPARE(dialogs.requests[0].kind, FileDialogHelper::Kind::EXISTING_DIRECTORY);
    QCOMPARE(dialogs.requests[0].caption, QStringLiteral("Open Folder"));
    QCOMPARE(dialogs.requests[0].options, QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    QVERIFY(access(*window).side_bar()->getRootFolderpaths().isEmpty());
    // Cancelled.
    QVERIFY(!window->commandOpenFolder());
}

// The two sizes lie on either side of the limit: 24 * 1024 * 1024 = 25,165,824 bytes are still
// read at once, and one byte more is loaded in the background.
void TestFileCommands::reloadThreshold_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("threaded");
    QTest::newRow("24 MiB") << qint64(25'165'824) << false;
    QTest::newRow("24 MiB and a byte") << qint64(25'165'825) << true;
}

void TestFileCommands::reloadThreshold()
{
    QFETCH(qint64, size);
    QFETCH(bool, threaded);
    // The file is that large: a small table whose last cell fills the rest.
    const QString file = dir->filePath(QStringLiteral("large.csv"));
    {
        // The inner block closes the file, so all its bytes are on disk before the size is checked
        // and the window reads it.
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        const QByteArray head("a,b\n1,2\n3,");
        QVERIFY(out.write(head) == head.size());
        const QByteArray block(1 << 20, 'x');
        // Leaves room for the 10 bytes of the head and the final line feed. For 25,165,824 bytes
        // that is 25,165,813, written as 23 full blocks and one of 1,048,565 bytes.
        qint64 left = size - head.size() - 1;
        while (left > 0) {
            const qint64 n = std::min<qint64>(left, block.size());
            QVERIFY(out.write(block.constData(), n) == n);
            left -= n;
        }
        QVERIFY(out.write("\n", 1) == 1);
    }
    QCOMPARE(QFileInfo(file).size(), size);
    QVERIFY(window->openFiles({file}));
    TableView* table = access(*window).current_table_view();
    // The first load may run in the background too. It has to be over before the reload, or its
    // end would be taken for the reload's.
    if (table->isLoading()) {
        QSignalSpy first_load(table, &TableView::loadFinishedSignal);
        QVERIFY(first_load.wait(60'000));
    }
    QVERIFY(!table->isLoading());

    // Made before the reload, so that its signal can't be missed.
    QSignalSpy finished(table, &TableView::loadFinishedSignal);
    QVERIFY(window->commandReloadFile());
    // Has to be checked right after the command, before the event loop runs and a background load
    // can finish.
    QCOMPARE(table->isLoading(), threaded);
    if (threaded)
        QVERIFY(finished.wait(60'000));
    QVERIFY(!table->isLoading());
    // The second field of the line "1,2", so the content is back and not only the loading flag
    // cleared.
    QCOMPARE(cellText(table, 1, 1), QStringLiteral("2"));
}

void TestFileCommands::reloadDropsFiltersAndUndo()
{
    const QString file = writeTable(QStringLiteral("f.csv"), "k,v\na,1\nb,2\na,3\n");
    QVERIFY(window->openFiles({file}));
    TableView* table = access(*window).current_table_view();
    // A filter on raw column 0 for "b". The pattern list is built from the string, so the
    // conversion comes after the string is set and before the filter is applied.
    FilterData filter;
    filter.range = Range(0, RangeType::COLUMN, RangeIndexType::RAW);
    filter.filter_string = QStringLiteral("b");
    filter.convertFilterStrToRegexList();
    table->includeFilterInList(filter);
    QCOMPARE(table->getModel()->filter_list.size(), size_t(1));
    QVERIFY(table->getUndoStack()->canUndo());
    // The filter step leaves the table unsaved: the question is answered.
    BoxAnswers boxes;
    boxes.script << QStringLiteral("&Discard");

    QVERIFY(window->commandReloadFile());
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY(table->getModel()->filter_list.empty());
    // The header line and the three data rows, none of them hidden any more.
    QCOMPARE(table->getModel()->rowCountModel(), 4);
    QVERIFY(!table->getUndoStack()->canUndo());
    // The steps are gone altogether: canUndo alone would also be false with steps left to redo.
    QCOMPARE(table->getUndoStack()->count(), 0);
}

void TestFileCommands::reloadCancelledKeepsEverything()
{
    const QString file = writeTable(QStringLiteral("f.csv"), "k,v\na,1\nb,2\n");
    QVERIFY(window->openFiles({file}));
    TableView* table = access(*window).current_table_view();
    FilterData filter;
    filter.range = Range(0, RangeType::COLUMN, RangeIndexType::RAW);
    filter.filter_string = QStringLiteral("a");
    filter.convertFilterStrToRegexList();
    table->includeFilterInList(filter);
    // A second kind of change on top of the filter, so the test covers both a filter and an edited
    // cell.
    editCell(table, 0, 1, QStringLiteral("edited"));
    // Noted just before the command, so the test doesn't depend on how many steps a filter or an
    // edit takes.
    int const steps = table->getUndoStack()->count();
    BoxAnswers boxes;
    boxes.script << QStringLiteral("&Cancel");

    QVERIFY(!window->commandReloadFile());
    QCOMPARE(boxes.texts.size(), 1);
    QCOMPARE(table->getModel()->filter_list.size(), size_t(1));
    QCOMPARE(table->getUndoStack()->count(), steps);
    QCOMPARE(cellText(table, 0, 1), QStringLiteral("edited"));
}

void TestFileCommands::closeAllExceptCurrent()
{
    std::vector<TableView*> tables = openThree();
    QCOMPARE(tables.size(), size_t(3));
    // The middle table is made current, so there is one to close on each side of it.
    window->setActiveTable(tables[1]);
    QVERIFY(window->commandCloseAllFilesExceptCurrent());
    QCOMPARE(access(*window).current_pane_view()->getTableViews(), std::vector<TableView*> {tables[1]});
    QCOMPARE(access(*window).current_table_view(), tables[1]);
    // The kept table has a file.
    QVERIFY(WindowTest::has(access(*window).window_context(), Context::FILE_BACKED));
}

// Matched by path: an untitled table kept keeps every untitled table.
void TestFileCommands::closeAllExceptCurrentKeepsUntitled()
{
    QVERIFY(window->commandNewFile());
    QCOMPARE(access(*window).current_pane_view()->getNumTables(), 2);
    QVERIFY(window->commandCloseAllFilesExceptCurrent());
    QCOMPARE(access(*window).current_pane_view()->getNumTables(), 2);
    QVERIFY(!WindowTest::has(access(*window).window_context(), Context::FILE_BACKED));
}

// Only b.csv has a change and both questions about it are cancelled. c.csv closes, b.csv stays
// with its edit, and a.csv stays too although it has nothing to save.
void TestFileCommands::closeAllWithCancelledQuestion()
{
    std::vector<TableView*> tables = openThree();
    QCOMPARE(tables.size(), size_t(3));
    editCell(tables[1], 0, 0, QStringLiteral("unsaved"));
    BoxAnswers boxes;
    boxes.script << QStringLiteral("&Cancel") << QStringLiteral("&Cancel");

    QVERIFY(!window->commandCloseAllFiles());
    // The same question comes up twice in this one command, which is why the script holds two
    // cancels.
    QCOMPARE(boxes.texts, QStringList(2, QStringLiteral("Do you want to save changes to b.csv?")));
    QCOMPARE(access(*window).current_pane_view()->getTableViews(), (std::vector<TableView*> {tables[0], tables[1]}));
    QCOMPARE(cellText(tables[1], 0, 0), QStringLiteral("unsaved"));
}

void TestFileCommands::closeFolder()
{
    const QString one = dir->filePath(QStringLiteral("one"));
    const QString two = dir->filePath(QStringLiteral("two"));
    QVERIFY(QDir().mkpath(one) && QDir().mkpath(two));
    SideBar* side_bar = access(*window).side_bar();

    // None open: nothing happens.
    QVERIFY(window->commandCloseFolder());
    // The context bit tells whether any folder is open, and it is checked after each stage below.
    QVERIFY(!WindowTest::has(access(*window).window_context(), Context::FOLDERS));

    // One: closed without a question.
    QVERIFY(side_bar->openFolder(one, -1, FolderFileInfo()));
    QVERIFY(WindowTest::has(access(*window).window_context(), Context::FOLDERS));
    // With one folder open there is nothing to choose, so it closes at once and no launcher
    // appears.
    window->commands.closeFolder.action->trigger();
    QVERIFY(side_bar->getRootFolderpaths().isEmpty());
    QVERIFY(!access(*window).launcher());
    QVERIFY(!WindowTest::has(access(*window).window_context(), Context::FOLDERS));

    // Two: the choice is the user's, nothing closes yet.
    QVERIFY(side_bar->openFolder(one, -1, FolderFileInfo()));
    QVERIFY(side_bar->openFolder(two, -1, FolderFileInfo()));
    QVERIFY(window->commandCloseFolder());
    QCOMPARE(side_bar->getRootFolderpaths(), (QStringList {one, two}));
    QVERIFY(access(*window).launcher());
    QCOMPARE(access(*window).launcher()->getTitleLabel()->text(), QStringLiteral("Close Folder:"));
    // An answer that names no open folder is accepted but closes nothing.
    QVERIFY(window->onCloseFolderPromptResponseReceived(dir->filePath(QStringLiteral("other"))));
    QCOMPARE(side_bar->getRootFolderpaths(), (QStringList {one, two}));
    QVERIFY(window->onCloseFolderPromptResponseReceived(one));
    QCOMPARE(side_bar->getRootFolderpaths(), QStringList {two});
    QVERIFY(WindowTest::has(access(*window).window_context(), Context::FOLDERS));
    // Opened again to have two for the closing by path. The order is now two, one.
    QVERIFY(side_bar->openFolder(one, -1, FolderFileInfo()));

    // By path (the side bar's menu): the count follows each close.
    QVERIFY(window->commandCloseFolder(two));
    QCOMPARE(side_bar->getRootFolderpaths(), QStringList {one});
    // One folder is still open, so the bit must stay until the last one has closed.
    QVERIFY(WindowTest::has(access(*window).window_context(), Context::FOLDERS));
    QVERIFY(window->commandCloseFolder(one));
    QVERIFY(side_bar->getRootFolderpaths().isEmpty());
    QVERIFY(!WindowTest::has(access(*window).window_context(), Context::FOLDERS));
}

void TestFileCommands::newFileIsEditable()
{
    QVERIFY(window->openFiles({writeTable(QStringLiteral("a.csv"))}));
    // The setting asks for read-only tables, yet a new table must be editable, since it has no
    // content to protect.
    window->settings.setValue(SettingType::READ_ONLY, true);
    QVERIFY(window->commandNewFile());
    TableView* table = access(*window).current_table_view();
    QCOMPARE(table->getModel()->getTableName(), QStringLiteral("untitled"));
    QVERIFY(!table->isReadOnly());
    QVERIFY(!WindowTest::has(access(*window).window_context(), Context::READ_ONLY));
    QVERIFY(WindowTest::has(access(*window).window_context(), Context::TABLE));
    QVERIFY(!WindowTest::has(access(*window).window_context(), Context::FILE_BACKED));
}

// The last column is the expected bit after the slot. With "untitled" as the start,
// commandCloseFile leaves a.csv current and gives true. With "file" it closes the only table, an
// untitled one follows, and the result is false.
void TestFileCommands::contextAfterSlot_data()
{
    QTest::addColumn<QString>("slot");
    // Where the slot runs: "file" a table with a file is current, "untitled"
    // an edited untitled table is current beside one with a file.
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("file_backed");
    QTest::newRow("new file") << "commandNewFile"
                              << "file" << false;
    QTest::newRow("save file") << "commandSaveFile"
                               << "file" << true;
    QTest::newRow("save file as") << "commandSaveFileAs"
                                  << "untitled" << true;
    QTest::newRow("save all, dialog cancelled") << "commandSaveAllFiles"
                                                << "untitled" << false;
    QTest::newRow("save all, file current") << "commandSaveAllFiles"
                                            << "file" << true;
    QTest::newRow("close file, file left") << "commandCloseFile"
                                           << "untitled" << true;
    QTest::newRow("close file, untitled left") << "commandCloseFile"
                                               << "file" << false;
    QTest::newRow("close all") << "commandCloseAllFiles"
                               << "file" << false;
    QTest::newRow("close all but a file") << "commandCloseAllFilesExceptCurrent"
                                          << "file" << true;
    QTest::newRow("close all but untitled") << "commandCloseAllFilesExceptCurrent"
                                            << "untitled" << false;
}

void TestFileCommands::contextAfterSlot()
{
    QFETCH(QString, slot);
    QFETCH(QString, start);
    QFETCH(bool, file_backed);
    QVERIFY(window->openFiles({writeTable(QStringLiteral("a.csv"))}));
    if (start == QStringLiteral("untitled")) {
        QVERIFY(window->commandNewFile());
        // The edit gives the save and close commands an unsaved change to deal with.
        editCell(access(*window).current_table_view(), 0, 0, QStringLiteral("x"));
    }
    // The save dialog answers once with a new file, then is cancelled; the
    // close question discards.
    DialogAnswers dialogs;
    // Only the save-as row gets a path. In the others a save dialog that comes up is cancelled, so
    // the untitled table stays without a file.
    if (slot == QStringLiteral("commandSaveFileAs"))
        dialogs.paths << dir->filePath(QStringLiteral("new.csv"));
    BoxAnswers boxes;
    // Two answers cover more than one question. Entries that aren't used do no harm.
    boxes.script << QStringLiteral("Do&n't Save") << QStringLiteral("Do&n't Save");

    // The bit starts wrong: the slot must set it.
    if (file_backed)
        window->removeContext(Context::FILE_BACKED);
    else
        window->addContext(Context::FILE_BACKED);
    const QByteArray name = slot.toLatin1();
    // Called by name without arguments. This also reaches a slot whose parameters have defaults,
    // because moc adds a form of it without them.
    QVERIFY(QMetaObject::invokeMethod(window, name.constData(), Qt::DirectConnection));
    QCOMPARE(WindowTest::has(access(*window).window_context(), Context::FILE_BACKED), file_backed);
    TableView* current = access(*window).current_pane_view()->activeTable();
    QVERIFY(current);
    // Compares the expectation with the table itself, so that bit and table can't disagree
    // unnoticed.
    QCOMPARE(current->hasFile(), file_backed);
}

// Deleting from the tab removes the file but leaves its table open, unlike commandDeleteFile,
// which closes it.
void TestFileCommands::deleteFromTabKeepsTable()
{
    const QString file = writeTable(QStringLiteral("del.csv"));
    QVERIFY(window->openFiles({file}));
    TableView* table = access(*window).current_table_view();
    BoxAnswers boxes;
    boxes.script << QStringLiteral("&Delete");

    // Emitted on the tab bar's behalf, so the connection to the window is tested as well.
    emit access(*window).current_tab_bar()->deleteFileCommandSignal(file);
    QCOMPARE(boxes.texts.size(), 1);
    QCOMPARE(boxes.buttons[0], (QStringList {QStringLiteral("&Delete"), QStringLiteral("Do&n't Delete")}));
    // The default is the button that keeps the file, so a stray Enter deletes nothing.
    QCOMPARE(boxes.defaults[0], QStringLiteral("Do&n't Delete"));
    QVERIFY(!QFile::exists(file));
    QCOMPARE(access(*window).current_table_view(), table);
    QCOMPARE(access(*window).delete_filepath(), file);
}

void TestFileCommands::deleteFromMenuClosesTable()
{
    const QString keep = writeTable(QStringLiteral("keep.csv"));
    // The characters &, < and > would be read as markup in a rich text box, so the question must
    // show them escaped.
    const QString file = writeTable(QStringLiteral("a&b <c>.csv"));
    QVERIFY(window->openFiles({keep}));
    QVERIFY(window->openFiles({file}));
    QPointer<TableView> table = access(*window).current_table_view();
    // An unsaved change would usually bring up the save question. Here the delete question has to
    // be the only one.
    editCell(table, 0, 0, QStringLiteral("unsaved"));
    window->addFilepathToRecentFilepaths(file);
    // Recent paths are stored in a normalized form, so both lookups convert the path first.
    // Without this check the last line would also pass if the entry had never been added.
    QVERIFY(access(*window).recent_filepaths().contains(normalizeRecentFilepath(file)));
    BoxAnswers boxes;
    boxes.script << QStringLiteral("&Delete");

    QVERIFY(window->commandDeleteFile());
    // One question, the path shown as typed.
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY(boxes.texts[0].contains(QStringLiteral("a&amp;b &lt;c&gt;.csv?")));
    QVERIFY(!QFile::exists(file));
    QVERIFY(table.isNull());
    QCOMPARE(access(*window).current_table_view()->getModel()->getTableName(), QStringLiteral("keep.csv"));
    QVERIFY(!access(*window).recent_filepaths().contains(normalizeRecentFilepath(file)));
}

void TestFileCommands::deleteFailureKeepsTable()
{
    const QString file = writeTable(QStringLiteral("stays.csv"));
    QVERIFY(window->openFiles({file}));
    TableView* table = access(*window).current_table_view();
    editCell(table, 0, 0, QStringLiteral("unsaved"));
    QStringList removed;
    // Replaces the actual removal with one that notes the path and reports failure, so the file
    // stays on disk.
    window->setFileRemover([&](QString const& path) {
        removed << path;
        return false;
    });
    BoxAnswers boxes;
    // The first answer agrees to the deletion, the empty one goes to the box that reports the
    // failure.
    boxes.script << QStringLiteral("&Delete") << QString();

    QVERIFY(!window->commandDeleteFile());
    QCOMPARE(removed, QStringList {file});
    QCOMPARE(boxes.texts.size(), 2);
    QVERIFY(boxes.texts[1].contains(QStringLiteral("could not be deleted")));
    QCOMPARE(access(*window).current_table_view(), table);
    // The edit survives only if the table is kept until the removal has succeeded.
    QCOMPARE(cellText(table, 0, 0), QStringLiteral("unsaved"));
    QVERIFY(QFile::exists(file));
}

// Three ways to refuse: the button itself, Enter on the default button, and leaving the box with
// no button.
void TestFileCommands::deleteDeclined_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("Don't Delete") << "Do&n't Delete";
    QTest::newRow("Enter (default button)") << "default";
    QTest::newRow("Escape") << "";
}

void TestFileCommands::deleteDeclined()
{
    QFETCH(QString, answer);
    const QString file = writeTable(QStringLiteral("safe.csv"));
    QVERIFY(window->openFiles({file}));
    TableView* table = access(*window).current_table_view();
    MsgBox::setAnswerer([&](MsgBox& box) -> QAbstractButton* {
        if (answer == QStringLiteral("default"))
            return box.defaultButton();
        // A null button stands for Escape: no button was chosen, which must count as a refusal.
        return answer.isEmpty() ? nullptr : box.buttonWithText(answer);
    });
    QVERIFY(!window->commandDeleteFile());
    QVERIFY(QFile::exists(file));
    QCOMPARE(access(*window).current_table_view(), table);
}

void TestFileCommands::deleteUntitledAsksNothing()
{
    BoxAnswers boxes;
    // There is no file to delete, so the command returns false without a question and the table
    // stays open.
    QVERIFY(!window->commandDeleteFile());
    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(access(*window).current_pane_view()->getNumTables(), 1);
}

// The tab of a file that vanished closes that table, not an untitled one.
void TestFileCommands::closeVanishedFileByPath()
{
    const QString file = writeTable(QStringLiteral("vanishing.csv"));
    QVERIFY(window->openFiles({file}));
    QPointer<TableView> table = access(*window).current_table_view();
    // Makes an untitled table current. Closing must go by the tab's path and not fall back on this
    // one.
    QVERIFY(window->commandNewFile());
    TableView* untitled = access(*window).current_table_view();
    // Removed behind the window's back, so the path has to be matched without the file being
    // there.
    QVERIFY(QFile::remove(file));

    emit access(*window).current_tab_bar()->closeFileCommandSignal(file);
    QVERIFY(table.isNull());
    QCOMPARE(access(*window).current_pane_view()->getTableViews(), std::vector<TableView*> {untitled});
}

// A folder is used as it is, a file gives way to the folder it lies in, and an empty value stands
// for the current table's file. All three end at "sub".
void TestFileCommands::terminalFolder_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("folder");
    QTest::newRow("folder") << "sub"
                            << "sub";
    QTest::newRow("file") << "sub/t.csv"
                          << "sub";
    QTest::newRow("current table") << ""
                                   << "sub";
}

void TestFileCommands::terminalFolder()
{
    QFETCH(QString, given);
    QFETCH(QString, folder);
    const QString file = writeTable(QStringLiteral("sub/t.csv"));
    QVERIFY(window->openFiles({file}));
    QSignalSpy spy(window.data(), &MainWindow::openTerminalToFilesDirectorySignal);
    // The empty case is passed as a null string. Joined to the folder it would name the temporary
    // folder and not the current table.
    QVERIFY(window->commandOpenTerminalToFilesDirectory(given.isEmpty() ? QString() : dir->filePath(given)));
    QCOMPARE(spy.size(), 1);
    // The window only announces the folder through its signal, so the test needs no terminal.
    QCOMPARE(spy[0][0].toString(), QFileInfo(dir->filePath(folder)).absoluteFilePath());
}

void TestFileCommands::showInFileSystem()
{
    const QString file = writeTable(QStringLiteral("shown.csv"));
    const QString not_open = writeTable(QStringLiteral("not open.csv"));
    QVERIFY(window->openFiles({file}));
    QSignalSpy spy(window.data(), &MainWindow::showFileInFileSystemSignal);
    // The file exists on disk, but no table shows it, so the command returns false and sends no
    // signal.
    QVERIFY(!window->commandShowFileInFileSystem(not_open));
    QCOMPARE(spy.size(), 0);
    QVERIFY(window->commandShowFileInFileSystem());
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy[0][0].toString(), QFileInfo(file).absoluteFilePath());
    // A folder is passed on unchanged: this relative path is neither resolved nor looked up among
    // the open tables.
    QVERIFY(window->commandRevealFolderInFileSystem(QStringLiteral("some/folder")));
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy[1][0].toString(), QStringLiteral("some/folder"));
}

void TestFileCommands::invalidEditor()
{
    QVERIFY(window->openFiles({writeTable(QStringLiteral("t.csv"))}));
    // A path at which no program exists.
    window->settings.settings_by_type.at(SettingType::TEXT_EDITOR)->value = dir->filePath(QStringLiteral("no editor"));
    BoxAnswers boxes;
    // Returns true although no editor started. The user learns of it from the message box.
    QVERIFY(window->commandOpenFileInTextEditor());
    QCOMPARE(boxes.texts, QStringList {QStringLiteral("Invalid editor path.")});
}

// A program and one argument, never a shell: a name starting with "-" is
// passed as an absolute path.
void TestFileCommands::editorGetsOneAbsolutePath()
{
    // A leading dash could be taken for an option, and a shell would split the name at the space
    // and expand the $(y).
    const QString file = writeTable(QStringLiteral("-x $(y).csv"));
    const QString record = dir->filePath(QStringLiteral("arguments.txt"));
    const QString script = dir->filePath(QStringLiteral("editor.sh"));
    QVERIFY(writeFile(script,
                      QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '%1.part'\nmv '%1.part' '%1'\n")
                          .arg(record)
                          .toUtf8()));
    // The script is started as a program, so it needs the permission to execute.
    QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(window->openFiles({file}));
    window->settings.settings_by_type.at(SettingType::TEXT_EDITOR)->value = script;
    BoxAnswers boxes;

    QVERIFY(window->commandOpenFileInTextEditor());
    // The editor runs as a process of its own, so its record is waited for, up to ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10'000);
    // The "1" is the argument count: the whole name arrived as one argument, with its folder in
    // front of the dash.
    QCOMPARE(readFile(record), "1\n" + QFileInfo(file).absoluteFilePath().toUtf8() + '\n');
    QVERIFY(boxes.texts.isEmpty());
}

// Each disk command remembers its target for its prompt chain: a given path
// as it is, else the current table's file; nothing without a file.
void TestFileCommands::diskCommandsRecordTheirPath()
{
    const QString file = writeTable(QStringLiteral("t.csv"));
    QVERIFY(window->openFiles({file}));
    QVERIFY(window->commandRenameFile());
    QCOMPARE(access(*window).rename_filepath(), file);
    // Recorded just as given, though it is relative and no such file is open.
    QVERIFY(window->commandDuplicateFile(QStringLiteral("other.csv")));
    QCOMPARE(access(*window).duplicate_filepath(), QStringLiteral("other.csv"));
    QVERIFY(window->commandRenameFolder(dir->path()));
    QCOMPARE(access(*window).rename_folderpath(), dir->path());
    // An empty folder path would name the working folder.
    QVERIFY(!window->commandRenameFolder());
    // The folder recorded by the call before must be gone, otherwise a later answer could rename
    // it.
    QVERIFY(access(*window).rename_folderpath().isEmpty());

    // An untitled table is now current, so there is no file for the commands to fall back on.
    QVERIFY(window->commandNewFile());
    QVERIFY(!window->commandRenameFile());
    QVERIFY(!window->commandDuplicateFile());
}

// "Do&n't Overwrite" asks for another folder for the same file, not for the
// current table's.
void TestFileCommands::moveFromTabMovesThatFile()
{
    const QString a = writeTable(QStringLiteral("a.csv"));
    const QString b = writeTable(QStringLiteral("b.csv"));
    // Already holds a file of the same name with other content, so a move into T1 brings up the
    // overwrite question.
    const QString clash = writeTable(QStringLiteral("T1/a.csv"), "other\n");
    const QString t2 = dir->filePath(QStringLiteral("T2"));
    QVERIFY(QDir().mkpath(t2));
    QVERIFY(window->openFiles({a}));
    QVERIFY(window->openFiles({b}));
    // b.csv is current while a.csv is moved, so a mix-up of the two would show.
    QCOMPARE(filepathOf(access(*window).current_table_view()), b);
    DialogAnswers dialogs;
    // Two folder dialogs are expected: T1 first, which clashes, then T2 after the refusal.
    dialogs.paths << QFileInfo(clash).absolutePath() << t2;
    BoxAnswers boxes;
    boxes.script << QStringLiteral("Do&n't Overwrite");

    QVERIFY(window->commandMoveFile(a));
    QCOMPARE(access(*window).move_filepath(), a);
    QCOMPARE(dialogs.requests.size(), 2);
    QCOMPARE(boxes.texts, QStringList {QStringLiteral("A file already exists there. Do you want to overwrite it?")});
    QVERIFY(!QFile::exists(a));
    // a.csv ended up in the second folder. The checks around it show that it left its old place,
    // b.csv didn't move, and the clashing file kept its bytes.
    QVERIFY(QFile::exists(QDir(t2).filePath(QStringLiteral("a.csv"))));
    QVERIFY(QFile::exists(b));
    QCOMPARE(readFile(clash), QByteArray("other\n"));
}

// A reload command and its save counterpart pose the same title, so the title alone doesn't tell
// the two apart.
void TestFileCommands::formatPromptsArePosed_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QString>("title");
    QTest::newRow("reload with delimiter") << QByteArray("commandReloadFileWithDelimiter") << "Set Delimiter:";
    QTest::newRow("reload with encoding") << QByteArray("commandReloadFileWithEncoding") << "Set Encoding:";
    QTest::newRow("reload with parsing standard")
        << QByteArray("commandReloadFileWithParsingStandard") << "Select a Parsing Option:";
    QTest::newRow("save delimiter") << QByteArray("commandSetDelimiterForFileSave") << "Set Delimiter:";
    QTest::newRow("save line ending") << QByteArray("commandSetLineEndingForFileSave") << "Set Line Ending:";
    QTest::newRow("save encoding") << QByteArray("commandSetEncodingForFileSave") << "Set Encoding:";
    QTest::newRow("save parsing standard")
        << QByteArray("commandSetParsingStandardForFileSave") << "Select a Parsing Option:";
}

// The slot poses the first step and returns; with a path of no open table
// it poses nothing.
void TestFileCommands::formatPromptsArePosed()
{
    QFETCH(QByteArray, slot);
    QFETCH(QString, title);
    const QString file = writeTable(QStringLiteral("t.csv"));
    QVERIFY(window->openFiles({file}));
    // Starts as true, so the false checked below must have come from the slot.
    bool result = true;
    // The direct connection runs the slot within this call, which is needed to have its return
    // value in result afterwards.
    QVERIFY(QMetaObject::invokeMethod(window, slot.constData(), Qt::DirectConnection, Q_RETURN_ARG(bool, result),
                                      Q_ARG(QString, dir->filePath(QStringLiteral("other.csv")))));
    QVERIFY(!result);
    QVERIFY(!access(*window).launcher());
    QVERIFY(QMetaObject::invokeMethod(window, slot.constData(), Qt::DirectConnection, Q_RETURN_ARG(bool, result),
                                      Q_ARG(QString, file)));
    QVERIFY(result);
    QVERIFY(access(*window).launcher());
    QCOMPARE(access(*window).launcher()->getTitleLabel()->text(), title);
    // Posing the step must not touch the file. That is left to the answer.
    QCOMPARE(readFile(file), QByteArray("a,b\n1,2\n"));

    // Puts the open step away, so the launcher found next was opened by the encodings command.
    window->closeLauncher();
    QVERIFY(window->commandListCharacterEncodings());
    QVERIFY(access(*window).launcher());
    QCOMPARE(access(*window).launcher()->getTitleLabel()->text(), QStringLiteral("Character Encodings:"));
}

// The include that follows brings in the meta-object code for the class, which is needed because
// it is declared in this source file.
QTEST_MAIN(TestFileCommands)
#include "tst_filecommands.moc"
