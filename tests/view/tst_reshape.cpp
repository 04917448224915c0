#include <algorithm>

#include <QtCore/QRandomGenerator>
#include <QtCore/QReadLocker>
#include <QtTest/QtTest>

#include "celllines.h"
#include "displaytexts.h"
#include "stepturn.h"
#include "tableopsfixture.h"
#include "viewtestutil.h"
#include "waitbeginhook.h"

// Reshaping the selected cells row-wise and column-wise, transposing them
// about their top-left corner, and transposing the whole table. Each is one
// undo step that undo takes back whole, selection and table size included.
class TestReshape : public QObject {
    Q_OBJECT

private slots:
    void reshapes_data();
    void reshapes();
    void transposeTableTwice_data();
    void transposeTableTwice();
    void storedTextsComeThroughWhole_data();
    void storedTextsComeThroughWhole();
    void cellBytesMoveWhole_data();
    void cellBytesMoveWhole();
    void movesAsCellByCell_data();
    void movesAsCellByCell();
    void linesShownAsCellByCell_data();
    void linesShownAsCellByCell();
    void largeTableBesideTheWindow_data();
    void largeTableBesideTheWindow();
    void reloadAsTheStepBeginsDropsIt_data();
    void reloadAsTheStepBeginsDropsIt();
    void selectionSizeAfterTheUndo_data();
    void selectionSizeAfterTheUndo();
};

namespace {

void runReshapeOp(TableView& view, QString const& op)
{
    const QString name = op.section(QLatin1Char(':'), 0, 0);
    int const n = op.section(QLatin1Char(':'), 1, 1).toInt();
    if (name == QLatin1String("rowWise"))
        view.reshapeSelectionRowWise(n);
    else if (name == QLatin1String("colWise"))
        view.reshapeSelectionColWise(n);
    else if (name == QLatin1String("transpose"))
        view.transposeSelectedCells();
    else
        QFAIL(qPrintable(QStringLiteral("unknown operation ") + op));
}

const QByteArray kTwoByThree("a,b,c\nd,e,f\n");

// The stored bytes of every model cell, a model row a line, cells joined by
// "|".
QList<QByteArray> modelBytes(TableModel const& model)
{
    QList<QByteArray> lines;
    QReadLocker lock(&model.tableData.tableLock());
    std::string scratch;
    int const rows = model.tableData.numModelRowsLocked();
    int const cols = model.tableData.numModelColsLocked();
    for (int row = 0; row < rows; ++row) {
        QByteArray line;
        for (int col = 0; col < cols; ++col) {
            if (col > 0)
                line += '|';
            const std::string_view bytes = model.tableData.getBytesModelLocked(row, col, scratch);
            line += QByteArray(bytes.data(), qsizetype(bytes.size()));
        }
        lines << line;
    }
    return lines;
}

} // namespace

void TestReshape::reshapes_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("after");

    QTest::newRow("seven cells, three per row")
        << QByteArray("a,b,c,d,e,f,g\n") << "r0.0*0"
        << "rowWise:3" << QStringList {"a|b|c||||", "d|e|f||||", "g||||||"} << "t0.0-1.2*0.0 c2.0";
    QTest::newRow("seven cells from (1, 1)")
        << QByteArray("z,z,z,z,z,z,z,z\nz,a,b,c,d,e,f,g\n") << "r1.1-7*0"
        << "rowWise:3" << QStringList {"z|z|z|z|z|z|z|z", "z|a|b|c||||", "|d|e|f||||", "|g||||||"}
        << "t1.1-2.3*0.0 c3.1";
    QTest::newRow("2x3 to 3x2 row-wise") << kTwoByThree << "t0.0-1.2*0.0"
                                         << "rowWise:2" << QStringList {"a|b|", "c|d|", "e|f|"} << "t0.0-2.1*0.0";
    QTest::newRow("2x3 column-wise, 3 per column")
        << kTwoByThree << "t0.0-1.2*0.0"
        << "colWise:3" << QStringList {"a|e|", "d|c|", "b|f|"} << "t0.0-2.1*0.0";
    QTest::newRow("n past the count: one row") << kTwoByThree << "t0.0-1.2*0.0"
                                               << "rowWise:10" << QStringList {"a|b|c|d|e|f", "|||||"} << "r0.0-5*0";
    QTest::newRow("n past the count: one column")
        << kTwoByThree << "t0.0-1.2*0.0"
        << "colWise:10" << QStringList {"a||", "d||", "b||", "e||", "c||", "f||"} << "k0.0-5*0";
    QTest::newRow("ragged cells: the anchor is not selected")
        << QByteArray("a,b\nc,d\n") << "c0.1* c1.0"
        << "rowWise:2" << QStringList {"b|c", "|d"} << "t0.0-0.1*0.0";
    QTest::newRow("the main cell follows its value")
        << kTwoByThree << "t0.0-1.2*1.2"
        << "rowWise:2" << QStringList {"a|b|", "c|d|", "e|f|"} << "t0.0-2.1*2.1";

    QTest::newRow("transpose a 2x3 block at (1, 1)")
        << QByteArray("z,z,z,z\nz,a,b,c\nz,d,e,f\nz,z,z,z\n") << "t1.1-2.3*0.0"
        << "transpose" << QStringList {"z|z|z|z", "z|a|d|", "z|b|e|", "z|c|f|z"} << "t1.1-3.2*0.0";
    QTest::newRow("transpose a square block: the diagonal stays")
        << QByteArray("a,b\nc,d\n") << "t0.0-1.1*0.1"
        << "transpose" << QStringList {"a|c", "b|d"} << "t0.0-1.1*1.0";
    QTest::newRow("transposed cells: the main cell follows its value")
        << QByteArray("a,b\nc,d\n") << "c0.0 c0.1*"
        << "transpose" << QStringList {"a|", "b|d"} << "c0.0 c1.0*";
    QTest::newRow("transpose ragged cells") << QByteArray("a,b\nc,d\n") << "c0.1* c1.0"
                                            << "transpose" << QStringList {"a|c", "b|d"} << "c0.1 c1.0*";
    // A whole line turns into the other kind and moves as one range to where
    // its first cell goes; its old cells are emptied first.
    QTest::newRow("transpose a whole column") << QByteArray("a,b\nc,d\ne,f\n") << "k0.1*0"
                                              << "transpose" << QStringList {"a|b|d|f", "c|||", "e|||"} << "r0.1*0";
    QTest::newRow("transpose a whole row") << QByteArray("a,b\nc,d\ne,f\n") << "r1.0*0"
                                           << "transpose" << QStringList {"a|b", "c|", "d|f"} << "k1.0*0";
    QTest::newRow("transpose a whole-table range") << kTwoByThree << "t0.0*1.2"
                                                   << "transpose" << QStringList {"a|d|", "b|e|", "c|f|"} << "t0.0*2.1";
}

void TestReshape::reshapes()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, selection);
    QFETCH(QString, op);
    QFETCH(QStringList, cells);
    QFETCH(QString, after);

    TableOpsFixture fx;
    QVERIFY(fx.load(csv));
    fx.select(selection);
    CHECK_ONE_STEP(fx, 1, runReshapeOp(fx.view(), op));
    QCOMPARE(fx.cells(), cells);
    QCOMPARE(fx.selection(), after);
}

void TestReshape::transposeTableTwice_data()
{
    QTest::addColumn<bool>("read_only");
    QTest::newRow("editable") << false;
    QTest::newRow("read-only") << true;
}

void TestReshape::transposeTableTwice()
{
    QFETCH(bool, read_only);

    TableOpsFixture fx;
    QVERIFY(fx.load(QByteArray("a,b,c\nd,e,f\n")));
    if (read_only)
        ViewTestAccess::setReadOnly(fx.view(), true);
    fx.select(QStringLiteral("c0.2* r1.0*0"));
    const QStringList cells = fx.cells();
    const QString selection = fx.selection();

    CHECK_ONE_STEP(fx, 1, fx.view().transposeTable());
    QCOMPARE(fx.model().rowCountModel(), 3);
    QCOMPARE(fx.model().columnCountModel(), 2);
    QCOMPARE(fx.cell(2, 0), QStringLiteral("c"));
    QCOMPARE(fx.cell(0, 1), QStringLiteral("d"));
    QCOMPARE(fx.selection(), QStringLiteral("k0.1 c2.0*"));

    // The sort marks are not compared: the second step leaves "no sort" on
    // each axis, recorded for that axis.
    CHECK_ONE_STEP(fx, 1, fx.view().transposeTable());
    QCOMPARE(fx.cells(), cells);
    QCOMPARE(fx.selection(), selection);
    QCOMPARE(fx.cell(0, 2), QStringLiteral("c"));
}

void TestReshape::storedTextsComeThroughWhole_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("selection");
    // The expected texts of cells (0, 0), (0, 1), (1, 0) and (1, 1); "L" stands
    // for the long text.
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("reshape row-wise") << "rowWise:1"
                                      << "c0.0* c0.1" << QStringList {"L", "", "abc", "d"};
    QTest::newRow("reshape column-wise") << "colWise:2"
                                         << "c0.0* c0.1" << QStringList {"L", "", "abc", "d"};
    QTest::newRow("transpose cells") << "transpose"
                                     << "t0.0-1.1*0.0" << QStringList {"L", "c", "abc", "d"};
}

void TestReshape::storedTextsComeThroughWhole()
{
    QFETCH(QString, op);
    QFETCH(QString, selection);
    QFETCH(QStringList, expected);

    const QString long_text = DisplayTexts::longText(5000, QStringLiteral("end"));
    TableOpsFixture fx;
    QVERIFY(fx.load(long_text.toUtf8() + ",abc\nc,d\n"));
    QVERIFY(DisplayTexts::displayIsCut(fx, 0, 0));
    QVERIFY(DisplayTexts::previewReplacement(fx, 0, 1, QStringLiteral("ZZZ")));
    fx.select(selection);
    CHECK_ONE_STEP(fx, 1, runReshapeOp(fx.view(), op));
    for (int i = 0; i < expected.size(); ++i) {
        QString text = expected.at(i);
        text.replace(QLatin1Char('L'), long_text);
        QCOMPARE(fx.cell(i / 2, i % 2), text);
    }
}

void TestReshape::cellBytesMoveWhole_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<bool>("turned"); // the table transposed before the step
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QList<QByteArray>>("after"); // model rows, cells joined by "|"

    int const utf8 = int(EncodingType::UTF_8);
    const QByteArray ragged("a,b,c\nd\ne,f\n");
    QTest::newRow("ragged rows transposed whole") << ragged << utf8 << false << "t0.0*0.0"
                                                  << "transpose" << QList<QByteArray> {"a|d|e", "b||f", "c||"};
    QTest::newRow("ragged rows, four values a column")
        << ragged << utf8 << false << "t0.0*0.0"
        << "colWise:4" << QList<QByteArray> {"a||", "d|f|", "e|c|", "b||"};
    QTest::newRow("ragged rows, two values a row")
        << ragged << utf8 << false << "t0.0*0.0"
        << "rowWise:2" << QList<QByteArray> {"a|b|", "c|d|", "||", "e|f|", "||"};
    QTest::newRow("undecodable bytes move with their cells")
        << QByteArray("x,\xE9\n\xE9t\xE9,y\n") << utf8 << false << "t0.0*0.0"
        << "transpose" << QList<QByteArray> {"x|\xE9t\xE9", "\xE9|y"};
    // The replacement character's own bytes move as they are, over bytes
    // that read as it.
    QTest::newRow("the replacement character moves as its bytes")
        << QByteArray("x,\xE9\n\xEF\xBF\xBD,b\n") << utf8 << false << "t0.0-1.0*0.0"
        << "transpose" << QList<QByteArray> {"x|\xEF\xBF\xBD", "|b"};
    // In Shift_JIS ED 40 reads as the character that FA 5C writes: FA 5C
    // written over ED 40 leaves the cell's text as it was, so its bytes stay.
    QTest::newRow("a cell that reads as its new text keeps its bytes")
        << QByteArray("x,\xED\x40\n\xFA\x5C,b\n") << int(EncodingType::SHIFT_JIS) << false << "t0.0-1.0*0.0"
        << "transpose" << QList<QByteArray> {"x|\xED\x40", "|b"};
    QTest::newRow("Shift_JIS cells transposed")
        << QByteArray("\x82\xA0,\x80\nz,\x82\xA2\n") << int(EncodingType::SHIFT_JIS) << false << "t0.0*0.0"
        << "transpose" << QList<QByteArray> {"\x82\xA0|z", "\x80|\x82\xA2"};
    // Plain ASCII cells are copied as their bytes, others encoded: both
    // kinds side by side, in a row and across rows.
    QTest::newRow("UTF-8 text beside plain text")
        << QByteArray("a\xC3\xA9,b\n\xF0\x9F\x98\x80,c\xC3\xA9z\n") << utf8 << false << "t0.0*0.0"
        << "transpose" << QList<QByteArray> {"a\xC3\xA9|\xF0\x9F\x98\x80", "b|c\xC3\xA9z"};
    QTest::newRow("Latin-1 cells transposed")
        << QByteArray("\xE9t\xE9,b\nc,\xFF\n") << int(EncodingType::ISO_8859_1) << false << "t0.0*0.0"
        << "transpose" << QList<QByteArray> {"\xE9t\xE9|c", "b|\xFF"};
    QTest::newRow("Latin-1 cells, two values a row")
        << QByteArray("\xE9,b,\xFF\nc,d,e\n") << int(EncodingType::ISO_8859_1) << false << "t0.0*0.0"
        << "rowWise:2" << QList<QByteArray> {"\xE9|b|", "\xFF|c|", "d|e|"};
    QTest::newRow("past the table's end") << QByteArray("a,b,c\n") << utf8 << false << "t0.0-0.2*0.0"
                                          << "transpose" << QList<QByteArray> {"a||", "b||", "c||"};
    QTest::newRow("past the end, four values a column")
        << QByteArray("a,b,c,d,e,f\n") << utf8 << false << "r0.0*0"
        << "colWise:4" << QList<QByteArray> {"a|e||||", "b|f||||", "c|||||", "d|||||"};
    // The table turned: its model rows are stored columns.
    QTest::newRow("a turned table transposed") << kTwoByThree << utf8 << true << "t0.0*0.0"
                                               << "transpose" << QList<QByteArray> {"a|b|c", "d|e|f", "||"};
    QTest::newRow("a turned table, three values a row") << kTwoByThree << utf8 << true << "t0.0*0.0"
                                                        << "rowWise:3" << QList<QByteArray> {"a|d|b", "e|c|f", "||"};
    QTest::newRow("a turned table, past its end") << QByteArray("a\nb\nc\n") << utf8 << true << "r0.0*0"
                                                  << "transpose" << QList<QByteArray> {"a||", "b||", "c||"};

    // Long rows: 300 rows of two cells turned into two rows of 300.
    QByteArray many;
    QByteArray first;
    QByteArray second;
    for (int i = 0; i < 300; ++i) {
        many += "r" + QByteArray::number(i) + ",s" + QByteArray::number(i) + "\n";
        first += (i > 0 ? "|r" : "r") + QByteArray::number(i);
        second += (i > 0 ? "|s" : "s") + QByteArray::number(i);
    }
    QList<QByteArray> turned {first, second};
    for (int i = 2; i < 300; ++i)
        turned << QByteArray(299, '|');
    QTest::newRow("300 rows transposed whole") << many << utf8 << false << "t0.0*0.0"
                                               << "transpose" << turned;
}

void TestReshape::cellBytesMoveWhole()
{
    QFETCH(QByteArray, csv);
    QFETCH(int, encoding);
    QFETCH(bool, turned);
    QFETCH(QString, selection);
    QFETCH(QString, op);
    QFETCH(QList<QByteArray>, after);

    TableOpsFixture fx;
    QVERIFY(fx.load(csv, EncodingType(encoding)));
    if (turned)
        fx.view().transposeTable();
    fx.select(selection);
    QList<QByteArray> const before = modelBytes(fx.model());
    int const rows = fx.model().rowCountRaw();
    int const cols = fx.model().columnCountRaw();
    CHECK_ONE_STEP(fx, 1, runReshapeOp(fx.view(), op));
    QCOMPARE(modelBytes(fx.model()), after);
    // Undo puts back every byte and the table's size; redo the step's bytes.
    fx.view().undo();
    QCOMPARE(modelBytes(fx.model()), before);
    QCOMPARE(fx.model().rowCountRaw(), rows);
    QCOMPARE(fx.model().columnCountRaw(), cols);
    fx.view().redo();
    QCOMPARE(modelBytes(fx.model()), after);
}

// Rows built anew must leave everything as the cell-by-cell writes leave it:
// cells (bytes), table size, selected cells and main cell, after the step,
// its undo and its redo. Random ragged tables; a block (to the table's end,
// within it, past it), or scattered ranges (blocks, rows, columns, cells,
// with rows, columns and cells cut out), on a plain table, one with a row
// and a column hidden, one turned, and one stored as Shift_JIS (cells that
// read alike with other bytes); each step with a few widths, with and
// without the empty lines shown after the table. "past" draws ranges that
// may start on the empty lines shown after the data, on a plain table and
// on one with a row and a column hidden. Every step builds its rows anew.
void TestReshape::movesAsCellByCell_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("seed");
    for (char const* form : {"block", "scattered", "concealed", "turned", "Shift_JIS", "past", "concealed past"}) {
        int const seeds = QLatin1String(form) == QLatin1String("block") ? 90 : 60;
        for (int seed = 1; seed <= seeds; ++seed)
            QTest::newRow(qPrintable(QStringLiteral("%1 seed %2").arg(QLatin1String(form)).arg(seed)))
                << QString::fromLatin1(form) << seed;
    }
}

namespace {

// The selected model cells, "row.col" each, the main cell marked "*": the
// cells whatever ranges hold them.
QString movedSelectionCells(TableModel const& model)
{
    QStringList cells;
    const CellLines lines(model, model.getModelRange(model.selection), true);
    for (CellLines::Line const& line : lines.lines()) {
        for (auto const& [first, last] : line.runs) {
            for (int col = first; col <= last; ++col) {
                bool const main = line.index == lines.markedRow() && col == lines.markedCol();
                cells << QStringLiteral("%1.%2%3").arg(line.index).arg(col).arg(main ? QStringLiteral("*") : QString());
            }
        }
    }
    return cells.join(QLatin1Char(' '));
}

// What the test compares: the snapshot, its selection as the cells it
// holds unless the ranges themselves must match, and the stored bytes.
QStringList reshapeSeen(TableOpsFixture const& fx, bool ranges)
{
    QStringList seen = fx.snapshot();
    if (!ranges)
        seen.removeIf([](QString const& line) { return line.startsWith(QLatin1String("selection ")); });
    seen << QStringLiteral("cells ") + movedSelectionCells(fx.model());
    for (QByteArray const& line : modelBytes(fx.model()))
        seen << QString::fromLatin1(line.toHex(' '));
    return seen;
}

// A random range starting within rows x cols, in the notation the
// fixture selects: a block, a row, a column or a cell, maybe with rows,
// columns or a cell cut out.
QString randomReshapeRange(QRandomGenerator& random, int rows, int cols, bool& cut)
{
    int const r0 = int(random.bounded(rows));
    int const c0 = int(random.bounded(cols));
    int const r1 = r0 + int(random.bounded(rows + 1));
    int const c1 = c0 + int(random.bounded(cols + 1));
    QString range;
    switch (random.bounded(5)) {
    case 0:
        range = QStringLiteral("t%1.%2").arg(r0).arg(c0);
        break;
    case 1:
        range = QStringLiteral("t%1.%2-%3.%4").arg(r0).arg(c0).arg(r1).arg(c1);
        if (random.bounded(2) == 0) {
            int const row = r0 + int(random.bounded(r1 - r0 + 1));
            int const col = c0 + int(random.bounded(c1 - c0 + 1));
            switch (random.bounded(3)) {
            case 0:
                range += QStringLiteral("/x%1.%2").arg(row).arg(col);
                break;
            case 1:
                range += QStringLiteral("/r%1").arg(row);
                break;
            default:
                range += QStringLiteral("/c%1").arg(col);
                break;
            }
            cut = true;
        }
        break;
    case 2:
        range = random.bounded(2) == 0 ? QStringLiteral("r%1.%2").arg(r0).arg(c0)
                                       : QStringLiteral("r%1.%2-%3").arg(r0).arg(c0).arg(c1);
        if (random.bounded(3) == 0) {
            range += QStringLiteral("/c%1").arg(c0 + int(random.bounded(c1 - c0 + 1)));
            cut = true;
        }
        break;
    case 3:
        range = random.bounded(2) == 0 ? QStringLiteral("k%1.%2").arg(r0).arg(c0)
                                       : QStringLiteral("k%1.%2-%3").arg(r0).arg(c0).arg(r1);
        if (random.bounded(3) == 0) {
            range += QStringLiteral("/r%1").arg(r0 + int(random.bounded(r1 - r0 + 1)));
            cut = true;
        }
        break;
    default:
        range = QStringLiteral("c%1.%2").arg(r0).arg(c0);
        break;
    }
    return range;
}

// Loads csv twice, shows two empty rows and three empty columns after the
// data when buffers is set, hides the row hidden_row and the column
// hidden_col (-1: none), turns the table when turned, selects selection
// (with the grid sized to it when sized, as the window sizes it when a
// filter or a hide conceals lines) and runs op on both: as rows built anew on one and cell by cell on the other.
// Both must leave the same table, selection and stored bytes after the step,
// its undo and its redo; the rows are built anew, also where a range starts
// past the lines the grid shows (the cell-by-cell write shows them first).
void compareWithCellByCell(QByteArray const& csv, EncodingType encoding, bool buffers, int hidden_row, int hidden_col,
                           bool turned, QString const& selection, QString const& op, bool ranges, bool sized = false)
{
    TableOpsFixture moved;
    TableOpsFixture written;
    QVERIFY(moved.load(csv, encoding));
    QVERIFY(written.load(csv, encoding));
    ViewTestAccess::setCellsMovedAsRows(written.view(), false);
    for (TableOpsFixture* fx : {&moved, &written}) {
        if (buffers) {
            fx->view().setNumBufferRows(2);
            fx->view().setNumBufferCols(3);
        }
        if (hidden_row >= 0) {
            fx->select(QStringLiteral("c%1.0").arg(hidden_row));
            fx->view().hideSelectedRows();
        }
        if (hidden_col >= 0) {
            fx->select(QStringLiteral("c0.%1").arg(hidden_col));
            fx->view().hideSelectedColumns();
        }
        if (turned)
            fx->view().transposeTable();
        fx->select(selection);
        if (sized)
            fx->model().enforceTableSize();
    }
    int const steps = written.stack().count();
    QCOMPARE(moved.stack().count(), steps);
    QCOMPARE(reshapeSeen(moved, ranges), reshapeSeen(written, ranges));
    runReshapeOp(moved.view(), op);
    runReshapeOp(written.view(), op);
    // Both make one step or, with no cell to move, none.
    QCOMPARE(moved.stack().count(), written.stack().count());
    QCOMPARE(reshapeSeen(moved, ranges), reshapeSeen(written, ranges));
    if (written.stack().count() == steps)
        return;
    QCOMPARE(moved.stack().command(steps)->text(), QStringLiteral("RewriteRowsCommand"));
    QCOMPARE(written.stack().command(steps)->text(), QStringLiteral("SetModelDataCommand"));
    moved.view().undo();
    written.view().undo();
    QCOMPARE(reshapeSeen(moved, ranges), reshapeSeen(written, ranges));
    moved.view().redo();
    written.view().redo();
    QCOMPARE(reshapeSeen(moved, ranges), reshapeSeen(written, ranges));
}

} // namespace

void TestReshape::movesAsCellByCell()
{
    QFETCH(QString, form);
    QFETCH(int, seed);
    QRandomGenerator random {quint32(seed)};
    bool const shift_jis = form == QLatin1String("Shift_JIS");
    int const rows = 1 + int(random.bounded(6));
    int const cols = 1 + int(random.bounded(5));
    // Plain texts, and texts whose bytes matter: UTF-8 text, bytes that are
    // not UTF-8, the replacement character's own bytes; in Shift_JIS two
    // byte pairs that read as one character, and a byte that reads as none.
    static char const* const texts[] = {"", "a", "bc", "d e", "fgh", "", "Q"};
    static char const* const utf8_texts[] = {"\xC3\xA9", "x\xE9", "\xEF\xBF\xBD"};
    static char const* const sjis_texts[] = {"\xED\x40", "\xFA\x5C", "\x82\xA0", "\x80"};
    QByteArray csv;
    for (int row = 0; row < rows; ++row) {
        int const cells = row == 0 ? cols : 1 + int(random.bounded(cols));
        for (int col = 0; col < cells; ++col) {
            if (col > 0)
                csv += ',';
            if (form != QLatin1String("block") && random.bounded(3) == 0)
                csv += shift_jis ? sjis_texts[random.bounded(int(std::size(sjis_texts)))]
                                 : utf8_texts[random.bounded(int(std::size(utf8_texts)))];
            else
                csv += texts[random.bounded(int(std::size(texts)))];
        }
        csv += '\n';
    }
    QString selection;
    bool cut = false;
    if (form == QLatin1String("block")) {
        int const r0 = int(random.bounded(rows));
        int const c0 = int(random.bounded(cols));
        selection = QStringLiteral("t%1.%2").arg(r0).arg(c0);
        int block_rows = rows - r0;
        int block_cols = cols - c0;
        switch (random.bounded(3)) {
        case 0: // to the table's end
            break;
        case 1: // within the table
            block_rows = 1 + int(random.bounded(rows - r0));
            block_cols = 1 + int(random.bounded(cols - c0));
            selection += QStringLiteral("-%1.%2").arg(r0 + block_rows - 1).arg(c0 + block_cols - 1);
            break;
        default: { // past the table's end
            int const end_row = r0 + int(random.bounded(rows + 2));
            int const end_col = c0 + int(random.bounded(cols + 2));
            selection += QStringLiteral("-%1.%2").arg(end_row).arg(end_col);
            block_rows = std::min(block_rows, end_row - r0 + 1);
            block_cols = std::min(block_cols, end_col - c0 + 1);
            break;
        }
        }
        selection += QStringLiteral("*%1.%2").arg(random.bounded(block_rows)).arg(random.bounded(block_cols));
    } else {
        // The ranges start within the data as the model shows it.
        // On the "past" forms they may start on the empty lines after it.
        bool const turned = form == QLatin1String("turned");
        bool const concealed = form.startsWith(QLatin1String("concealed"));
        bool const past = form.endsWith(QLatin1String("past"));
        int const model_rows = std::max(1, (turned ? cols : rows) - (concealed ? 1 : 0)) + (past ? 2 : 0);
        int const model_cols = std::max(1, (turned ? rows : cols) - (concealed && cols > 1 ? 1 : 0)) + (past ? 3 : 0);
        int const ranges = 1 + int(random.bounded(3));
        for (int i = 0; i < ranges; ++i) {
            QString range = randomReshapeRange(random, model_rows, model_cols, cut);
            // The first range marks its first cell as the main cell.
            if (i == 0)
                range += range.startsWith(QLatin1Char('t'))
                    ? QStringLiteral("*0.0")
                    : (range.startsWith(QLatin1Char('c')) ? QStringLiteral("*") : QStringLiteral("*0"));
            selection += (i > 0 ? QStringLiteral(" ") : QString()) + range;
        }
    }
    static char const* const ops[] = {"transpose", "rowWise", "colWise"};
    QString op = QString::fromLatin1(ops[random.bounded(3)]);
    if (op != QLatin1String("transpose"))
        op += QStringLiteral(":%1").arg(1 + random.bounded(6));
    int const hidden_row = int(random.bounded(rows));
    int const hidden_col = int(random.bounded(cols));

    EncodingType const encoding = shift_jis ? EncodingType::SHIFT_JIS : EncodingType::UTF_8;
    // Half the tables show empty lines after their cells, as the window
    // does; a table with ranges past its data always does.
    bool const buffers = seed % 2 == 0 || form.endsWith(QLatin1String("past"));
    bool const concealed = form.startsWith(QLatin1String("concealed"));
    compareWithCellByCell(csv, encoding, buffers, concealed ? hidden_row : -1, concealed && cols > 1 ? hidden_col : -1,
                          form == QLatin1String("turned"), selection, op, !cut);
}

// Places that land past the lines the grid shows, two empty rows and three
// empty columns shown after the data: the cell-by-cell write shows each
// place's lines before it writes its texts, and a line shown adds stored
// lines only when the texts written before reached the grid's end. The rows
// built anew must leave the same table.
void TestReshape::linesShownAsCellByCell_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<int>("hidden_row"); // -1: none
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("op");
    // false: with no empty lines shown after the data, the grid sized to the
    // selection as a filter leaves it.
    QTest::addColumn<bool>("buffers");
    // A cell or a row selected past the rows a table with a hidden row
    // shows (a filter or a hide leaves it there): the cell-by-cell write
    // shows its lines as it empties it. Bytes that are no UTF-8 move whole.
    QByteArray const concealing("a,\xFF\nb,c\nd,e\xE9\n");
    for (char const* op : {"transpose", "rowWise:2", "colWise:3"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1: a column and a cell past a filtered grid").arg(op)))
            << concealing << 1 << "k0.1*0 c3.0" << op << false;
        QTest::newRow(qPrintable(QStringLiteral("%1: a row past a filtered grid").arg(op)))
            << concealing << 1 << "c0.1* r3.0-1" << op << false;
        QTest::newRow(qPrintable(QStringLiteral("%1: a block and a cell past a filtered grid").arg(op)))
            << concealing << 0 << "t0.0-1.1*0.0 c4.3" << op << false;
    }
    // Cut ranges that share cells, turned past the grid: the cell-by-cell
    // write shows each cell's lines as it writes it.
    QByteArray const tall("a\n\xFF\nc\nd\xE9\ne\nf\n\n\n");
    QTest::newRow("blocks that share cells turned past the grid") << tall << -1 << "t0.0-4.0/x1.0*0.0 t3.0-7.0/x5.0"
                                                                  << "transpose" << true;
    QTest::newRow("columns that share cells turned past the grid") << tall << -1 << "k0.0-4/r1*0 k3.0-7/r5"
                                                                   << "transpose" << true;
    QTest::newRow("blocks that share cells turned past a filtered grid")
        << tall << 2 << "t0.0-4.0/x1.0*0.0 t3.0-6.0/x5.0"
        << "transpose" << false;
    QTest::newRow("empty cell turned past the grid") << QByteArray("a,b,c,d,e,\n") << -1 << "c0.0* c0.5"
                                                     << "transpose" << true;
    QTest::newRow("text turned past the grid") << QByteArray("a,b,c,d,e,f\n") << -1 << "c0.0* c0.5"
                                               << "transpose" << true;
    QTest::newRow("cell past the data turned after a column") << QByteArray("a,b\nc,d\ne,f\n") << -1 << "k1.0* c4.0"
                                                              << "transpose" << true;
    QTest::newRow("cell past the data turned before a column") << QByteArray("a,b\nc,d\ne,f\n") << -1 << "c4.0* k1.0"
                                                               << "transpose" << true;
    QTest::newRow("empty column turned after a column of texts")
        << QByteArray("a,b,c,d,e,\n,,,,,\n") << -1 << "k0.0-1*0 k0.5-1"
        << "transpose" << true;
    QTest::newRow("empty column turned after texts past the grid")
        << QByteArray("a,b,c,d,e,\n,,,,,\n") << -1 << "k0.4-1*0 k0.5-1"
        << "transpose" << true;
    QTest::newRow("last line past empty rows") << QByteArray("a,b,c,d,,,,,\n") << -1 << "r0.0*0"
                                               << "rowWise:2" << true;
    QTest::newRow("last line past filled rows") << QByteArray("a,b,c,d,e,f,g,h,\n") << -1 << "r0.0*0"
                                                << "rowWise:2" << true;
    QTest::newRow("last column past empty columns") << QByteArray("a\nb\nc\nd\n\n\n\n\n\n") << -1 << "k0.0*0"
                                                    << "colWise:2" << true;
    QTest::newRow("last column past filled columns, a row hidden")
        << QByteArray("a\nb\nc\nd\ne\nf\ng\nh\ni\nj\n") << 2 << "k0.0*0"
        << "colWise:2" << true;
    QTest::newRow("last column past empty columns, a row hidden")
        << QByteArray("a\nb\nc\nd\n\n\n\n\n\nj\n") << 9 << "k0.0*0"
        << "colWise:2" << true;
}

void TestReshape::linesShownAsCellByCell()
{
    QFETCH(QByteArray, csv);
    QFETCH(int, hidden_row);
    QFETCH(QString, selection);
    QFETCH(QString, op);
    QFETCH(bool, buffers);
    // Cut ranges land as cells cell by cell: their cells are compared.
    bool const cuts = selection.contains(QLatin1Char('/'));
    compareWithCellByCell(csv, EncodingType::UTF_8, buffers, hidden_row, -1, false, selection, op, !cuts, !buffers);
}

// A large table's cells move beside the window, which turns its event loop
// meanwhile with the table busy and the step shown as progress that can be
// stopped; the cells land as the step lays them. A stop at the start changes
// nothing and adds no step. A whole block, and scattered cells: most of the
// first column less a cut cell, and a lone cell.
void TestReshape::largeTableBesideTheWindow_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QList<int>>("places"); // row, col pairs
    QTest::addColumn<QStringList>("texts"); // what each place holds after
    // The cells selected after, as counted when the selection changes (the
    // status bar's count, which decides whether their sum is worked out
    // beside the window, cells cut out counted in); -1 for a selection open
    // to the table's end.
    QTest::addColumn<int>("selected");
    // 50,000 rows "r<i>,s<i>".
    QString const whole = QStringLiteral("t0.0*0.0");
    QTest::newRow("transpose") << whole << "transpose" << QList<int> {0, 1, 1, 49999, 2, 0}
                               << QStringList {"r1", "s49999", ""} << -1;
    QTest::newRow("four values a row") << whole << "rowWise:4" << QList<int> {0, 2, 1, 0, 24999, 3, 25000, 0}
                                       << QStringList {"r1", "r2", "s49999", ""} << 100000;
    QTest::newRow("three values a column")
        << whole << "colWise:3" << QList<int> {0, 1, 2, 16666, 1, 16666, 0, 33333, 2, 33333}
        << QStringList {"r3", "s0", "r49999", "s49999", ""} << 100000;
    QString const scattered = QStringLiteral("t0.0-39999.0/x1.0*0.0 c49999.1");
    QTest::newRow("scattered, transpose")
        << scattered << "transpose" << QList<int> {0, 0, 0, 1, 0, 2, 1, 0, 2, 0, 1, 49999, 49999, 1}
        << QStringList {"r0", "s0", "r2", "r1", "", "s49999", ""} << 40001;
    QTest::newRow("scattered, four values a row")
        << scattered << "rowWise:4" << QList<int> {0, 1, 1, 0, 9999, 3, 10000, 0, 49999, 1}
        << QStringList {"r2", "r5", "s49999", "", ""} << 40000;
    QTest::newRow("scattered, three values a column")
        << scattered << "colWise:3" << QList<int> {1, 0, 2, 1, 0, 13333, 3, 0, 49999, 1}
        << QStringList {"r2", "r6", "s49999", "", ""} << 40000;
}

void TestReshape::largeTableBesideTheWindow()
{
    QFETCH(QString, selection);
    QFETCH(QString, op);
    QFETCH(QList<int>, places);
    QFETCH(QStringList, texts);
    QFETCH(int, selected);

    int const rows = TableData::kOffThreadRows;
    QByteArray csv;
    for (int row = 0; row < rows; ++row)
        csv += "r" + QByteArray::number(row) + ",s" + QByteArray::number(row) + "\n";
    TableOpsFixture fx;
    QVERIFY(fx.load(csv));
    fx.select(selection);
    QStringList const before = fx.cells();
    {
        WaitBeginHook stop([] { WaitProgress::stop(); });
        CHECK_ONE_STEP(fx, 0, runReshapeOp(fx.view(), op));
        QVERIFY(stop.ran());
    }
    // The table the step leaves is too large for a snapshot of every cell:
    // the places named, the size and the step instead.
    int counted = -1;
    QMetaObject::Connection const counting =
        QObject::connect(&fx.model(), &TableModel::selectionSizeChangedSignal, [&] {
            if (counted < 0)
                counted = fx.model().numSelectedCells();
        });
    StepTurn const seen = firstTurnDuring(fx.model(), [&] { runReshapeOp(fx.view(), op); });
    QObject::disconnect(counting);
    QCOMPARE(fx.stack().count(), 1);
    if (selected >= 0)
        QCOMPARE(counted, selected);
    QVERIFY(seen.during);
    QVERIFY(seen.busy);
    QVERIFY(seen.holding);
    QVERIFY(seen.stoppable);
    QCOMPARE(seen.progress, QStringLiteral("Changing cells..."));
    QVERIFY(!fx.model().isWorkerJobRunning());
    for (qsizetype i = 0; i < texts.size(); ++i)
        QCOMPARE(fx.cell(places.at(2 * i), places.at(2 * i + 1)), texts.at(i));
    fx.view().undo();
    QCOMPARE(fx.model().rowCountRaw(), rows);
    QCOMPARE(fx.model().columnCountRaw(), 2);
    QCOMPARE(fx.cells(), before);
    fx.view().redo();
    for (qsizetype i = 0; i < texts.size(); ++i)
        QCOMPARE(fx.cell(places.at(2 * i), places.at(2 * i + 1)), texts.at(i));
}

void TestReshape::reloadAsTheStepBeginsDropsIt_data()
{
    QTest::addColumn<QString>("op");
    QTest::newRow("four values a row") << "rowWise:4";
    QTest::newRow("three values a column") << "colWise:3";
    QTest::newRow("transpose") << "transpose";
}

// The table's file reloaded as the step's wait begins, before its thread
// reads the table, the same rows now in reverse: the step was asked of the
// rows that are gone, and the table ends as the reloaded file with no step
// for it, never reshaped anew from the rows it now holds.
void TestReshape::reloadAsTheStepBeginsDropsIt()
{
    QFETCH(QString, op);
    int const rows = TableData::kOffThreadRows;
    QByteArray csv;
    for (int row = 0; row < rows; ++row)
        csv += "r" + QByteArray::number(row) + ",s" + QByteArray::number(row) + "\n";
    TableOpsFixture fx;
    QVERIFY(fx.load(csv));
    QString const path = fx.model().tableData.getFilepath();
    QByteArrayList lines = csv.split('\n');
    lines.removeLast();
    std::reverse(lines.begin(), lines.end());
    QByteArray const reversed = lines.join('\n') + '\n';
    QStringList reloaded = fx.cells();
    std::reverse(reloaded.begin(), reloaded.end());
    fx.select(QStringLiteral("t0.0*0.0"));

    WaitBeginHook reload([&] {
        QVERIFY(TestUtil::writeFile(path, reversed));
        fx.view().loadCSV(path, false);
    });
    runReshapeOp(fx.view(), op);
    QVERIFY(reload.ran());
    QCOMPARE(fx.stack().count(), 0);
    QCOMPARE(fx.model().rowCountRaw(), rows);
    QCOMPARE(fx.model().columnCountRaw(), 2);
    QCOMPARE(fx.cells(), reloaded);
}

// Select All, Transpose Selected Cells, undo: the size the status bar is
// told is the selection's size as it stands once the table is back, the
// cells displayed (the empty lines after the data included), not those of a
// table still as wide as the transposition made it (on a million rows, a
// million by a million). Cell by cell and, from its size on, beside the
// window.
void TestReshape::selectionSizeAfterTheUndo_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("cell by cell") << 60;
    QTest::newRow("beside the window") << TableData::kOffThreadRows;
}

void TestReshape::selectionSizeAfterTheUndo()
{
    QFETCH(int, rows);
    QByteArray csv;
    for (int row = 0; row < rows; ++row)
        csv += "r" + QByteArray::number(row) + ",s" + QByteArray::number(row) + "\n";
    TableOpsFixture fx;
    QVERIFY(fx.load(csv));
    TableModel& model = fx.model();
    // The window's settings: empty lines displayed after the data.
    model.setMinNumTableCols(50);
    model.setNumBufferRows(2);
    model.setNumBufferCols(2);
    fx.view().selectEntireTable();
    QSignalSpy told(&model, &TableModel::selectionSizeChangedSignal);
    fx.view().transposeSelectedCells();
    QCOMPARE(fx.stack().count(), 1);
    fx.view().undo();
    QCOMPARE(model.rowCountModel(), rows);
    QCOMPARE(model.columnCountModel(), 2);
    QCOMPARE(model.rowCount(), rows + 2);
    QCOMPARE(model.columnCount(), 50);
    QVERIFY(!told.isEmpty());
    QCOMPARE(told.last().at(0).value<RangeSize>().num_cells, qint64(rows + 2) * 50);
    QCOMPARE(model.getSelectionSize().num_cells, qint64(rows + 2) * 50);
}

QTEST_MAIN(TestReshape)
#include "tst_reshape.moc"
