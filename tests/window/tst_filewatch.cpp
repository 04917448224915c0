#include <algorithm>
#include <cstdio>

#include <QtCore/QFileSystemWatcher>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QUndoStack>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>

#include "findreplacequery.h"
#include "paneview.h"
#include "savetestutil.h"
#include "userinputhold.h"
#include "windowtestaccess.h"
#include "windowtestutil.h"

using namespace SaveTest;

// Files of open tables changed by other programs, with the window's real
// file watcher on a temporary folder and shortened waits.
class TestFileWatch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { useTestAppData(); }
    void init();
    void cleanup();

    void burstOfNotificationsIsHandledOnce();
    void ownSaveCausesNoReaction();
    void refreshReloadsCleanTable();
    void refreshRetainsSortAndFilters();
    void reloadKeepsTheKeyboardFocus_data();
    void reloadKeepsTheKeyboardFocus();
    void unsavedEditsAreAskedAbout_data();
    void unsavedEditsAreAskedAbout();
    void typedCellTextIsAnUnsavedChange_data();
    void typedCellTextIsAnUnsavedChange();
    void outsideChangeWaitsForARunningStep_data();
    void outsideChangeWaitsForARunningStep();
    void outsideChangeWaitsForAStepOfAnotherTable();
    void askThenDontReload();
    void questionWaitsForAnOpenDialog_data();
    void questionWaitsForAnOpenDialog();
    void closeQuestionComesAloneBeforeTheOutsideChange();
    void ignoreDropsAtOnce();
    void closingOrRenamingStopsTheHandling_data();
    void closingOrRenamingStopsTheHandling();
    void restoredTimeAndSizeIsNoChange();
    void replacedWithSameTimeAndSizeReloads_data();
    void replacedWithSameTimeAndSizeReloads();
    void fileReplacedByRenameStaysWatched();
    void deletedFileKeepsItsTable();
    void readOnlyTableReloads();
    void failedReloadEndsAndTheNextChangeReloads();
    void saveRightAfterOutsideChangeAsks_data();
    void saveRightAfterOutsideChangeAsks();
    void saveAfterEditRightAfterOutsideChangeAsks_data();
    void saveAfterEditRightAfterOutsideChangeAsks();

private:
    QString path(QString const& name) const { return dir->filePath(name); }
    TableView* open(QByteArray const& bytes, bool read_only = false);
    // Opens the file as it stands.
    TableView* openAsItIs(bool read_only = false);
    // Sets the file's time an hour back, as for a file written long before.
    void ageFile(QString const& filepath);
    void setBehavior(RefreshBehavior behavior)
    {
        window->settings.setValue(SettingType::FILE_CHANGED_EXTERNALLY_BEHAVIOR, int(behavior));
    }
    // Writes the file as another program would, with a modification time
    // that differs from the recorded one even within the same second.
    void changeOutside(QByteArray const& bytes, int seconds_ahead = 10);
    // Lets every handling that could still be scheduled run.
    void settle() { QTest::qWait(timings_total_ms); }
    // Shows the window, active, and gives table the keyboard focus; false
    // where the platform does not activate windows.
    bool showWithFocusIn(TableView* table)
    {
        window->resize(800, 600);
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.data()))
            return false;
        table->setFocus(Qt::OtherFocusReason);
        return true;
    }

    std::unique_ptr<QTemporaryDir> dir;
    QPointer<MainWindow> window;
    QString file;
    int timings_total_ms = 0;
};

void TestFileWatch::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    window = new MainWindow;
    setExtensions(*window);
    access(*window).file_watch_timings().handling_delay_ms = 40;
    access(*window).file_watch_timings().internal_change_cooldown_ms = 250;
    access(*window).file_watch_timings().saved_list_reset_delay_ms = 60;
    timings_total_ms = 700;
    file = path(QStringLiteral("a.csv"));
}

void TestFileWatch::cleanup()
{
    delete window.data();
    dir.reset();
}

TableView* TestFileWatch::open(QByteArray const& bytes, bool read_only)
{
    if (!writeFile(file, bytes))
        return nullptr;
    return openAsItIs(read_only);
}

void TestFileWatch::ageFile(QString const& filepath)
{
    QFile touch(filepath);
    QVERIFY(touch.open(QIODevice::ReadWrite));
    QVERIFY(touch.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
}

TableView* TestFileWatch::openAsItIs(bool read_only)
{
    if (read_only) {
        ExtensionData csv(QStringLiteral("csv"), QStringLiteral(","), QStringLiteral(","));
        TableView* table = window->addTableEditorFromFile(file, true, csv);
        window->setActiveTable(table);
        return table;
    }
    return window->openFiles({file}) ? access(*window).current_table_view() : nullptr;
}

void TestFileWatch::changeOutside(QByteArray const& bytes, int seconds_ahead)
{
    QVERIFY(writeFile(file, bytes));
    QFile touch(file);
    QVERIFY(touch.open(QIODevice::ReadWrite));
    QVERIFY(
        touch.setFileTime(QDateTime::currentDateTimeUtc().addSecs(seconds_ahead), QFileDevice::FileModificationTime));
}

void TestFileWatch::burstOfNotificationsIsHandledOnce()
{
    TableView* table = open("a\n");
    QVERIFY(table);
    setBehavior(RefreshBehavior::ASK);
    // The burst lasts longer than one handling delay, but each notice comes
    // well within the delay of the one before: a handling of any earlier
    // notice would come due in the middle of the burst and find an earlier
    // content than the last.
    int const delay_ms = 500;
    int const gap_ms = 100;
    int const writes = 7;
    access(*window).file_watch_timings().handling_delay_ms = delay_ms;
    BoxAnswers boxes;
    boxes.script << QStringLiteral("&Reload") << QStringLiteral("&Reload");
    QByteArrayList asked_contents;
    boxes.on_ask = [&] { asked_contents << readFile(file); };
    QElapsedTimer burst;
    burst.start();
    qint64 last_notice_ms = 0;
    qint64 longest_gap_ms = 0;
    for (int write = 1; write <= writes; ++write) {
        if (write > 1)
            QTest::qWait(gap_ms);
        changeOutside("b" + QByteArray::number(write) + "\n");
        window->onFileChanged(file);
        longest_gap_ms = std::max(longest_gap_ms, burst.elapsed() - last_notice_ms);
        last_notice_ms = burst.elapsed();
    }
    if (longest_gap_ms >= delay_ms)
        QSKIP("the machine stalled for longer than the handling delay: the notices made no burst");
    QTRY_COMPARE_WITH_TIMEOUT(cellText(table, 0, 0), QStringLiteral("b7"), 10000);
    settle();
    QTest::qWait(delay_ms);
    QCOMPARE(asked_contents, (QByteArrayList {"b7\n"}));
    QCOMPARE(cellText(table, 0, 0), QStringLiteral("b7"));
    QCOMPARE(boxes.texts.size(), 1);
    QCOMPARE(boxes.texts[0], QStringLiteral("This file has been changed externally.\n\nWould you like to reload it?"));
    QStringList buttons = boxes.buttons[0];
    buttons.sort();
    QCOMPARE(buttons, (QStringList {"&Reload", "Do&n't Reload"}));
    QCOMPARE(boxes.defaults[0], QStringLiteral("&Reload"));
}

void TestFileWatch::ownSaveCausesNoReaction()
{
    TableView* table = open("a,1\n");
    QVERIFY(table);
    setBehavior(RefreshBehavior::ASK);
    BoxAnswers boxes;
    editCell(table, 0, 1, QStringLiteral("2"));
    QSignalSpy changes(access(*window).file_watcher(), &QFileSystemWatcher::fileChanged);
    QVERIFY(window->saveFile(table));
    QCOMPARE(readFile(file), QByteArray("a,2\n"));
    // The watcher reports the save (when it reports at all) ...
    changes.wait(1000);
    // ... and the handling waits out the cooldown, then finds the file as
    // the save left it.
    settle();
    QCOMPARE(boxes.texts, QStringList());
    QCOMPARE(cellText(table, 0, 1), QStringLiteral("2"));
    QTRY_VERIFY(access(*window).file_watcher()->files().contains(file));
    QVERIFY(!window->hasWatchedFileStateChanged(file));
}

void TestFileWatch::refreshReloadsCleanTable()
{
    QByteArray rows;
    for (int row = 0; row < 300; ++row)
        rows += QByteArray::number(row) + ",x\n";
    TableView* table = open(rows);
    QVERIFY(table);
    window->resize(800, 600);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.data()));
    QTRY_VERIFY(table->verticalScrollBar()->maximum() > 50);
    table->verticalScrollBar()->setValue(40);
    setBehavior(RefreshBehavior::REFRESH);
    BoxAnswers boxes;
    changeOutside("changed,x\n" + rows);
    QTRY_COMPARE_WITH_TIMEOUT(cellText(table, 0, 0), QStringLiteral("changed"), 10000);
    QCOMPARE(boxes.texts, QStringList());
    QTRY_COMPARE(table->verticalScrollBar()->value(), 40);
    QVERIFY(table->getUndoStack()->isClean());
    QCOMPARE(table->getUndoStack()->count(), 0);
}

void TestFileWatch::refreshRetainsSortAndFilters()
{
    TableView* table = open("k,v\n1,a\n2,b\n3,a\n");
    QVERIFY(table);
    window->settings.setValue(SettingType::RETAIN_SORT_AND_FILTERS_ON_REFRESH, true);
    setBehavior(RefreshBehavior::REFRESH);
    FilterData filter;
    filter.range = Range(1, RangeType::COLUMN, RangeIndexType::RAW);
    filter.filter_string = QStringLiteral("a");
    table->getModel()->setAndApplyFilterList({filter});
    int const shown_before = table->getModel()->rowCountModel();
    QVERIFY(shown_before < table->getModel()->rowCountRaw());

    // Another table's load must not take this file's filters.
    TableView* other = nullptr;
    {
        const QString other_file = path(QStringLiteral("other.csv"));
        QVERIFY(writeFile(other_file, "k,v\n1,b\n"));
        QVERIFY(window->openFiles({other_file}));
        other = access(*window).current_table_view();
    }
    changeOutside("k,v\n1,a\n2,b\n3,a\n4,a\n5,b\n");
    QTRY_COMPARE_WITH_TIMEOUT(table->getModel()->rowCountRaw(), 6, 10000);
    QTRY_COMPARE(table->getModel()->filter_list.size(), size_t(1));
    // The reloaded table shows what the same filter shows on it.
    int const shown_after = table->getModel()->rowCountModel();
    QVERIFY(shown_after < table->getModel()->rowCountRaw());
    table->getModel()->setAndApplyFilterList({filter});
    QCOMPARE(shown_after, table->getModel()->rowCountModel());
    QVERIFY(other->getModel()->filter_list.empty());
}

void TestFileWatch::reloadKeepsTheKeyboardFocus_data()
{
    QTest::addColumn<bool>("unsaved");
    QTest::newRow("clean table") << false;
    QTest::newRow("unsaved edit, reloaded") << true;
}

// The keys typed after a reload reach the table that had the focus before
// it: the table is hidden while the file loads, which sends the focus on.
void TestFileWatch::reloadKeepsTheKeyboardFocus()
{
    QFETCH(bool, unsaved);
    TableView* table = open("x,y\n1,2\n");
    QVERIFY(table);
    if (!showWithFocusIn(table))
        QSKIP("the platform does not activate windows");
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(table));
    setBehavior(RefreshBehavior::REFRESH);
    BoxAnswers boxes;
    if (unsaved) {
        editCell(table, 0, 1, QStringLiteral("mine"));
        boxes.script << QStringLiteral("&Reload");
    }
    changeOutside("x,y\n3,4\n");
    QTRY_COMPARE_WITH_TIMEOUT(cellText(table, 1, 0), QStringLiteral("3"), 10000);
    QTRY_VERIFY(!table->isLoading());
    QCOMPARE(boxes.texts.size(), unsaved ? 1 : 0);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(table));

    // As the user types them: to the window, which hands them to its focus.
    QWindow* handle = window->windowHandle();
    QTest::keyClick(handle, Qt::Key_Down);
    QTest::keyClick(handle, Qt::Key_9);
    QTest::keyClick(handle, Qt::Key_Return);
    QTRY_COMPARE(cellText(table, 1, 0), QStringLiteral("9"));
    QTest::keyClick(handle, Qt::Key_S, Qt::ControlModifier);
    QTRY_COMPARE(readFile(file), QByteArray("x,y\n9,4\n"));
}

void TestFileWatch::unsavedEditsAreAskedAbout_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("reload") << "&Reload";
    QTest::newRow("ignore") << "&Ignore";
}

void TestFileWatch::unsavedEditsAreAskedAbout()
{
    QFETCH(QString, answer);
    TableView* table = open("a,1\n");
    QVERIFY(table);
    setBehavior(RefreshBehavior::REFRESH);
    editCell(table, 0, 1, QStringLiteral("edited"));
    BoxAnswers boxes;
    boxes.script << answer;
    changeOutside("b,2\n");
    QTRY_COMPARE(boxes.texts.size(), 1);
    QCOMPARE(boxes.texts[0],
             QStringLiteral("This file has been changed externally, but you have unsaved changes.\n\n"
                            "Would you like to reload the file or ignore the external changes?"));
    QStringList buttons = boxes.buttons[0];
    buttons.sort();
    QCOMPARE(buttons, (QStringList {"&Ignore", "&Reload"}));
    if (answer == QStringLiteral("&Reload")) {
        QTRY_COMPARE_WITH_TIMEOUT(cellText(table, 0, 0), QStringLiteral("b"), 10000);
        // Undoing an edit of the old content onto the new is impossible.
        QTRY_COMPARE(table->getUndoStack()->count(), 0);
    } else {
        settle();
        QCOMPARE(cellText(table, 0, 1), QStringLiteral("edited"));
        QVERIFY(!window->hasWatchedFileStateChanged(file));
        QCOMPARE(boxes.texts.size(), 1);
    }
}

void TestFileWatch::typedCellTextIsAnUnsavedChange_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("committed");
    // Empty: no question is expected.
    QTest::addColumn<QString>("answer");
    QTest::newRow("editor open, ignore") << "97531" << false << "&Ignore";
    QTest::newRow("editor open, reload") << "97531" << false << "&Reload";
    QTest::newRow("editor just closed, ignore") << "97531" << true << "&Ignore";
    QTest::newRow("editor open, the cell's own text") << "1" << false << "";
}

// Text typed into a cell and not yet committed is an unsaved change: an
// outside change asks before a reload drops it, and keeping the table keeps
// the editor open with its text, which Return and Ctrl+S then commit and
// save. The question takes the focus from the editor, as its box would.
void TestFileWatch::typedCellTextIsAnUnsavedChange()
{
    QFETCH(QString, typed);
    QFETCH(bool, committed);
    QFETCH(QString, answer);
    TableView* table = open("x,y\n1,2\n");
    QVERIFY(table);
    if (!showWithFocusIn(table))
        QSKIP("the platform does not activate windows");
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(table));
    setBehavior(RefreshBehavior::REFRESH);
    QWindow* handle = window->windowHandle();
    QTest::keyClick(handle, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(handle, Qt::Key_Down);
    for (QChar const c : typed)
        QTest::keyClick(handle, c.toLatin1());
    QPointer<QLineEdit> const editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    QCOMPARE(editor->text(), typed);
    if (committed)
        QTest::keyClick(handle, Qt::Key_Return);

    QStringList asked;
    MsgBox::setAnswerer([&](MsgBox& box) -> QAbstractButton* {
        asked << box.text();
        // Shown over the window, the box takes the focus from the editor.
        if (QWidget* focus = QApplication::focusWidget()) {
            QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
            QApplication::sendEvent(focus, &out);
        }
        return box.buttonWithText(answer);
    });
    auto const answered = qScopeGuard([] { MsgBox::setAnswerer({}); });
    changeOutside("x,y\n3,4\n");
    window->onFileChanged(file);
    if (answer.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(cellText(table, 1, 0), QStringLiteral("3"), 10000);
        QTRY_VERIFY(!table->isLoading());
        QCOMPARE(asked, QStringList());
        QVERIFY(!table->isEditInProgress());
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, 10000);
    QCOMPARE(asked[0],
             QStringLiteral("This file has been changed externally, but you have unsaved changes.\n\n"
                            "Would you like to reload the file or ignore the external changes?"));
    if (answer == QStringLiteral("&Reload")) {
        QTRY_COMPARE_WITH_TIMEOUT(cellText(table, 1, 0), QStringLiteral("3"), 10000);
        QTRY_VERIFY(!table->isLoading());
        QVERIFY(!table->isEditInProgress());
        QCOMPARE(table->getUndoStack()->count(), 0);
        return;
    }
    settle();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(cellText(table, 1, 1), QStringLiteral("2"));
    if (!committed) {
        QVERIFY(table->isEditInProgress());
        QVERIFY(editor);
        QCOMPARE(editor->text(), typed);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(editor.data()));
        QTest::keyClick(handle, Qt::Key_Return);
    }
    QCOMPARE(cellText(table, 1, 0), typed);
    QTest::keyClick(handle, Qt::Key_S, Qt::ControlModifier);
    QTRY_COMPARE(readFile(file), "x,y\n" + typed.toLatin1() + ",2\n");
}

void TestFileWatch::outsideChangeWaitsForARunningStep_data()
{
    QTest::addColumn<QString>("step");
    // Whether the step leaves an unsaved change to ask about.
    QTest::addColumn<bool>("asks");
    QTest::newRow("sort") << "sort" << true;
    QTest::newRow("delete all") << "delete all" << true;
    QTest::newRow("read-only find") << "read-only find" << false;
}

// An outside change handled while a step of a large table waits for its job
// with the input held is handled after the step: the step ends on the rows
// it was made for, then the reload comes, after the question when the step
// left an unsaved change. The file now holds the same rows in reverse.
void TestFileWatch::outsideChangeWaitsForARunningStep()
{
    QFETCH(QString, step);
    QFETCH(bool, asks);
    int const rows = 50000;
    QByteArray csv;
    for (int row = 0; row < rows; ++row)
        csv += "r" + QByteArray::number(row) + "," + QByteArray::number((row * 7919) % rows) + "\n";
    QByteArrayList lines = csv.split('\n');
    lines.removeLast();
    std::reverse(lines.begin(), lines.end());
    QByteArray const reversed = lines.join('\n') + '\n';
    TableView* table = open(csv, step == QStringLiteral("read-only find"));
    QVERIFY(table);
    QTRY_VERIFY(!table->isLoading());
    QCOMPARE(table->getModel()->rowCountRaw(), rows);
    setBehavior(RefreshBehavior::REFRESH);
    // The reloaded table is compared as the file has it.
    window->settings.setValue(SettingType::RETAIN_SORT_AND_FILTERS_ON_REFRESH, false);
    BoxAnswers boxes;
    boxes.script << QStringLiteral("&Reload");

    // At the first turn of the step's wait.
    bool during = false;
    QTimer turn;
    turn.setSingleShot(true);
    connect(&turn, &QTimer::timeout, [&] {
        during = UserInputHold::isHolding();
        changeOutside(reversed);
        window->processExternalFileChange(file, access(*window).deferred_change_generations().value(file, 0));
    });
    turn.start(0);
    if (step == QStringLiteral("sort")) {
        Range key(0, 1, RangeIndexType::MODEL);
        table->getModel()->setSelection(key);
        table->sortRowsOrCols(Axis::VERTICAL, SortType::ASCENDING);
    } else if (step == QStringLiteral("delete all")) {
        table->selectEntireTable();
        table->deleteCells();
    } else {
        FindReplaceQuery query;
        query.mode = FindReplaceQuery::FIND_QUERY;
        query.find_text = QStringLiteral("r49999");
        query.whole_cell = true;
        table->getModel()->findNextMatch(query, false);
    }
    QVERIFY(during);
    QTRY_COMPARE_WITH_TIMEOUT(cellText(table, 0, 0), QStringLiteral("r49999"), 10000);
    QTRY_VERIFY(!table->isLoading());
    settle();
    QCOMPARE(boxes.texts.size(), asks ? 1 : 0);
    if (asks)
        QVERIFY(
            boxes.texts[0].startsWith(QStringLiteral("This file has been changed externally, but you have unsaved")));
    QCOMPARE(table->getModel()->rowCountRaw(), rows);
    for (int row : {0, 1, rows / 2, rows - 1}) {
        QCOMPARE(cellText(table, row, 0), QStringLiteral("r%1").arg(rows - 1 - row));
        QCOMPARE(cellText(table, row, 1), QString::number(((rows - 1 - row) * 7919) % rows));
    }
    QCOMPARE(table->getUndoStack()->count(), 0);
}

// A step of another table that waits for its job holds the input of every
// window: an outside change to this table's file, handled meanwhile, waits
// until the step is over, as the question it may ask would have to (it
// would come up within the step's wait and take its keys). The table then
// reloads.
void TestFileWatch::outsideChangeWaitsForAStepOfAnotherTable()
{
    int const rows = 50000;
    QByteArray csv;
    for (int row = 0; row < rows; ++row)
        csv += "r" + QByteArray::number(row) + "," + QByteArray::number((row * 7919) % rows) + "\n";
    TableView* table = open("a\n");
    QVERIFY(table);
    QString const other = path(QStringLiteral("large.csv"));
    QVERIFY(writeFile(other, csv));
    QVERIFY(window->openFiles({other}));
    TableView* busy = access(*window).current_table_view();
    QVERIFY(busy && busy != table);
    QTRY_VERIFY(!busy->isLoading());
    setBehavior(RefreshBehavior::REFRESH);

    // At the first turn of the other table's wait.
    bool during = false;
    QString seen;
    QTimer turn;
    turn.setSingleShot(true);
    connect(&turn, &QTimer::timeout, [&] {
        during = UserInputHold::isHolding() && busy->getModel()->isWorkerJobRunning()
            && !table->getModel()->isWorkerJobRunning();
        changeOutside("b\n");
        window->processExternalFileChange(file, access(*window).deferred_change_generations().value(file, 0));
        seen = cellText(table, 0, 0);
    });
    turn.start(0);
    Range key(0, 1, RangeIndexType::MODEL);
    busy->getModel()->setSelection(key);
    busy->sortRowsOrCols(Axis::VERTICAL, SortType::ASCENDING);
    QVERIFY(during);
    QCOMPARE(seen, QStringLiteral("a"));
    QTRY_COMPARE_WITH_TIMEOUT(cellText(table, 0, 0), QStringLiteral("b"), 10000);
    QCOMPARE(busy->getUndoStack()->count(), 1);
}

void TestFileWatch::askThenDontReload()
{
    TableView* table = open("a\n");
    QVERIFY(table);
    setBehavior(RefreshBehavior::ASK);
    BoxAnswers boxes;
    boxes.script << QStringLiteral("Do&n't Reload");
    changeOutside("b\n", 10);
    QTRY_COMPARE(boxes.texts.size(), 1);
    QCOMPARE(cellText(table, 0, 0), QStringLiteral("a"));
    QVERIFY(!window->hasWatchedFileStateChanged(file));
    settle();
    QCOMPARE(boxes.texts.size(), 1);

    // The next different version asks again, and says what reloading loses.
    editCell(table, 0, 0, QStringLiteral("mine"));
    boxes.script << QStringLiteral("&Reload");
    changeOutside("c\n", 20);
    QTRY_COMPARE(boxes.texts.size(), 2);
    QVERIFY(boxes.texts[1].contains(QStringLiteral("unsaved changes will be lost")));
    QTRY_COMPARE_WITH_TIMEOUT(cellText(table, 0, 0), QStringLiteral("c"), 10000);
    QTRY_COMPARE(table->getUndoStack()->count(), 0);
}

void TestFileWatch::questionWaitsForAnOpenDialog_data()
{
    QTest::addColumn<int>("modality");
    QTest::addColumn<bool>("own");
    QTest::newRow("window-modal dialog of the window") << int(Qt::WindowModal) << true;
    QTest::newRow("application-modal dialog of the window") << int(Qt::ApplicationModal) << true;
    QTest::newRow("application-modal box without parent") << int(Qt::ApplicationModal) << false;
}

// While a dialog stands over the window, a question about an outside change
// would come on top of it and take the keys meant for the dialog: it waits
// until the dialog closes.
void TestFileWatch::questionWaitsForAnOpenDialog()
{
    QFETCH(int, modality);
    QFETCH(bool, own);
    TableView* table = open("a\n");
    QVERIFY(table);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.data()));
    setBehavior(RefreshBehavior::ASK);
    BoxAnswers boxes;
    boxes.script << QStringLiteral("&Reload");
    QDialog dialog(own ? window.data() : nullptr);
    dialog.setWindowModality(Qt::WindowModality(modality));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    changeOutside("b\n");
    window->onFileChanged(file);
    settle();
    QCOMPARE(boxes.texts, QStringList());
    QCOMPARE(cellText(table, 0, 0), QStringLiteral("a"));
    dialog.hide();
    QTRY_COMPARE(boxes.texts.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(cellText(table, 0, 0), QStringLiteral("b"), 10000);
    settle();
    QCOMPARE(boxes.texts.size(), 1);
}

// Ctrl+W on an edited table while an outside change waits for its handling:
// the save question stands alone, and the outside change is asked about
// only after it, by the save.
void TestFileWatch::closeQuestionComesAloneBeforeTheOutsideChange()
{
    TableView* table = open("x,y\n1,2\n");
    QVERIFY(table);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.data()));
    setBehavior(RefreshBehavior::REFRESH);
    editCell(table, 1, 0, QStringLiteral("9"));
    QStringList asked;
    int open_boxes = 0;
    int most_open = 0;
    MsgBox::setAnswerer([&](MsgBox& box) -> QAbstractButton* {
        asked << box.text();
        most_open = std::max(most_open, ++open_boxes);
        QAbstractButton* answer = nullptr;
        if (box.buttonWithText(QStringLiteral("&Save"))) {
            // The user reads the question while the change is handled.
            box.setWindowModality(Qt::ApplicationModal);
            box.show();
            settle();
            box.hide();
            answer = box.buttonWithText(QStringLiteral("&Save"));
        } else {
            answer = box.buttonWithText(QStringLiteral("&Ignore"));
        }
        --open_boxes;
        return answer;
    });
    changeOutside("x,y\nOUTSIDE,CHANGE\n");
    window->onFileChanged(file);
    bool const closed = window->closeFile(table);
    MsgBox::setAnswerer({});
    QCOMPARE(most_open, 1);
    QCOMPARE(asked.size(), 2);
    QVERIFY(asked[0].contains(QStringLiteral("save changes")));
    QVERIFY(asked[1].startsWith(QStringLiteral("This file has been changed externally, but you have unsaved")));
    QVERIFY(closed);
    QCOMPARE(readFile(file), QByteArray("x,y\n9,2\n"));
}

void TestFileWatch::ignoreDropsAtOnce()
{
    TableView* table = open("a\n");
    QVERIFY(table);
    setBehavior(RefreshBehavior::ASK);
    BoxAnswers boxes;
    changeOutside("b\n");
    window->onFileChanged(file);
    // Scheduled, then the setting changes before it runs.
    setBehavior(RefreshBehavior::IGNORE);
    access(*window).deferred_change_generations().remove(file);
    window->onFileChanged(file);
    QVERIFY(!access(*window).deferred_change_generations().contains(file));
    settle();
    QCOMPARE(boxes.texts, QStringList());
    QCOMPARE(cellText(table, 0, 0), QStringLiteral("a"));
}

void TestFileWatch::closingOrRenamingStopsTheHandling_data()
{
    QTest::addColumn<bool>("rename");
    QTest::newRow("close") << false;
    QTest::newRow("rename") << true;
}

void TestFileWatch::closingOrRenamingStopsTheHandling()
{
    QFETCH(bool, rename);
    TableView* table = open("a\n");
    QVERIFY(table);
    setBehavior(RefreshBehavior::ASK);
    BoxAnswers boxes;
    changeOutside("b\n");
    window->deferExternalFileChange(file);
    if (rename) {
        QVERIFY(window->renameFile(file, path(QStringLiteral("b.csv"))));
        // Another file now has the old name; it is no table's.
        QVERIFY(writeFile(file, "c\n"));
    } else {
        QVERIFY(window->closeFile(table));
    }
    QVERIFY(!access(*window).deferred_change_generations().contains(file));
    settle();
    QCOMPARE(boxes.texts, QStringList());
}

void TestFileWatch::restoredTimeAndSizeIsNoChange()
{
    // A file last written long before it was read: its time and size are
    // all that tells it, as they are for a save.
    QVERIFY(writeFile(file, "a,1\n"));
    ageFile(file);
    TableView* table = openAsItIs();
    QVERIFY(table);
    setBehavior(RefreshBehavior::ASK);
    const QDateTime recorded = QFileInfo(file).fileTime(QFileDevice::FileModificationTime);
    BoxAnswers boxes;
    // Same size, then the old time put back.
    QVERIFY(writeFile(file, "b,2\n"));
    {
        QFile touch(file);
        QVERIFY(touch.open(QIODevice::ReadWrite));
        QVERIFY(touch.setFileTime(recorded, QFileDevice::FileModificationTime));
    }
    QVERIFY(!window->hasWatchedFileStateChanged(file));
    window->onFileChanged(file);
    settle();
    QCOMPARE(boxes.texts, QStringList());
    QCOMPARE(cellText(table, 0, 0), QStringLiteral("a"));
}

void TestFileWatch::replacedWithSameTimeAndSizeReloads_data()
{
    QTest::addColumn<bool>("old_file");
    // Read right after it was written, or long after: either way another
    // file now stands at the path.
    QTest::newRow("new file") << false;
    QTest::newRow("old file") << true;
}

// Another file renamed over the table's, with the same size and time: the
// inode tells it, as it does for a save.
void TestFileWatch::replacedWithSameTimeAndSizeReloads()
{
    QFETCH(bool, old_file);
    file = path(QStringLiteral("c.csv"));
    QVERIFY(writeFile(file, "a,b\n1,2\n"));
    if (old_file)
        ageFile(file);
    TableView* table = openAsItIs();
    QVERIFY(table);
    QVERIFY(table->getUndoStack()->isClean());
    setBehavior(RefreshBehavior::REFRESH);
    BoxAnswers boxes;
    const QString replacement = path(QStringLiteral("n"));
    QVERIFY(writeFile(replacement, "a,b\nM,2\n"));
    {
        QFile touch(replacement);
        QVERIFY(touch.open(QIODevice::ReadWrite));
        QVERIFY(touch.setFileTime(QFileInfo(file).fileTime(QFileDevice::FileModificationTime),
                                  QFileDevice::FileModificationTime));
    }
    QVERIFY(std::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(file).constData()) == 0);
    window->onFileChanged(file);
    QTRY_COMPARE_WITH_TIMEOUT(cellText(table, 1, 0), QStringLiteral("M"), 10000);
    QCOMPARE(boxes.texts, QStringList());
    settle();
    QCOMPARE(cellText(table, 1, 0), QStringLiteral("M"));
    QVERIFY(!window->hasWatchedFileStateChanged(file));
}

void TestFileWatch::fileReplacedByRenameStaysWatched()
{
    TableView* table = open("a\n");
    QVERIFY(table);
    setBehavior(RefreshBehavior::ASK);
    BoxAnswers boxes;
    boxes.script << QStringLiteral("Do&n't Reload") << QStringLiteral("Do&n't Reload");
    auto replace = [&](QByteArray const& bytes) {
        const QString temporary = path(QStringLiteral("a.csv.tmp"));
        QVERIFY(writeFile(temporary, bytes));
        QVERIFY(std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(file).constData()) == 0);
    };
    replace("bb\n");
    QTRY_COMPARE(boxes.texts.size(), 1);
    // Declined, and still watched: the next replacement is noticed.
    QTRY_VERIFY(access(*window).file_watcher()->files().contains(file));
    replace("ccc\n");
    QTRY_COMPARE(boxes.texts.size(), 2);
    QTRY_VERIFY(access(*window).file_watcher()->files().contains(file));
    QCOMPARE(cellText(table, 0, 0), QStringLiteral("a"));
}

void TestFileWatch::deletedFileKeepsItsTable()
{
    TableView* table = open("a,1\n");
    QVERIFY(table);
    editCell(table, 0, 1, QStringLiteral("mine"));
    setBehavior(RefreshBehavior::REFRESH);
    BoxAnswers boxes;
    QVERIFY(QFile::remove(file));
    QTRY_COMPARE(boxes.texts.size(), 1);
    QVERIFY(boxes.texts[0].contains(file));
    QCOMPARE(access(*window).current_pane_view()->getTableViews(), std::vector<TableView*> {table});
    QCOMPARE(cellText(table, 0, 1), QStringLiteral("mine"));
    QVERIFY(!table->getUndoStack()->isClean());
    settle();
    QCOMPARE(boxes.texts.size(), 1);

    // A clean table is kept as well, now unsaved; saving writes the file again.
    table->getUndoStack()->setClean();
    QVERIFY(window->saveFile(table));
    QCOMPARE(readFile(file), QByteArray("a,mine\n"));
    QTRY_VERIFY(access(*window).file_watcher()->files().contains(file));
    QVERIFY(QFile::remove(file));
    QTRY_COMPARE(boxes.texts.size(), 2);
    QVERIFY(!table->getUndoStack()->isClean());
}

void TestFileWatch::readOnlyTableReloads()
{
    TableView* table = open("a,1\nb,2\n", true);
    QVERIFY(table);
    QTRY_VERIFY(!table->isLoading());
    QVERIFY(table->isReadOnly());
    setBehavior(RefreshBehavior::REFRESH);
    BoxAnswers boxes;
    // Rewritten in place: the old index would read the new bytes at old
    // offsets.
    changeOutside("longer first,1\nz,9\nthird,3\n");
    QTRY_COMPARE_WITH_TIMEOUT(table->getModel()->rowCountRaw(), 3, 10000);
    QTRY_COMPARE(cellText(table, 0, 0), QStringLiteral("longer first"));
    QCOMPARE(cellText(table, 1, 0), QStringLiteral("z"));
    QCOMPARE(boxes.texts, QStringList());
    QVERIFY(table->isReadOnly());
}

void TestFileWatch::failedReloadEndsAndTheNextChangeReloads()
{
    TableView* table = open("a,1\n");
    QVERIFY(table);
    setBehavior(RefreshBehavior::REFRESH);
    BoxAnswers boxes;
    // A folder where the file was: it exists, and no load can read it. The
    // notifications are sent by hand, so that removal and creation are seen
    // as one change.
    access(*window).file_watcher()->removePath(file);
    QVERIFY(QFile::remove(file));
    QVERIFY(QDir().mkdir(file));
    window->onFileChanged(file);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 10000);
    QVERIFY(boxes.texts[0].contains(QStringLiteral("File failed to reload.")));
    QVERIFY(boxes.texts[0].contains(QStringLiteral("folder")));
    QVERIFY(!access(*window).reloading_filepaths().contains(file));
    QVERIFY(!table->isLoading());
    QCOMPARE(table->getUndoStack()->count(), 0);
    QCOMPARE(access(*window).current_pane_view()->getTableViews(), std::vector<TableView*> {table});

    // The file is back: the next change is handled, not waited on forever.
    QVERIFY(QDir().rmdir(file));
    changeOutside("b,2\n");
    window->onFileChanged(file);
    QTRY_COMPARE_WITH_TIMEOUT(cellText(table, 0, 0), QStringLiteral("b"), 10000);
    QVERIFY(!access(*window).reloading_filepaths().contains(file));
    QCOMPARE(boxes.texts.size(), 1);
}

void TestFileWatch::saveRightAfterOutsideChangeAsks_data()
{
    QTest::addColumn<int>("behavior");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("written");
    const QString refresh_question =
        QStringLiteral("This file has been changed externally, but you have unsaved changes.\n\n"
                       "Would you like to reload the file or ignore the external changes?");
    const QString ask_question = QStringLiteral("This file has been changed externally.\n\nWould you like to reload "
                                                "it?\n\nYour unsaved changes will be lost.");
    QTest::newRow("refresh, reload") << int(RefreshBehavior::REFRESH) << "&Reload" << refresh_question << false;
    QTest::newRow("refresh, ignore") << int(RefreshBehavior::REFRESH) << "&Ignore" << refresh_question << true;
    QTest::newRow("ask, reload") << int(RefreshBehavior::ASK) << "&Reload" << ask_question << false;
    QTest::newRow("ask, don't reload") << int(RefreshBehavior::ASK) << "Do&n't Reload" << ask_question << true;
    // The user chose not to hear of outside changes.
    QTest::newRow("ignore") << int(RefreshBehavior::IGNORE) << QString() << QString() << true;
}

// A save within the moment before the watcher reacts does not write over
// the outside change unasked: it poses the watcher's question first, and
// the watcher does not ask again.
void TestFileWatch::saveRightAfterOutsideChangeAsks()
{
    QFETCH(int, behavior);
    QFETCH(QString, answer);
    QFETCH(QString, question);
    QFETCH(bool, written);
    TableView* table = open("x,y\n1,2\n");
    QVERIFY(table);
    setBehavior(RefreshBehavior(behavior));
    editCell(table, 1, 0, QStringLiteral("9"));
    BoxAnswers boxes;
    boxes.script << answer;
    QVERIFY(writeFile(file, "x,y\nOUTSIDE,CHANGE\n"));
    QCOMPARE(window->saveFile(table), written);
    QCOMPARE(boxes.texts, question.isEmpty() ? QStringList() : QStringList {question});
    if (written) {
        QCOMPARE(readFile(file), QByteArray("x,y\n9,2\n"));
        QVERIFY(table->getUndoStack()->isClean());
    } else {
        QCOMPARE(readFile(file), QByteArray("x,y\nOUTSIDE,CHANGE\n"));
        QTRY_COMPARE_WITH_TIMEOUT(cellText(table, 1, 0), QStringLiteral("OUTSIDE"), 10000);
        QTRY_COMPARE(table->getUndoStack()->count(), 0);
    }
    settle();
    QCOMPARE(boxes.texts.size(), question.isEmpty() ? 0 : 1);
    QCOMPARE(readFile(file), written ? QByteArray("x,y\n9,2\n") : QByteArray("x,y\nOUTSIDE,CHANGE\n"));
}

void TestFileWatch::saveAfterEditRightAfterOutsideChangeAsks_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("reload") << "&Reload";
    QTest::newRow("ignore") << "&Ignore";
}

// The save after each edit meets the outside change as well: instead of a
// failure message, the same question.
void TestFileWatch::saveAfterEditRightAfterOutsideChangeAsks()
{
    QFETCH(QString, answer);
    TableView* table = open("x,y\n1,2\n");
    QVERIFY(table);
    setBehavior(RefreshBehavior::REFRESH);
    table->setSaveAfterEachEdit(true);
    BoxAnswers boxes;
    boxes.script << answer;
    QVERIFY(writeFile(file, "x,y\nOUTSIDE,CHANGE\n"));
    editCell(table, 1, 0, QStringLiteral("9"));
    QCOMPARE(readFile(file), QByteArray("x,y\nOUTSIDE,CHANGE\n"));
    QTRY_COMPARE(boxes.texts.size(), 1);
    QVERIFY(boxes.texts[0].startsWith(QStringLiteral("This file has been changed externally, but you have unsaved")));
    if (answer == QStringLiteral("&Ignore")) {
        QTRY_COMPARE(readFile(file), QByteArray("x,y\n9,2\n"));
        QTRY_VERIFY(!table->hasAutoSaveFailed());
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(cellText(table, 1, 0), QStringLiteral("OUTSIDE"), 10000);
        QCOMPARE(readFile(file), QByteArray("x,y\nOUTSIDE,CHANGE\n"));
    }
    settle();
    QCOMPARE(boxes.texts.size(), 1);
}

QTEST_MAIN(TestFileWatch)
#include "tst_filewatch.moc"
