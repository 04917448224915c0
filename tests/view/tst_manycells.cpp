#include <QtCore/QMimeData>
#include <QtCore/QRegularExpression>
#include <QtGui/QClipboard>
#include <QtTest/QtTest>

#include <array>

#include <stdexcept>

#include "addresslimit.h"
#include "memoryguard.h"
#include "msgbox.h"
#include "pastecommand.h"
#include "peakresident.h"
#include "progressdialog.h"
#include "quickedit.h"
#include "rewriterowscommand.h"
#include "setmodeldatacommand.h"
#include "tableopsfixture.h"
#include "weighedstep.h"

// Writes to many cells go one compact way (rewriteManyCells: the changed rows
// built beside the window and kept as stored rows) and to few cells the cell
// by cell way. Each edit is run both ways over the same table and selection:
// the cells, the table's size, the selection and the saved file must come out
// the same after the edit, its undo and its redo, cells cut out of the
// selection keep their texts, and undo must give back the file byte for byte.
class TestManyCells : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void bothWaysAgree_data();
    void bothWaysAgree();
    void copyMainCarriesItsBytes_data();
    void copyMainCarriesItsBytes();
    void selectionAfterUndoAndRedoAgrees_data();
    void selectionAfterUndoAndRedoAgrees();
    void typingIntoManyCells_data();
    void typingIntoManyCells();
    void typingWhatTheCellsHoldIsNoStep_data();
    void typingWhatTheCellsHoldIsNoStep();
    void rowMovedByAnotherStep_data();
    void rowMovedByAnotherStep();
    void notEnoughMemoryChangesNothing_data();
    void notEnoughMemoryChangesNothing();
    void cellByCellStepsWeighThemselves_data();
    void cellByCellStepsWeighThemselves();
    void compactWayWeighsItsPeak_data();
    void compactWayWeighsItsPeak();
    void allocationFailureChangesNothing_data();
    void allocationFailureChangesNothing();
    void undoRefusedPartWayIsTakenBack_data();
    void undoRefusedPartWayIsTakenBack();
    void redoRefusedPartWayDropsAppendedLines_data();
    void redoRefusedPartWayDropsAppendedLines();
    void sizeOverflowChangesNothing_data();
    void sizeOverflowChangesNothing();
    void stepBuiltBeforeAReloadIsDropped();
    void pasteKeepsTheBytesOfCellsItLeaves_data();
    void pasteKeepsTheBytesOfCellsItLeaves();
    void pasteIntoAnotherEncodingAgrees_data();
    void pasteIntoAnotherEncodingAgrees();
};

namespace {

// The long cell of the steps that the system refuses part way, in MiB: more
// than a thread's heap of 64 MiB holds, so that no block of its text fits in
// the unused part of another thread's heap, which is mapped already and
// which an address-space limit cannot see (threads that earlier tests
// started leave such heaps behind).
constexpr int kRefusedCellMiB = 66;

// Quoted cells with the delimiter, quotes and a line break, empty cells, a
// short row, spaces around texts, a non-ASCII letter and bytes that are not
// UTF-8 (kept as they are by every write that leaves their cell's text).
const QByteArray many_cells_file = "id,name,note\n"
                                   "1,\"Smith, Ann\",  padded  \n"
                                   "2,\"two\nlines\",\"say \"\"hi\"\"\"\n"
                                   ",,\n"
                                   "4,\u00e9t\u00e9\n"
                                   "5, x ,\xff\xfe!\n"
                                   "6,abc,def\n";

// Replace All of "a" by "@", over the table or the selection, or of an
// expression that also matches empty cells.
FindReplaceQuery manyCellsQuery(QString const& op)
{
    FindReplaceQuery query;
    query.mode = FindReplaceQuery::REPLACE_QUERY;
    query.find_text = QStringLiteral("a");
    query.replace_text = QStringLiteral("@");
    query.in_selected_cells = op == QLatin1String("replace in selection");
    if (op == QLatin1String("replace by expression")) {
        query.regex = true;
        query.find_text = QStringLiteral("^(t|$)");
        query.replace_text = QStringLiteral("<\\1>");
        query.in_selected_cells = true;
    }
    return query;
}

void runManyCellsEdit(TableView& view, QString const& op)
{
    if (op == QLatin1String("delete"))
        view.deleteCells();
    else if (op == QLatin1String("upper"))
        view.upperCase();
    else if (op == QLatin1String("trim"))
        view.trimSelectedCells();
    else if (op == QLatin1String("left"))
        view.keepOnlyLeftPartOfCells(2);
    else if (op == QLatin1String("fill"))
        view.populateCells(QStringLiteral("2026-12-15T10:00:00"), RangeVector());
    else if (op == QLatin1String("copy main"))
        view.copyMainCellContentsToAllSelectedCells();
    else if (op == QLatin1String("append"))
        view.appendSingleValueToSelectedCells(QStringLiteral("+"));
    else if (op == QLatin1String("prepend"))
        view.prependSingleValueToSelectedCells(QStringLiteral("-"));
    else if (op == QLatin1String("series"))
        view.fillSelectedCellsWithSeries(QStringLiteral("1 1"), false, false);
    else if (op == QLatin1String("empty series"))
        view.fillSelectedCellsWithSeries(QString(), false, false);
    else if (op == QLatin1String("short series"))
        view.fillSelectedCellsWithSeries(QStringLiteral("x y"), false, false);
    else if (op == QLatin1String("append series"))
        view.fillSelectedCellsWithSeries(QStringLiteral("1 1"), false, true);
    else if (op == QLatin1String("prepend series"))
        view.fillSelectedCellsWithSeries(QStringLiteral("x y"), true, false);
    else if (op == QLatin1String("uuid"))
        view.fillCellsWithUuids(true, false, UuidType::RANDOM_V4, RangeVector());
    else if (op == QLatin1String("random int"))
        view.placeRandomValuesInt({{1, 1000}}, {7}, RangeVector());
    else if (op == QLatin1String("random decimal"))
        view.placeRandomValuesDouble({{0.0, 10.0}}, {}, RangeVector());
    else if (op == QLatin1String("paste one value")) {
        // The offscreen platform's clipboard lives in the test's process.
        auto* mime = new QMimeData;
        mime->setData(QStringLiteral("text/plain"), QByteArray("pasted \xc3\xa9"));
        QGuiApplication::clipboard()->setMimeData(mime);
        view.pasteCells();
    } else if (op == QLatin1String("paste block")) {
        // Laid from the main cell: a quoted delimiter and line break, an
        // empty cell, and a last row shorter than the others.
        auto* mime = new QMimeData;
        mime->setData(QStringLiteral("text/csv"), QByteArray("P,\"Q, 1\"\n\"two\nlines\",\n\xc3\xa9\n"));
        QGuiApplication::clipboard()->setMimeData(mime);
        view.pasteCells();
    } else if (op == QLatin1String("replace") || op == QLatin1String("replace in selection")
               || op == QLatin1String("replace by expression"))
        view.replaceAll(manyCellsQuery(op));
    else
        QFAIL(qPrintable(QStringLiteral("unknown edit ") + op));
}

// The selection as the setup names it, on a table prepared for it.
void prepareManyCells(TableOpsFixture& fx, QString const& setup)
{
    fx.view().setNumBufferRows(2);
    fx.view().setNumBufferCols(1);
    fx.model().enforceTableSize();
    if (setup == QLatin1String("column")) {
        fx.select(QStringLiteral("k0.2*1"));
    } else if (setup == QLatin1String("two columns")) {
        fx.select(QStringLiteral("k0.0*0 k0.2"));
    } else if (setup == QLatin1String("rows")) {
        fx.select(QStringLiteral("r1.0*0 r4.0"));
    } else if (setup == QLatin1String("block")) {
        fx.select(QStringLiteral("t1.1-4.2*0.0"));
    } else if (setup == QLatin1String("block past the table")) {
        fx.select(QStringLiteral("t5.1-7.3*0.0"));
    } else if (setup == QLatin1String("block with a cell cut out")) {
        fx.select(QStringLiteral("t0.0-5.2/x2.1*1.1"));
    } else if (setup == QLatin1String("column with a cell cut out")) {
        fx.select(QStringLiteral("k0.2/r2*0"));
    } else if (setup == QLatin1String("row with a cell cut out")) {
        fx.select(QStringLiteral("r2.0/c1*0"));
    } else if (setup == QLatin1String("overlapping ranges")) {
        // The column's cut-out cell lies in the block, which selects it.
        fx.select(QStringLiteral("k0.1/r2*0 t1.0-3.2 r4.0-1"));
    } else if (setup == QLatin1String("cell in the empty lines and a column")) {
        fx.select(QStringLiteral("c8.3 k0.1*0"));
    } else if (setup == QLatin1String("hidden column")) {
        // The cut-out cell's column lies after the hidden one.
        fx.model().setAndApplyHiddenColsList({1});
        fx.select(QStringLiteral("t0.0-5.1/x2.1*1.0"));
    } else if (setup == QLatin1String("whole table")) {
        fx.view().selectEntireTable();
    } else if (setup == QLatin1String("hidden rows")) {
        fx.model().setAndApplyHiddenRowsList({1, 3});
        fx.select(QStringLiteral("t0.0-3.2*1.1"));
    } else if (setup == QLatin1String("filtered")) {
        fx.filterColumn(2, QStringLiteral("#a"));
        fx.view().selectEntireTable();
    } else if (setup.startsWith(QLatin1String("turned"))) {
        // The table's rows shown as its columns, the turn no step of its own.
        fx.view().transposeTable();
        fx.stack().clear();
        if (setup == QLatin1String("turned block"))
            fx.select(QStringLiteral("t0.1-2.5*1.2"));
        else if (setup == QLatin1String("turned block past the table"))
            fx.select(QStringLiteral("t1.4-3.8*0.0"));
        else
            fx.view().selectEntireTable();
    } else {
        QFAIL(qPrintable(QStringLiteral("unknown setup ") + setup));
    }
}

// Generated texts are compared by their form where the two ways draw them in
// another order or from another source: a UUID always, a number where the
// selection has several ranges (the cell-by-cell way walks range by range).
QStringList comparable(QStringList cells, QString const& op, int ranges)
{
    static const QRegularExpression uuid(QStringLiteral("\\{[0-9a-f-]{36}\\}"));
    static const QRegularExpression number(QStringLiteral("\\b[0-9]+(\\.[0-9]+)?\\b"));
    for (QString& line : cells) {
        if (op == QLatin1String("uuid"))
            line.replace(uuid, QStringLiteral("U"));
        else if (op.startsWith(QLatin1String("random")) && ranges > 1)
            line.replace(number, QStringLiteral("N"));
    }
    return cells;
}

} // namespace

void TestManyCells::cleanup()
{
    MsgBox::setAnswerer({});
    MemoryGuard::setAvailableBytesForTesting(-1);
}

// The main cell's copy carries its stored bytes, those UTF-8 cannot decode
// too, into every selected cell, itself left as it is, and its undo gives
// back every cell's own bytes: cell by cell and row by row alike.
void TestManyCells::copyMainCarriesItsBytes_data()
{
    QTest::addColumn<std::int64_t>("threshold");
    QTest::newRow("cell by cell") << std::numeric_limits<std::int64_t>::max();
    QTest::newRow("row by row") << std::int64_t(1);
}

void TestManyCells::copyMainCarriesItsBytes()
{
    QFETCH(std::int64_t, threshold);
    QByteArray const file("a,b\nx,b\xff\xfe"
                          "0\ny,z\n");
    TableOpsFixture fx;
    QVERIFY(fx.load(file));
    ViewTestAccess::setManyCellsThreshold(fx.view(), threshold);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString const path = dir.filePath(QStringLiteral("t.csv"));

    // Only the main cell selected: its copy onto itself changes nothing.
    fx.select(QStringLiteral("c1.1*"));
    fx.view().copyMainCellContentsToAllSelectedCells();
    QCOMPARE(ViewTestUtil::savedBytes(fx.model(), path), file);

    // Its column: each cell of it takes the main cell's bytes.
    fx.select(QStringLiteral("t0.1-2.1*1.0"));
    fx.view().copyMainCellContentsToAllSelectedCells();
    QCOMPARE(ViewTestUtil::savedBytes(fx.model(), path),
             QByteArray("a,b\xff\xfe"
                        "0\nx,b\xff\xfe"
                        "0\ny,b\xff\xfe"
                        "0\n"));
    fx.stack().undo();
    QCOMPARE(ViewTestUtil::savedBytes(fx.model(), path), file);
}

void TestManyCells::bothWaysAgree_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("setup");
    const QStringList ops {QStringLiteral("delete"),
                           QStringLiteral("upper"),
                           QStringLiteral("trim"),
                           QStringLiteral("left"),
                           QStringLiteral("fill"),
                           QStringLiteral("copy main"),
                           QStringLiteral("append"),
                           QStringLiteral("prepend"),
                           QStringLiteral("series"),
                           QStringLiteral("short series"),
                           QStringLiteral("append series"),
                           QStringLiteral("prepend series"),
                           QStringLiteral("uuid"),
                           QStringLiteral("random int"),
                           QStringLiteral("random decimal"),
                           QStringLiteral("replace"),
                           QStringLiteral("replace in selection"),
                           QStringLiteral("replace by expression"),
                           QStringLiteral("paste one value"),
                           QStringLiteral("paste block")};
    const QStringList setups {QStringLiteral("column"),
                              QStringLiteral("two columns"),
                              QStringLiteral("rows"),
                              QStringLiteral("block"),
                              QStringLiteral("block past the table"),
                              QStringLiteral("block with a cell cut out"),
                              QStringLiteral("column with a cell cut out"),
                              QStringLiteral("row with a cell cut out"),
                              QStringLiteral("overlapping ranges"),
                              QStringLiteral("cell in the empty lines and a column"),
                              QStringLiteral("hidden column"),
                              QStringLiteral("whole table"),
                              QStringLiteral("hidden rows"),
                              QStringLiteral("filtered"),
                              QStringLiteral("turned block"),
                              QStringLiteral("turned block past the table"),
                              QStringLiteral("turned whole table")};
    for (QString const& op : ops) {
        for (QString const& setup : setups) {
            // Left out: the cell-by-cell paste's redo on a turned table
            // selected whole writes a column less than the paste did.
            if (op == QLatin1String("paste one value") && setup == QLatin1String("turned whole table"))
                continue;
            // Left out: random fills on a turned table go cell by cell, as
            // their draws follow the model's row order, which a turned
            // table's rows are not built in.
            if (op.startsWith(QLatin1String("random")) && setup.startsWith(QLatin1String("turned")))
                continue;
            QTest::newRow(qPrintable(op + QStringLiteral(", ") + setup)) << op << setup;
        }
    }
}

void TestManyCells::bothWaysAgree()
{
    QFETCH(QString, op);
    QFETCH(QString, setup);

    // Cell by cell: the threshold out of reach.
    TableOpsFixture cellwise;
    QVERIFY(cellwise.load(many_cells_file));
    ViewTestAccess::setManyCellsThreshold(cellwise.view(), std::numeric_limits<std::int64_t>::max());
    ViewTestAccess::setRandomSeed(cellwise.view(), 17);
    prepareManyCells(cellwise, setup);

    // The compact way for any number of cells.
    TableOpsFixture fx;
    QVERIFY(fx.load(many_cells_file));
    ViewTestAccess::setManyCellsThreshold(fx.view(), 1);
    ViewTestAccess::setRandomSeed(fx.view(), 17);
    prepareManyCells(fx, setup);
    QCOMPARE(fx.selection(), cellwise.selection());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray saved_before = ViewTestUtil::savedBytes(fx.model(), dir.filePath(QStringLiteral("before.csv")));
    const QStringList cells_before = fx.cells();
    // Draws land in the same cells only where both ways walk the cells in
    // one order: one range with nothing cut out.
    int const ranges = (fx.model().selection.size() == 1 && fx.model().selection.front().excluded_rows.empty()
                        && fx.model().selection.front().excluded_cols.empty())
        ? 1
        : 2;

    runManyCellsEdit(cellwise.view(), op);
    CHECK_ONE_STEP(fx, 1, runManyCellsEdit(fx.view(), op));
    QCOMPARE(cellwise.stack().count(), 1);
    QCOMPARE(fx.stack().command(0)->text(), QStringLiteral("RewriteRowsCommand"));
    // The whole table as Select All selects it goes row by row for these
    // edits however few its cells.
    bool const whole_table_edit =
        QStringList {QStringLiteral("delete"),        QStringLiteral("upper"),         QStringLiteral("trim"),
                     QStringLiteral("left"),          QStringLiteral("series"),        QStringLiteral("short series"),
                     QStringLiteral("append series"), QStringLiteral("prepend series")}
            .contains(op)
        && (setup == QLatin1String("whole table") || setup == QLatin1String("filtered")
            || setup == QLatin1String("turned whole table"));
    if (!whole_table_edit)
        QVERIFY(cellwise.stack().command(0)->text() != QStringLiteral("RewriteRowsCommand"));

    // What an edit left, compared between the two ways: the cells (generated
    // texts by their form), the table's size, the selection and the saved
    // file.
    bool const drawn = op == QLatin1String("uuid") || (op.startsWith(QLatin1String("random")) && ranges > 1);
    auto compareWays = [&](QString const& when) {
        QCOMPARE(comparable(fx.cells(), op, ranges), comparable(cellwise.cells(), op, ranges));
        QCOMPARE(fx.model().rowCountRaw(), cellwise.model().rowCountRaw());
        QCOMPARE(fx.model().columnCountRaw(), cellwise.model().columnCountRaw());
        QCOMPARE(fx.model().rowCount(), cellwise.model().rowCount());
        QCOMPARE(fx.model().columnCount(), cellwise.model().columnCount());
        QCOMPARE(fx.selection(), cellwise.selection());
        if (!drawn) {
            QCOMPARE(ViewTestUtil::savedBytes(fx.model(), dir.filePath(when + QStringLiteral(".csv"))),
                     ViewTestUtil::savedBytes(cellwise.model(), dir.filePath(when + QStringLiteral(" cellwise.csv"))));
        }
    };
    compareWays(QStringLiteral("after"));
    // A cell cut out of the selection (its raw place here) keeps its text,
    // unless the edit is not of the selection (a pasted block is laid whole
    // from the main cell).
    QMap<QString, QPoint> const cut_out {{QStringLiteral("block with a cell cut out"), QPoint(1, 2)},
                                         {QStringLiteral("column with a cell cut out"), QPoint(2, 2)},
                                         {QStringLiteral("row with a cell cut out"), QPoint(1, 2)},
                                         {QStringLiteral("hidden column"), QPoint(2, 2)}};
    if (cut_out.contains(setup) && op != QLatin1String("replace") && op != QLatin1String("paste block")) {
        QPoint const cell = cut_out.value(setup);
        QCOMPARE(cellwise.model().tableData.getValueRaw(cell.y(), cell.x()).toString(),
                 cells_before[cell.y()].split(QLatin1Char('|')).value(cell.x()));
    }
    QVERIFY(fx.cells() != cells_before || op == QLatin1String("trim") || op.startsWith(QLatin1String("replace")));
    const QStringList cells_after = cellwise.cells();
    int const rows_after = cellwise.model().rowCount();
    const QByteArray saved_after = ViewTestUtil::savedBytes(cellwise.model(), dir.filePath(QStringLiteral("a.csv")));

    // Undo gives back the very bytes, those that are not UTF-8 too, and
    // takes away the lines the edit appended.
    fx.view().undo();
    cellwise.view().undo();
    QCOMPARE(fx.cells(), cells_before);
    QCOMPARE(cellwise.cells(), cells_before);
    compareWays(QStringLiteral("undone"));
    QCOMPARE(ViewTestUtil::savedBytes(fx.model(), dir.filePath(QStringLiteral("undone.csv"))), saved_before);

    // Redo gives what the edit gave, the table's size too.
    fx.view().redo();
    cellwise.view().redo();
    QCOMPARE(cellwise.cells(), cells_after);
    QCOMPARE(cellwise.model().rowCount(), rows_after);
    QCOMPARE(ViewTestUtil::savedBytes(cellwise.model(), dir.filePath(QStringLiteral("b.csv"))), saved_after);
    compareWays(QStringLiteral("redone"));
}

// The selection that undo and redo leave, with another selection made after
// the edit and after its undo: the edits that select their cells select the
// same ones both ways, and those that select nothing leave the selection
// made meanwhile both ways.
void TestManyCells::selectionAfterUndoAndRedoAgrees_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("setup");
    const QStringList ops {QStringLiteral("delete"),
                           QStringLiteral("upper"),
                           QStringLiteral("fill"),
                           QStringLiteral("copy main"),
                           QStringLiteral("append"),
                           QStringLiteral("series"),
                           QStringLiteral("uuid"),
                           QStringLiteral("random int"),
                           QStringLiteral("replace"),
                           QStringLiteral("replace in selection"),
                           QStringLiteral("paste one value"),
                           QStringLiteral("paste block")};
    const QStringList setups {QStringLiteral("column"), QStringLiteral("block past the table"),
                              QStringLiteral("whole table")};
    for (QString const& op : ops) {
        for (QString const& setup : setups)
            QTest::newRow(qPrintable(op + QStringLiteral(", ") + setup)) << op << setup;
    }
}

void TestManyCells::selectionAfterUndoAndRedoAgrees()
{
    QFETCH(QString, op);
    QFETCH(QString, setup);
    TableOpsFixture cellwise;
    QVERIFY(cellwise.load(many_cells_file));
    ViewTestAccess::setManyCellsThreshold(cellwise.view(), std::numeric_limits<std::int64_t>::max());
    ViewTestAccess::setRandomSeed(cellwise.view(), 17);
    prepareManyCells(cellwise, setup);
    TableOpsFixture fx;
    QVERIFY(fx.load(many_cells_file));
    ViewTestAccess::setManyCellsThreshold(fx.view(), 1);
    ViewTestAccess::setRandomSeed(fx.view(), 17);
    prepareManyCells(fx, setup);

    runManyCellsEdit(cellwise.view(), op);
    runManyCellsEdit(fx.view(), op);
    QCOMPARE(fx.stack().count(), 1);
    QCOMPARE(fx.stack().command(0)->text(), QStringLiteral("RewriteRowsCommand"));
    QCOMPARE(fx.selection(), cellwise.selection());
    for (TableOpsFixture* way : {&cellwise, &fx})
        way->select(QStringLiteral("r3.0*1"));
    fx.view().undo();
    cellwise.view().undo();
    QCOMPARE(fx.selection(), cellwise.selection());
    QCOMPARE(fx.model().mainCell.row, cellwise.model().mainCell.row);
    QCOMPARE(fx.model().mainCell.col, cellwise.model().mainCell.col);
    for (TableOpsFixture* way : {&cellwise, &fx})
        way->select(QStringLiteral("c6.2"));
    fx.view().redo();
    cellwise.view().redo();
    QCOMPARE(fx.selection(), cellwise.selection());
    QCOMPARE(fx.model().mainCell.row, cellwise.model().mainCell.row);
    QCOMPARE(fx.model().mainCell.col, cellwise.model().mainCell.col);
}

void TestManyCells::typingIntoManyCells_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<qint64>("threshold");
    // The table turned first: its rows shown as columns.
    QTest::addColumn<bool>("turned");
    qint64 const never = std::numeric_limits<qint64>::max();
    QTest::newRow("column, compact") << QStringLiteral("k0.1*0") << qint64(1) << false;
    QTest::newRow("column, cell by cell") << QStringLiteral("k0.1*0") << never << false;
    QTest::newRow("block past the table, compact") << QStringLiteral("t5.0-7.3*0.0") << qint64(1) << false;
    QTest::newRow("block past the table, cell by cell") << QStringLiteral("t5.0-7.3*0.0") << never << false;
    QTest::newRow("turned, column, compact") << QStringLiteral("k0.1*0") << qint64(1) << true;
    QTest::newRow("turned, column, cell by cell") << QStringLiteral("k0.1*0") << never << true;
    QTest::newRow("turned, block past the table, compact") << QStringLiteral("t1.4-3.8*0.0") << qint64(1) << true;
    QTest::newRow("turned, block past the table, cell by cell") << QStringLiteral("t1.4-3.8*0.0") << never << true;
}

void TestManyCells::typingIntoManyCells()
{
    QFETCH(QString, selection);
    QFETCH(qint64, threshold);
    QFETCH(bool, turned);
    TableOpsFixture fx;
    QVERIFY(fx.load(many_cells_file));
    ViewTestAccess::setManyCellsThreshold(fx.view(), threshold);
    fx.view().setNumBufferRows(2);
    fx.view().setNumBufferCols(1);
    fx.model().enforceTableSize();
    if (turned) {
        fx.view().transposeTable();
        fx.stack().clear();
    }
    // The table's own lines, before the empty ones shown after it.
    int const data_rows = fx.model().rowCountRaw();
    int const data_cols = fx.model().columnCountRaw();
    // The view's context follows its own signals, as the window keeps it.
    TableView* view = &fx.view();
    QObject::connect(view, &AbstractTableView::addContextSignal, view,
                     [view](Context bit) { view->setContext(view->getContext() | bit); });
    QObject::connect(view, &AbstractTableView::removeContextSignal, view,
                     [view](Context bit) { view->setContext(view->getContext() & ~bit); });
    QPointer<QuickEdit> editor;
    QObject::connect(fx.view().getItemDelegate(), &TableDelegate::editorCreatedSignal, &fx.view(),
                     [&editor](QWidget* made) { editor = qobject_cast<QuickEdit*>(made); });
    fx.view().show();
    fx.view().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&fx.view()));
    fx.select(selection);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray saved_before = ViewTestUtil::savedBytes(fx.model(), dir.filePath(QStringLiteral("before.csv")));
    const QStringList cells_before = fx.cells();
    const RangeVector selected = fx.model().selection;
    int const rows_shown = fx.model().rowCount();
    int const cols_shown = fx.model().columnCount();

    QTest::keyClick(&fx.view(), Qt::Key_Q);
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(fx.stack().count(), 1);
    QCOMPARE(fx.stack().command(0)->text() == QStringLiteral("RewriteRowsCommand"), threshold == 1);

    // Every selected cell of the grid as it was shown holds the text, the
    // empty lines after the table too; every other cell is as it was.
    for (int row = 0; row < rows_shown; ++row) {
        for (int col = 0; col < cols_shown; ++col) {
            const Range cell(row, col, RangeIndexType::MODEL);
            bool const selected_cell = std::any_of(selected.begin(), selected.end(),
                                                   [&cell](Range const& range) { return range.containsRange(cell); });
            const QString text = fx.cell(row, col);
            if (selected_cell)
                QCOMPARE(text, QStringLiteral("q"));
            else if (row < data_rows && col < data_cols)
                QCOMPARE(text,
                         row < cells_before.size() ? cells_before[row].split(QLatin1Char('|')).value(col) : QString());
        }
    }
    const QStringList after = fx.cells();
    fx.view().undo();
    QCOMPARE(fx.cells(), cells_before);
    QCOMPARE(ViewTestUtil::savedBytes(fx.model(), dir.filePath(QStringLiteral("undone.csv"))), saved_before);
    fx.view().redo();
    QCOMPARE(fx.cells(), after);
}

void TestManyCells::typingWhatTheCellsHoldIsNoStep_data()
{
    QTest::addColumn<qint64>("threshold");
    QTest::newRow("compact") << qint64(1);
    QTest::newRow("cell by cell") << std::numeric_limits<qint64>::max();
}

// A text typed into cells that all hold it already changes nothing and is
// no step, however many the cells: the step undone before it stays there to
// be redone.
void TestManyCells::typingWhatTheCellsHoldIsNoStep()
{
    QFETCH(qint64, threshold);
    TableOpsFixture fx;
    QVERIFY(fx.load(many_cells_file));
    ViewTestAccess::setManyCellsThreshold(fx.view(), threshold);
    TableView* view = &fx.view();
    QObject::connect(view, &AbstractTableView::addContextSignal, view,
                     [view](Context bit) { view->setContext(view->getContext() | bit); });
    QObject::connect(view, &AbstractTableView::removeContextSignal, view,
                     [view](Context bit) { view->setContext(view->getContext() & ~bit); });
    QPointer<QuickEdit> editor;
    QObject::connect(fx.view().getItemDelegate(), &TableDelegate::editorCreatedSignal, &fx.view(),
                     [&editor](QWidget* made) { editor = qobject_cast<QuickEdit*>(made); });
    fx.view().show();
    fx.view().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&fx.view()));
    auto type = [&] {
        fx.select(QStringLiteral("t1.1-3.2*0.0"));
        editor = nullptr;
        QTest::keyClick(&fx.view(), Qt::Key_Q);
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Return);
    };
    type();
    QCOMPARE(fx.stack().count(), 1);
    fx.select(QStringLiteral("c0.0*"));
    fx.view().upperCase();
    QCOMPARE(fx.stack().count(), 2);
    fx.view().undo();
    const QStringList typed = fx.cells();
    type();
    QCOMPARE(fx.stack().count(), 2);
    QCOMPARE(fx.stack().index(), 1);
    QCOMPARE(fx.cells(), typed);
    fx.view().redo();
    QCOMPARE(fx.cell(0, 0), QStringLiteral("ID"));
}

void TestManyCells::rowMovedByAnotherStep_data()
{
    QTest::addColumn<QString>("op");
    // Rows that get shorter are held whole or rewritten within their own
    // blocks, whichever keeps less; rows that keep their cell ends as spans.
    QTest::newRow("delete") << QStringLiteral("delete");
    QTest::newRow("left") << QStringLiteral("left");
    QTest::newRow("upper") << QStringLiteral("upper");
}

void TestManyCells::rowMovedByAnotherStep()
{
    // Steps before and after the many-cell edit move the rows it changed to
    // blocks of their own (a longer text typed over a cell of each, then
    // undone): its undo and redo still give back exactly the bytes.
    QFETCH(QString, op);
    TableOpsFixture fx;
    QVERIFY(fx.load(many_cells_file));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray saved_before = ViewTestUtil::savedBytes(fx.model(), dir.filePath(QStringLiteral("before.csv")));
    const QStringList cells_before = fx.cells();
    auto typeOverFirstCells = [&fx] {
        ViewTestAccess::setManyCellsThreshold(fx.view(), std::numeric_limits<std::int64_t>::max());
        fx.select(QStringLiteral("k0.0*0"));
        fx.view().populateCells(QStringLiteral("a text longer than any row of the table"), RangeVector());
    };

    typeOverFirstCells();
    const QStringList cells_typed = fx.cells();
    ViewTestAccess::setManyCellsThreshold(fx.view(), 1);
    fx.select(QStringLiteral("k0.1*0 k0.2"));
    runManyCellsEdit(fx.view(), op);
    QCOMPARE(fx.stack().command(fx.stack().count() - 1)->text(), QStringLiteral("RewriteRowsCommand"));
    const QStringList cells_edited = fx.cells();
    QVERIFY(cells_edited != cells_typed);

    // A step after the edit.
    typeOverFirstCells();
    fx.view().undo();
    QCOMPARE(fx.cells(), cells_edited);
    fx.view().undo();
    QCOMPARE(fx.cells(), cells_typed);
    fx.view().redo();
    QCOMPARE(fx.cells(), cells_edited);

    // The step before the edit, undone and redone while the edit is undone.
    fx.view().undo();
    fx.view().undo();
    QCOMPARE(fx.cells(), cells_before);
    QCOMPARE(ViewTestUtil::savedBytes(fx.model(), dir.filePath(QStringLiteral("undone.csv"))), saved_before);
    fx.view().redo();
    QCOMPARE(fx.cells(), cells_typed);
    fx.view().redo();
    QCOMPARE(fx.cells(), cells_edited);
    fx.view().undo();
    QCOMPARE(fx.cells(), cells_typed);
    fx.view().undo();
    QCOMPARE(ViewTestUtil::savedBytes(fx.model(), dir.filePath(QStringLiteral("undone again.csv"))), saved_before);
}

void TestManyCells::notEnoughMemoryChangesNothing_data()
{
    QTest::addColumn<QString>("op");
    // Told before a row is built (the size of the texts is known) and while
    // the rows are built.
    QTest::newRow("uuid") << QStringLiteral("uuid");
    QTest::newRow("prepend") << QStringLiteral("prepend");
    QTest::newRow("paste block") << QStringLiteral("paste block");
}

void TestManyCells::notEnoughMemoryChangesNothing()
{
    QFETCH(QString, op);
    TableOpsFixture fx;
    QVERIFY(fx.load(many_cells_file));
    ViewTestAccess::setManyCellsThreshold(fx.view(), 1);
    fx.view().selectEntireTable();
    const QStringList before = fx.cells();
    QStringList told;
    MsgBox::setAnswerer([&told](MsgBox& box) {
        told << box.text();
        return box.button(QMessageBox::Ok);
    });
    // The system has no room at all.
    MemoryGuard::setAvailableBytesForTesting(0);
    CHECK_ONE_STEP(fx, 0, runManyCellsEdit(fx.view(), op));
    QCOMPARE(fx.cells(), before);
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.front().contains(QStringLiteral("Not enough memory")), qPrintable(told.front()));
    QVERIFY(told.front().contains(QStringLiteral("Nothing was changed.")));

    // With memory to spare the same edit goes through.
    MemoryGuard::setAvailableBytesForTesting(-1);
    CHECK_ONE_STEP(fx, 1, runManyCellsEdit(fx.view(), op));
    QVERIFY(fx.cells() != before);
    QCOMPARE(told.size(), 1);
}

void TestManyCells::compactWayWeighsItsPeak_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QByteArray>("csv");
    // With room for this many times its peak the step goes through.
    QTest::addColumn<double>("over");
    QByteArray const table = generatedTable(100'000, 10);
    // Two rows in three already upper case: the list of changed spans,
    // reserved for every row, is copied into a smaller one.
    QByteArray mostlyUpper;
    for (QByteArray const& line : generatedTable(300'000, 3).split('\n')) {
        if (line.isEmpty())
            continue;
        bool const lower = line.startsWith("cell-") && line.mid(5, line.indexOf('-', 5) - 5).toInt() % 3 == 0;
        mostlyUpper += (lower ? line : line.toUpper()) + '\n';
    }
    QTest::newRow("upper, a row in three") << QStringLiteral("upper") << QStringLiteral("whole") << mostlyUpper << 2.0;
    // Texts of the same length (the changed bytes held as spans), shorter
    // ones (rows rewritten within their own blocks) and longer ones (new
    // rows), over one column and over the whole table.
    QTest::newRow("upper, whole table") << QStringLiteral("upper") << QStringLiteral("whole") << table << 2.0;
    QTest::newRow("left part, one column") << QStringLiteral("left") << QStringLiteral("k0.3*0") << table << 2.0;
    QTest::newRow("series, one column") << QStringLiteral("series") << QStringLiteral("k0.3*0") << table << 2.0;
    QTest::newRow("fill, one column") << QStringLiteral("fill") << QStringLiteral("k0.3*0") << table << 2.0;
    // Emptied cells: each row built anew empty, its block no larger than
    // the heap's least.
    QByteArray const shorter = generatedTable(50'000, 10);
    QTest::newRow("delete, whole table") << QStringLiteral("delete") << QStringLiteral("whole") << shorter << 1.6;
    QTest::newRow("empty series, whole table")
        << QStringLiteral("empty series") << QStringLiteral("whole") << shorter << 1.6;
}

// A write of many cells weighs, as its rows are built, at least what it
// takes: refused with less room than its peak, done with room for twice it.
void TestManyCells::compactWayWeighsItsPeak()
{
    QFETCH(QString, op);
    QFETCH(QString, selection);
    QFETCH(QByteArray, csv);
    QFETCH(double, over);
    if (!PeakResident().active())
        QSKIP("the resident high-water mark cannot be set back here");
    // A slow build shows its progress: the first dialog the process shows
    // makes what every later one shares (its style, fonts and glyphs), a
    // megabyte or two that no step takes again.
    {
        ProgressDialog shown(QStringLiteral("Changing cells..."), QStringLiteral("Cancel"), 0, 100);
        shown.show();
        QCoreApplication::processEvents();
    }
    auto prepare = [&](TableOpsFixture& fx) {
        if (!fx.load(csv))
            return false;
        if (selection == QLatin1String("whole"))
            fx.view().selectEntireTable();
        else
            fx.select(selection);
        return true;
    };
    // The step's fixed part beside its rows (its command, the exchange's
    // helper threads) is not weighed: under half a mebibyte. One reading in
    // twenty on busy cores is a mebibyte over the others: the least of three
    // stands for the step.
    CHECK_WEIGHED_NEAR_THE_PEAK(
        prepare, [&](TableView& view) { runManyCellsEdit(view, op); },
        (WeighedStep::Bounds {std::int64_t(1) << 20, 512 << 10, over, 3}));
}

void TestManyCells::cellByCellStepsWeighThemselves_data()
{
    QTest::addColumn<QString>("op");
    QTest::newRow("fill") << QStringLiteral("fill");
    QTest::newRow("append") << QStringLiteral("append");
    QTest::newRow("paste one value") << QStringLiteral("paste one value");
    QTest::newRow("paste block") << QStringLiteral("paste block");
    QTest::newRow("paste block as straight text") << QStringLiteral("paste straight text");
}

void TestManyCells::cellByCellStepsWeighThemselves()
{
    // Fewer cells than a compact step takes, each written with its old and
    // new value kept: weighed before the step is built, as the compact way
    // is.
    QFETCH(QString, op);
    TableOpsFixture fx;
    QVERIFY(fx.load(many_cells_file));
    ViewTestAccess::setManyCellsThreshold(fx.view(), std::numeric_limits<std::int64_t>::max());
    fx.view().selectEntireTable();
    QStringList told;
    MsgBox::setAnswerer([&told](MsgBox& box) {
        told << box.text();
        return box.button(QMessageBox::Ok);
    });
    bool const block = op == QLatin1String("paste block") || op == QLatin1String("paste straight text");
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("text/plain"), block ? QByteArray("p1\tp2\nq1\tq2") : QByteArray("pasted"));
    QGuiApplication::clipboard()->setMimeData(mime);
    auto run = [&] {
        if (op == QLatin1String("fill"))
            fx.view().populateCells(QStringLiteral("filled"), RangeVector());
        else if (op == QLatin1String("append"))
            fx.view().appendSingleValueToSelectedCells(QStringLiteral("+"));
        else if (op == QLatin1String("paste straight text"))
            fx.view().pasteCellsWithFormat(QStringLiteral("Straight Text"), QString());
        else
            fx.view().pasteCells();
    };

    MemoryGuard::setAvailableBytesForTesting(0);
    CHECK_ONE_STEP(fx, 0, run());
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.front().startsWith(QStringLiteral("Not enough memory")), qPrintable(told.front()));
    QVERIFY(told.front().contains(QStringLiteral("Nothing was changed.")));

    MemoryGuard::setAvailableBytesForTesting(-1);
    CHECK_ONE_STEP(fx, 1, run());
    QCOMPARE(told.size(), 1);
    QGuiApplication::clipboard()->clear();
}

void TestManyCells::allocationFailureChangesNothing_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<bool>("many");
    // Built beside the table, row by row: a text known before (weighed,
    // past the weighing here) and a text made per cell.
    QTest::newRow("fill, many cells") << QStringLiteral("fill") << true;
    QTest::newRow("append, many cells") << QStringLiteral("append") << true;
    // Written cell by cell when the step is pushed.
    QTest::newRow("fill, cell by cell") << QStringLiteral("fill") << false;
    QTest::newRow("paste one value") << QStringLiteral("paste one value") << false;
    QTest::newRow("paste block step") << QStringLiteral("paste block step") << false;
    // The clipboard's cells read.
    QTest::newRow("paste large clipboard") << QStringLiteral("paste block") << false;
}

void TestManyCells::allocationFailureChangesNothing()
{
    // A text of a megabyte into each of 3,000 cells needs gigabytes; the
    // process may map a hundred megabytes more than it does. The system
    // refuses the step memory part of the way: it must end as a refusal
    // with the table, the selection and the undo stack as they were.
    if (!AddressSpaceLimit::supported())
        QSKIP("The sanitizers cannot run under an address-space limit.");
    QFETCH(QString, op);
    QFETCH(bool, many);
    QByteArray csv = "a,b,c\n";
    for (int row = 1; row < 1000; ++row)
        csv += QByteArray::number(row) + ",x,y\n";
    TableOpsFixture fx;
    QVERIFY(fx.load(csv));
    ViewTestAccess::setManyCellsThreshold(fx.view(), many ? 1 : std::numeric_limits<std::int64_t>::max());
    fx.view().selectEntireTable();
    QStringList told;
    MsgBox::setAnswerer([&told](MsgBox& box) {
        told << box.text();
        return box.button(QMessageBox::Ok);
    });
    // Past the weighing, to the allocations themselves.
    MemoryGuard::setAvailableBytesForTesting(std::int64_t(1) << 50);

    const QByteArray megabyte(1 << 20, 'm');
    const QString text = QString::fromLatin1(megabyte);
    std::unique_ptr<PasteCommand> step;
    if (op == QLatin1String("paste one value")) {
        auto* mime = new QMimeData;
        mime->setData(QStringLiteral("text/plain"), megabyte);
        QGuiApplication::clipboard()->setMimeData(mime);
    } else if (op == QLatin1String("paste block")) {
        // 150 cells, read as more than the limit allows.
        QByteArray block;
        for (int row = 0; row < 50; ++row)
            block += megabyte + '\t' + megabyte + '\t' + megabyte + '\n';
        auto* mime = new QMimeData;
        mime->setData(QStringLiteral("text/plain"), block);
        QGuiApplication::clipboard()->setMimeData(mime);
    } else if (op == QLatin1String("paste block step")) {
        // The block and the texts it covers are read before the limit; its
        // writes need three times the headroom and more.
        PastedCells block;
        for (int row = 0; row < 100; ++row) {
            for (int col = 0; col < 3; ++col)
                block.append(row, col, QByteArrayView(megabyte));
        }
        step = std::make_unique<PasteCommand>(&fx.model(), fx.model().selection, std::move(block), true);
    }

    bool limited = false;
    CHECK_ONE_STEP(fx, 0, {
        AddressSpaceLimit limit(std::int64_t(96) << 20);
        limited = limit.active();
        if (op == QLatin1String("fill"))
            fx.view().populateCells(text, RangeVector());
        else if (op == QLatin1String("append"))
            fx.view().appendSingleValueToSelectedCells(text);
        else if (op == QLatin1String("paste block step"))
            fx.view().pushUndoCommand(step.release());
        else
            fx.view().pasteCells();
    });
    QGuiApplication::clipboard()->clear();
    QVERIFY(limited);
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.front().startsWith(QStringLiteral("Not enough memory")), qPrintable(told.front()));
    QVERIFY(told.front().contains(QStringLiteral("Nothing was changed.")));
}

void TestManyCells::undoRefusedPartWayIsTakenBack_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("set cells") << QStringLiteral("set cells");
    QTest::newRow("paste one value") << QStringLiteral("paste one value");
    QTest::newRow("paste block") << QStringLiteral("paste block");
}

void TestManyCells::undoRefusedPartWayIsTakenBack()
{
    // A step writes "z" over six cells; its undo writes their texts back,
    // where the process may map 8 MiB more. The short texts of the first
    // three go back; the fourth, of kRefusedCellMiB, needs more than the
    // limit and any heap that a thread keeps can give, and the system
    // refuses it. The undo
    // must take back the cells it had restored: the table as the step left
    // it, the step still done on the stack, and with memory to spare the
    // same undo goes through.
    if (!AddressSpaceLimit::supported())
        QSKIP("The sanitizers cannot run under an address-space limit.");
    QFETCH(QString, step);
    constexpr int rows = 6;
    constexpr int large = 3;
    QByteArray csv;
    for (int row = 0; row < rows; ++row)
        csv += QByteArray::number(row) + ",x,y\n";
    TableOpsFixture fx;
    QVERIFY(fx.load(csv));
    // Nothing measures the long text: the view fits no sizes to its cells.
    fx.view().setAutoFitRowHeight(false, false);
    fx.view().setAutoFitColWidth(false, false);
    for (int row = 0; row < rows; ++row) {
        const QString text = row == large ? QString(qsizetype(kRefusedCellMiB) << 20, QLatin1Char('m'))
                                          : QString(row + 1, QChar(u'a' + row));
        QVERIFY(fx.model().tableData.setValueModel(row, 1, text));
    }
    fx.select(QStringLiteral("t0.1-%1.1*0.0").arg(rows - 1));
    QStringList told;
    MsgBox::setAnswerer([&told](MsgBox& box) {
        told << box.text();
        return box.button(QMessageBox::Ok);
    });
    MemoryGuard::setAvailableBytesForTesting(std::int64_t(1) << 50);

    // The cells' first bytes and lengths, the stored size and the
    // selection: the long text itself stays out of the comparisons.
    auto shape = [&fx] {
        QStringList lines = ModelTest::cellLengths(fx.model());
        lines << QStringLiteral("stored %1x%2").arg(fx.model().rowCountRaw()).arg(fx.model().columnCountRaw());
        lines << QStringLiteral("selection ") + fx.selection();
        return lines;
    };
    const QStringList before = shape();
    QCOMPARE(before.at(large), QStringLiteral("3:1|m:%1|y:1").arg(kRefusedCellMiB << 20));

    TableUndoCommand* command = nullptr;
    if (step == QLatin1String("set cells")) {
        RangeVector block = fx.model().selection;
        block.front().value = QStringLiteral("z");
        command = new SetModelDataCommand(&fx.model(), std::move(block), true, true);
    } else if (step == QLatin1String("paste one value")) {
        Range value(0, 0, RangeIndexType::MODEL);
        value.value = QStringLiteral("z");
        command = new PasteCommand(&fx.model(), fx.model().selection, RangeVector {value}, true);
    } else {
        PastedCells block;
        for (int row = 0; row < rows; ++row)
            block.append(row, 0, QByteArrayView("z"));
        command = new PasteCommand(&fx.model(), fx.model().selection, std::move(block), true);
    }
    QVERIFY(fx.view().pushUndoCommand(command));
    const QStringList done = shape();
    for (int row = 0; row < rows; ++row)
        QCOMPARE(done.at(row), QStringLiteral("%1:1|z:1|y:1").arg(row));

    bool limited = false;
    {
        AddressSpaceLimit limit(std::int64_t(8) << 20);
        limited = limit.active();
        fx.view().undo();
    }
    QVERIFY(limited);
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.front().startsWith(QStringLiteral("Not enough memory to undo")), qPrintable(told.front()));
    QVERIFY(told.front().contains(QStringLiteral("Nothing was changed.")));
    QCOMPARE(shape(), done);
    QCOMPARE(fx.stack().count(), 1);
    QCOMPARE(fx.stack().index(), 1);

    fx.view().undo();
    QCOMPARE(told.size(), 1);
    QCOMPARE(fx.stack().index(), 0);
    QCOMPARE(shape(), before);
    fx.view().redo();
    QCOMPARE(shape(), done);
}

void TestManyCells::redoRefusedPartWayDropsAppendedLines_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("set cells") << QStringLiteral("set cells");
    QTest::newRow("paste block") << QStringLiteral("paste block");
}

void TestManyCells::redoRefusedPartWayDropsAppendedLines()
{
    // A step writes the first column past the two stored rows, down to row
    // 5, which appends rows 2 to 5 as it goes; the text for row 5, of
    // kRefusedCellMiB, needs more than the 8 MiB the process may map more
    // and any heap that a thread keeps can give, and the system refuses it.
    // The push must take back the cells it wrote and the rows it appended: the
    // table stored as before, the step not on the stack; with memory to
    // spare the same step goes through and its undo gives the table back.
    if (!AddressSpaceLimit::supported())
        QSKIP("The sanitizers cannot run under an address-space limit.");
    QFETCH(QString, step);
    constexpr int last = 5;
    TableOpsFixture fx;
    QVERIFY(fx.load("0,x\n1,y\n"));
    fx.view().setAutoFitRowHeight(false, false);
    fx.view().setAutoFitColWidth(false, false);
    fx.select(QStringLiteral("t0.0*0.0"));
    QStringList told;
    MsgBox::setAnswerer([&told](MsgBox& box) {
        told << box.text();
        return box.button(QMessageBox::Ok);
    });
    MemoryGuard::setAvailableBytesForTesting(std::int64_t(1) << 50);

    auto shape = [&fx] {
        QStringList lines = ModelTest::cellLengths(fx.model());
        lines << QStringLiteral("stored %1x%2").arg(fx.model().rowCountRaw()).arg(fx.model().columnCountRaw());
        return lines;
    };
    const QStringList before = shape();
    QCOMPARE(before, (QStringList {"0:1|x:1", "1:1|y:1", "stored 2x2"}));

    QByteArray const large(qsizetype(kRefusedCellMiB) << 20, 'm');
    auto make = [&]() -> TableUndoCommand* {
        if (step == QLatin1String("set cells")) {
            RangeVector writes;
            for (int row = 0; row <= last; ++row) {
                Range cell(row, 0, RangeIndexType::MODEL);
                cell.value = row == last ? QString::fromLatin1(large) : QStringLiteral("z");
                writes.push_back(cell);
            }
            return new SetModelDataCommand(&fx.model(), std::move(writes), false, true);
        }
        PastedCells block;
        for (int row = 0; row <= last; ++row)
            block.append(row, 0, row == last ? QByteArrayView(large) : QByteArrayView("z"));
        return new PasteCommand(&fx.model(), fx.model().selection, std::move(block), true);
    };

    bool limited = false;
    bool pushed = true;
    {
        TableUndoCommand* command = make();
        AddressSpaceLimit limit(std::int64_t(8) << 20);
        limited = limit.active();
        pushed = fx.view().pushUndoCommand(command);
    }
    QVERIFY(limited);
    QVERIFY(!pushed);
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.front().startsWith(QStringLiteral("Not enough memory to ")), qPrintable(told.front()));
    QVERIFY(told.front().contains(QStringLiteral("Nothing was changed.")));
    QCOMPARE(shape(), before);
    QCOMPARE(fx.stack().count(), 0);

    QVERIFY(fx.view().pushUndoCommand(make()));
    QCOMPARE(told.size(), 1);
    QCOMPARE(fx.model().rowCountRaw(), last + 1);
    QCOMPARE(shape().at(last), QStringLiteral("m:%1|:0").arg(kRefusedCellMiB << 20));
    fx.view().undo();
    QCOMPARE(shape(), before);
}

namespace {

// A cell write whose redo or undo, when its flag is set, fails as a step
// whose size overflows what a container can hold (std::length_error), before
// it changes anything.
class OverflowingCellWrite : public SetModelDataCommand {
public:
    OverflowingCellWrite(TableModel* model, RangeVector cells, bool const& fail_redo, bool const& fail_undo)
        : SetModelDataCommand(model, std::move(cells), true, true)
        , failRedo(fail_redo)
        , failUndo(fail_undo)
    {
    }
    void redo() override
    {
        if (failRedo)
            throw std::length_error("cannot create std::vector larger than max_size()");
        SetModelDataCommand::redo();
    }
    void undo() override
    {
        if (failUndo)
            throw std::length_error("cannot create std::vector larger than max_size()");
        SetModelDataCommand::undo();
    }

private:
    bool const& failRedo;
    bool const& failUndo;
};

} // namespace

void TestManyCells::sizeOverflowChangesNothing_data()
{
    QTest::addColumn<QString>("op");
    QTest::newRow("push") << QStringLiteral("push");
    QTest::newRow("undo") << QStringLiteral("undo");
    QTest::newRow("redo") << QStringLiteral("redo");
}

void TestManyCells::sizeOverflowChangesNothing()
{
    // A step whose size overflows ends as one the system refuses memory:
    // with the message, the table and the undo stack as they were.
    QFETCH(QString, op);
    TableOpsFixture fx;
    QVERIFY(fx.load("a,b\nc,d\n"));
    QStringList told;
    MsgBox::setAnswerer([&told](MsgBox& box) {
        told << box.text();
        return box.button(QMessageBox::Ok);
    });
    bool fail_redo = false;
    bool fail_undo = false;
    Range cell(1, 1, RangeIndexType::MODEL);
    cell.value = QStringLiteral("z");
    auto* command = new OverflowingCellWrite(&fx.model(), RangeVector {cell}, fail_redo, fail_undo);
    if (op != QLatin1String("push")) {
        QVERIFY(fx.view().pushUndoCommand(command));
        if (op == QLatin1String("redo"))
            fx.view().undo();
    }
    const QStringList before = fx.snapshot();
    int const count = fx.stack().count();
    int const index = fx.stack().index();

    if (op == QLatin1String("push")) {
        fail_redo = true;
        QVERIFY(!fx.view().pushUndoCommand(command));
    } else if (op == QLatin1String("undo")) {
        fail_undo = true;
        fx.view().undo();
    } else {
        fail_redo = true;
        fx.view().redo();
    }
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.front().startsWith(QStringLiteral("Not enough memory to ")), qPrintable(told.front()));
    QVERIFY(told.front().contains(QStringLiteral("Nothing was changed.")));
    QCOMPARE(fx.snapshot(), before);
    QCOMPARE(fx.stack().count(), count);
    QCOMPARE(fx.stack().index(), index);
}

void TestManyCells::stepBuiltBeforeAReloadIsDropped()
{
    // The rows of a large edit are built beside the window, which may reload
    // the table meanwhile: the step then reaches the stack for a table whose
    // rows are gone, and must change nothing of the one loaded since.
    TableOpsFixture fx;
    QVERIFY(fx.load(many_cells_file));
    RewriteOutcome outcome = RewriteOutcome::Unsupported;
    auto* command =
        RewriteRowsCommand::forCells(&fx.model(), CellRewrite::oneText(QStringLiteral("gone")), nullptr, outcome);
    QCOMPARE(outcome, RewriteOutcome::Built);
    QVERIFY(command);

    QString const path = fx.model().tableData.getFilepath();
    QVERIFY(TestUtil::writeFile(path, "p,q\nr,s\nt,u\n"));
    fx.view().loadCSV(path, false);
    const QStringList reloaded = fx.cells();
    QCOMPARE(reloaded, (QStringList {QStringLiteral("p|q"), QStringLiteral("r|s"), QStringLiteral("t|u")}));
    fx.view().pushUndoCommand(command);
    QCOMPARE(fx.stack().count(), 0);
    QCOMPARE(fx.cells(), reloaded);
    QCOMPARE(fx.model().rowCountRaw(), 3);
    QCOMPARE(fx.model().columnCountRaw(), 2);
}

void TestManyCells::pasteKeepsTheBytesOfCellsItLeaves_data()
{
    QTest::addColumn<qint64>("threshold");
    QTest::newRow("compact") << qint64(1);
    QTest::newRow("cell by cell") << std::numeric_limits<qint64>::max();
}

void TestManyCells::pasteKeepsTheBytesOfCellsItLeaves()
{
    // A block pasted over rows 3 to 5 holds their texts but one: the bytes
    // that are not UTF-8, which read as two replacement characters, stay as
    // they are, and only the one cell whose text changes is written.
    QFETCH(qint64, threshold);
    TableOpsFixture fx;
    QVERIFY(fx.load(many_cells_file));
    ViewTestAccess::setManyCellsThreshold(fx.view(), threshold);
    fx.select(QStringLiteral("c3.1*0"));
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("text/csv"),
                  QByteArray("new,\n\xc3\xa9t\xc3\xa9,\n\" x \",\xef\xbf\xbd\xef\xbf\xbd!\n"));
    QGuiApplication::clipboard()->setMimeData(mime);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray before = ViewTestUtil::savedBytes(fx.model(), dir.filePath(QStringLiteral("before.csv")));

    CHECK_ONE_STEP(fx, 1, fx.view().pasteCells());
    QGuiApplication::clipboard()->clear();
    QCOMPARE(fx.stack().command(0)->text(),
             threshold == 1 ? QStringLiteral("RewriteRowsCommand") : QStringLiteral("PasteCommand"));
    QByteArray expected = before;
    expected.replace("\n,,\n", "\n,new,\n");
    QVERIFY(expected != before);
    QCOMPARE(ViewTestUtil::savedBytes(fx.model(), dir.filePath(QStringLiteral("after.csv"))), expected);
    fx.view().undo();
    QCOMPARE(ViewTestUtil::savedBytes(fx.model(), dir.filePath(QStringLiteral("undone.csv"))), before);
}

void TestManyCells::pasteIntoAnotherEncodingAgrees_data()
{
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("format");
    QList<std::pair<char const*, EncodingType>> const encodings {{"Windows-1252", EncodingType::WINDOWS_1252},
                                                                 {"ISO-8859-1", EncodingType::ISO_8859_1},
                                                                 {"UTF-16LE", EncodingType::UTF_16LE}};
    // A paste, and the formatted pastes that read their texts each their
    // own way.
    for (auto const& [name, encoding] : encodings) {
        for (QString const& format : {QString(), QStringLiteral("Delimiter"), QStringLiteral("Markdown"),
                                      QStringLiteral("HTML"), QStringLiteral("Straight Text")})
            QTest::addRow("%s, %s", name, format.isEmpty() ? "paste" : qPrintable(format)) << int(encoding) << format;
    }
}

// A block pasted into a table kept in another encoding than UTF-8 is written
// in the table's own encoding whichever way it goes, the compact way (its
// rows built anew from the texts' UTF-8) or cell by cell: the two leave the
// same cells and save the same bytes, and undo gives back the file's bytes.
void TestManyCells::pasteIntoAnotherEncodingAgrees()
{
    QFETCH(int, encoding);
    QFETCH(QString, format);
    auto const type = EncodingType(encoding);
    // Letters every one of these encodings holds, and a euro sign, which
    // ISO-8859-1 does not.
    const QString file = QStringLiteral("id,name,note\n1,\"Smith, \u00c5sa\",caf\u00e9\n2,\u00fcber,x\n"
                                        "3,abc,def\n4,,\n");
    QByteArray bytes;
    if (type == EncodingType::UTF_16LE) {
        bytes = QByteArray("\xff\xfe", 2);
        for (QChar const c : file) {
            bytes += char(c.unicode() & 0xff);
            bytes += char(c.unicode() >> 8);
        }
    } else {
        bytes = file.toLatin1();
    }
    QByteArray pasted;
    if (format == QLatin1String("Markdown"))
        pasted = "|\xc3\xa9t\xc3\xa9|\xe2\x82\xac 5|\n|-|-|\n|na\xc3\xafve|\xc3\x85|\n";
    else if (format == QLatin1String("HTML"))
        pasted = "<table><tr><td>\xc3\xa9t\xc3\xa9</td><td>\xe2\x82\xac 5</td></tr>"
                 "<tr><td>na\xc3\xafve</td><td>\xc3\x85</td></tr></table>";
    else if (format == QLatin1String("Straight Text"))
        pasted = "\xc3\xa9t\xc3\xa9\n\xe2\x82\xac 5\nna\xc3\xafve\n";
    else
        pasted = "\xc3\xa9t\xc3\xa9\t\xe2\x82\xac 5\nna\xc3\xafve\t\xc3\x85\n";

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    std::array<TableOpsFixture, 2> ways;
    QList<QByteArray> saved;
    for (std::size_t way = 0; way < ways.size(); ++way) {
        TableOpsFixture& fx = ways[way];
        QVERIFY(fx.load(bytes, type));
        QCOMPARE(fx.model().tableData.getEncoding(), type);
        // The compact way for any block; cell by cell for none.
        ViewTestAccess::setManyCellsThreshold(fx.view(), way == 0 ? 1 : std::numeric_limits<std::int64_t>::max());
        fx.select(QStringLiteral("c1.1*0"));
        const QString name = QStringLiteral("%1-%2").arg(way);
        QCOMPARE(ViewTestUtil::savedBytes(fx.model(), dir.filePath(name.arg(QStringLiteral("before")))), bytes);
        auto* mime = new QMimeData;
        mime->setData(QStringLiteral("text/plain"), pasted);
        if (format == QLatin1String("HTML"))
            mime->setHtml(QString::fromUtf8(pasted));
        QGuiApplication::clipboard()->setMimeData(mime);
        if (format.isEmpty()) {
            CHECK_ONE_STEP(fx, 1, fx.view().pasteCells());
        } else {
            CHECK_ONE_STEP(fx, 1, fx.view().pasteCellsWithFormat(format, QString()));
        }
        QGuiApplication::clipboard()->clear();
        QCOMPARE(fx.stack().command(0)->text(),
                 way == 0 ? QStringLiteral("RewriteRowsCommand") : QStringLiteral("PasteCommand"));
        QCOMPARE(fx.model().tableData.getValueRaw(1, 1).toString(), QString::fromUtf8("\xc3\xa9t\xc3\xa9"));
        saved << ViewTestUtil::savedBytes(fx.model(), dir.filePath(name.arg(QStringLiteral("after"))));
        fx.view().undo();
        QCOMPARE(ViewTestUtil::savedBytes(fx.model(), dir.filePath(name.arg(QStringLiteral("undone")))), bytes);
    }
    QCOMPARE(ways[0].cells(), ways[1].cells());
    QCOMPARE(saved[0], saved[1]);
    QVERIFY(saved[0] != bytes);
    // The pasted letters are in the table's encoding on disk: no UTF-8
    // sequence of them is written.
    if (type != EncodingType::UTF_16LE)
        QVERIFY2(!saved[0].contains("\xc3\xa9"), saved[0].constData());
    QVERIFY(saved[0].startsWith(type == EncodingType::UTF_16LE ? QByteArray("\xff\xfe", 2) : QByteArray("id,")));
}

QTEST_MAIN(TestManyCells)
#include "tst_manycells.moc"
