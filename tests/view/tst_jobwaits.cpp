#include <QtCore/QMetaObject>
#include <QtTest/QtTest>

#include "setmodeldatacommand.h"
#include "tableopsfixture.h"

// Edits, undo and redo that reach a table while a worker job reads it (from
// a timer or a queued call of the job's wait): the table cannot change then,
// so the step is refused whole, and the undo stack stays where the table is.
class TestJobWaits : public QObject {
    Q_OBJECT

private slots:
    void stepsDuringAJobAreRefused_data();
    void stepsDuringAJobAreRefused();
};

void TestJobWaits::stepsDuringAJobAreRefused_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("cell edit") << "edit";
    QTest::newRow("upper case of the whole table") << "upper";
    QTest::newRow("undo") << "undo";
    QTest::newRow("redo") << "redo";
}

void TestJobWaits::stepsDuringAJobAreRefused()
{
    QFETCH(QString, step);
    TableOpsFixture fixture;
    QVERIFY(fixture.load("a,b\nc,d\n"));
    TableView& view = fixture.view();
    // One step to undo, or (undone) to redo.
    Range cell(0, 0, RangeIndexType::MODEL);
    cell.value = QStringLiteral("x");
    RangeVector cells {cell};
    view.pushUndoCommand(new SetModelDataCommand(&fixture.model(), cells, false, true));
    if (step == u"redo")
        view.undo();
    if (step == u"upper")
        fixture.select(QStringLiteral("t0.0*0.0"));
    QStringList const cells_before = fixture.cells();
    int const count_before = fixture.stack().count();
    int const index_before = fixture.stack().index();

    bool ran = false;
    QMetaObject::invokeMethod(
        &fixture.model(),
        [&] {
            ran = fixture.model().isWorkerJobRunning();
            if (step == u"edit") {
                Range typed(1, 1, RangeIndexType::MODEL);
                typed.value = QStringLiteral("typed");
                RangeVector edit {typed};
                view.pushUndoCommand(new SetModelDataCommand(&fixture.model(), edit, false, true));
            } else if (step == u"upper") {
                view.upperCase();
            } else if (step == u"undo") {
                view.undo();
            } else {
                view.redo();
            }
        },
        Qt::QueuedConnection);
    QVERIFY(!fixture.model().isColumnAllNumbers(0));
    QVERIFY(ran);
    QCOMPARE(fixture.cells(), cells_before);
    QCOMPARE(fixture.stack().count(), count_before);
    QCOMPARE(fixture.stack().index(), index_before);

    // Once the job has ended, the same step goes through.
    if (step == u"undo") {
        view.undo();
        QCOMPARE(fixture.cell(0, 0), QStringLiteral("a"));
    } else if (step == u"redo") {
        view.redo();
        QCOMPARE(fixture.cell(0, 0), QStringLiteral("x"));
    } else if (step == u"upper") {
        view.upperCase();
        QCOMPARE(fixture.cell(1, 1), QStringLiteral("D"));
    }
    QCOMPARE(fixture.stack().index(), step == u"undo" ? index_before - 1 : index_before + (step != u"edit"));
}

QTEST_MAIN(TestJobWaits)
#include "tst_jobwaits.moc"
