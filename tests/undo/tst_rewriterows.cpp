#include <QtTest/QtTest>

#include <QtCore/QDeadlineTimer>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#include <atomic>

#include "backgrounddisposal.h"
#include "rewriterowscommand.h"
#include "undotestutil.h"

// The step of a many-cell write holds the rows of one side of the edit; when
// the step goes away, those rows are freed beside the window.
class TestRewriteRows : public QObject {
    Q_OBJECT

private slots:
    void droppedStepFreedBesideTheWindow_data();
    void droppedStepFreedBesideTheWindow();
    void buildRefusedWhileAJobRuns();
};

namespace {

// A step that writes text into every cell of the model.
RewriteRowsCommand* writeEveryCell(TableModel& model, QString const& text)
{
    RewriteOutcome outcome = RewriteOutcome::Unsupported;
    return RewriteRowsCommand::forCells(&model, CellRewrite::oneText(text), nullptr, outcome);
}

} // namespace

void TestRewriteRows::droppedStepFreedBesideTheWindow_data()
{
    QTest::addColumn<QString>("how");
    // The stack goes with its table when the table's tab closes.
    QTest::newRow("stack cleared") << QStringLiteral("cleared");
    QTest::newRow("new edit after its undo") << QStringLiteral("new edit");
    QTest::newRow("beyond the undo limit") << QStringLiteral("limit");
}

void TestRewriteRows::droppedStepFreedBesideTheWindow()
{
    // The step is deleted on this thread, its held rows (the old rows, or
    // the new ones after an undo) on the disposal thread; the table keeps
    // what it shows.
    QFETCH(QString, how);
    auto model = UndoTest::grid(40, 3);
    QUndoStack stack;
    if (how == QLatin1String("limit"))
        stack.setUndoLimit(1);
    QVERIFY(UndoTest::push(stack, writeEveryCell(*model, QStringLiteral("x"))));
    QStringList expected = FilledModel::rawCells(*model);
    QCOMPARE(expected.front(), QStringLiteral("x|x|x"));
    BackgroundDisposal::waitUntilDone();
    std::int64_t const before = BackgroundDisposal::disposedCount();

    if (how == QLatin1String("cleared")) {
        stack.clear();
    } else {
        if (how == QLatin1String("new edit"))
            stack.undo();
        QVERIFY(UndoTest::push(stack, writeEveryCell(*model, QStringLiteral("yy"))));
        QCOMPARE(stack.count(), 1);
        expected.replaceInStrings(QStringLiteral("x"), QStringLiteral("yy"));
    }
    BackgroundDisposal::waitUntilDone();
    QCOMPARE(BackgroundDisposal::disposedCount() - before, std::int64_t(1));
    QCOMPARE(FilledModel::rawCells(*model), expected);
    if (stack.count() > 0) {
        // The step left still undoes and redoes its edit.
        stack.undo();
        QCOMPARE(FilledModel::rawCells(*model).front(),
                 how == QLatin1String("limit") ? QStringLiteral("x|x|x") : QStringLiteral("r0c0|r0c1|r0c2"));
        stack.redo();
        QCOMPARE(FilledModel::rawCells(*model), expected);
    }
}

// Rows asked for from within the wait of another job of the table (a step
// that an event of that wait started) are refused before anything reads the
// table: the job may be moving the rows they would be built from, and no
// step could be pushed before it ends. Outside the job the same build runs.
void TestRewriteRows::buildRefusedWhileAJobRuns()
{
    auto model = UndoTest::grid(40, 3);
    bool built = false;
    auto const build = [&built] {
        built = true;
        return RewriteOutcome::Built;
    };
    RewriteOutcome outcome = RewriteOutcome::Built;
    bool job_seen = false;
    std::atomic<bool> asked {false};
    QTimer turn;
    turn.setSingleShot(true);
    connect(&turn, &QTimer::timeout, [&] {
        job_seen = model->isWorkerJobRunning();
        outcome = RewriteRowsCommand::runBuild(model.get(), 120, nullptr, build);
        asked = true;
    });
    turn.start(0);
    std::atomic<bool> stop {false};
    model->runStoppableReadingStep(QStringLiteral("Reading..."), stop, [&] {
        // The job lasts until the event of its wait has asked.
        QDeadlineTimer const deadline(30000);
        while (!asked.load() && !deadline.hasExpired())
            QThread::msleep(1);
    });
    QVERIFY(asked.load());
    QVERIFY(job_seen);
    QCOMPARE(outcome, RewriteOutcome::Unsupported);
    QVERIFY(!built);

    QVERIFY(!model->isWorkerJobRunning());
    QCOMPARE(RewriteRowsCommand::runBuild(model.get(), 120, nullptr, build), RewriteOutcome::Built);
    QVERIFY(built);
}

QTEST_MAIN(TestRewriteRows)
#include "tst_rewriterows.moc"
