/*
 * Exercises the table view together with a real model: its wiring, the signals it passes on,
 * replacement of model and delegate, the undo stack, the unsaved-edit rule, the handshake with a
 * loading thread, and destruction. The tests call the view or emit a model signal by hand, then
 * read the outcome from signal spies, the undo stack, the model or guarded pointers. Two small
 * undo commands supply the steps: one counts what is done to it, the other can be switched to
 * throw. Message boxes are answered by a callback installed before each test and removed after it,
 * so no test waits for a user.
 */
#include <QtCore/QMutexLocker>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtGui/QUndoStack>
#include <QtTest/QtTest>

#include "frozentableview.h"
#include "headerview.h"
#include "modeltestaccess.h"
#include "msgbox.h"
#include "tableundocommand.h"
#include "viewtestutil.h"

namespace {

// Records what the stack does with it. Its redo and undo leave the cells alone,
// so that every repaint a test sees comes from the view.
class CountingCommand : public TableUndoCommand {
public:
    // Kept outside the command so that a test can still read it once the command has been deleted,
    // as with a refused push.
    struct Log {
        int redos = 0;
        int undos = 0;
        bool destroyed = false;
    };

    // pushFlag decides what pushUndoCommand does with the command: with false it is destroyed
    // without a single redo, with true it is redone once and kept on the stack.
    CountingCommand(TableModel* model, Log& log, bool push)
        : TableUndoCommand(model, false)
        , log(log)
    {
        pushFlag = push;
    }
    ~CountingCommand() override { log.destroyed = true; }
    void redo() override { ++log.redos; }
    void undo() override { ++log.undos; }

private:
    Log& log;
};

// Writes a cell on redo and on undo, then selects around a main cell one row
// before the table when told to fail: the model refuses that selection with
// std::runtime_error, as it refused the selection of a faulty step.
class FailingSelectionCommand : public TableUndoCommand {
public:
    // fail is held by reference, so a test can change the outcome of a command that is already on
    // the stack: push it with false, set true, and the undo throws.
    FailingSelectionCommand(TableModel* model, bool& fail)
        : TableUndoCommand(model, false)
        , fail(fail)
    {
    }
    // The two texts differ so that cell (1, 1) tells which step ran last, even when that step
    // ended in an exception.
    void redo() override { write(QStringLiteral("redone")); }
    void undo() override { write(QStringLiteral("undone")); }

private:
    void write(QString const& text)
    {
        // The write comes before the selection, so the cell has already changed when the exception
        // leaves the step. The test relies on this when it looks for the text after a failed undo
        // or redo.
        model->setData(model->index(1, 1), text);
        if (!fail)
            return;
        // Row -1 is what gets the selection refused. The range beside it, at row 2 and column 1,
        // has no index before the table.
        Range cell(-1, 1, RangeIndexType::MODEL);
        RangeVector ranges {Range(2, 1, RangeIndexType::MODEL)};
        model->setSelection(cell, ranges);
    }
    bool& fail;
};

// Collects Qt's warnings about connections that matched nothing.
QStringList connectWarnings;
// Global because a Qt message handler is a plain function and cannot capture the handler it has to
// pass messages on to.
QtMessageHandler previousHandler = nullptr;

// Passes every message on, matching or not, so the test log still shows it.
void recordConnectWarnings(QtMsgType type, QMessageLogContext const& context, QString const& message)
{
    if (message.contains(QLatin1String("QObject::connect")))
        connectWarnings << message;
    previousHandler(type, context, message);
}

// A loading thread's side of the progress handshake: report while holding the
// mutex, then wait, which releases it.
class Loader : public QThread {
public:
    // with_counts chooses between the two reports a loader can make: progress with three numbers,
    // or the bare start of a load.
    Loader(TableModel* model, bool with_counts)
        : model(model)
        , with_counts(with_counts)
    {
    }
    // Result of the wait: true when another thread woke the loader, false when the time ran out.
    // The test reads it after the thread has finished.
    bool woken = false;

protected:
    void run() override
    {
        // Locked before the signal goes out and held until the wait gives it up. A thread that
        // takes this mutex before waking therefore cannot get in between signal and wait, where
        // its wake-up would find nobody waiting and be lost.
        QMutexLocker locker(access(*model).progressMutex());
        if (with_counts)
            emit model->loadProgressUpdateSignal(3, 10, 40);
        else
            emit model->startProgressUpdateSignal();
        // The wait takes the mutex again before it returns, so the locker's unlock at the end of
        // run is balanced. The limit of 10000 ms lets the thread end even if nobody wakes it.
        woken = access(*model).progressWaitCondition()->wait(access(*model).progressMutex(), 10000);
    }

private:
    TableModel* model;
    bool with_counts;
};

} // namespace

// Qt Test runs each private slot as a test, apart from init and cleanup, which surround every
// test, and the slots ending in _data, which supply the rows for the test of the same name.
class TestViewCore : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void constructionMakesEveryConnection();
    void anUnmatchedSignatureIsReported();
    void relaysAndDelegatesReachTheView();
    void setModelSelectsTheFirstCell();
    void replacedModelAndDelegateAreFreed();
    void pushUndoCommand();
    void undoAndRedoAlwaysRefresh();
    void aFailingStepEndsNothing();
    void cleanStateReachesTheWindow();
    void readOnlyViewReportsNoCleanChanges();
    void unsavedEditRule_data();
    void unsavedEditRule();
    void autoSaveFailureIsReportedAndRemembered();
    void loadHandshakeWakesTheLoader_data();
    void loadHandshakeWakesTheLoader();
    void loadHandshakeWithoutWaitCondition();
    void hasFile();
    void setContextReachesTheModel();
    void destructionOrder();

private:
    // Texts of the message boxes shown since init, in order. Its size also shows that a step
    // raised no box beyond the expected one.
    QStringList asked;
};

void TestViewCore::init()
{
    // One object serves all the tests, so texts from the previous test would otherwise be counted
    // in this one.
    asked.clear();
    // Every question is answered with its first button and remembered.
    MsgBox::setAnswerer([this](MsgBox& box) {
        asked << box.text();
        return box.buttons().value(0);
    });
}

void TestViewCore::cleanup()
{
    // The installed callback captured this object, so it is replaced by an empty one when the test
    // ends.
    MsgBox::setAnswerer({});
}

void TestViewCore::constructionMakesEveryConnection()
{
    connectWarnings.clear();
    // The handler is swapped just around the construction, so the list holds warnings from
    // building this view and from nothing else.
    previousHandler = qInstallMessageHandler(recordConnectWarnings);
    auto view = ViewTestUtil::makeView();
    // Restored before the first check, because a failing QVERIFY returns from the function at once
    // and would leave the handler installed for later tests.
    qInstallMessageHandler(previousHandler);

    // Two independent witnesses must agree: the view's own list of connections it could not make,
    // and Qt's warnings. On failure the joined list names the connections.
    QVERIFY2(view->getUnmadeConnections().isEmpty(), qPrintable(view->getUnmadeConnections().join('\n')));
    QVERIFY2(connectWarnings.isEmpty(), qPrintable(connectWarnings.join('\n')));
    QCOMPARE(view->getTableType(), TableType::MAIN);
    QCOMPARE(view->getHorizontalHeader()->getTableType(), TableType::MAIN);
    QCOMPARE(view->getVerticalHeader()->getTableType(), TableType::MAIN);
    QCOMPARE(view->getHorizontalFrozenTable()->getTableType(), TableType::HEADER_ROWS);
    QCOMPARE(view->getVerticalFrozenTable()->getTableType(), TableType::HEADER_COLUMNS);
    QCOMPARE(view->getCornerFrozenTable()->getTableType(), TableType::CORNER);
    QVERIFY(view->getUndoStack()->isClean());
    QCOMPARE(view->getWheelSnapTimer()->interval(), 100);
    QCOMPARE(view->getWheelSnapTimer()->timerType(), Qt::CoarseTimer);
    QCOMPARE(view->verticalScrollMode(), QAbstractItemView::ScrollPerPixel);
    QCOMPARE(view->horizontalScrollMode(), QAbstractItemView::ScrollPerPixel);
    QVERIFY(view->cornerWidget());
}

void TestViewCore::anUnmatchedSignatureIsReported()
{
    auto view = ViewTestUtil::makeView();
    // Has to be announced before the connection is tried. Qt Test also fails the test if the
    // announced warning never arrives, so this line is a check as well as a filter.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("QObject::connect: No such signal")));
    // SIGNAL and SLOT turn signatures into strings that are matched at run time, so a wrong name
    // compiles and shows up only here.
    ViewTestAccess::wire(*view, view->getModel(), SIGNAL(noSuchSignal(int)), view.get(), SLOT(refreshHeaders()));
    QCOMPARE(view->getUnmadeConnections().size(), 1);
    QVERIFY(view->getUnmadeConnections().first().contains(QLatin1String("noSuchSignal")));
}

// Emits each model signal once by hand and expects exactly one from the view: zero would mean a
// missing relay, two a connection made twice.
void TestViewCore::relaysAndDelegatesReachTheView()
{
    auto view = ViewTestUtil::makeView();
    TableModel* model = view->getModel();

    QSignalSpy main_cell(view.get(), SIGNAL(mainCellChangedSignal(Range)));
    QSignalSpy size(view.get(), SIGNAL(tableSizeChangedSignal(int, int, int, int)));
    QSignalSpy status(view.get(), SIGNAL(updateStatusBarSignal()));
    QSignalSpy selection_size(view.get(), SIGNAL(selectionSizeChangedSignal(RangeSize)));
    QSignalSpy added(view.get(), SIGNAL(addContextSignal(Context)));
    QSignalSpy removed(view.get(), SIGNAL(removeContextSignal(Context)));
    QSignalSpy load_finished(view.get(), SIGNAL(loadFinishedSignal()));

    emit model->mainCellChangedSignal(Range(2, 3, RangeIndexType::MODEL));
    emit model->tableSizeChangedSignal(1, 2, 3, 4);
    emit model->updateStatusBarSignal();
    emit model->selectionSizeChangedSignal(RangeSize());
    emit model->addContextSignal(Context::MULTI_SELECTION);
    emit model->removeContextSignal(Context::MULTI_SELECTION);
    emit model->loadFinishedSignal();

    QCOMPARE(main_cell.size(), 1);
    QCOMPARE(main_cell.first().first().value<Range>().row, 2);
    QCOMPARE(size.size(), 1);
    // The fourth argument is checked, so a relay that dropped or reordered it would be noticed: 1,
    // 2, 3, 4 must arrive with 4 last.
    QCOMPARE(size.first().at(3).toInt(), 4);
    QCOMPARE(status.size(), 1);
    QCOMPARE(selection_size.size(), 1);
    QCOMPARE(added.size(), 1);
    QCOMPARE(removed.size(), 1);
    QCOMPARE(load_finished.size(), 1);

    // An editor closing in the grid or in any strip ends the edit state of the
    // main view: each delegate is wired to it.
    removed.clear();
    QList<FrozenTableView*> const strips {view->getHorizontalFrozenTable(), view->getVerticalFrozenTable(),
                                          view->getCornerFrozenTable()};
    QList<QAbstractItemDelegate*> delegates {view->getItemDelegate()};
    for (FrozenTableView* strip : strips) {
        QVERIFY(qobject_cast<TableDelegate*>(strip->itemDelegate()));
        // Each strip has a delegate of its own, so wiring the grid's delegate alone would not
        // cover editors opened in a strip.
        QVERIFY(strip->itemDelegate() != view->getItemDelegate());
        delegates << strip->itemDelegate();
    }
    for (QAbstractItemDelegate* delegate : delegates)
        emit delegate->closeEditor(nullptr);
    // One closing from the grid and three from the strips make four. The spy was cleared first, as
    // it already held the removal relayed above.
    QCOMPARE(removed.size(), 4);
    for (QList<QVariant> const& args : removed)
        QCOMPARE(args.first().value<Context>(), Context::CELL_EDITING);
}

void TestViewCore::setModelSelectsTheFirstCell()
{
    auto model = FilledModel::grid(20, 6);
    // Whatever the model held before, the view starts at the first cell.
    Range far_cell(7, 4, RangeIndexType::MODEL);
    // Cell (7, 4) lies inside the 20 by 6 grid, so the model accepts it and starts out different
    // from the expected (0, 0).
    model->setSelection(far_cell);
    QCOMPARE(model->mainCell.row, 7);

    TableView view;
    view.resize(640, 480);
    // The view takes ownership here, hence release; a model still held by the smart pointer would
    // be deleted twice.
    view.setModel(model.release());
    TableModel* table_model = view.getModel();

    QCOMPARE(table_model->selection.size(), 1);
    Range const& only = table_model->selection.at(0);
    QCOMPARE(only.type, RangeType::CELL);
    QCOMPARE(only.row, 0);
    QCOMPARE(only.col, 0);
    QVERIFY(only.has_main_cell);
    QCOMPARE(table_model->mainCell.row, 0);
    QCOMPARE(table_model->mainCell.col, 0);
    // The selection lives in the table model. Qt's own selection model stays empty, so code that
    // asks it for the selected cells gets nothing.
    QVERIFY(!view.selectionModel()->hasSelection());
    // A strip shows the model only while its lines are frozen.
    QVERIFY(!view.getHorizontalFrozenTable()->model());
    QVERIFY(!view.getVerticalFrozenTable()->model());
    QVERIFY(!view.getCornerFrozenTable()->model());
    view.setFreezeHeaderRows(true, false);
    view.setFreezeHeaderColumns(true, false);
    QCOMPARE(view.getHorizontalFrozenTable()->tableModel(), view.getModel());
    QCOMPARE(view.getVerticalFrozenTable()->model(), view.model());
    QCOMPARE(view.getCornerFrozenTable()->tableModel(), view.getModel());
}

// Freezes rows and columns first, so that the strips show the old model and have to be moved to
// the new one as well.
void TestViewCore::replacedModelAndDelegateAreFreed()
{
    auto view = ViewTestUtil::makeView();
    QPointer<TableModel> old_model = view->getModel();
    QPointer<TableDelegate> old_delegate = view->getItemDelegate();
    view->setFreezeHeaderRows(true, false);
    view->setFreezeHeaderColumns(true, false);

    view->setModel(FilledModel::grid(3, 3).release());
    view->setItemDelegate(new TableDelegate);
    // A guarded pointer becomes null when its object is destroyed. No event loop runs between the
    // replacement and this check, so a deferred deletion would not pass.
    QVERIFY(old_model.isNull());
    QVERIFY(old_delegate.isNull());
    QCOMPARE(view->getModel()->rowCount(), 3);
    QCOMPARE(view->getCornerFrozenTable()->tableModel(), view->getModel());
    QVERIFY(view->getUnmadeConnections().isEmpty());
}

// Pushes one command that declines the stack and one that accepts it. The first must leave no
// trace: no redo, no entry, no repaint and no change of the clean state.
void TestViewCore::pushUndoCommand()
{
    auto view = ViewTestUtil::makeView();
    QSignalSpy repaint(view->getModel(), &QAbstractItemModel::dataChanged);
    QSignalSpy clean(view.get(), SIGNAL(undoStackCleanChangedSignal(bool)));

    CountingCommand::Log refused;
    view->pushUndoCommand(new CountingCommand(view->getModel(), refused, false));
    QVERIFY(refused.destroyed);
    QCOMPARE(refused.redos, 0);
    QCOMPARE(view->getUndoStack()->count(), 0);
    QVERIFY(view->getUndoStack()->isClean());
    QCOMPARE(repaint.size(), 0);
    QCOMPARE(clean.size(), 0);

    CountingCommand::Log pushed;
    view->pushUndoCommand(new CountingCommand(view->getModel(), pushed, true));
    QCOMPARE(pushed.redos, 1);
    QVERIFY(!pushed.destroyed);
    QCOMPARE(view->getUndoStack()->count(), 1);
    QVERIFY(!view->getUndoStack()->isClean());
    // A lower bound, since the number of repaints for a push is left open, whereas undo and redo
    // are held to exactly one each in the next test.
    QVERIFY(repaint.size() >= 1);
    QCOMPARE(clean.size(), 1);
    QCOMPARE(clean.first().first().toBool(), false);
}

void TestViewCore::undoAndRedoAlwaysRefresh()
{
    auto view = ViewTestUtil::makeView();
    QSignalSpy repaint(view->getModel(), &QAbstractItemModel::dataChanged);

    // With an empty stack there is nothing to undo, yet the view still emits one dataChanged.
    view->undo();
    QCOMPARE(repaint.size(), 1);
    view->redo();
    QCOMPARE(repaint.size(), 2);
    QCOMPARE(view->getUndoStack()->count(), 0);
    QVERIFY(view->getUndoStack()->isClean());

    CountingCommand::Log log;
    view->pushUndoCommand(new CountingCommand(view->getModel(), log, true));
    // The push has repainted too, so the spy starts again from zero before the undo is counted.
    repaint.clear();
    view->undo();
    QCOMPARE(log.undos, 1);
    QVERIFY(view->getUndoStack()->isClean());
    QCOMPARE(repaint.size(), 1);
    view->redo();
    // Two redos: the stack ran the first when the command was pushed, the second comes from this
    // call.
    QCOMPARE(log.redos, 2);
    QCOMPARE(repaint.size(), 2);
    // Nothing left to redo: the stack stays, the view still repaints.
    view->redo();
    QCOMPARE(log.redos, 2);
    QCOMPARE(repaint.size(), 3);
}

// A push, undo or redo whose step throws (here the model's refusal of a main
// cell before the table) ends neither the program nor the table: the stack
// stays where it was, the table keeps what the step wrote, the user is told,
// and the selection is one cell of the table, which later selections build
// on without a refusal of their own.
void TestViewCore::aFailingStepEndsNothing()
{
    auto view = ViewTestUtil::makeView();
    TableModel& model = *view->getModel();
    QUndoStack& stack = *view->getUndoStack();
    // Looks at the model anew on each call: the main cell must lie within the rows and columns and
    // also be part of the selection.
    auto selectionInside = [&] {
        return model.mainCell.row >= 0 && model.mainCell.row < model.rowCount() && model.mainCell.col >= 0
            && model.mainCell.col < model.columnCount() && model.isCellSelected(model.mainCell.row, model.mainCell.col);
    };
    bool fail = true;

    // The push fails inside the command's first redo, so the command must not stay on the stack
    // and the call returns false.
    QVERIFY(!view->pushUndoCommand(new FailingSelectionCommand(&model, fail)));
    QCOMPARE(stack.count(), 0);
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.first().contains(QLatin1String("make this change")), qPrintable(asked.first()));
    QVERIFY(selectionInside());
    // Builds on the selection left by the recovery. It succeeds only if that selection is one the
    // model can extend.
    QVERIFY(model.addCellToSelection(Range(2, 0, RangeIndexType::MODEL)));

    fail = false;
    // Pushed with fail off, so that the step is on the stack and its undo can be the one that
    // throws.
    QVERIFY(view->pushUndoCommand(new FailingSelectionCommand(&model, fail)));
    fail = true;
    view->undo();
    // The index is the number of steps in effect: still 1 after a failed undo, and below still 0
    // after a failed redo.
    QCOMPARE(stack.index(), 1);
    QCOMPARE(model.data(model.index(1, 1), Qt::EditRole).toString(), QStringLiteral("undone"));
    QCOMPARE(asked.size(), 2);
    QVERIFY2(asked.last().contains(QLatin1String("undo this step")), qPrintable(asked.last()));
    QVERIFY(selectionInside());
    QVERIFY(model.addCellToSelection(Range(2, 0, RangeIndexType::MODEL)));

    fail = false;
    // This undo succeeds and raises no box, so the failed redo that follows brings the third text,
    // not the fourth.
    view->undo();
    QCOMPARE(stack.index(), 0);
    fail = true;
    view->redo();
    QCOMPARE(stack.index(), 0);
    QCOMPARE(model.data(model.index(1, 1), Qt::EditRole).toString(), QStringLiteral("redone"));
    QCOMPARE(asked.size(), 3);
    QVERIFY2(asked.last().contains(QLatin1String("redo this step")), qPrintable(asked.last()));
    QVERIFY(selectionInside());
    QVERIFY(model.addCellToSelection(Range(2, 0, RangeIndexType::MODEL)));
}

void TestViewCore::cleanStateReachesTheWindow()
{
    auto view = ViewTestUtil::makeView();
    QSignalSpy clean(view.get(), SIGNAL(undoStackCleanChangedSignal(bool)));

    CountingCommand::Log log;
    view->pushUndoCommand(new CountingCommand(view->getModel(), log, true));
    QVERIFY(view->hasUnsavedEdits());
    view->onTableSavedOrLoaded();
    QVERIFY(view->getUndoStack()->isClean());
    QVERIFY(!view->hasUnsavedEdits());
    // The push reports false and the save reports true, which makes two changes in that order.
    QCOMPARE(clean.size(), 2);
    QCOMPARE(clean.at(0).first().toBool(), false);
    QCOMPARE(clean.at(1).first().toBool(), true);

    // After a load or reload the stack is emptied, which also makes it clean.
    view->pushUndoCommand(new CountingCommand(view->getModel(), log, true));
    view->clearUndoStack();
    QCOMPARE(view->getUndoStack()->count(), 0);
    QVERIFY(view->getUndoStack()->isClean());
    QCOMPARE(clean.last().first().toBool(), true);
}

// Tries three sources in turn: a push that dirties the stack, a save that cleans it, and the
// model's own signal. The view passes on none of them while it is read-only.
void TestViewCore::readOnlyViewReportsNoCleanChanges()
{
    auto view = ViewTestUtil::makeView();
    ViewTestAccess::setReadOnly(*view, true);
    QSignalSpy clean(view.get(), SIGNAL(undoStackCleanChangedSignal(bool)));

    CountingCommand::Log log;
    view->pushUndoCommand(new CountingCommand(view->getModel(), log, true));
    view->onTableSavedOrLoaded();
    emit view->getModel()->undoStackCleanChangedSignal(true);
    QCOMPARE(clean.size(), 0);
}

// The rows follow one rule: unsaved is edited and (not saved after each edit, or the automatic
// save failed). With edited, saveAfterEachEdit and autoSaveFailed all true the result is true;
// without the failure it is false; without an edit it is false whatever the others are.
void TestViewCore::unsavedEditRule_data()
{
    QTest::addColumn<bool>("edited");
    QTest::addColumn<bool>("saveAfterEachEdit");
    QTest::addColumn<bool>("autoSaveFailed");
    QTest::addColumn<bool>("unsaved");
    QTest::newRow("clean") << false << false << false << false;
    QTest::newRow("clean, auto-save failed before") << false << true << true << false;
    QTest::newRow("edited") << true << false << false << true;
    QTest::newRow("edited, saved as edited") << true << true << false << false;
    QTest::newRow("edited, auto-save failed") << true << true << true << true;
    QTest::newRow("edited, failure without auto-save") << true << false << true << true;
}

void TestViewCore::unsavedEditRule()
{
    QFETCH(bool, edited);
    QFETCH(bool, saveAfterEachEdit);
    QFETCH(bool, autoSaveFailed);
    QFETCH(bool, unsaved);

    auto view = ViewTestUtil::makeView();
    view->setSaveAfterEachEdit(saveAfterEachEdit);
    QCOMPARE(access(*view->getModel()).saveAfterEachEdit(), saveAfterEachEdit);
    CountingCommand::Log log;
    if (autoSaveFailed) {
        // A failure noted while the stack was clean survives the next edit.
        emit view->getModel()->autoSaveFailedSignal(QString(), QString());
    }
    if (edited)
        view->pushUndoCommand(new CountingCommand(view->getModel(), log, true));
    // The failure is remembered on its own account: in the row that is clean after an earlier
    // failure this is true while hasUnsavedEdits is false.
    QCOMPARE(view->hasAutoSaveFailed(), autoSaveFailed);
    QCOMPARE(view->hasUnsavedEdits(), unsaved);
}

void TestViewCore::autoSaveFailureIsReportedAndRemembered()
{
    auto view = ViewTestUtil::makeView();
    view->setSaveAfterEachEdit(true);
    QSignalSpy clean(view.get(), SIGNAL(undoStackCleanChangedSignal(bool)));
    CountingCommand::Log log;
    view->pushUndoCommand(new CountingCommand(view->getModel(), log, true));
    // The stack is not clean here, but each edit counts as saved at once. The failure emitted next
    // is what turns the same edit into an unsaved one.
    QVERIFY(!view->hasUnsavedEdits());

    emit view->getModel()->autoSaveFailedSignal(QStringLiteral("/tmp/a.csv"), QStringLiteral("Disk full"));
    QVERIFY(view->hasAutoSaveFailed());
    QVERIFY(view->hasUnsavedEdits());
    QCOMPARE(clean.last().first().toBool(), false);
    // Compares the whole list, so exactly one box may have appeared. The file line is present
    // because the signal carried a path; with an empty path, as further down, both that line and
    // the blank line are left out.
    QCOMPARE(asked, QStringList {QStringLiteral("File failed to save.\n\nFile: /tmp/a.csv\nReason: Disk full")});

    // A later automatic save that works makes the model report the clean
    // state, which forgets the failure.
    emit view->getModel()->undoStackCleanChangedSignal(true);
    QVERIFY(!view->hasAutoSaveFailed());
    QCOMPARE(clean.last().first().toBool(), true);

    // A failure is shown as unsaved even while the view is read-only.
    ViewTestAccess::setReadOnly(*view, true);
    clean.clear();
    emit view->getModel()->autoSaveFailedSignal(QString(), QStringLiteral("Denied"));
    // The spy was cleared just before, so the single entry is the failure's own report, which
    // passes in spite of the read-only state.
    QCOMPARE(clean.size(), 1);
    QCOMPARE(asked.last(), QStringLiteral("File failed to save.\nReason: Denied"));
    view->onTableSavedOrLoaded();
    QVERIFY(!view->hasAutoSaveFailed());
}

void TestViewCore::loadHandshakeWakesTheLoader_data()
{
    QTest::addColumn<bool>("withCounts");
    QTest::newRow("start of a load") << false;
    QTest::newRow("progress report") << true;
}

// Follows the whole round trip: the loader emits on the model, the view relays the signal as its
// own, its slot runs on this thread, and the loader's wait ends.
void TestViewCore::loadHandshakeWakesTheLoader()
{
    QFETCH(bool, withCounts);
    auto view = ViewTestUtil::makeView();
    // The pane's part: show the progress, then let the loader go on.
    connect(view.get(), SIGNAL(startProgressUpdateSignal()), view.get(), SLOT(onStartProgressUpdate()));
    connect(view.get(), SIGNAL(loadProgressUpdateSignal(int, int, int)), view.get(),
            SLOT(onLoadProgressUpdate(int, int, int)));

    Loader loader(view->getModel(), withCounts);
    QElapsedTimer timer;
    timer.start();
    loader.start();
    // Keeps the event loop running while it checks, which lets signals queued from the loader's
    // thread be delivered here. The limit of 8000 ms is below the loader's 10000 ms, so a wait
    // that merely timed out cannot pass.
    QTRY_VERIFY_WITH_TIMEOUT(loader.isFinished(), 8000);
    QVERIFY(loader.woken);
    QVERIFY(timer.elapsed() < 8000);
}

void TestViewCore::loadHandshakeWithoutWaitCondition()
{
    auto view = ViewTestUtil::makeView();
    TableModel* model = view->getModel();
    QWaitCondition* condition = access(*model).progressWaitCondition();
    QMutex* mutex = access(*model).progressMutex();
    // The accessors return references to the model's own pointers, so assigning here really takes
    // the condition and the mutex away from it. Both slots must then cope with null.
    access(*model).progressWaitCondition() = nullptr;
    access(*model).progressMutex() = nullptr;
    view->onStartProgressUpdate();
    view->onLoadProgressUpdate(1, 2, 3);
    // The saved pointers go back before the view and its model are destroyed, leaving the model as
    // it was.
    access(*model).progressWaitCondition() = condition;
    access(*model).progressMutex() = mutex;
    // The lock is free again: the view took nothing it did not release.
    QVERIFY(mutex->tryLock());
    mutex->unlock();
}

void TestViewCore::hasFile()
{
    auto view = ViewTestUtil::makeView();
    QVERIFY(!view->hasFile());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString const path = dir.filePath(QStringLiteral("t.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("a,b\n1,2\n");
    // Closing writes the buffered text to disk, so the load that follows reads the complete file.
    file.close();
    view->getModel()->loadCSV(path, false, false, QStringLiteral(","), QStringLiteral(","), EncodingType::UTF_8,
                              ParsingStandard::RFC_4180);
    QVERIFY(view->hasFile());
}

void TestViewCore::setContextReachesTheModel()
{
    auto view = ViewTestUtil::makeView();
    Context const context = Context::TABLE | Context::TABLE_FOCUSED | Context::FIND_REPLACE;
    // The flags are joined into one value, and the view and the model must both hold exactly that
    // combination.
    view->setContext(context);
    QCOMPARE(view->getContext(), context);
    QCOMPARE(access(*view->getModel()).context(), context);
}

// Guarded pointers show which objects are gone, and the destroyed signal marks the moment at which
// model, delegate and analysis window must all still exist.
void TestViewCore::destructionOrder()
{
    auto view = ViewTestUtil::makeView();
    QPointer<TableModel> model = view->getModel();
    QPointer<QAbstractItemDelegate> delegate = view->getItemDelegate();
    QPointer<QAbstractItemDelegate> strip_delegate = view->getCornerFrozenTable()->itemDelegate();
    QWidget analysis;
    analysis.show();
    view->setFileAnalysisWindow(&analysis);

    bool model_alive = false;
    bool delegate_alive = false;
    bool analysis_open = false;
    // The states are copied into plain flags inside the handler, because after the reset the
    // pointers can no longer tell what was alive when the signal came.
    connect(view.get(), &TableView::tableViewDestroyedSignal, this, [&] {
        model_alive = !model.isNull();
        delegate_alive = !delegate.isNull();
        analysis_open = analysis.isVisible();
    });
    view.reset();

    QVERIFY(model_alive);
    QVERIFY(delegate_alive);
    QVERIFY(analysis_open);
    QVERIFY(model.isNull());
    QVERIFY(delegate.isNull());
    QVERIFY(strip_delegate.isNull());
    // The window is a local of this test, so the view may close it but not delete it.
    QVERIFY(!analysis.isVisible());
}

// Supplies main with an application object and runs the slots. The generated moc source is
// included after it because the class with Q_OBJECT is declared in a source file, not in a header.
QTEST_MAIN(TestViewCore)
#include "tst_viewcore.moc"
