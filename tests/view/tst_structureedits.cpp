#include <malloc.h>

#include <random>

#include <QtTest/QtTest>
#include <QtWidgets/QHeaderView>

#include "backgrounddisposal.h"
#include "columnrowsswap.h"
#include "randomtables.h"
#include "stepturn.h"
#include "tableopsfixture.h"
#include "waitbeginhook.h"
#include "weighedstep.h"

// The row and column structure edits: inserting, removing, duplicating and
// moving whole rows and columns, removing empty and concealed ones, each one
// undo step or, where nothing is to be done, none.
class TestStructureEdits : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void edits_data();
    void edits();
    void rowHeightsFollowTheirRows_data();
    void rowHeightsFollowTheirRows();
    void rowInsertsTellTheViewOnce_data();
    void rowInsertsTellTheViewOnce();
    void weighedFigureNearThePeak_data();
    void weighedFigureNearThePeak();
    void largeCopiesBesideTheWindow_data();
    void largeCopiesBesideTheWindow();
    void columnRowsBuiltFirstAsRebuilt_data();
    void columnRowsBuiltFirstAsRebuilt();
    void largeColumnStepBesideTheWindow_data();
    void largeColumnStepBesideTheWindow();
    void cleanup();
    void largeInsertListedBesideTheWindow_data();
    void largeInsertListedBesideTheWindow();
    void manyRangesRefusedBeforeCopying_data();
    void manyRangesRefusedBeforeCopying();
};

namespace {

// Runs the edit named op: a name and an optional ":number" argument.
void runEdit(TableView& view, QString const& op)
{
    const QString name = op.section(QLatin1Char(':'), 0, 0);
    int const n = op.section(QLatin1Char(':'), 1, 1).toInt();
    if (name == QLatin1String("moveRows"))
        view.moveRowContentsRelative(n);
    else if (name == QLatin1String("moveCols"))
        view.moveColContentsRelative(n);
    else if (name == QLatin1String("moveRowsTo"))
        view.moveRowContentsAbsolute(n);
    else if (name == QLatin1String("moveColsTo"))
        view.moveColContentsAbsolute(n);
    else if (name == QLatin1String("insertRowsBefore"))
        view.insertRows(n, true);
    else if (name == QLatin1String("insertRowsAfter"))
        view.insertRows(n, false);
    else if (name == QLatin1String("insertColsBefore"))
        view.insertCols(n, true);
    else if (name == QLatin1String("insertColsAfter"))
        view.insertCols(n, false);
    else if (name == QLatin1String("removeRows"))
        view.removeRows(1, RangeVector());
    else if (name == QLatin1String("removeCols"))
        view.removeCols(1, RangeVector());
    else if (name == QLatin1String("removeEmptyRows"))
        view.removeEmptyRows(false);
    else if (name == QLatin1String("removeEmptyRowsSelected"))
        view.removeEmptyRows(true);
    else if (name == QLatin1String("removeEmptyCols"))
        view.removeEmptyCols(false);
    else if (name == QLatin1String("removeEmptyColsSelected"))
        view.removeEmptyCols(true);
    else if (name == QLatin1String("removeConcealed"))
        view.removeAllFilteredOutAndHiddenData();
    else if (name == QLatin1String("removeAtEnd"))
        view.removeEmptyRowsColsAtEnd();
    else if (name == QLatin1String("duplicateRows"))
        view.duplicateRows(false, n);
    else if (name == QLatin1String("duplicateCols"))
        view.duplicateColumns(false, n);
    else if (name == QLatin1String("duplicateColsBefore"))
        view.duplicateColumns(true, n);
    else if (name == QLatin1String("transposeTable"))
        view.transposeTable();
    else
        QFAIL(qPrintable(QStringLiteral("unknown edit ") + op));
}

// Prepares the table: "headerCols:n", "hideRows:r" (raw rows, "+" between
// them), "filter:c=text" (raw column c must read text); ";" between steps.
void applySetup(TableOpsFixture& fx, QString const& setup)
{
    for (QString const& step : setup.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = step.section(QLatin1Char(':'), 0, 0);
        const QString arg = step.section(QLatin1Char(':'), 1);
        if (name == QLatin1String("headerCols")) {
            fx.view().setNumberOfHeaderColumns(arg.toInt(), false);
        } else if (name == QLatin1String("hideRows")) {
            std::vector<int> rows;
            for (QString const& row : arg.split(QLatin1Char('+')))
                rows.push_back(row.toInt());
            fx.model().setAndApplyHiddenRowsList(rows);
        } else if (name == QLatin1String("filter")) {
            fx.filterColumn(arg.section(QLatin1Char('='), 0, 0).toInt(), arg.section(QLatin1Char('='), 1));
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown setup ") + step));
        }
    }
}

} // namespace

void TestStructureEdits::initTestCase()
{
    // One heap for every thread, before any thread takes its own: a step
    // that builds part of its result beside the window would otherwise reuse
    // the pages that an earlier thread's heap kept (a load's, say) and hide
    // its growth from the peak measured below.
    mallopt(M_ARENA_MAX, 1);
}

void TestStructureEdits::edits_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QStringList>("cells");

    const QByteArray abcd("a\nb\nc\nd\n");
    const QStringList abcd_cells {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
    const QByteArray pairs("a,1\nb,2\nc,3\nd,4\n");
    const QStringList pairs_cells {QStringLiteral("a|1"), QStringLiteral("b|2"), QStringLiteral("c|3"),
                                   QStringLiteral("d|4")};
    const QByteArray wide("a,b,c\n1,2,3\n");
    const QStringList wide_cells {QStringLiteral("a|b|c"), QStringLiteral("1|2|3")};

    QTest::newRow("up at row 0: no step") << abcd << QString() << "r0.0*0"
                                          << "moveRows:-1" << 0 << abcd_cells;
    QTest::newRow("up from row 2") << abcd << QString() << "r2.0*0"
                                   << "moveRows:-1" << 1 << QStringList {"a", "c", "b", "d"};
    QTest::newRow("header drag of five up from row 2 moves two")
        << abcd << QString() << "r2.0*0"
        << "moveRows:-5" << 1 << QStringList {"c", "a", "b", "d"};
    QTest::newRow("down") << abcd << QString() << "r1.0 r2.0*0"
                          << "moveRows:1" << 1 << QStringList {"a", "d", "b", "c"};
    QTest::newRow("move by 0: no step") << abcd << QString() << "r1.0*0"
                                        << "moveRows:0" << 0 << abcd_cells;
    QTest::newRow("whole column blocks row moves") << pairs << QString() << "k0.0*0"
                                                   << "moveRows:1" << 0 << pairs_cells;
    QTest::newRow("whole row blocks column moves") << wide << QString() << "r0.0*0"
                                                   << "moveCols:1" << 0 << wide_cells;
    QTest::newRow("table blocks row moves") << pairs << QString() << "t0.0*0.0"
                                            << "moveRows:1" << 0 << pairs_cells;
    QTest::newRow("table blocks column moves") << wide << QString() << "t0.0*0.0"
                                               << "moveCols:1" << 0 << wide_cells;
    // A mouse-dragged rectangle is one bounded block: it moves its rows
    // (columns) as the same cells selected one by one would.
    QTest::newRow("dragged block moves its rows down") << pairs << QString() << "t1.0-2.1*0.0"
                                                       << "moveRows:1" << 1 << QStringList {"a|1", "d|4", "b|2", "c|3"};
    QTest::newRow("dragged block moves its rows up") << pairs << QString() << "t2.0-3.0*0.0"
                                                     << "moveRows:-1" << 1 << QStringList {"a|1", "c|3", "d|4", "b|2"};
    QTest::newRow("dragged block moves its columns") << wide << QString() << "t0.0-1.1*0.0"
                                                     << "moveCols:1" << 1 << QStringList {"c|a|b", "3|1|2"};
    QTest::newRow("bounded column moves its rows") << pairs << QString() << "k1.1-2*0"
                                                   << "moveRows:-1" << 1 << QStringList {"b|2", "c|3", "a|1", "d|4"};
    QTest::newRow("column twin: left at column 0") << wide << QString() << "k0.0*0"
                                                   << "moveCols:-1" << 0 << wide_cells;
    QTest::newRow("column twin: right") << wide << QString() << "k0.0*0"
                                        << "moveCols:1" << 1 << QStringList {"b|a|c", "2|1|3"};

    QTest::newRow("absolute move to -1: no step") << abcd << QString() << "r3.0*0"
                                                  << "moveRowsTo:-1" << 0 << abcd_cells;
    QTest::newRow("absolute move above row 0") << abcd << QString() << "r2.0 r3.0*0"
                                               << "moveRowsTo:0" << 1 << QStringList {"c", "d", "a", "b"};
    QTest::newRow("absolute column move") << wide << QString() << "k0.2*0"
                                          << "moveColsTo:0" << 1 << QStringList {"c|a|b", "3|1|2"};

    QTest::newRow("remove empty rows: text only in a header column")
        << QByteArray("h1,x\nh2,\nh3,y\n") << "headerCols:1"
        << "c0.0*"
        << "removeEmptyRows" << 1 << QStringList {"h1|x", "h3|y"};
    QTest::newRow("remove empty rows by the selected columns")
        << QByteArray("a,\n,b\nc,d\n") << QString() << "k0.0*0"
        << "removeEmptyRowsSelected" << 1 << QStringList {"a|", "c|d"};
    QTest::newRow("selected columns include a header column")
        << QByteArray("h1,x\n,y\nh3,\n") << "headerCols:1"
        << "k0.0*0"
        << "removeEmptyRowsSelected" << 1 << QStringList {"h1|x", "h3|"};
    QTest::newRow("no empty row: no step") << abcd << QString() << "c0.0*"
                                           << "removeEmptyRows" << 0 << abcd_cells;
    QTest::newRow("hidden empty row stays") << QByteArray("a,b\n,\nc,d\n,\n") << "hideRows:1"
                                            << "c0.0*"
                                            << "removeEmptyRows" << 1 << QStringList {"a|b", "|", "c|d"};
    QTest::newRow("filtered-out empty rows stay: no step")
        << QByteArray("a,x\n,\nb,x\n,\n") << "filter:1=x"
        << "c0.0*"
        << "removeEmptyRows" << 0 << QStringList {"a|x", "|", "b|x", "|"};
    QTest::newRow("remove empty columns") << QByteArray("a,,b\nc,,d\n") << QString() << "c0.0*"
                                          << "removeEmptyCols" << 1 << QStringList {"a|b", "c|d"};
    QTest::newRow("remove empty columns by the selected rows")
        << QByteArray("a,,b\n,c,d\n") << QString() << "r0.0*0"
        << "removeEmptyColsSelected" << 1 << QStringList {"a|b", "|d"};

    QTest::newRow("remove rows with a whole column removes every shown row")
        << abcd << "hideRows:1+3"
        << "k0.0*0"
        << "removeRows" << 1 << QStringList {"b", "d"};
    QTest::newRow("remove rows") << abcd << QString() << "c1.0 c3.0*"
                                 << "removeRows" << 1 << QStringList {"a", "c"};
    QTest::newRow("remove columns") << wide << QString() << "c0.1*"
                                    << "removeCols" << 1 << QStringList {"a|c", "1|3"};
    QTest::newRow("remove concealed rows") << abcd << "hideRows:2"
                                           << "c0.0*"
                                           << "removeConcealed" << 1 << QStringList {"a", "b", "d"};
    QTest::newRow("remove empty lines at the end") << QByteArray("a,b,\n,,\n") << QString() << "c0.0*"
                                                   << "removeAtEnd" << 1 << QStringList {"a|b"};

    QTest::newRow("insert three before each selected row")
        << QByteArray("a\nb\nc\n") << QString() << "r0.0 r2.0*0"
        << "insertRowsBefore:3" << 1 << QStringList {"", "", "", "a", "b", "", "", "", "c"};
    QTest::newRow("insert after") << QByteArray("a\nb\n") << QString() << "c0.0*"
                                  << "insertRowsAfter:1" << 1 << QStringList {"a", "", "b"};
    QTest::newRow("insert a column before") << wide << QString() << "c0.1*"
                                            << "insertColsBefore:1" << 1 << QStringList {"a||b|c", "1||2|3"};
    QTest::newRow("duplicate two rows apart") << QByteArray("a\nb\nc\n") << QString() << "r0.0 r2.0*0"
                                              << "duplicateRows:1" << 1 << QStringList {"a", "a", "b", "c", "c"};
    QTest::newRow("duplicate a column twice") << wide << QString() << "c0.2*"
                                              << "duplicateCols:2" << 1 << QStringList {"a|b|c|c|c", "1|2|3|3|3"};
}

void TestStructureEdits::edits()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, setup);
    QFETCH(QString, selection);
    QFETCH(QString, op);
    QFETCH(int, steps);
    QFETCH(QStringList, cells);

    TableOpsFixture fx;
    QVERIFY(fx.load(csv));
    applySetup(fx, setup);
    fx.select(selection);
    CHECK_ONE_STEP(fx, steps, runEdit(fx.view(), op));
    QCOMPARE(fx.cells(), cells);
}

void TestStructureEdits::rowHeightsFollowTheirRows_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("op");
    // Each word the height of a row after the edit: its own number (row r
    // is 20 + 3r high before), "_" a new row of the default height.
    QTest::addColumn<QString>("heights");

    QTest::newRow("before two cells") << "c1.0* c4.0"
                                      << "insertRowsBefore:1"
                                      << "0 _ 1 2 3 _ 4 5";
    QTest::newRow("after the last row, twice") << "c0.0 c5.1*"
                                               << "insertRowsAfter:2"
                                               << "0 _ _ 1 2 3 4 5 _ _";
    QTest::newRow("three before every row") << "t0.0*0.0"
                                            << "insertRowsBefore:3"
                                            << "_ _ _ 0 _ _ _ 1 _ _ _ 2 _ _ _ 3 _ _ _ 4 _ _ _ 5";
    QTest::newRow("copies after a block") << "t2.0-3.0*0.0"
                                          << "duplicateRows:1"
                                          << "0 1 2 _ 3 _ 4 5";
}

// The rows the edits insert take the default height and every other row
// keeps its own, also through undo and redo.
void TestStructureEdits::rowHeightsFollowTheirRows()
{
    QFETCH(QString, selection);
    QFETCH(QString, op);
    QFETCH(QString, heights);

    TableOpsFixture fx;
    QVERIFY(fx.load("a\nb\nc\nd\ne\nf\n"));
    fx.view().setAutoFitRowHeight(false, false);
    QHeaderView* const header = fx.view().verticalHeader();
    auto readHeights = [&] {
        QStringList out;
        for (int row = 0; row < fx.model().rowCountModel(); ++row)
            out << QString::number(header->sectionSize(row));
        return out;
    };
    for (int row = 0; row < 6; ++row)
        header->resizeSection(row, 20 + 3 * row);
    const QStringList before = readHeights();
    QStringList expected;
    for (QString const& word : heights.split(QLatin1Char(' ')))
        expected << QString::number(word == QLatin1String("_") ? header->defaultSectionSize() : 20 + 3 * word.toInt());

    fx.select(selection);
    CHECK_ONE_STEP(fx, 1, runEdit(fx.view(), op));
    QCOMPARE(readHeights(), expected);
    fx.view().undo();
    QCOMPARE(readHeights(), before);
    fx.view().redo();
    QCOMPARE(readHeights(), expected);
}

void TestStructureEdits::rowInsertsTellTheViewOnce_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("op");
    for (char const* op : {"duplicateRows:1", "duplicateRows:3", "insertRowsBefore:2", "insertRowsAfter:1"}) {
        QTest::newRow(qPrintable(QString::fromLatin1(op) + QStringLiteral(", every row")))
            << "t0.0*0.0" << QString::fromLatin1(op);
        QTest::newRow(qPrintable(QString::fromLatin1(op) + QStringLiteral(", two cells")))
            << "c1.0* c4.0" << QString::fromLatin1(op);
    }
}

// Rows inserted next to the selected ones, however many and wherever they
// go, are told to the view once: the rows' header takes them in one
// insertion (for millions of rows it makes a section for each), and no
// layout change follows that would have it look at every section again,
// only one that says the rows (the longer axis here) kept their order. Undo
// takes them out in one removal, and redo puts them back in one insertion.
void TestStructureEdits::rowInsertsTellTheViewOnce()
{
    QFETCH(QString, selection);
    QFETCH(QString, op);
    TableOpsFixture fx;
    QVERIFY(fx.load("a\nb\nc\nd\ne\nf\n"));
    fx.select(selection);
    TableModel* const model = &fx.model();
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    QSignalSpy before_layout(model, &QAbstractItemModel::layoutAboutToBeChanged);
    QSignalSpy layout(model, &QAbstractItemModel::layoutChanged);
    // The notices of one step, as "inserted removed reset relayouts": the
    // layout changes that do not say the rows kept their order.
    auto told = [&] {
        int relayouts = 0;
        for (QSignalSpy const* spy : {&before_layout, &layout}) {
            for (QList<QVariant> const& args : *spy) {
                if (args.at(1).value<QAbstractItemModel::LayoutChangeHint>() != QAbstractItemModel::HorizontalSortHint)
                    ++relayouts;
            }
        }
        QString const out =
            QStringLiteral("%1 %2 %3 %4").arg(inserted.count()).arg(removed.count()).arg(reset.count()).arg(relayouts);
        for (QSignalSpy* spy : {&inserted, &removed, &reset, &before_layout, &layout})
            spy->clear();
        return out;
    };
    runEdit(fx.view(), op);
    QCOMPARE(fx.stack().count(), 1);
    QCOMPARE(told(), QStringLiteral("1 0 0 0"));
    fx.view().undo();
    QCOMPARE(told(), QStringLiteral("0 1 0 0"));
    fx.view().redo();
    QCOMPARE(told(), QStringLiteral("1 0 0 0"));
}

// The figure an insert or duplicate of lines weighs covers what it takes and
// not much more: with room for a little less than its measured peak (and
// the guard's margin) it is refused, with room for twice that peak it goes
// through. Over the whole table and over blocks that share rows, as a
// scattered selection does.
void TestStructureEdits::weighedFigureNearThePeak_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<bool>("scattered");
    // Whether a column step builds its rows first (as on a large table).
    QTest::addColumn<bool>("builtFirst");
    QTest::addColumn<int>("rows");
    for (char const* op : {"insertRowsBefore:1", "insertRowsBefore:3", "duplicateRows:1", "duplicateRows:3",
                           "insertColsBefore:1", "insertColsBefore:3", "duplicateCols:1", "duplicateCols:3"}) {
        QTest::newRow(qPrintable(QString::fromLatin1(op) + QStringLiteral(" whole")))
            << QString::fromLatin1(op) << false << false << 40'000;
        QTest::newRow(qPrintable(QString::fromLatin1(op) + QStringLiteral(" blocks")))
            << QString::fromLatin1(op) << true << false << 40'000;
    }
    for (char const* op : {"insertColsBefore:1", "insertColsBefore:3", "duplicateCols:1", "duplicateCols:3",
                           "removeCols", "moveCols:1", "moveColsTo:0"}) {
        QTest::newRow(qPrintable(QString::fromLatin1(op) + QStringLiteral(" blocks, rows built first")))
            << QString::fromLatin1(op) << true << true << 40'000;
    }
    for (char const* op : {"insertColsBefore:1", "duplicateCols:3"}) {
        QTest::newRow(qPrintable(QString::fromLatin1(op) + QStringLiteral(" whole, rows built first")))
            << QString::fromLatin1(op) << false << true << 40'000;
    }
    // A turned table makes the view's records anew for every line of its
    // longer side: few bytes a line, so many lines.
    QTest::newRow("transposeTable whole") << QStringLiteral("transposeTable") << false << false << 600'000;
}

void TestStructureEdits::weighedFigureNearThePeak()
{
    QFETCH(QString, op);
    QFETCH(bool, scattered);
    QFETCH(bool, builtFirst);
    QFETCH(int, rows);
    QByteArray const csv = generatedTable(rows, rows > 100'000 ? 2 : 10);
    ColumnRowsSwap::setRowsFrom(builtFirst ? 0 : TableData::kOffThreadRows);
    auto prepare = [&](TableOpsFixture& fx) {
        if (!fx.load(csv))
            return false;
        if (!scattered) {
            fx.view().selectEntireTable();
            return true;
        }
        fx.selectScatteredBlocks(rows);
        return true;
    };
    // Large blocks always come fresh from the system: once an earlier row
    // has freed one, the heap would otherwise hand out its held pages to the
    // next and hide the step's growth. The rows a removal of seven columns
    // of ten builds first hold a little over a third of the table.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    CHECK_WEIGHED_NEAR_THE_PEAK(
        prepare, [&](TableView& view) { runEdit(view, op); },
        WeighedStep::Bounds {std::int64_t(builtFirst ? 2 : 4) << 20});
}

void TestStructureEdits::largeCopiesBesideTheWindow_data()
{
    QTest::addColumn<int>("times");
    QTest::newRow("once") << 1;
    QTest::newRow("three times") << 3;
}

// Copies of every row of a large table are made beside the window, the
// table busy and the step shown as progress, before any row goes in; each
// copy holds its row's cells, undo takes them all out and redo puts them
// back.
void TestStructureEdits::largeCopiesBesideTheWindow()
{
    QFETCH(int, times);
    int const rows = TableData::kOffThreadRows;
    QByteArray csv;
    for (int row = 0; row < rows; ++row)
        csv += "r" + QByteArray::number(row) + ",s" + QByteArray::number(row) + "\n";
    TableOpsFixture fx;
    QVERIFY(fx.load(csv));
    fx.view().selectEntireTable();
    QStringList const before = fx.cells();
    std::vector<StepTurn> const turns = turnsDuring(fx.model(), [&] { fx.view().duplicateRows(false, times); });
    QCOMPARE(fx.stack().count(), 1);
    QVERIFY(!turns.empty());
    StepTurn const& seen = turns.front();
    QVERIFY(seen.during);
    QVERIFY(seen.busy);
    QVERIFY(seen.holding);
    QCOMPARE(seen.progress, QStringLiteral("Copying the rows..."));
    // The copies go into the table beside the window too, the view painting
    // nothing of the table while its rows move.
    QVERIFY(std::any_of(turns.begin(), turns.end(), [](StepTurn const& turn) {
        return turn.reordering && turn.busy && turn.progress == QStringLiteral("Inserting the rows...");
    }));
    QVERIFY(!fx.model().isWorkerJobRunning());
    QVERIFY(!fx.model().isReorderingRows());
    auto copiesInPlace = [&] {
        if (fx.model().rowCountRaw() != rows * (times + 1))
            return QStringLiteral("%1 rows").arg(fx.model().rowCountRaw());
        for (int row : {0, 1, rows / 2, rows - 1}) {
            for (int k = 0; k <= times; ++k) {
                int const at = row * (times + 1) + k;
                QString const expected = QStringLiteral("r%1|s%1").arg(row);
                QString const found = fx.cell(at, 0) + QLatin1Char('|') + fx.cell(at, 1);
                if (found != expected)
                    return QStringLiteral("row %1: %2, not %3").arg(at).arg(found, expected);
            }
        }
        return QString();
    };
    QCOMPARE(copiesInPlace(), QString());
    // The copies go out beside the window, and the rows that were there
    // before close up.
    std::vector<StepTurn> const undone = turnsDuring(fx.model(), [&] { fx.view().undo(); });
    QVERIFY(std::any_of(undone.begin(), undone.end(), [](StepTurn const& turn) {
        return turn.reordering && turn.progress == QStringLiteral("Removing the rows...");
    }));
    QVERIFY(!fx.model().isReorderingRows());
    QCOMPARE(fx.cells(), before);
    fx.view().redo();
    QCOMPARE(copiesInPlace(), QString());
}

void TestStructureEdits::cleanup()
{
    ColumnRowsSwap::setRowsFrom(TableData::kOffThreadRows);
}

void TestStructureEdits::columnRowsBuiltFirstAsRebuilt_data()
{
    QTest::addColumn<QString>("op");
    // A hidden column and a filter on the rows.
    QTest::addColumn<bool>("concealed");
    for (char const* op :
         {"insertColsBefore:1", "insertColsAfter:2", "duplicateCols:1", "duplicateColsBefore:3", "removeCols",
          "moveCols:1", "moveCols:-1", "moveCols:3", "moveColsTo:0", "moveColsTo:2", "moveColsTo:9"}) {
        QTest::newRow(op) << QString::fromLatin1(op) << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, concealed").arg(QLatin1String(op))))
            << QString::fromLatin1(op) << true;
    }
}

// A column step that builds its stored rows first and swaps them in (as on a
// large table) leaves, on small random tables, the same stored bytes (those
// that are not UTF-8 too), stored size, selection, filters and concealed
// lines as the step that rebuilds every row as it goes; so do its undo and
// its redo.
void TestStructureEdits::columnRowsBuiltFirstAsRebuilt()
{
    QFETCH(QString, op);
    QFETCH(bool, concealed);
    std::mt19937 random(20261217);
    for (int round = 0; round < 60; ++round) {
        int const rows = 2 + int(random() % 8);
        int const cols = 2 + int(random() % 6);
        QByteArray const csv = RandomTables::table(random, rows, cols, true);
        TableOpsFixture rebuilt;
        TableOpsFixture built_first;
        for (TableOpsFixture* fx : {&rebuilt, &built_first}) {
            QVERIFY(fx->load(csv));
            if (concealed) {
                fx->model().setAndApplyHiddenColsList({cols - 1});
                fx->filterColumn(0, QStringLiteral("a"));
            }
        }
        // Cells, whole columns and blocks.
        RangeVector const selection = RandomTables::selection(random, std::max(rebuilt.model().rowCount(), 1),
                                                              rebuilt.model().columnCount(), {3, 3, false});
        for (TableOpsFixture* fx : {&rebuilt, &built_first}) {
            RangeVector ranges = selection;
            fx->model().setSelection(ranges, true);
        }
        QString const where =
            QStringLiteral("round %1: %2").arg(round).arg(QString::fromLatin1(csv.toPercentEncoding()));
        ColumnRowsSwap::setRowsFrom(TableData::kOffThreadRows);
        runEdit(rebuilt.view(), op);
        ColumnRowsSwap::setRowsFrom(0);
        runEdit(built_first.view(), op);
        ColumnRowsSwap::setRowsFrom(TableData::kOffThreadRows);
        QCOMPARE(built_first.stack().count(), rebuilt.stack().count());
        if (rebuilt.stack().count() == 0)
            continue;
        QString const difference = RandomTables::firstDifferenceOverUndoRedo(rebuilt, built_first);
        if (!difference.isEmpty())
            QFAIL(qPrintable(where + difference));
    }
}

namespace {

constexpr int kLargeRows = TableData::kOffThreadRows + TableData::kOffThreadRows / 5;

QByteArray largeColumnTable()
{
    QByteArray csv;
    csv.reserve(kLargeRows * 14);
    for (int row = 0; row < kLargeRows; ++row)
        csv += QByteArray::number(row) + ",b\xff," + QByteArray::number(row % 7) + ",d\n";
    return csv;
}

} // namespace

void TestStructureEdits::largeColumnStepBesideTheWindow_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("selection");
    // The first two rows after the step.
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("insert before column 1") << "insertColsBefore:1"
                                            << "k0.1*0" << QStringList {"0||b\xef\xbf\xbd|0|d", "1||b\xef\xbf\xbd|1|d"};
    QTest::newRow("insert two after columns 0 and 2")
        << "insertColsAfter:2"
        << "k0.0*0 c5.2" << QStringList {"0|||b\xef\xbf\xbd|0|||d", "1|||b\xef\xbf\xbd|1|||d"};
    QTest::newRow("duplicate column 2 three times")
        << "duplicateCols:3"
        << "k0.2*0" << QStringList {"0|b\xef\xbf\xbd|0|0|0|0|d", "1|b\xef\xbf\xbd|1|1|1|1|d"};
    QTest::newRow("remove columns 0 and 2") << "removeCols"
                                            << "k0.0*0 k0.2" << QStringList {"b\xef\xbf\xbd|d", "b\xef\xbf\xbd|d"};
    QTest::newRow("move columns 0 and 2 right")
        << "moveCols:1"
        << "c3.0* c4.2" << QStringList {"b\xef\xbf\xbd|0|d|0", "b\xef\xbf\xbd|1|d|1"};
    QTest::newRow("move column 3 left of column 0")
        << "moveColsTo:0"
        << "c0.3*" << QStringList {"d|0|b\xef\xbf\xbd|0", "d|1|b\xef\xbf\xbd|1"};
}

// A column step on a large table builds its rows beside the window, shown
// as progress that can be stopped, and is one undo step whose undo and redo
// move between the states before and after it; a stop changes nothing and
// adds no step.
void TestStructureEdits::largeColumnStepBesideTheWindow()
{
    QFETCH(QString, op);
    QFETCH(QString, selection);
    QFETCH(QStringList, cells);

    TableOpsFixture fx;
    QVERIFY(fx.load(largeColumnTable()));
    fx.select(selection);
    {
        WaitBeginHook stop([] { WaitProgress::stop(); });
        CHECK_ONE_STEP(fx, 0, runEdit(fx.view(), op));
        QVERIFY(stop.ran());
    }
    QVERIFY(!fx.model().isWorkerJobRunning());
    StepTurn seen;
    CHECK_ONE_STEP(fx, 1, seen = firstTurnDuring(fx.model(), [&] { runEdit(fx.view(), op); }));
    QVERIFY(seen.during);
    QVERIFY(seen.busy);
    QVERIFY(seen.stoppable);
    QCOMPARE(seen.progress, QStringLiteral("Changing cells..."));
    QVERIFY(!WaitProgress::isActive());
    QCOMPARE(fx.cells().mid(0, 2), cells);
    // The step holds the rows of one side, which go to the disposal thread
    // with it.
    std::int64_t const disposed = BackgroundDisposal::disposedCount();
    fx.stack().clear();
    BackgroundDisposal::waitUntilDone();
    QVERIFY(BackgroundDisposal::disposedCount() > disposed);
}

void TestStructureEdits::largeInsertListedBesideTheWindow_data()
{
    QTest::addColumn<int>("times");
    QTest::addColumn<bool>("before");
    QTest::newRow("once after") << 1 << false;
    QTest::newRow("three times before") << 3 << true;
}

// The places of the empty rows inserted next to every row of a large table
// are listed beside the window, the table busy and the step shown as
// progress, before any row goes in (and the places taken out again by the
// undo likewise); each row keeps its cells with its empty rows beside it.
void TestStructureEdits::largeInsertListedBesideTheWindow()
{
    QFETCH(int, times);
    QFETCH(bool, before);
    int const rows = TableData::kOffThreadRows;
    QByteArray csv;
    for (int row = 0; row < rows; ++row)
        csv += "r" + QByteArray::number(row) + ",s" + QByteArray::number(row) + "\n";
    TableOpsFixture fx;
    QVERIFY(fx.load(csv));
    fx.view().selectEntireTable();
    QStringList const original = fx.cells();
    std::vector<StepTurn> const turns = turnsDuring(fx.model(), [&] { fx.view().insertRows(times, before); });
    QCOMPARE(fx.stack().count(), 1);
    QVERIFY(!turns.empty());
    StepTurn const& seen = turns.front();
    QVERIFY(seen.during);
    QVERIFY(seen.busy);
    QVERIFY(seen.holding);
    QCOMPARE(seen.progress, QStringLiteral("Inserting the rows..."));
    // The empty rows go into the table beside the window too, the view
    // painting nothing of the table while its rows move.
    QVERIFY(std::any_of(turns.begin(), turns.end(), [](StepTurn const& turn) { return turn.reordering && turn.busy; }));
    QVERIFY(!fx.model().isWorkerJobRunning());
    QVERIFY(!fx.model().isReorderingRows());
    auto rowsInPlace = [&] {
        if (fx.model().rowCountRaw() != rows * (times + 1))
            return QStringLiteral("%1 rows").arg(fx.model().rowCountRaw());
        for (int row : {0, 1, rows / 2, rows - 1}) {
            int const first = row * (times + 1);
            for (int k = 0; k <= times; ++k) {
                bool const original_row = before ? k == times : k == 0;
                QString const expected = original_row ? QStringLiteral("r%1|s%1").arg(row) : QStringLiteral("|");
                QString const found = fx.cell(first + k, 0) + QLatin1Char('|') + fx.cell(first + k, 1);
                if (found != expected)
                    return QStringLiteral("row %1: %2, not %3").arg(first + k).arg(found, expected);
            }
        }
        return QString();
    };
    QCOMPARE(rowsInPlace(), QString());
    std::vector<StepTurn> const undone = turnsDuring(fx.model(), [&] { fx.view().undo(); });
    QVERIFY(!undone.empty());
    QCOMPARE(undone.front().progress, QStringLiteral("Removing the rows..."));
    // The rows go out beside the window too.
    QVERIFY(std::any_of(undone.begin(), undone.end(), [](StepTurn const& turn) { return turn.reordering; }));
    QVERIFY(!fx.model().isReorderingRows());
    QCOMPARE(fx.cells(), original);
    fx.view().redo();
    QCOMPARE(rowsInPlace(), QString());
}

void TestStructureEdits::manyRangesRefusedBeforeCopying_data()
{
    QTest::addColumn<QString>("op");
    QTest::newRow("rows up") << QStringLiteral("moveRows:-1");
    QTest::newRow("rows down") << QStringLiteral("moveRows:1");
    QTest::newRow("columns left") << QStringLiteral("moveCols:-1");
    QTest::newRow("columns right") << QStringLiteral("moveCols:1");
}

// A move of the lines of a selection of many ranges (every other line's
// cell, clicked one by one), with almost no room: refused with the memory
// message before the selection is copied or sorted, so that the program
// grows by less than a mebibyte (a copy of the ranges is several), and
// nothing changes.
void TestStructureEdits::manyRangesRefusedBeforeCopying()
{
    QFETCH(QString, op);
    if (!PeakResident().active())
        QSKIP("the resident high-water mark cannot be set back here");
    bool const rows = op.startsWith(QLatin1String("moveRows"));
    int const lines = 40'000;
    TableOpsFixture fx;
    QVERIFY(fx.load(rows ? generatedTable(lines, 2) : generatedTable(2, lines)));
    selectEveryOtherLine(fx, lines, rows);
    CHECK_REFUSED_BEFORE_BUILDING(fx, [&](TableView& view) { runEdit(view, op); });
}

QTEST_MAIN(TestStructureEdits)
#include "tst_structureedits.moc"
