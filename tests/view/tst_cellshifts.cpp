#include <QtTest/QtTest>

#include <limits>
#include <random>
#include <set>
#include <tuple>

#include "backgrounddisposal.h"
#include "memoryguard.h"
#include "msgbox.h"
#include "peakresident.h"
#include "randomtables.h"
#include "rewriterowscommand.h"
#include "stepturn.h"
#include "tableopsfixture.h"
#include "waitbeginhook.h"
#include "weighedstep.h"

// Cell shifts and moves: removing and inserting cells with the rest of their
// rows or columns following, emptying the rest of rows and columns, moving
// and duplicating contents by one step or to a named cell, and the drop of
// dragged cells. Each is one undo step (or none where nothing is done) that
// undo takes back whole, selection included.
class TestCellShifts : public QObject {
    Q_OBJECT

private slots:
    void shifts_data();
    void shifts();
    void dropMovesAsTheCommandDoes();
    void dropThatCannotMoveIsRefused_data();
    void dropThatCannotMoveIsRefused();
    void removeCellsOfAGivenList();
    void mainCellPastTheData_data();
    void mainCellPastTheData();
    void cleanup();
    void tooLittleRoomRefusedBeforeBuilding_data();
    void tooLittleRoomRefusedBeforeBuilding();
    void weighedFigureCoversThePeak_data();
    void weighedFigureCoversThePeak();
    void rewriteWeighedOverItsPeak_data();
    void rewriteWeighedOverItsPeak();
    void rewriteMatchesCellByCell_data();
    void rewriteMatchesCellByCell();
    void duplicateBeforeTheTableByRewrite_data();
    void duplicateBeforeTheTableByRewrite();
    void moveWithEveryLineConcealedByRewrite_data();
    void moveWithEveryLineConcealedByRewrite();
    void largeShiftBesideTheWindow_data();
    void largeShiftBesideTheWindow();
    void manyRangesRefusedBeforeCopying_data();
    void manyRangesRefusedBeforeCopying();
};

namespace {

// Runs the operation named op: a name and an optional ":row.col" argument.
void runShift(TableView& view, QString const& op)
{
    const QString name = op.section(QLatin1Char(':'), 0, 0);
    const QString arg = op.section(QLatin1Char(':'), 1, 1);
    int const row = arg.section(QLatin1Char('.'), 0, 0).toInt();
    int const col = arg.section(QLatin1Char('.'), 1, 1).toInt();
    if (name == QLatin1String("removeLeft"))
        view.removeCells(false, true);
    else if (name == QLatin1String("removeUp"))
        view.removeCells(true, true);
    else if (name == QLatin1String("insertRight"))
        view.insertCells(false);
    else if (name == QLatin1String("insertDown"))
        view.insertCells(true);
    else if (name == QLatin1String("restOfRows"))
        view.removeRestOfRowsOrCols(false);
    else if (name == QLatin1String("restOfCols"))
        view.removeRestOfRowsOrCols(true);
    else if (name == QLatin1String("move"))
        view.moveCellContentsRelative(row, col);
    else if (name == QLatin1String("dupUp"))
        view.duplicateCellContentsRelative(Direction::UP);
    else if (name == QLatin1String("dupDown"))
        view.duplicateCellContentsRelative(Direction::DOWN);
    else if (name == QLatin1String("dupLeft"))
        view.duplicateCellContentsRelative(Direction::LEFT);
    else if (name == QLatin1String("dupRight"))
        view.duplicateCellContentsRelative(Direction::RIGHT);
    else if (name == QLatin1String("moveTo"))
        view.moveCellContentsAbsolute(row, col);
    else if (name == QLatin1String("dupTo"))
        view.duplicateCellContentsAbsolute(row, col);
    else if (name == QLatin1String("drop")) {
        // Dragged cells dropped with the main cell at (row, col).
        TableModel const* model = view.getModel();
        QVERIFY(QMetaObject::invokeMethod(&view, "onMoveCellContentsAbsolute", Q_ARG(RangeVector, model->selection),
                                          Q_ARG(Range, model->mainCell), Q_ARG(int, row), Q_ARG(int, col)));
    } else if (name == QLatin1String("joinAcross"))
        view.joinSelectedCellsHorizontally(QStringLiteral("+"), true);
    else if (name == QLatin1String("joinDown"))
        view.joinSelectedCellsVertically(QString());
    else if (name == QLatin1String("joinAcrossMoveLeft"))
        view.joinSelectedCellsHorizontallyMoveRowLeft(QString());
    else
        QFAIL(qPrintable(QStringLiteral("unknown operation ") + op));
}

const QByteArray kRowThree("0,1,2,3,4\n5,6,7,8,9\nv,w,x,y,z\na,b,c,d,e\n");
const QByteArray kGrid("a,b,c,d\ne,f,g,h\ni,j,k,l\nm,n,o,p\n");
const QByteArray kColumn("a\nb\nc\nd\ne\nf\n");

} // namespace

void TestCellShifts::shifts_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QStringList>("cells");
    // The selection after the step; "-" leaves it unchecked.
    QTest::addColumn<QString>("after");

    const QStringList first_rows {"0|1|2|3|4", "5|6|7|8|9", "v|w|x|y|z"};
    QTest::newRow("remove left, main cell in column 1")
        << kRowThree << "c3.1* c3.3"
        << "removeLeft" << 1 << first_rows + QStringList {"a|c|e||"} << "c3.1* c3.2";
    QTest::newRow("remove left, main cell in column 3")
        << kRowThree << "c3.1 c3.3*"
        << "removeLeft" << 1 << first_rows + QStringList {"a|c|e||"} << "c3.1 c3.2*";
    QTest::newRow("insert right") << kRowThree << "c3.1* c3.3"
                                  << "insertRight" << 1
                                  << QStringList {"0|1|2|3|4||", "5|6|7|8|9||", "v|w|x|y|z||", "a||b|c||d|e"}
                                  << "c3.1* c3.4";
    QTest::newRow("remove up over a whole column") << QByteArray("a,b\nc,d\ne,f\n") << "k0.1*0"
                                                   << "removeUp" << 1 << QStringList {"a|", "c|", "e|"} << "c0.1*";
    QTest::newRow("remove up, two runs in a column")
        << kColumn << "c1.0* c2.0 c4.0"
        << "removeUp" << 1 << QStringList {"a", "d", "f", "", "", ""} << "c1.0* c2.0";
    QTest::newRow("remove up, main cell in the second run")
        << kColumn << "c1.0 c2.0 c4.0*"
        << "removeUp" << 1 << QStringList {"a", "d", "f", "", "", ""} << "c1.0 c2.0*";
    QTest::newRow("insert down over a whole column grows the table")
        << QByteArray("a,b\nc,d\n") << "k0.0*0"
        << "insertDown" << 1 << QStringList {"|b", "|d", "a|", "c|"} << "k0.0-1*0";
    QTest::newRow("insert down, a run and a cell")
        << kColumn << "c1.0* c2.0 c4.0"
        << "insertDown" << 1 << QStringList {"a", "", "", "b", "c", "d", "", "e", "f"} << "k1.0-2*0 c6.0";
    QTest::newRow("rest of rows: unselected cells too")
        << QByteArray("a,b,c,d,e\nf,g,h,i,j\nk,l,m,n,o\np,q,r,s,t\n") << "c1.2* c3.4"
        << "restOfRows" << 1 << QStringList {"a|b|c|d|e", "f|g|||", "k|l|m|n|o", "p|q|r|s|"} << "c1.2* c3.4";
    QTest::newRow("rest of columns") << QByteArray("a,b\nc,d\ne,f\n") << "c1.0*"
                                     << "restOfCols" << 1 << QStringList {"a|b", "|d", "|f"} << "c1.0*";

    QTest::newRow("move up from row 0: no step")
        << kGrid << "c0.1*"
        << "move:-1.0" << 0 << QStringList {"a|b|c|d", "e|f|g|h", "i|j|k|l", "m|n|o|p"} << "c0.1*";
    QTest::newRow("move up") << kGrid << "c2.1*"
                             << "move:-1.0" << 1 << QStringList {"a|b|c|d", "e|j|g|h", "i|f|k|l", "m|n|o|p"} << "c1.1*";
    QTest::newRow("diagonal move: no step")
        << kGrid << "c1.1*"
        << "move:1.1" << 0 << QStringList {"a|b|c|d", "e|f|g|h", "i|j|k|l", "m|n|o|p"} << "c1.1*";
    QTest::newRow("duplicate a block down")
        << kGrid << "t1.1-2.2*0.0"
        << "dupDown" << 1 << QStringList {"a|b|c|d", "e|f|g|h", "i|f|g|l", "m|j|k|p"} << "-";
    QTest::newRow("duplicate a block up")
        << kGrid << "t1.1-2.2*0.0"
        << "dupUp" << 1 << QStringList {"a|f|g|d", "e|j|k|h", "i|j|k|l", "m|n|o|p"} << "-";
    QTest::newRow("duplicate a block left")
        << kGrid << "t1.1-2.2*0.0"
        << "dupLeft" << 1 << QStringList {"a|b|c|d", "f|g|g|h", "j|k|k|l", "m|n|o|p"} << "-";
    QTest::newRow("duplicate a block right")
        << kGrid << "t1.1-2.2*0.0"
        << "dupRight" << 1 << QStringList {"a|b|c|d", "e|f|f|g", "i|j|j|k", "m|n|o|p"} << "-";
    QTest::newRow("duplicate up from row 0: no target")
        << kGrid << "c0.1*"
        << "dupUp" << 1 << QStringList {"a|b|c|d", "e|f|g|h", "i|j|k|l", "m|n|o|p"} << "-";

    // A move that would put cells above row 0 would empty their sources with
    // nowhere to write them: it is refused whole.
    QTest::newRow("move to row 0 from rows 3-5: refused")
        << kColumn << "k3.0-5*2"
        << "moveTo:0.0" << 0 << QStringList {"a", "b", "c", "d", "e", "f"} << "k3.0-5*2";
    QTest::newRow("move cells to row 0: refused")
        << kColumn << "c3.0 c4.0 c5.0*"
        << "moveTo:0.-1" << 0 << QStringList {"a", "b", "c", "d", "e", "f"} << "c3.0 c4.0 c5.0*";
    QTest::newRow("move onto the main cell's own place: a step that changes nothing")
        << kColumn << "c3.0 c4.0 c5.0*"
        << "moveTo:5.0" << 1 << QStringList {"a", "b", "c", "d", "e", "f"} << "c3.0 c4.0 c5.0*";
    QTest::newRow("move to a named cell grows the table")
        << kColumn << "c3.0 c4.0 c5.0*"
        << "moveTo:7.1" << 1 << QStringList {"a|", "b|", "c|", "|", "|", "|d", "|e", "|f"} << "c5.1 c6.1 c7.1*";
    QTest::newRow("move a bounded column, overlapping itself")
        << kColumn << "k1.0-3*0"
        << "moveTo:2.-1" << 1 << QStringList {"a", "", "b", "c", "d", "f"} << "k2.0-4*0";
    QTest::newRow("duplicate to row 0: the last cell wins")
        << kColumn << "c3.0 c4.0 c5.0*"
        << "dupTo:0.0" << 1 << QStringList {"f", "b", "c", "d", "e", "f"} << "c0.0*";
    QTest::newRow("duplicate a bounded column to row 0: the last cell wins")
        << kColumn << "k3.0-5*2"
        << "dupTo:0.-1" << 1 << QStringList {"f", "b", "c", "d", "e", "f"} << "-";
    QTest::newRow("duplicate to a named cell")
        << kColumn << "c3.0 c4.0 c5.0*"
        << "dupTo:7.0" << 1 << QStringList {"a", "b", "c", "d", "e", "d", "e", "f"} << "c5.0 c6.0 c7.0*";
    QTest::newRow("duplicate to (-1, -1): no step")
        << kColumn << "c3.0*"
        << "dupTo:-1.-1" << 0 << QStringList {"a", "b", "c", "d", "e", "f"} << "c3.0*";
}

void TestCellShifts::shifts()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, selection);
    QFETCH(QString, op);
    QFETCH(int, steps);
    QFETCH(QStringList, cells);
    QFETCH(QString, after);

    TableOpsFixture fx;
    QVERIFY(fx.load(csv));
    fx.select(selection);
    CHECK_ONE_STEP(fx, steps, runShift(fx.view(), op));
    QCOMPARE(fx.cells(), cells);
    if (after != QLatin1String("-"))
        QCOMPARE(fx.selection(), after);
}

namespace {

void dropCells(TableView& view, RangeVector const& cells, Range const& main_cell, int row, int col)
{
    QVERIFY(QMetaObject::invokeMethod(&view, "onMoveCellContentsAbsolute", Q_ARG(RangeVector, cells),
                                      Q_ARG(Range, main_cell), Q_ARG(int, row), Q_ARG(int, col)));
}

} // namespace

void TestCellShifts::dropMovesAsTheCommandDoes()
{
    const QString selection = QStringLiteral("t1.1-2.2*1.1 c0.3");
    TableOpsFixture by_command;
    QVERIFY(by_command.load(kGrid));
    by_command.select(selection);
    CHECK_ONE_STEP(by_command, 1, by_command.view().moveCellContentsAbsolute(3, 3));

    // The drop hands over the cells and main cell as the drag began.
    TableOpsFixture by_drop;
    QVERIFY(by_drop.load(kGrid));
    by_drop.select(selection);
    const RangeVector dragged = by_drop.model().selection;
    const Range main_cell = by_drop.model().mainCell;
    CHECK_ONE_STEP(by_drop, 1, dropCells(by_drop.view(), dragged, main_cell, 3, 3));

    QCOMPARE(by_drop.cells(), by_command.cells());
    QCOMPARE(by_drop.selection(), by_command.selection());
    QCOMPARE(by_drop.cells(), (QStringList {"a|b|c||", "e|||h|d", "i||f|g|", "m|n|j|k|"}));
}

void TestCellShifts::dropThatCannotMoveIsRefused_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<bool>("read_only");

    QTest::newRow("above row 0") << 0 << 2 << false;
    QTest::newRow("left of column 0") << 2 << 0 << false;
    QTest::newRow("where the drag began") << 2 << 2 << false;
    QTest::newRow("read-only table") << 3 << 3 << true;
}

void TestCellShifts::dropThatCannotMoveIsRefused()
{
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(bool, read_only);

    TableOpsFixture fx;
    QVERIFY(fx.load(kGrid));
    fx.select(QStringLiteral("t1.1-2.2*1.1"));
    if (read_only)
        ViewTestAccess::setReadOnly(fx.view(), true);
    const RangeVector dragged = fx.model().selection;
    const Range main_cell = fx.model().mainCell;
    CHECK_ONE_STEP(fx, 0, dropCells(fx.view(), dragged, main_cell, row, col));
}

void TestCellShifts::removeCellsOfAGivenList()
{
    // A list given (as the join's removal gives it) is removed instead of
    // the selection, which the step leaves alone without its select flag.
    TableOpsFixture fx;
    QVERIFY(fx.load(kRowThree));
    fx.select(QStringLiteral("c0.0*"));
    RangeVector cells;
    cells.emplace_back(3, 0, RangeIndexType::MODEL);
    Range pair(3, RangeType::ROW, RangeIndexType::MODEL);
    pair.col = 2;
    pair.end_col = 3;
    cells.push_back(pair);
    CHECK_ONE_STEP(fx, 1, fx.view().removeCells(false, false, cells));
    QCOMPARE(fx.cells(), (QStringList {"0|1|2|3|4", "5|6|7|8|9", "v|w|x|y|z", "b|e|||"}));
    QCOMPARE(fx.selection(), QStringLiteral("c0.0*"));
}

void TestCellShifts::mainCellPastTheData_data()
{
    QTest::addColumn<QString>("op");
    // The cells after the step.
    QTest::addColumn<QStringList>("cells");
    // Column 0 and, in the empty lines after the data, a block with a cell
    // cut out that holds the main cell: the block has no cell of the data
    // to move, and the main cell goes with it.
    QTest::newRow("move to a place") << "moveTo:-1.4" << QStringList {"|b|c|a", "|e|f|d", "|h|i|g"};
    QTest::newRow("duplicate to a place") << "dupTo:-1.4" << QStringList {"a|b|c|a", "d|e|f|d", "g|h|i|g"};
    QTest::newRow("drop of dragged cells") << "drop:3.4" << QStringList {"|b|c|a", "|e|f|d", "|h|i|g"};
}

// A move or duplicate to a place whose main cell lies in a block that has
// no cell of the data to move marks the first of the places moved as the
// main cell: the step is done, undone and redone, and no main cell falls
// before the table.
void TestCellShifts::mainCellPastTheData()
{
    QFETCH(QString, op);
    QFETCH(QStringList, cells);
    // After the step the places reached, after its undo the places moved,
    // each with its first cell as the main cell.
    QString const after = QStringLiteral("k0.3*0");
    QString const undone = QStringLiteral("k0.0*0");

    TableOpsFixture fx;
    QVERIFY(fx.load(QByteArray("a,b,c\nd,e,f\ng,h,i\n")));
    fx.view().setNumBufferRows(2);
    fx.view().setNumBufferCols(2);
    fx.select(QStringLiteral("k0.0 t3.1-4.2/x4.1*0.0"));
    QStringList const before = fx.cells();
    int const count = fx.stack().count();
    runShift(fx.view(), op);
    QCOMPARE(fx.stack().count(), count + 1);
    QCOMPARE(fx.cells(), cells);
    QCOMPARE(fx.selection(), after);
    fx.view().undo();
    QCOMPARE(fx.cells(), before);
    QCOMPARE(fx.selection(), undone);
    fx.view().redo();
    QCOMPARE(fx.cells(), cells);
    QCOMPARE(fx.selection(), after);
}

void TestCellShifts::cleanup()
{
    MsgBox::setAnswerer({});
    MemoryGuard::setAvailableBytesForTesting(-1);
}

namespace {

const QStringList kWeighedShifts {"removeLeft", "removeUp", "insertRight", "insertDown", "restOfRows", "restOfCols",
                                  "move:1.0",   "move:0.1", "dupDown",     "dupRight",   "moveTo:1.0", "dupTo:0.1"};

} // namespace

// With almost no room, a shift of the whole table is refused with the memory
// message before it lists the lines it would read: the program grows by
// less than a mebibyte on a table of many lines, and nothing changes.
void TestCellShifts::tooLittleRoomRefusedBeforeBuilding_data()
{
    QTest::addColumn<QString>("op");
    for (QString const& op : kWeighedShifts)
        QTest::newRow(qPrintable(op)) << op;
}

void TestCellShifts::tooLittleRoomRefusedBeforeBuilding()
{
    QFETCH(QString, op);
    TableOpsFixture fx;
    // Many short rows for the steps by rows, and as many columns as the
    // table has rows' worth of cells for those by columns.
    bool const by_cols = op == QLatin1String("removeUp") || op == QLatin1String("insertDown")
        || op == QLatin1String("restOfCols") || op.startsWith(QLatin1String("move:1"))
        || op == QLatin1String("dupDown");
    QVERIFY(fx.load(by_cols ? generatedTable(2, 60'000) : generatedTable(60'000, 2)));
    fx.view().selectEntireTable();
    CHECK_REFUSED_BEFORE_BUILDING(fx, [&](TableView& view) { runShift(view, op); });
}

void TestCellShifts::manyRangesRefusedBeforeCopying_data()
{
    QTest::addColumn<QString>("op");
    for (char const* op : {"move:-1.0", "move:1.0", "dupUp", "dupDown"})
        QTest::newRow(op) << QString::fromLatin1(op);
}

// The same for a move or duplicate of the cells of a selection of many
// ranges (every other row's cell, clicked one by one): refused before the
// selection is copied (a copy of its ranges is several mebibytes).
void TestCellShifts::manyRangesRefusedBeforeCopying()
{
    QFETCH(QString, op);
    if (!PeakResident().active())
        QSKIP("the resident high-water mark cannot be set back here");
    int const rows = 40'000;
    TableOpsFixture fx;
    QVERIFY(fx.load(generatedTable(rows, 2)));
    selectEveryOtherLine(fx, rows, true);
    CHECK_REFUSED_BEFORE_BUILDING(fx, [&](TableView& view) { runShift(view, op); });
}

// The figure a shift or move weighs covers what it takes: with room for a
// little less than its measured peak (and the guard's margin) it is refused,
// with room for twice that peak it goes through. The table shows buffer
// lines, which the step reads as empty cells.
void TestCellShifts::weighedFigureCoversThePeak_data()
{
    QTest::addColumn<QString>("op");
    for (QString const& op : kWeighedShifts)
        QTest::newRow(qPrintable(op)) << op;
    // The join down the columns: one joined text a column.
    QTest::newRow("joinDown") << QStringLiteral("joinDown");
    // The join across the rows: one joined text a row of ten cells.
    QTest::newRow("joinAcross") << QStringLiteral("joinAcross");
}

// The cell-by-cell way of each step. (The peak of a rewrite of the stored
// rows, which many cells take, is a small part of its table's size and
// shifts with what the heap keeps from earlier steps in this process: the
// memory sweep of the benchmarks weighs it, one step in a fresh window.)
void TestCellShifts::weighedFigureCoversThePeak()
{
    QFETCH(QString, op);
    QByteArray const csv = generatedTable(12'000, 10);
    auto prepare = [&csv](TableOpsFixture& fx) {
        if (!fx.load(csv))
            return false;
        fx.view().setNumBufferRows(100);
        fx.view().setNumBufferCols(100);
        fx.view().selectEntireTable();
        ViewTestAccess::setManyCellsThreshold(fx.view(), std::numeric_limits<std::int64_t>::max());
        return true;
    };
    // The table's own few megabytes aside, the step takes tens of them.
    CHECK_WEIGHED_NEAR_THE_PEAK(
        prepare, [&](TableView& view) { runShift(view, op); }, WeighedStep::Bounds {std::int64_t(8) << 20});
}

// The same for a shift of the whole table as a rewrite of the stored rows,
// on many short rows: what the step holds for each line (its lists of runs,
// the rows it builds) is most of its peak. Fewer rows than go beside the
// window, so that the rows are built on the window's thread, in the heap that
// the watch of the peak has trimmed; a rewrite from that many cells on. A
// whole table less every other column holds five runs a line, and a removal
// from it keeps half the cells of each row.
void TestCellShifts::rewriteWeighedOverItsPeak_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("cols");
    QTest::addColumn<QString>("selection"); // empty: the whole table
    for (char const* op : {"removeLeft", "insertRight", "restOfRows"}) {
        QTest::newRow(op) << QString::fromLatin1(op) << 3 << QString();
        QTest::newRow(qPrintable(QStringLiteral("%1, two columns").arg(QLatin1String(op))))
            << QString::fromLatin1(op) << 2 << QString();
    }
    // A duplicate by columns keeps most rows as the bytes that differ.
    for (char const* op : {"dupUp", "dupDown"})
        QTest::newRow(op) << QString::fromLatin1(op) << 3 << QString();
    QTest::newRow("removeLeft, every other column")
        << QStringLiteral("removeLeft") << 10 << QStringLiteral("t0.0/c1/c3/c5/c7/c9*0.0");
}

void TestCellShifts::rewriteWeighedOverItsPeak()
{
    QFETCH(QString, op);
    QFETCH(int, cols);
    QFETCH(QString, selection);
    QByteArray const csv = generatedTable(TableData::kOffThreadRows - 2'000, cols);
    auto prepare = [&](TableOpsFixture& fx) {
        if (!fx.load(csv))
            return false;
        if (selection.isEmpty())
            fx.view().selectEntireTable();
        else
            fx.select(selection);
        ViewTestAccess::setManyCellsThreshold(fx.view(), std::int64_t(TableData::kOffThreadRows));
        return fx.view().manyCellsThreshold() <= fx.model().numSelectedCells();
    };
    CHECK_WEIGHED_NEAR_THE_PEAK(
        prepare, [&](TableView& view) { runShift(view, op); }, WeighedStep::Bounds {std::int64_t(4) << 20});
}

namespace {

// The selected cells of the shown table and the main cell: the same for
// selections that cover the same cells with other ranges.
QString selectedCells(TableModel const& model)
{
    QStringList cells;
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int col = 0; col < model.columnCount(); ++col) {
            if (model.isCellSelected(row, col))
                cells << QStringLiteral("%1.%2").arg(row).arg(col);
        }
    }
    return cells.join(QLatin1Char(' ')) + QStringLiteral(" main %1.%2").arg(model.mainCell.row).arg(model.mainCell.col);
}

// The same step done cell by cell and by rows, then undone and redone both
// ways: after each, the same stored bytes, selected cells, main cell and
// lines shown.
void compareWaysThroughUndoAndRedo(TableOpsFixture& by_cells, TableOpsFixture& by_rows)
{
    for (int pass = 0; pass < 3; ++pass) {
        if (pass == 1) {
            by_cells.view().undo();
            by_rows.view().undo();
        } else if (pass == 2) {
            by_cells.view().redo();
            by_rows.view().redo();
        }
        QCOMPARE(RandomTables::storedBytes(by_rows.model()), RandomTables::storedBytes(by_cells.model()));
        QCOMPARE(selectedCells(by_rows.model()), selectedCells(by_cells.model()));
        QCOMPARE(by_rows.model().mainCell.row, by_cells.model().mainCell.row);
        QCOMPARE(by_rows.model().mainCell.col, by_cells.model().mainCell.col);
        QCOMPARE(by_rows.model().rowCount(), by_cells.model().rowCount());
        QCOMPARE(by_rows.model().columnCount(), by_cells.model().columnCount());
    }
}

} // namespace

void TestCellShifts::rewriteMatchesCellByCell_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("buffer");
    // Rows whose first cell holds no "a" concealed by a filter.
    QTest::addColumn<bool>("filtered");
    // A row and a column in the table's middle hidden.
    QTest::addColumn<bool>("hidden");
    // Whether some rounds of a step to a place go as a rewrite.
    QTest::addColumn<bool>("rewrites");
    // The table turned (its rows shown as columns) before the selection.
    QTest::addColumn<bool>("turned");
    auto const to_place = [](QLatin1String op) {
        return op.startsWith(QLatin1String("moveTo")) || op.startsWith(QLatin1String("dupTo"))
            || op.startsWith(QLatin1String("drop"));
    };
    for (char const* op :
         {"removeLeft", "removeUp",  "insertRight",        "insertDown", "restOfRows", "restOfCols",  "move:0.1",
          "move:0.-1",  "move:1.0",  "move:-1.0",          "dupUp",      "dupDown",    "dupLeft",     "dupRight",
          "joinAcross", "joinDown",  "joinAcrossMoveLeft", "moveTo:2.1", "moveTo:0.0", "moveTo:-1.7", "moveTo:9.-1",
          "drop:3.3",   "dupTo:1.2", "dupTo:0.0",          "dupTo:8.-1", "dupTo:-1.6"}) {
        bool const placed = to_place(QLatin1String(op));
        QTest::newRow(op) << QString::fromLatin1(op) << 0 << false << false << placed << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, buffer lines").arg(QLatin1String(op))))
            << QString::fromLatin1(op) << 2 << false << false << placed << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, filtered").arg(QLatin1String(op))))
            << QString::fromLatin1(op) << 1 << true << false << placed << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, hidden lines").arg(QLatin1String(op))))
            << QString::fromLatin1(op) << 2 << false << true << placed << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, turned").arg(QLatin1String(op))))
            << QString::fromLatin1(op) << 0 << false << false << placed << true;
        QTest::newRow(qPrintable(QStringLiteral("%1, turned, buffer lines").arg(QLatin1String(op))))
            << QString::fromLatin1(op) << 2 << false << false << placed << true;
    }
}

namespace {

// Whether a step to a place (op "moveTo:row.col", "dupTo:…" or "drop:…", a
// row or column of -1 kept) would put a selected cell before the table: a
// move is then refused and a duplicate lands such cells on the first line.
bool landsBeforeTable(TableModel const& model, QString const& op)
{
    QString const arg = op.section(QLatin1Char(':'), 1, 1);
    int const row = arg.section(QLatin1Char('.'), 0, 0).toInt();
    int const col = arg.section(QLatin1Char('.'), 1, 1).toInt();
    int const d_row = row == -1 ? 0 : row - model.mainCell.row;
    int const d_col = col == -1 ? 0 : col - model.mainCell.col;
    for (int r = 0; r < model.rowCount(); ++r) {
        for (int c = 0; c < model.columnCount(); ++c) {
            if (model.isCellSelected(r, c) && (r + d_row < 0 || c + d_col < 0))
                return true;
        }
    }
    return false;
}

// Whether two of the ranges written a cell at a time (single cells, and
// ranges that cut cells out) may share a cell: their bounds meet. Written
// one after the other, such cells show their lines in turn.
bool cellsMayMeet(RangeVector const& ranges, int rows, int cols)
{
    std::vector<std::tuple<int, int, int, int>> bounds;
    for (Range const& range : ranges) {
        if (range.type == RangeType::CELL)
            bounds.emplace_back(range.row, range.row, range.col, range.col);
        else if (!range.excluded_rows.empty() || !range.excluded_cols.empty())
            bounds.emplace_back(range.row, lastRowIn(range, rows), range.col, lastColIn(range, cols));
    }
    for (std::size_t i = 0; i < bounds.size(); ++i) {
        for (std::size_t j = i + 1; j < bounds.size(); ++j) {
            auto const [r0, r1, c0, c1] = bounds[i];
            auto const [s0, s1, d0, d1] = bounds[j];
            if (r0 <= s1 && s0 <= r1 && c0 <= d1 && d0 <= c1)
                return true;
        }
    }
    return false;
}

} // namespace

// A shift of many cells goes as a rewrite of the stored rows: on small
// random tables made to take that way, it leaves the same bytes (those that
// are not UTF-8 too), the same stored size and the same selected cells as
// the cell-by-cell way, and so does its undo; its redo gives back what the
// step left or what the cell-by-cell redo leaves. (A cell-by-cell duplicate
// into the empty lines after the table grows it by a line less on a redo
// than on the step, and a move's redo selects within the table as it is
// shown then.) On a table that conceals lines or not, turned or not and
// with empty lines shown past its data or not, every step to a place whose
// cells all land within the table goes as a rewrite, those that read or
// write past the data or the lines shown too, unless single cells of the
// selection may share a place.
void TestCellShifts::rewriteMatchesCellByCell()
{
    QFETCH(QString, op);
    QFETCH(int, buffer);
    QFETCH(bool, filtered);
    QFETCH(bool, hidden);
    QFETCH(bool, rewrites);
    QFETCH(bool, turned);
    std::mt19937 random(20261217);
    // Steps to a place that went as a rewrite.
    int rewritten = 0;
    for (int round = 0; round < 60; ++round) {
        int const rows = 2 + int(random() % 8);
        int const cols = 2 + int(random() % 5);
        QByteArray const csv = RandomTables::table(random, rows, cols, false);
        TableOpsFixture by_cells;
        TableOpsFixture by_rows;
        for (TableOpsFixture* fx : {&by_cells, &by_rows}) {
            QVERIFY(fx->load(csv));
            fx->view().setNumBufferRows(buffer);
            fx->view().setNumBufferCols(buffer);
            if (filtered)
                fx->filterColumn(0, QStringLiteral("a"));
            if (hidden) {
                fx->select(QStringLiteral("r1.0*0"));
                fx->view().hideSelectedRows();
                fx->select(QStringLiteral("k0.1*0"));
                fx->view().hideSelectedColumns();
                fx->stack().clear();
            }
            if (turned) {
                fx->view().transposeTable();
                fx->stack().clear();
            }
        }
        // Within the rows and columns shown, as a user selects.
        RangeVector const selection =
            RandomTables::selection(random, by_cells.model().rowCount(), by_cells.model().columnCount(), {});
        for (TableOpsFixture* fx : {&by_cells, &by_rows}) {
            RangeVector ranges = selection;
            fx->model().setSelection(ranges, true);
        }
        ViewTestAccess::setManyCellsThreshold(by_rows.view(), 0);
        QString const where =
            QStringLiteral("round %1: %2").arg(round).arg(QString::fromLatin1(csv.toPercentEncoding()));
        bool const to_place = op.startsWith(QLatin1String("moveTo")) || op.startsWith(QLatin1String("dupTo"))
            || op.startsWith(QLatin1String("drop"));
        // A filter that conceals every row leaves only empty buffer lines:
        // few cells, written cell by cell.
        bool const shows_data = by_rows.model().rowCountModel() > 0 && by_rows.model().columnCountModel() > 0;
        bool const must_rewrite = to_place && shows_data && !landsBeforeTable(by_rows.model(), op)
            && !cellsMayMeet(selection, by_rows.model().rowCount(), by_rows.model().columnCount());
        runShift(by_cells.view(), op);
        runShift(by_rows.view(), op);
        QCOMPARE(by_rows.stack().count(), by_cells.stack().count());
        if (by_rows.stack().count() == 0)
            continue;
        // After the step and after its undo, as the cell-by-cell way leaves
        // the table; after the redo, as the step left it or as the
        // cell-by-cell redo leaves it.
        QStringList const done = RandomTables::storedBytes(by_rows.model());
        QString const done_selection = selectedCells(by_rows.model());
        for (int pass = 0; pass < 3; ++pass) {
            if (pass == 1) {
                by_cells.view().undo();
                by_rows.view().undo();
            } else if (pass == 2) {
                by_cells.view().redo();
                by_rows.view().redo();
            }
            QStringList const cells = RandomTables::storedBytes(by_rows.model());
            if (cells != RandomTables::storedBytes(by_cells.model()) && (pass < 2 || cells != done))
                QFAIL(qPrintable(where + QStringLiteral(" pass %1: cells differ").arg(pass)));
            QString const selected = selectedCells(by_rows.model());
            if (pass < 2 || selected != done_selection)
                QCOMPARE(selected, selectedCells(by_cells.model()));
        }
        if (must_rewrite && !dynamic_cast<RewriteRowsCommand const*>(by_rows.stack().command(0)))
            QFAIL(qPrintable(where + QStringLiteral(": went cell by cell")));
        // A duplicate by one step on a table that conceals lines goes cell
        // by cell, and so does a duplicate to a place whose cells would land
        // before the table.
        if (op.startsWith(QLatin1String("dup")) && !to_place && (filtered || hidden))
            continue;
        // So do the other steps to a place that went cell by cell: landing
        // before the table, or single cells that may share a place.
        if (to_place && !dynamic_cast<RewriteRowsCommand const*>(by_rows.stack().command(0)))
            continue;
        if (to_place)
            ++rewritten;
        // The step held rows, which go to the disposal thread with it.
        std::int64_t const disposed = BackgroundDisposal::disposedCount();
        by_rows.stack().clear();
        BackgroundDisposal::waitUntilDone();
        QVERIFY(BackgroundDisposal::disposedCount() > disposed);
    }
    // The rounds compared the rewrite, not only the cell-by-cell way twice.
    if (rewrites)
        QVERIFY(rewritten > 0);
}

void TestCellShifts::duplicateBeforeTheTableByRewrite_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("op");
    QTest::addColumn<bool>("rewrites");

    // The cells that would land before the table land on its first row
    // (column), the last winning: where each range holds the cells that
    // land on that edge, the many-cells way takes the step, and the table
    // comes out as cell by cell.
    QTest::newRow("whole table up") << QStringLiteral("t0.0*5.2") << QStringLiteral("dupTo:2.-1") << true;
    QTest::newRow("whole table left") << QStringLiteral("t0.0*3.3") << QStringLiteral("dupTo:-1.1") << true;
    QTest::newRow("whole table up and left") << QStringLiteral("t0.0*5.3") << QStringLiteral("dupTo:1.1") << true;
    QTest::newRow("block up") << QStringLiteral("t1.1-6.3*4.1") << QStringLiteral("dupTo:0.-1") << true;
    QTest::newRow("column up") << QStringLiteral("k0.2*6") << QStringLiteral("dupTo:1.-1") << true;
    QTest::newRow("row left") << QStringLiteral("r3.0*4") << QStringLiteral("dupTo:-1.1") << true;
    QTest::newRow("main cell past the data") << QStringLiteral("t0.0*8.2") << QStringLiteral("dupTo:2.-1") << true;
    // Cells cut out before the edge are overwritten there all the same;
    // those cut out after it stay cut out.
    QTest::newRow("cell cut out before the edge")
        << QStringLiteral("t0.0-7.3/x3.1 c7.2*") << QStringLiteral("dupTo:1.-1") << true;
    QTest::newRow("cell cut out before the edge column")
        << QStringLiteral("t3.0-5.2/x4.0*1.1") << QStringLiteral("dupTo:-1.0") << true;
    QTest::newRow("cell cut out after the edge")
        << QStringLiteral("t0.0-7.3/x7.1 c7.2*") << QStringLiteral("dupTo:1.-1") << true;
    QTest::newRow("whole table less a row, up and left")
        << QStringLiteral("t0.0/r2*5.3") << QStringLiteral("dupTo:1.1") << true;
    QTest::newRow("whole table less a column, left")
        << QStringLiteral("t0.0/c0*3.3") << QStringLiteral("dupTo:-1.1") << true;
    QTest::newRow("column less cells, up") << QStringLiteral("k0.2/r1/r7*6") << QStringLiteral("dupTo:1.-1") << true;
    QTest::newRow("row less a cell, left") << QStringLiteral("r3.0/c1*3") << QStringLiteral("dupTo:-1.1") << true;
    // Ranges whose cells all land on the edge, or that cut cells out of
    // their edge line, go cell by cell.
    QTest::newRow("block past the edge") << QStringLiteral("t0.0-1.3 c6.1*") << QStringLiteral("dupTo:0.-1") << false;
    QTest::newRow("cut-out cells") << QStringLiteral("t0.0-7.3/x6.1 c7.2*") << QStringLiteral("dupTo:1.-1") << false;
    QTest::newRow("edge column cut out") << QStringLiteral("t0.0/c1*5.3") << QStringLiteral("dupTo:-1.2") << false;
}

// A duplicate to a place that lands cells before the table goes beside the
// window as the other duplicates of many cells do, where it can: a whole
// table duplicated up from a main cell low in it went cell by cell on the
// window's thread, minutes on 20,000 rows.
void TestCellShifts::duplicateBeforeTheTableByRewrite()
{
    QFETCH(QString, selection);
    QFETCH(QString, op);
    QFETCH(bool, rewrites);
    QByteArray const csv = "a,b,c,d\n1,\"x\ny\",3,\n5,6,b\xff,8\n9,,11,12\n13,14,15,16\n"
                           "17,18,19,20\n21,22,23,24\n25,26,27,28\n";
    TableOpsFixture by_cells;
    TableOpsFixture by_rows;
    for (TableOpsFixture* fx : {&by_cells, &by_rows}) {
        QVERIFY(fx->load(csv));
        fx->view().setNumBufferRows(2);
        fx->view().setNumBufferCols(2);
        fx->select(selection);
    }
    // The step counts as many cells by the selection's cells, not by the
    // few that stand for them once cut to the edge.
    ViewTestAccess::setManyCellsThreshold(by_rows.view(), by_rows.model().numSelectedCells());
    runShift(by_cells.view(), op);
    runShift(by_rows.view(), op);
    QCOMPARE(by_cells.stack().count(), 1);
    QCOMPARE(by_rows.stack().count(), 1);
    QCOMPARE(dynamic_cast<RewriteRowsCommand const*>(by_rows.stack().command(0)) != nullptr, rewrites);
    compareWaysThroughUndoAndRedo(by_cells, by_rows);
}

void TestCellShifts::moveWithEveryLineConcealedByRewrite_data()
{
    QTest::addColumn<QString>("conceal");
    QTest::addColumn<QString>("op");
    // Every row (column) hidden or filtered out: the table shows its empty
    // buffer lines only, as many as it has columns (rows) shown; Ctrl+A and
    // a move or a drop of them.
    QTest::newRow("every row hidden, move down") << QStringLiteral("rows") << QStringLiteral("moveTo:1.-1");
    QTest::newRow("every row hidden, move past the lines shown")
        << QStringLiteral("rows") << QStringLiteral("moveTo:5.2");
    QTest::newRow("every row filtered out, drop") << QStringLiteral("filter") << QStringLiteral("drop:2.1");
    QTest::newRow("every column hidden, move down") << QStringLiteral("cols") << QStringLiteral("moveTo:3.-1");
    QTest::newRow("every column hidden, move right") << QStringLiteral("cols") << QStringLiteral("moveTo:-1.1");
    QTest::newRow("every column hidden, drop past the lines shown")
        << QStringLiteral("cols") << QStringLiteral("drop:12.4");
}

// A table that conceals every row (column) of its data shows its buffer
// lines only, one for each of its columns (rows): a long table with every
// column hidden shows two empty cells a row, millions in all, which a move
// wrote one by one on the window's thread. The move goes beside the window
// and leaves the table, the selection and the lines shown as cell by cell.
void TestCellShifts::moveWithEveryLineConcealedByRewrite()
{
    QFETCH(QString, conceal);
    QFETCH(QString, op);
    QByteArray const csv = "a,b,c,d\n1,\"x\ny\",3,\n5,6,b\xff,8\n9,,11,12\n13,14,15,16\n";
    TableOpsFixture by_cells;
    TableOpsFixture by_rows;
    for (TableOpsFixture* fx : {&by_cells, &by_rows}) {
        QVERIFY(fx->load(csv));
        fx->view().setNumBufferRows(2);
        fx->view().setNumBufferCols(2);
        if (conceal == QLatin1String("filter")) {
            fx->filterColumn(0, QStringLiteral("no such text"));
        } else {
            fx->select(QStringLiteral("t0.0*0.0"));
            if (conceal == QLatin1String("rows"))
                fx->view().hideSelectedRows();
            else
                fx->view().hideSelectedColumns();
        }
        fx->stack().clear();
        fx->select(QStringLiteral("t0.0*1.1"));
    }
    QVERIFY(by_rows.model().rowCountModel() == 0 || by_rows.model().columnCountModel() == 0);
    ViewTestAccess::setManyCellsThreshold(by_rows.view(), 2);
    runShift(by_cells.view(), op);
    runShift(by_rows.view(), op);
    QCOMPARE(by_cells.stack().count(), 1);
    QCOMPARE(by_rows.stack().count(), 1);
    QVERIFY(dynamic_cast<RewriteRowsCommand const*>(by_rows.stack().command(0)));
    compareWaysThroughUndoAndRedo(by_cells, by_rows);
}

namespace {

constexpr int kLargeRows = TableData::kOffThreadRows + TableData::kOffThreadRows / 5;

QByteArray largeShiftTable()
{
    QByteArray csv;
    csv.reserve(kLargeRows * 12);
    for (int row = 0; row < kLargeRows; ++row)
        csv += QByteArray::number(row) + ",b\xff," + QByteArray::number(row % 7) + '\n';
    return csv;
}

} // namespace

void TestCellShifts::largeShiftBesideTheWindow_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("selection");
    // The first rows after the step (turned back first, on a turned table).
    QTest::addColumn<QStringList>("cells");
    // The table turned (its rows shown as columns) before the selection.
    QTest::addColumn<bool>("turned");
    // Empty rows and columns shown after the data.
    QTest::addColumn<int>("buffer");
    QTest::newRow("insert right, whole column 0")
        << "insertRight"
        << "k0.0*0" << QStringList {"|0|b\xef\xbf\xbd|0", "|1|b\xef\xbf\xbd|1"} << false << 0;
    QTest::newRow("remove left, whole column 1") << "removeLeft"
                                                 << "k0.1*0" << QStringList {"0|0|", "1|1|"} << false << 0;
    QTest::newRow("insert down, whole columns 1 and 2") << "insertDown"
                                                        << "k0.1*0 k0.2" << QStringList {"0||", "1||"} << false << 0;
    QTest::newRow("remove up, a block") << "removeUp"
                                        << "t0.0-1.2*0.0" << QStringList {"2|b\xef\xbf\xbd|2", "3|b\xef\xbf\xbd|3"}
                                        << false << 0;
    QTest::newRow("rest of rows from column 1") << "restOfRows"
                                                << "k0.1*0" << QStringList {"0||", "1||"} << false << 0;
    QTest::newRow("move to a place, whole columns 0 and 1")
        << "moveTo:0.1"
        << "k0.0*0 k0.1" << QStringList {"|0|b\xef\xbf\xbd", "|1|b\xef\xbf\xbd"} << false << 0;
    QTest::newRow("duplicate to a place, whole columns 0 and 1")
        << "dupTo:0.1"
        << "k0.0*0 k0.1" << QStringList {"0|0|b\xef\xbf\xbd", "1|1|b\xef\xbf\xbd"} << false << 0;
    QTest::newRow("duplicate down past the data, every column")
        << "dupDown"
        << "k0.0*0 k0.1 k0.2" << QStringList {"0|b\xef\xbf\xbd|0", "0|b\xef\xbf\xbd|0"} << false << 0;
    QTest::newRow("drop of dragged cells, whole columns 0 and 1")
        << "drop:1.0"
        << "k0.0*0 k0.1" << QStringList {"||0", "0|b\xef\xbf\xbd|1"} << false << 0;
    QTest::newRow("move to a place, turned table, whole rows 0 and 1")
        << "moveTo:1.-1"
        << "r0.0*0 r1.0" << QStringList {"|0|b\xef\xbf\xbd", "|1|b\xef\xbf\xbd"} << true << 0;
    QTest::newRow("duplicate to a place, turned table, whole rows 0 and 1")
        << "dupTo:1.-1"
        << "r0.0*0 r1.0" << QStringList {"0|0|b\xef\xbf\xbd", "1|1|b\xef\xbf\xbd"} << true << 0;
    QTest::newRow("move to a place past the lines shown, whole columns 0 and 1")
        << "moveTo:-1.5"
        << "k0.0*0 k0.1" << QStringList {"||0|||0|b\xef\xbf\xbd", "||1|||1|b\xef\xbf\xbd"} << false << 0;
    QTest::newRow("duplicate to a place past the lines shown, whole columns 1 and 2")
        << "dupTo:-1.4"
        << "k0.1*0 k0.2" << QStringList {"0|b\xef\xbf\xbd|0||b\xef\xbf\xbd|0", "1|b\xef\xbf\xbd|1||b\xef\xbf\xbd|1"}
        << false << 0;
    // Past the empty lines shown after the data: the texts written past
    // the data make the lines up to them the table's own.
    QTest::newRow("move to a place past the lines shown, buffer lines shown, whole columns 0 and 1")
        << "moveTo:-1.6"
        << "k0.0*0 k0.1" << QStringList {"||0||||0|b\xef\xbf\xbd", "||1||||1|b\xef\xbf\xbd"} << false << 2;
    QTest::newRow("duplicate to a place past the lines shown, buffer lines shown, whole columns 1 and 2")
        << "dupTo:-1.6"
        << "k0.1*0 k0.2" << QStringList {"0|b\xef\xbf\xbd|0||||b\xef\xbf\xbd|0", "1|b\xef\xbf\xbd|1||||b\xef\xbf\xbd|1"}
        << false << 2;
    QTest::newRow("move to a place past the lines shown, buffer lines shown, turned table, whole rows 0 and 1")
        << "moveTo:6.-1"
        << "r0.0*0 r1.0" << QStringList {"||0||||0|b\xef\xbf\xbd", "||1||||1|b\xef\xbf\xbd"} << true << 2;
}

// A shift of a large table builds its rows beside the window, shown as
// progress that can be stopped, and is one undo step; a stop changes
// nothing and adds no step.
void TestCellShifts::largeShiftBesideTheWindow()
{
    QFETCH(QString, op);
    QFETCH(QString, selection);
    QFETCH(QStringList, cells);
    QFETCH(bool, turned);
    QFETCH(int, buffer);

    TableOpsFixture fx;
    QVERIFY(fx.load(largeShiftTable()));
    fx.view().setNumBufferRows(buffer);
    fx.view().setNumBufferCols(buffer);
    if (turned) {
        fx.view().transposeTable();
        fx.stack().clear();
    }
    fx.select(selection);
    QStringList const bytes_before = RandomTables::storedBytes(fx.model());
    QString const selection_before = fx.selection();
    {
        WaitBeginHook stop([] { WaitProgress::stop(); });
        CHECK_ONE_STEP(fx, 0, runShift(fx.view(), op));
        QVERIFY(stop.ran());
    }
    QCOMPARE(RandomTables::storedBytes(fx.model()), bytes_before);
    QCOMPARE(fx.selection(), selection_before);
    QVERIFY(!fx.model().isWorkerJobRunning());
    StepTurn seen;
    CHECK_ONE_STEP(fx, 1, seen = firstTurnDuring(fx.model(), [&] { runShift(fx.view(), op); }));
    QVERIFY(seen.during);
    QVERIFY(seen.busy);
    QVERIFY(seen.stoppable);
    QCOMPARE(seen.progress, QStringLiteral("Changing cells..."));
    QVERIFY(!WaitProgress::isActive());
    if (turned)
        fx.view().transposeTable();
    QCOMPARE(fx.cells().mid(0, 2), cells);
}

QTEST_MAIN(TestCellShifts)
#include "tst_cellshifts.moc"
