#include <QtGui/QUndoStack>
#include <QtTest/QtTest>

#include "../common/stepturn.h"
#include "../common/waitbeginhook.h"
#include "memoryguard.h"
#include "msgbox.h"
#include "rewriterowscommand.h"
#include "tableopsfixture.h"
#include "weighedstep.h"

// ID columns: which label marks the column, how its empty cells are
// numbered, and the numbered first column that the addition inserts.

class TestIdColumns : public QObject {
    Q_OBJECT

private slots:
    void idLabel_data();
    void idLabel();
    void update_data();
    void update();
    void updateWithoutIdColumn();
    void longColumnBesideTheWindow();
    void longColumnWeighsTheCellsItNumbers_data();
    void longColumnWeighsTheCellsItNumbers();
    void cellByCellUpdateWeighsNearItsPeak_data();
    void cellByCellUpdateWeighsNearItsPeak();
    void add_data();
    void add();
};

void TestIdColumns::idLabel_data()
{
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<int>("column");
    for (char const* label : {"ID", "Id", "iD", "id"})
        QTest::newRow(label) << QStringList {"name", label} << 1;
    for (char const* label : {" id", "id ", "ids", "id1", "uid", ""})
        QTest::newRow(qPrintable(QStringLiteral("'%1'").arg(QLatin1String(label))))
            << QStringList {"name", label} << -1;
    QTest::newRow("first of two") << QStringList {"x", "Id", "ID"} << 1;
}

void TestIdColumns::idLabel()
{
    QFETCH(QStringList, labels);
    QFETCH(int, column);
    QCOMPARE(TableView::idColumnIndex(labels), column);
}

void TestIdColumns::update_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<int>("header_rows");
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("after the largest, in row order") << QByteArray("a,iD\nx,3\nx,\nx,abc\nx,7\nx,\n") << 1
                                                     << QStringList {"a|iD", "x|3", "x|8", "x|abc", "x|7", "x|9"};
    QTest::newRow("negative numbers do not count")
        << QByteArray("ID,x\n-5,x\n,x\n") << 1 << QStringList {"ID|x", "-5|x", "0|x"};
    QTest::newRow("nothing empty: one step that changes nothing")
        << QByteArray("id\n1\n2\n") << 1 << QStringList {"id", "1", "2"};
    QTest::newRow("the label row is not numbered") << QByteArray("id\n\n\n") << 1 << QStringList {"id", "0", "1"};
    QTest::newRow("two header rows") << QByteArray("x\nid\n5\n\n") << 2 << QStringList {"x", "id", "5", "6"};
    QTest::newRow("beyond the largest 64-bit number")
        << QByteArray("id\n9223372036854775806\n\n\n") << 1
        << QStringList {"id", "9223372036854775806", "9223372036854775807", "9223372036854775808"};
}

void TestIdColumns::update()
{
    QFETCH(QByteArray, csv);
    QFETCH(int, header_rows);
    QFETCH(QStringList, cells);
    // Cell by cell, and as one rewrite of the rows (the way of a long
    // column, its threshold lowered to none).
    for (bool const compact : {false, true}) {
        TableOpsFixture f;
        QVERIFY(f.load(csv));
        if (compact)
            ViewTestAccess::setManyCellsThreshold(f.view(), 0);
        f.view().setNumberOfHeaderRows(header_rows, false);
        CHECK_ONE_STEP(f, 1, f.view().updateIdColumn());
        QCOMPARE(f.cells(), cells);
    }
}

void TestIdColumns::updateWithoutIdColumn()
{
    TableOpsFixture f;
    QVERIFY(f.load("ids,id1\n,\n"));
    f.view().setNumberOfHeaderRows(1, false);
    CHECK_ONE_STEP(f, 0, f.view().updateIdColumn());
}

// A long ID column is read beside the window, which turns its event loop
// meanwhile with the step shown as progress that can be stopped; the empty
// cells then take the next numbers in one step, which undo takes back. A
// stopped update changes nothing.
void TestIdColumns::longColumnBesideTheWindow()
{
    constexpr int rows = 120'000;
    QByteArray csv = "name,id\n";
    for (int row = 1; row <= rows; ++row)
        csv += "n," + (row % 3 == 0 ? QByteArray() : QByteArray::number(row)) + '\n';
    TableOpsFixture f;
    QVERIFY(f.load(csv));
    f.view().setNumberOfHeaderRows(1, false);
    QStringList const before = f.cells();

    {
        WaitBeginHook stop([] { WaitProgress::stop(); });
        f.view().updateIdColumn();
        QVERIFY(stop.ran());
    }
    QCOMPARE(f.stack().count(), 0);
    QCOMPARE(f.cells(), before);

    StepTurn const seen = firstTurnDuring(f.model(), [&] { f.view().updateIdColumn(); });
    QVERIFY(seen.during);
    QVERIFY(seen.busy);
    QVERIFY(seen.stoppable);
    QCOMPARE(seen.progress, QStringLiteral("Reading the ID column..."));
    QCOMPARE(f.stack().count(), 1);
    // The largest is the last row's (120,000 is a multiple of three, so 119,999).
    QCOMPARE(f.cell(3, 1), QStringLiteral("120000"));
    QCOMPARE(f.cell(6, 1), QStringLiteral("120001"));
    QCOMPARE(f.cell(rows, 1), QString::number(119'999 + rows / 3));
    QCOMPARE(f.cell(rows - 1, 1), QString::number(rows - 1));
    f.view().undo();
    QCOMPARE(f.cells(), before);
}

void TestIdColumns::longColumnWeighsTheCellsItNumbers_data()
{
    // Every how many rows a cell is empty (0: none).
    QTest::addColumn<int>("emptyEvery");
    QTest::addColumn<bool>("fits");
    // The texts of the ID cells of rows 100,000, 200,000 and 300,000 after.
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("nothing empty") << 0 << true << QStringList {"100000", "200000", "300000"};
    QTest::newRow("a few empty") << 100'000 << true << QStringList {"300000", "300001", "300002"};
    QTest::newRow("every other empty") << 2 << false << QStringList {"", "", ""};
}

// A long ID column numbers its empty cells with room for what numbering them
// takes: with a little room an update that numbers none or a few goes
// through, one that numbers half the column is refused with the memory
// message and changes nothing.
void TestIdColumns::longColumnWeighsTheCellsItNumbers()
{
    QFETCH(int, emptyEvery);
    QFETCH(bool, fits);
    QFETCH(QStringList, texts);
    constexpr int rows = 300'000;
    QByteArray csv = "name,id\n";
    for (int row = 1; row <= rows; ++row)
        csv += "n," + (emptyEvery > 0 && row % emptyEvery == 0 ? QByteArray() : QByteArray::number(row)) + '\n';
    TableOpsFixture f;
    QVERIFY(f.load(csv));
    f.view().setNumberOfHeaderRows(1, false);
    QStringList told;
    MsgBox::setAnswerer([&told](MsgBox& box) {
        told << box.text();
        return box.button(QMessageBox::Ok);
    });
    MemoryGuard::setAvailableBytesForTesting(256 << 10);
    f.view().updateIdColumn();
    MemoryGuard::setAvailableBytesForTesting(-1);
    MsgBox::setAnswerer({});
    QVERIFY2(f.stack().count() == (fits ? 1 : 0),
             qPrintable(QStringLiteral("%1 steps, messages: %2").arg(f.stack().count()).arg(told.join(u'|'))));
    QCOMPARE(told.size(), fits ? 0 : 1);
    if (!fits)
        QVERIFY2(told.at(0).startsWith(QStringLiteral("Not enough memory")), qPrintable(told.at(0)));
    QCOMPARE((QStringList {f.cell(100'000, 1), f.cell(200'000, 1), f.cell(300'000, 1)}), texts);
}

void TestIdColumns::cellByCellUpdateWeighsNearItsPeak_data()
{
    // The bytes of the text beside each ID.
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("numbered");
    QTest::newRow("long rows, every ID empty") << 600 << false;
    QTest::newRow("short rows, every ID empty") << 4 << false;
    QTest::newRow("long rows, every ID given") << 600 << true;
    QTest::newRow("short rows, every ID given") << 4 << true;
}

// An ID column too short to be read beside the window weighs, before it
// numbers its empty cells one by one, what that takes: an empty cell's row
// is stored anew with its number, a long row takes as much again; a column
// whose cells all hold numbers writes none. Refused with room for less than
// its peak, done with room for half as much again as it.
void TestIdColumns::cellByCellUpdateWeighsNearItsPeak()
{
    QFETCH(int, width);
    QFETCH(bool, numbered);
    if (!PeakResident().active())
        QSKIP("the resident high-water mark cannot be set back here");
    constexpr int rows = 20'000;
    QByteArray csv = "id,text,b\n";
    QByteArray const text(width, 'x');
    for (int row = 1; row <= rows; ++row)
        csv += (numbered ? QByteArray::number(row) : QByteArray()) + ',' + text + QByteArray::number(row) + ",q\n";
    auto prepare = [&](TableOpsFixture& fx) {
        if (!fx.load(csv))
            return false;
        fx.view().setNumberOfHeaderRows(1, false);
        return fx.view().manyCellsThreshold() > rows;
    };
    CHECK_WEIGHED_NEAR_THE_PEAK(
        prepare, [](TableView& view) { view.updateIdColumn(); },
        (WeighedStep::Bounds {std::int64_t(2) << 20, 0, 1.75}));
}

void TestIdColumns::add_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<int>("header_rows");
    QTest::addColumn<qint64>("first_id");
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("one header row, three data rows")
        << QByteArray("a,b\n1,2\n3,4\n5,6\n") << 1 << qint64(1) << QStringList {"ID|a|b", "1|1|2", "2|3|4", "3|5|6"};
    QTest::newRow("no header rows: the label takes the first row")
        << QByteArray("a,b\n1,2\n3,4\n") << 0 << qint64(10) << QStringList {"ID|a|b", "10|1|2", "11|3|4"};
    QTest::newRow("two header rows: the label in the last")
        << QByteArray("t,t\na,b\n1,2\n") << 2 << qint64(0) << QStringList {"|t|t", "ID|a|b", "0|1|2"};
    QTest::newRow("negative first ID") << QByteArray("a\n1\n2\n3\n") << 1 << qint64(-1)
                                       << QStringList {"ID|a", "-1|1", "0|2", "1|3"};
    QTest::newRow("no wrap past 32 bits")
        << QByteArray("a\n1\n2\n") << 1 << qint64(2147483647) << QStringList {"ID|a", "2147483647|1", "2147483648|2"};
    QTest::newRow("no wrap past 64 bits") << QByteArray("a\n1\n2\n") << 1 << qint64(9223372036854775807)
                                          << QStringList {"ID|a", "9223372036854775807|1", "9223372036854775808|2"};
}

// One undo step takes the whole column back. A long column (the threshold
// lowered to none) is written as one rewrite of its rows, not cell by cell on
// the window's thread, to the same table, selection and undo.
void TestIdColumns::add()
{
    QFETCH(QByteArray, csv);
    QFETCH(int, header_rows);
    QFETCH(qint64, first_id);
    QFETCH(QStringList, cells);
    QStringList by_cells;
    for (bool const compact : {false, true}) {
        TableOpsFixture f;
        QVERIFY(f.load(csv));
        if (compact)
            ViewTestAccess::setManyCellsThreshold(f.view(), 0);
        f.view().setNumberOfHeaderRows(header_rows, false);
        f.select(QStringLiteral("t0.0-1.0*1.0"));
        CHECK_ONE_STEP(f, 1, f.view().addIdColumn(first_id));
        QCOMPARE(f.cells(), cells);
        QCOMPARE(f.stack().text(f.stack().count() - 1), QStringLiteral("Add ID Column"));
        // The new column is the ID column that an update then finds.
        QCOMPARE(TableView::idColumnIndex(f.model().getAllColumnLabels()), 0);
        QUndoCommand const* step = f.stack().command(f.stack().count() - 1);
        bool rewritten = false;
        for (int i = 0; i < step->childCount(); ++i)
            rewritten = rewritten || dynamic_cast<RewriteRowsCommand const*>(step->child(i)) != nullptr;
        QCOMPARE(rewritten, compact);
        if (!compact)
            by_cells = f.snapshot();
        else
            QCOMPARE(f.snapshot(), by_cells);
    }
}

QTEST_MAIN(TestIdColumns)
#include "tst_idcolumns.moc"
