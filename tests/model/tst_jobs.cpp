#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "tablemodel.h"

class TestJobs : public QObject {
    Q_OBJECT

private slots:
    void removeExtraneousRows_data();
    void removeExtraneousRows();
    void removeExtraneousColsOnReadOnlyTable();
};

void TestJobs::removeExtraneousRows_data()
{
    QTest::addColumn<int>("main_row");
    QTest::addColumn<int>("hidden_row");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<int>("displayed");
    QTest::addColumn<int>("pulled_to");
    // 50 stored rows, 2 buffer rows, a minimum of 30: the last data row is 49.
    QTest::newRow("main cell pulled up") << 200 << -1 << true << 52 << 49;
    QTest::newRow("main cell stays") << 3 << -1 << false << 52 << 49;
    // One concealed row lets the selection reach one row further in the
    // model's own counting of the selection.
    QTest::newRow("with a concealed row") << 200 << 10 << true << 51 << 49;
}

void TestJobs::removeExtraneousRows()
{
    QFETCH(int, main_row);
    QFETCH(int, hidden_row);
    QFETCH(bool, changed);
    QFETCH(int, displayed);
    QFETCH(int, pulled_to);
    TableModel model(false);
    for (int r = 0; r < 50; ++r)
        model.tableData.setValueRaw(r, 0, QString::number(r), false);
    model.setNumBufferRows(2);
    model.setMinNumTableRows(30);
    if (hidden_row >= 0)
        model.setAndApplyHiddenRowsList({hidden_row});

    Range main_cell(main_row, 1, RangeIndexType::MODEL);
    RangeVector ranges {main_cell, Range(200, 0, RangeIndexType::MODEL), Range(120, RangeType::ROW, RangeIndexType::MODEL)};
    model.setSelection(main_cell, ranges);
    // The display grows to hold the selection, as after an edit down there.
    model.enforceTableSize();
    QVERIFY(model.rowCount() > 200);

    QSignalSpy selection_changed(&model, &TableModel::selectionChangedSignal);
    bool moved = !changed;
    model.removeExtraneousRows(moved);
    QCOMPARE(moved, changed);
    QCOMPARE(model.rowCount(), displayed);
    QVERIFY(selection_changed.count() >= 1);
    for (const Range& r : model.selection)
        QVERIFY2(r.row <= pulled_to, qPrintable(QString::number(r.row)));
    QCOMPARE(model.mainCell.row, std::min(main_row, pulled_to));
    QVERIFY(model.isCellSelected(pulled_to, 0));
}

void TestJobs::removeExtraneousColsOnReadOnlyTable()
{
    // A read-only table shows exactly its data: 3 columns.
    TableModel model(false);
    for (int c = 0; c < 3; ++c)
        model.tableData.setValueRaw(0, c, QString::number(c), false);
    model.enforceTableSize();
    Range main_cell(0, 2, RangeIndexType::MODEL);
    model.setSelection(main_cell);
    model.readOnly = true;
    model.tableData.removeColsRaw(1, 2, false);

    bool changed = false;
    model.removeExtraneousCols(changed);
    QVERIFY(changed);
    QCOMPARE(model.columnCount(), 1);
    QCOMPARE(model.mainCell.col, 0);
    QCOMPARE(model.selection.size(), std::size_t(1));
}

QTEST_MAIN(TestJobs)
#include "tst_jobs.moc"
