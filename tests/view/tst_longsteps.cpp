#include <QtTest/QtTest>

#include <QtCore/QTimer>

#include <algorithm>
#include <optional>

#include "findreplacequery.h"
#include "heaptrim.h"
#include "tabledelegate.h"
#include "tableopsfixture.h"
#include "userinputhold.h"
#include "waitbeginhook.h"
#include "waitprogress.h"

// The steps over the whole of a large table that would hold the window for
// seconds: they run beside the GUI thread, which turns its event loop
// meanwhile with the user's input held, the table busy and the step shown as
// progress; their results are those of the steps done at once. A table that
// goes gives its freed memory back.
class TestLongSteps : public QObject {
    Q_OBJECT

private slots:
    void stepsLetTheWindowTurn_data();
    void stepsLetTheWindowTurn();
    void reloadDuringAStepDropsTheStep_data();
    void reloadDuringAStepDropsTheStep();
    void loadEndGrowsTheDisplayInSteps_data();
    void loadEndGrowsTheDisplayInSteps();
    void largeTableGoneTrimsTheHeap();
};

namespace {

// Rows enough for a step to leave the GUI thread.
constexpr int kLongStepRows = 60000;

QByteArray largeTable()
{
    QByteArray csv;
    csv.reserve(kLongStepRows * 16);
    for (int row = 0; row < kLongStepRows; ++row) {
        // The second column in an order of its own, so that a sort by it
        // moves nearly every row.
        csv += "r" + QByteArray::number(row) + "," + QByteArray::number((row * 7919) % kLongStepRows) + "\n";
    }
    return csv;
}

// The row whose second cell is 1.
int rowWithKeyOne()
{
    for (int row = 0; row < kLongStepRows; ++row) {
        if ((row * 7919) % kLongStepRows == 1)
            return row;
    }
    return -1;
}

// What the GUI thread saw at its first turn of the event loop.
struct FirstTurn {
    bool during = false;
    bool busy = false;
    bool holding = false;
    QString progress;
};

// Runs step with a call due at the event loop's first turn, and tells
// whether that turn came before the step returned, and what it saw.
FirstTurn firstTurnOf(TableModel const& model, std::function<void()> const& step)
{
    FirstTurn seen;
    // Owned here: a step that never turned the event loop leaves no call
    // behind to write into this frame once it is gone.
    QTimer turn;
    turn.setSingleShot(true);
    QObject::connect(&turn, &QTimer::timeout, [&] {
        seen.during = true;
        seen.busy = model.isWorkerJobRunning();
        seen.holding = UserInputHold::isHolding();
        seen.progress = WaitProgress::label();
    });
    turn.start(0);
    step();
    return seen;
}

} // namespace

void TestLongSteps::stepsLetTheWindowTurn_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("sort redo") << QStringLiteral("sort redo");
    QTest::newRow("sort undo") << QStringLiteral("sort undo");
    QTest::newRow("delete all") << QStringLiteral("delete all");
    QTest::newRow("save as") << QStringLiteral("save as");
}

void TestLongSteps::stepsLetTheWindowTurn()
{
    QFETCH(QString, step);
    TableOpsFixture fx;
    QVERIFY(fx.load(largeTable()));
    QCOMPARE(fx.model().rowCountRaw(), kLongStepRows);
    QTemporaryDir out;
    QVERIFY(out.isValid());
    QString const saved = out.filePath(QStringLiteral("saved.csv"));
    QStringList const before = fx.cells();

    FirstTurn seen;
    if (step.startsWith(QStringLiteral("sort"))) {
        fx.select(QStringLiteral("c0.1*"));
        fx.view().sortRowsOrCols(Axis::VERTICAL, SortType::ASCENDING);
        QCOMPARE(fx.stack().count(), 1);
        QStringList const sorted = fx.cells();
        QCOMPARE(sorted.at(0), QStringLiteral("r0|0"));
        QCOMPARE(sorted.at(1), QStringLiteral("r%1|1").arg(rowWithKeyOne()));
        if (step == QStringLiteral("sort undo")) {
            seen = firstTurnOf(fx.model(), [&] { fx.view().undo(); });
            QCOMPARE(fx.cells(), before);
        } else {
            fx.view().undo();
            seen = firstTurnOf(fx.model(), [&] { fx.view().redo(); });
            QCOMPARE(fx.cells(), sorted);
            fx.view().undo();
            QCOMPARE(fx.cells(), before);
        }
        // The step keeps its order through the moves: it applies again.
        fx.view().redo();
        QCOMPARE(fx.cells(), sorted);
    } else if (step == QStringLiteral("delete all")) {
        fx.view().selectEntireTable();
        seen = firstTurnOf(fx.model(), [&] { fx.view().deleteCells(); });
        QCOMPARE(fx.stack().count(), 1);
        QCOMPARE(fx.cell(0, 0), QString());
        QCOMPARE(fx.cell(kLongStepRows - 1, 1), QString());
        fx.view().undo();
        QCOMPARE(fx.cells(), before);
    } else {
        // The window reads the table's file name and state while it waits
        // (the title, the tabs, the file watcher): it sees the own file
        // until the write has ended, and the written one after.
        TableData& data = fx.model().tableData;
        QString const own = data.getFilepath();
        QStringList pathsSeen;
        QTimer reader;
        reader.setInterval(0);
        connect(&reader, &QTimer::timeout, [&] {
            pathsSeen << data.getFilepath();
            QVERIFY(!data.fileChangedOnDisk());
        });
        reader.start();
        seen = firstTurnOf(fx.model(), [&] { QVERIFY(fx.model().saveCSV(saved, true, false)); });
        reader.stop();
        QVERIFY(!pathsSeen.isEmpty());
        QCOMPARE(pathsSeen.count(own), pathsSeen.size());
        QCOMPARE(data.getFilepath(), saved);
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray const written = file.readAll();
        QVERIFY(written.startsWith("r0,0"));
        QCOMPARE(written.count('\n'), kLongStepRows);
        QVERIFY(written.contains("\nr59999,"));
    }
    // A sort's job on the worker may end before its wait has turned the
    // event loop at all; the other steps always wait in the loop.
    if (seen.during || !step.startsWith(QStringLiteral("sort"))) {
        QVERIFY(seen.during);
        QVERIFY(seen.busy);
        QVERIFY(seen.holding);
        QVERIFY(!seen.progress.isEmpty());
    }
    QVERIFY(!fx.model().isWorkerJobRunning());
    QVERIFY(!WaitProgress::isActive());
}

void TestLongSteps::reloadDuringAStepDropsTheStep_data()
{
    QTest::addColumn<QString>("step");
    // The reload as the step's wait begins, before the step's thread has
    // started, instead of at the wait's first turn of the event loop.
    QTest::addColumn<bool>("atWaitBegin");
    for (char const* step : {"sort", "sort undo", "sort redo", "delete all", "save as", "read-only find"})
        QTest::newRow(step) << QString::fromLatin1(step) << false;
    QTest::newRow("delete all, reload as the wait begins") << QStringLiteral("delete all") << true;
}

// The table's file reloaded from within a step's wait, the same rows now in
// reverse: the step's job was made for the rows that are gone, and the table
// ends as the reloaded file with no step left for it, never as an order or
// a rewrite of the old rows laid over the new ones.
void TestLongSteps::reloadDuringAStepDropsTheStep()
{
    QFETCH(QString, step);
    QFETCH(bool, atWaitBegin);
    TableOpsFixture fx;
    QVERIFY(fx.load(largeTable()));
    QString const path = fx.model().tableData.getFilepath();
    if (step == QStringLiteral("read-only find")) {
        fx.view().setReadOnly(true, false);
        fx.view().loadCSV(path, false);
        QVERIFY(fx.model().tableData.isReadOnly());
    }
    QStringList reloaded = fx.cells();
    QCOMPARE(reloaded.size(), kLongStepRows);
    std::reverse(reloaded.begin(), reloaded.end());
    QByteArrayList lines = largeTable().split('\n');
    lines.removeLast();
    std::reverse(lines.begin(), lines.end());
    QByteArray const reversed = lines.join('\n') + '\n';
    if (step == QStringLiteral("sort undo") || step == QStringLiteral("sort redo")) {
        fx.select(QStringLiteral("c0.1*"));
        fx.view().sortRowsOrCols(Axis::VERTICAL, SortType::ASCENDING);
        QCOMPARE(fx.stack().count(), 1);
        if (step == QStringLiteral("sort redo"))
            fx.view().undo();
    }
    QTemporaryDir out;
    QVERIFY(out.isValid());
    QString const saved = out.filePath(QStringLiteral("saved.csv"));

    bool during = false;
    auto const reload = [&] {
        during = UserInputHold::isHolding();
        QVERIFY(TestUtil::writeFile(path, reversed));
        fx.view().loadCSV(path, false);
    };
    QTimer turn;
    turn.setSingleShot(true);
    connect(&turn, &QTimer::timeout, reload);
    std::optional<WaitBeginHook> hook;
    if (!atWaitBegin)
        turn.start(0);
    Range match;
    if (step == QStringLiteral("sort")) {
        fx.select(QStringLiteral("c0.1*"));
        fx.view().sortRowsOrCols(Axis::VERTICAL, SortType::ASCENDING);
    } else if (step == QStringLiteral("sort undo")) {
        fx.view().undo();
    } else if (step == QStringLiteral("sort redo")) {
        fx.view().redo();
    } else if (step == QStringLiteral("delete all")) {
        fx.view().selectEntireTable();
        if (atWaitBegin)
            hook.emplace(reload);
        fx.view().deleteCells();
    } else if (step == QStringLiteral("save as")) {
        fx.model().saveCSV(saved, true, false);
    } else {
        FindReplaceQuery query;
        query.mode = FindReplaceQuery::FIND_QUERY;
        query.find_text = QStringLiteral("r59999");
        query.whole_cell = true;
        match = fx.model().findNextMatch(query, false);
    }
    QTRY_VERIFY(!turn.isActive());
    if (hook) {
        QVERIFY(hook->ran());
        hook.reset();
    }
    // A sort's job may end before its wait has turned the event loop; the
    // reload then comes after the step.
    QVERIFY(during || step.startsWith(QStringLiteral("sort")));

    QCOMPARE(fx.cells(), reloaded);
    if (during) {
        QCOMPARE(fx.stack().count(), 0);
        QCOMPARE(fx.model().row_sort_data.type, SortType::NONE);
    }
    // The reloaded table is the file's, whatever the save wrote.
    QCOMPARE(fx.model().tableData.getFilepath(), path);
    if (QFile::exists(saved)) {
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray const written = file.readAll();
        QVERIFY(written == largeTable() || written == reversed);
    }
    // A match found in the rows that are gone is no match in these.
    if (match.isValid())
        QCOMPARE(fx.cell(match.row, match.col), QStringLiteral("r59999"));
    QVERIFY(!fx.model().isWorkerJobRunning());
    QVERIFY(!UserInputHold::isHolding());
}

void TestLongSteps::loadEndGrowsTheDisplayInSteps_data()
{
    QTest::addColumn<bool>("threaded");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("editable") << false << false;
    QTest::newRow("editable, load thread") << true << false;
    QTest::newRow("read-only, load thread") << true << true;
}

// The end of a load that adds many rows to the display adds them in steps,
// turning the event loop between them with the input held and the step
// shown; the display and the header end as they would have at once.
void TestLongSteps::loadEndGrowsTheDisplayInSteps()
{
    QFETCH(bool, threaded);
    QFETCH(bool, readOnly);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString const path = dir.filePath(QStringLiteral("large.csv"));
    QVERIFY(TestUtil::writeFile(path, largeTable()));

    auto open = [&](int rowsPerStep) {
        auto view = std::make_unique<TableView>();
        view->resize(640, 480);
        view->setModel(new TableModel(true));
        view->setItemDelegate(new TableDelegate);
        view->getModel()->setDisplayRowsPerStep(rowsPerStep);
        if (readOnly)
            view->setReadOnly(true, false);
        return view;
    };
    auto load = [&](TableView& view) {
        QSignalSpy finished(view.getModel(), &TableModel::loadFinishedSignal);
        view.loadCSV(path, threaded);
        if (finished.isEmpty())
            QVERIFY(finished.wait(10000));
    };
    // Counts the turns of the event loop during the steps, and what the
    // first of them saw.
    struct Turns {
        int during = 0;
        int shownRows = -1;
        bool holding = false;
        QString progress;
    };
    auto watch = [](TableModel const& model, Turns& turns) {
        auto* timer = new QTimer(const_cast<TableModel*>(&model));
        QObject::connect(timer, &QTimer::timeout, [&model, &turns] {
            if (!WaitProgress::isActive() || WaitProgress::label() != QStringLiteral("Preparing rows..."))
                return;
            if (turns.during++ == 0) {
                turns.shownRows = model.rowCount();
                turns.holding = UserInputHold::isHolding();
                turns.progress = WaitProgress::label();
            }
        });
        timer->start(0);
        return timer;
    };

    auto const whole = open(0);
    load(*whole);
    int const rows = whole->getModel()->rowCount();
    QVERIFY(rows >= kLongStepRows);

    auto const stepped = open(1000);
    Turns turns;
    QTimer* timer = watch(*stepped->getModel(), turns);
    load(*stepped);
    timer->stop();
    TableModel& model = *stepped->getModel();
    QCOMPARE(model.rowCount(), rows);
    QCOMPARE(model.columnCount(), whole->getModel()->columnCount());
    QCOMPARE(stepped->verticalHeader()->count(), rows);
    QVERIFY(turns.during > 1);
    QVERIFY(turns.shownRows > 0 && turns.shownRows < rows);
    QVERIFY(turns.holding);
    QVERIFY(!UserInputHold::isHolding());
    QVERIFY(!WaitProgress::isActive());
    QCOMPARE(model.tableData.getValueModel(rows - 1, 0).toString(),
             whole->getModel()->tableData.getValueModel(rows - 1, 0).toString());
}

// The rows of a large table, and those that an undo step holds, leave the
// heap's memory free behind them when they go; a trim hands it back.
void TestLongSteps::largeTableGoneTrimsTheHeap()
{
    int const trims = HeapTrim::count();
    {
        TableOpsFixture fx;
        QVERIFY(fx.load(largeTable()));
        fx.view().selectEntireTable();
        fx.view().upperCase();
        QCOMPARE(fx.stack().count(), 1);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_VERIFY(HeapTrim::count() > trims);
}

QTEST_MAIN(TestLongSteps)
#include "tst_longsteps.moc"
