#include <malloc.h>

#include <vector>

#include <QtTest/QtTest>

#include "memoryguard.h"
#include "msgbox.h"
#include "peakresident.h"
#include "tableopssetup.h"
#include "workerjobwatch.h"

// Repeated rows and columns: removal is one undo step (also when nothing
// repeats) and keeps the first line of each group; selection marks one cell
// per repeat and adds no step. Lines compare cell by cell.
class TestDuplicateLines : public QObject {
    Q_OBJECT

private slots:
    // Every thread allocates from one heap: what a search on the worker
    // freed is then handed to the next step, not kept aside in the worker's
    // own heap where the next step's measure would find it already resident.
    void initTestCase() { mallopt(M_ARENA_MAX, 1); }
    void remove_data();
    void remove();
    void select_data();
    void select();
    void largeTableOnWorker_data();
    void largeTableOnWorker();
    void stopChangesNothing_data();
    void stopChangesNothing();
    void weighedFigureNearThePeak_data();
    void weighedFigureNearThePeak();
};

namespace {

void runDuplicatesOperation(TableView& view, QString const& op)
{
    if (op == QLatin1String("removeRows"))
        view.removeDuplicateRows(false);
    else if (op == QLatin1String("removeRowsBySelected"))
        view.removeDuplicateRows(true);
    else if (op == QLatin1String("removeCols"))
        view.removeDuplicateCols(false);
    else if (op == QLatin1String("removeColsBySelected"))
        view.removeDuplicateCols(true);
    else if (op == QLatin1String("selectRows"))
        view.selectDuplicateRows(false);
    else if (op == QLatin1String("selectRowsBySelected"))
        view.selectDuplicateRows(true);
    else if (op == QLatin1String("selectCols"))
        view.selectDuplicateCols(false);
    else if (op == QLatin1String("selectColsBySelected"))
        view.selectDuplicateCols(true);
    else
        QFAIL(qPrintable(QStringLiteral("unknown operation ") + op));
}

} // namespace

void TestDuplicateLines::remove_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QStringList>("cells");

    QTest::newRow("rows 1, 4 and 7 equal: 4 and 7 go")
        << QByteArray("h,h\nx,1\na,2\nb,3\nx,1\nc,4\nd,5\nx,1\n") << QString() << "c0.0*"
        << "removeRows" << QStringList {"h|h", "x|1", "a|2", "b|3", "c|4", "d|5"};
    QTest::newRow("a header row equal to a data row stays") << QByteArray("a,b\nc,d\na,b\n") << "headerRows:1"
                                                            << "c0.0*"
                                                            << "removeRows" << QStringList {"a|b", "c|d"};
    QTest::newRow("nothing repeats: a step that removes nothing") << QByteArray("a,b\nc,d\n") << QString() << "c0.0*"
                                                                  << "removeRows" << QStringList {"a|b", "c|d"};
    // The same characters divided otherwise between the cells are other
    // rows.
    QTest::newRow("ab,c is not a,bc") << QByteArray("ab,c\na,bc\n") << QString() << "c0.0*"
                                      << "removeRows" << QStringList {"ab|c", "a|bc"};
    QTest::newRow("x and empty is not empty and x") << QByteArray("x,\n,x\n") << QString() << "c0.0*"
                                                    << "removeRows" << QStringList {"x|", "|x"};
    QTest::newRow("a missing cell equals an empty one") << QByteArray("a,b,c\nd\nd,,\n") << QString() << "c0.0*"
                                                        << "removeRows" << QStringList {"a|b|c", "d||"};
    QTest::newRow("by the selected column 2 only")
        << QByteArray("a,1,x\nb,2,y\nc,3,x\nd,4,y\ne,5,z\n") << QString() << "k0.2*0"
        << "removeRowsBySelected" << QStringList {"a|1|x", "b|2|y", "e|5|z"};
    QTest::newRow("a hidden column takes no part") << QByteArray("a,1,x\na,2,x\nb,3,x\n") << "hideCols:1"
                                                   << "c0.0*"
                                                   << "removeRows" << QStringList {"a|1|x", "b|3|x"};
    QTest::newRow("a hidden repeat stays") << QByteArray("a\nb\na\na\n") << "hideRows:2"
                                           << "c0.0*"
                                           << "removeRows" << QStringList {"a", "b", "a"};
    QTest::newRow("a filtered-out repeat of the selected column stays")
        << QByteArray("a,1\na,2\na,1\n") << "filter:1=1"
        << "k0.0*0"
        << "removeRowsBySelected" << QStringList {"a|1", "a|2"};
    QTest::newRow("columns: the first of each group stays") << QByteArray("a,b,a,a\n1,2,1,1\n") << QString() << "c0.0*"
                                                            << "removeCols" << QStringList {"a|b", "1|2"};
    QTest::newRow("columns by the selected row 0 only") << QByteArray("a,b,a,b\n1,2,3,4\n") << QString() << "r0.0*0"
                                                        << "removeColsBySelected" << QStringList {"a|b", "1|2"};
    QTest::newRow("columns: ab over c is not a over bc") << QByteArray("ab,a\nc,bc\n") << QString() << "c0.0*"
                                                         << "removeCols" << QStringList {"ab|a", "c|bc"};
}

void TestDuplicateLines::remove()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, setup);
    QFETCH(QString, selection);
    QFETCH(QString, op);
    QFETCH(QStringList, cells);

    TableOpsFixture fx;
    QVERIFY(fx.load(csv));
    if (!TableOpsSetup::apply(fx, setup))
        return;
    fx.select(selection);
    // Removal keeps the selection as it was.
    const QString selected = fx.selection();
    CHECK_ONE_STEP(fx, 1, runDuplicatesOperation(fx.view(), op));
    QCOMPARE(fx.cells(), cells);
    QCOMPARE(fx.selection(), selected);
}

void TestDuplicateLines::select_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("selected");

    QTest::newRow("rows 1, 4 and 7 equal")
        << QByteArray("h,h\nx,1\na,2\nb,3\nx,1\nc,4\nd,5\nx,1\n") << QString() << "selectRows"
        << "c4.0* c7.0";
    // The first shown column is model column 0, whatever raw column it is.
    QTest::newRow("a hidden first column") << QByteArray("1,a\n2,a\n3,b\n") << "hideCols:0"
                                           << "selectRows"
                                           << "c1.0*";
    QTest::newRow("a hidden repeat is not selected") << QByteArray("a\nb\na\na\n") << "hideRows:2"
                                                     << "selectRows"
                                                     << "c2.0*";
    QTest::newRow("by the selected column only") << QByteArray("a,1\nb,1\nc,2\n") << QString() << "selectRowsBySelected"
                                                 << "c1.0*";
    QTest::newRow("columns") << QByteArray("a,b,a,b\n") << QString() << "selectCols"
                             << "c0.2* c0.3";
    QTest::newRow("nothing repeats: the selection stays") << QByteArray("a,1\nb,2\n") << QString() << "selectRows"
                                                          << "k0.1*0";
}

void TestDuplicateLines::select()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, setup);
    QFETCH(QString, op);
    QFETCH(QString, selected);

    TableOpsFixture fx;
    QVERIFY(fx.load(csv));
    if (!TableOpsSetup::apply(fx, setup))
        return;
    // Column 1 for the forms by the selected columns; the plain forms
    // disregard the selection.
    fx.select(QStringLiteral("k0.1*0"));
    const QStringList before = fx.cells();
    int const steps = fx.stack().count();
    runDuplicatesOperation(fx.view(), op);
    QCOMPARE(fx.stack().count(), steps);
    QCOMPARE(fx.cells(), before);
    QCOMPARE(fx.selection(), selected);
}

namespace {

// A table a fifth larger than the searches that run beside the window start
// at: row i holds "r<i mod n>", "v<i mod 1000>" and again "r<i mod n>", with
// n its row count less a quarter. The rows from n on repeat rows 0 to n - 1;
// column 2 repeats column 0.
constexpr int kLargeRows = TableData::kOffThreadRows + TableData::kOffThreadRows / 5;
constexpr int kDistinctRows = kLargeRows - kLargeRows / 4;

QString largeRow(int row)
{
    QString const key = QStringLiteral("r%1").arg(row % kDistinctRows);
    return QStringLiteral("%1|v%2|%1").arg(key).arg(row % 1000);
}

QByteArray largeTable()
{
    QByteArray csv;
    for (int row = 0; row < kLargeRows; ++row)
        csv += largeRow(row).toUtf8().replace('|', ',') + '\n';
    return csv;
}

QStringList largeRows(int count)
{
    QStringList rows;
    for (int row = 0; row < count; ++row)
        rows << largeRow(row);
    return rows;
}

} // namespace

// On a large table the repeats are found on the model's worker, with the
// same lines removed or selected as on a small one, in one step.
void TestDuplicateLines::largeTableOnWorker_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("selected");

    QStringList removed_cols;
    for (int row = 0; row < kLargeRows; ++row)
        removed_cols << largeRow(row).section(QLatin1Char('|'), 0, 1);
    QStringList repeats;
    for (int row = kDistinctRows; row < kLargeRows; ++row)
        repeats << QStringLiteral("c%1.0").arg(row) + (row == kDistinctRows ? QStringLiteral("*") : QString());
    QTest::newRow("remove rows") << "removeRows" << 1 << largeRows(kDistinctRows) << "k0.1*0";
    QTest::newRow("remove rows by the selected column 1") << "removeRowsBySelected" << 1 << largeRows(1000) << "k0.1*0";
    QTest::newRow("remove columns") << "removeCols" << 1 << removed_cols << "k0.1*0";
    QTest::newRow("select rows") << "selectRows" << 0 << largeRows(kLargeRows) << repeats.join(QLatin1Char(' '));
}

void TestDuplicateLines::largeTableOnWorker()
{
    QFETCH(QString, op);
    QFETCH(int, steps);
    QFETCH(QStringList, cells);
    QFETCH(QString, selected);

    TableOpsFixture fx;
    QVERIFY(fx.load(largeTable()));
    fx.select(QStringLiteral("k0.1*0"));
    WorkerJobWatch const watch(fx.view(), false);
    if (steps == 1)
        CHECK_ONE_STEP(fx, 1, runDuplicatesOperation(fx.view(), op));
    else
        runDuplicatesOperation(fx.view(), op);
    QCOMPARE(watch.onWorker(), 1);
    QCOMPARE(watch.elsewhere(), 0);
    QCOMPARE(fx.cells(), cells);
    QCOMPARE(fx.selection(), selected);
}

// A search stopped on the worker removes and selects nothing and adds no
// step.
void TestDuplicateLines::stopChangesNothing_data()
{
    QTest::addColumn<QString>("op");
    QTest::newRow("remove rows") << "removeRows";
    QTest::newRow("remove columns") << "removeCols";
    QTest::newRow("select rows") << "selectRows";
}

void TestDuplicateLines::stopChangesNothing()
{
    QFETCH(QString, op);
    TableOpsFixture fx;
    QVERIFY(fx.load(largeTable()));
    fx.select(QStringLiteral("k0.1*0"));
    WorkerJobWatch const watch(fx.view(), true);
    CHECK_ONE_STEP(fx, 0, runDuplicatesOperation(fx.view(), op));
    QCOMPARE(watch.escapes(), 1);
}

void TestDuplicateLines::weighedFigureNearThePeak_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::newRow("remove columns") << "removeCols" << 60'000 << 10;
    QTest::newRow("select columns") << "selectCols" << 60'000 << 10;
    QTest::newRow("remove columns by the selected rows") << "removeColsBySelected" << 60'000 << 10;
    QTest::newRow("select columns by the selected rows") << "selectColsBySelected" << 60'000 << 10;
    QTest::newRow("select rows") << "selectRows" << 40'000 << 10;
}

// The figure a search for repeated lines weighs covers what it takes and not
// much more: with room for a little less than its measured peak (and the
// guard's margin) it is refused with the memory message and changes nothing,
// with room for twice that peak it goes through. The whole table selected.
void TestDuplicateLines::weighedFigureNearThePeak()
{
    QFETCH(QString, op);
    QFETCH(int, rows);
    QFETCH(int, cols);
    if (!PeakResident().active())
        QSKIP("the resident high-water mark cannot be set back here");
    QByteArray const csv = generatedTable(rows, cols);
    // Large blocks always come fresh from the system, so that blocks an
    // earlier run freed do not hide the step's growth. The highest of three
    // runs: memory that lingers from the load or an earlier run and that
    // the step takes over makes a single measure read low now and then.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    std::int64_t peak = 0;
    std::int64_t weighed = 0;
    for (int run = 0; run < 3; ++run) {
        TableOpsFixture fx;
        QVERIFY(fx.load(csv));
        fx.view().selectEntireTable();
        // What earlier tables left to be deleted goes first: freed during
        // the step, it would hide the step's growth.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MemoryGuard::keepWeighingsForTesting(true);
        PeakResident measure;
        runDuplicatesOperation(fx.view(), op);
        peak = std::max(peak, measure.grownBytes());
        weighed = std::max(weighed, MemoryGuard::weighingsForTesting().largest);
        MemoryGuard::keepWeighingsForTesting(false);
    }
    QVERIFY2(peak > (std::int64_t(4) << 20), qPrintable(QStringLiteral("peak %1 KiB").arg(peak / 1024)));
    // What the search holds at the least, however low a measure reads: the
    // key of every line at once (each cell's bytes and four bytes of its
    // length) in a list of strings, and for columns the copy of the last
    // column read (an entry for each row).
    bool const by_rows = op.contains(QLatin1String("Rows"));
    std::int64_t const lines = by_rows ? rows : cols;
    std::int64_t const copy = by_rows ? 0 : std::int64_t(rows) * std::int64_t(sizeof(std::vector<char>));
    std::int64_t const keys = std::int64_t(csv.size()) + 3 * std::int64_t(rows) * cols + lines * 32 + copy;
    peak = std::max(peak, keys);
    QStringList told;
    MsgBox::setAnswerer([&told](MsgBox& box) {
        told << box.text();
        return box.button(QMessageBox::Ok);
    });
    for (std::int64_t const room : {MemoryGuard::withMargin(peak) - 1, MemoryGuard::withMargin(2 * peak)}) {
        bool const fits = room > MemoryGuard::withMargin(peak);
        told.clear();
        TableOpsFixture fx;
        QVERIFY(fx.load(csv));
        fx.view().selectEntireTable();
        QString const selected = fx.selection();
        MemoryGuard::setAvailableBytesForTesting(room);
        runDuplicatesOperation(fx.view(), op);
        MemoryGuard::setAvailableBytesForTesting(-1);
        QVERIFY2(told.size() == (fits ? 0 : 1),
                 qPrintable(QStringLiteral("room for %1 peak %2 KiB (weighed %3 KiB), messages: %4")
                                .arg(fits ? "twice the" : "less than the")
                                .arg(peak / 1024)
                                .arg(weighed / 1024)
                                .arg(told.join(QStringLiteral(" | ")))));
        if (!fits) {
            QCOMPARE(fx.stack().count(), 0);
            QCOMPARE(fx.selection(), selected);
        } else if (op.startsWith(QLatin1String("remove"))) {
            QCOMPARE(fx.stack().count(), 1);
        }
    }
    MsgBox::setAnswerer({});
}

QTEST_MAIN(TestDuplicateLines)
#include "tst_duplicatelines.moc"
