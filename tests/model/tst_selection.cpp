/*
 * Exercises how TableModel keeps a selection: putting its ranges in order, finding the main cell,
 * removing cells, counting sizes and answering whether a cell is selected. Most cases are written
 * as short range texts that parseRanges turns into ranges and formatRanges turns back for the
 * comparison. A test either assigns model.selection directly, to run one step alone, or goes
 * through a setter, to see the main cell and the signals as well. Two tests with random ranges
 * check the cell lookup against a plain scan of the list, and a selection prepared ahead against
 * the list's setter.
 */
#include <random>
#include <stdexcept>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "addresslimit.h"
#include "memoryguard.h"
#include "modeltestaccess.h"
#include "modeltestutil.h"
#include "tablemodel.h"

using ModelTest::formatRanges;
using ModelTest::parseRange;
using ModelTest::parseRanges;

namespace {

// Whether one range of the selection holds the cell, by start and kind, less
// its exclusions: the rule the cell display paints by.
bool rangeHolds(Range const& r, int row, int col)
{
    // The end fields are not looked at, so this serves ranges that run to the end of the table. A
    // row range r2.3 holds (2, 3) and (2, 9) but not (2, 1).
    switch (r.type) {
    case RangeType::CELL:
        return r.row == row && r.col == col;
    case RangeType::ROW:
        return r.row == row && r.col <= col
            && std::find(r.excluded_cols.begin(), r.excluded_cols.end(), col) == r.excluded_cols.end();
    case RangeType::COLUMN:
        return r.col == col && r.row <= row
            && std::find(r.excluded_rows.begin(), r.excluded_rows.end(), row) == r.excluded_rows.end();
    case RangeType::TABLE:
        if (r.row > row || r.col > col)
            return false;
        // A block keeps its exclusions as pairs in two vectors of equal length, read by the same
        // index. The pair (3, -1) takes out row 3, (-1, 4) takes out column 4 and (3, 4) takes out
        // that one cell. Pushing to one vector without the other would break the pairing.
        for (std::size_t i = 0; i < r.excluded_rows.size(); ++i) {
            int const er = r.excluded_rows[i];
            int const ec = r.excluded_cols[i];
            if ((er == row && ec == -1) || (er == -1 && ec == col) || (er == row && ec == col))
                return false;
        }
        return true;
    case RangeType::INVALID:
        break;
    }
    return false;
}

} // namespace

// Each test builds its own TableModel, so none depends on what another left in a model. QtTest
// runs the slots in the order they are declared here, and a slot ending in _data supplies the rows
// for the test of the same name, which then runs once per row.
class TestSelection : public QObject {
    Q_OBJECT

private slots:
    // First, while nothing that went before frees memory beside it.
    void selectionRefusedBySystemKeepsTheOldOne();
    void sanitize_data();
    void sanitize();
    void sanitizeRefusesMissingMainCell();

    void setSelectionFromList_data();
    void setSelectionFromList();
    void setSelectionFromLineKeepsOffset();
    void setSelectionFromLineWithoutOffsetThrows();
    void setterSignals();
    void clearSelectionKeepsMainCellForUnsetRow();

    void removeCell_data();
    void removeCell();

    void selectionSize_data();
    void selectionSize();
    void selectionSizeBeyond32Bits();
    void numSelectedCellsIgnoresExclusions();
    void openExtentsCountTheDisplayedLines_data();
    void openExtentsCountTheDisplayedLines();
    void displayResizeTellsTheSize_data();
    void displayResizeTellsTheSize();
    void isMousePressed();

    void cellLookupMatchesRanges();
    void cellLookupFollowsReplacedSelection();
    void preparedSelectionMatchesTheSetter();
};

// ---- Normalisation --------------------------------------------------------------

void TestSelection::sanitize_data()
{
    // In the range texts c, r, k and t stand for a cell, a row, a column and a block, followed by
    // the start as row.column. A star marks the range that holds the main cell. On a line it
    // carries the offset from the start, on a block both offsets. Exclusions follow a slash: /c3 a
    // column, /r5 a row, /x3.4 a single cell.
    QTest::addColumn<QString>("ranges");
    QTest::addColumn<int>("mainRow");
    QTest::addColumn<int>("mainCol");
    QTest::addColumn<QString>("expected");

    // A selection does not stay empty: the main cell at least is put into it.
    QTest::newRow("empty gets the main cell") << "" << 0 << 0 << "c0.0*";
    QTest::newRow("main cell appended when nobody holds it") << "c5.5" << 0 << 0 << "c5.5 c0.0*";
    // The two entries for (1, 1) become one, which carries the mark wherever it stood before,
    // since the main cell is (1, 1). The result is also put in order, so c0.0 comes first.
    QTest::newRow("duplicates keep the first, with the main mark") << "c1.1 c1.1* c0.0" << 1 << 1 << "c0.0 c1.1*";
    // Row 0 and column 5 cross at (0, 5), but neither contains the other, so both stay. The cell
    // (0, 7) lies wholly in the row and goes.
    QTest::newRow("row and column both kept, covered cell dropped") << "r0.0 k0.5 c0.7" << 0 << 0 << "r0.0*0 k0.5";
    // Adding a cell that its row range excludes lifts the exclusion instead of keeping a separate
    // cell: /c3 disappears, and c2.3 with it.
    QTest::newRow("cell re-selects an excluded column") << "r2.0/c3 c2.3" << 2 << 0 << "r2.0*0";
    // The row starts at column 3, so it takes in (2, 5) but not (2, 1), which stays a range of its
    // own and holds the main cell.
    QTest::newRow("row absorbs cells from its start on only") << "c2.1 r2.3 c2.5" << 2 << 1 << "c2.1* r2.3";
    // Of two ranges in row 2 the one starting further left covers the other. The mark's offset is
    // counted from the start that remains: 6 - 1 = 5.
    QTest::newRow("later row range in the same row absorbed") << "r2.1 r2.4" << 2 << 6 << "r2.1*5";
    // The cell (5, 1) lifts the exclusion of row 5 and is absorbed. The cell (1, 1) lies above the
    // column's start in row 2 and stays.
    QTest::newRow("column absorbs cells below its start") << "k2.1/r5 c5.1 c1.1" << 1 << 1 << "c1.1* k2.1";
    QTest::newRow("whole table absorbs any cell") << "t0.0 c3.4" << 0 << 0 << "t0.0*0.0";
    QTest::newRow("table absorbs ranges of any kind") << "t0.0 r5.0 k0.6" << 5 << 6 << "t0.0*5.6";
    // A single cell does not lift the exclusion of a whole row, as that would select the rest of
    // the row too. It stays beside the block, unlike the excluded cell x3.4 two cases below, which
    // can be lifted exactly.
    QTest::newRow("cell on an excluded row stays") << "t0.0/r3 c3.4" << 0 << 0 << "t0.0/r3*0.0 c3.4";
    QTest::newRow("cell on an excluded column stays") << "t0.0/c4 c3.4" << 3 << 4 << "t0.0/c4*3.4 c3.4*";
    QTest::newRow("cell re-selects an excluded cell") << "t0.0/x3.4 c3.4" << 0 << 0 << "t0.0*0.0";
    // Exclusions that no longer take anything out are dropped. x1.5 is above the start row 2, x3.1
    // is left of the start column 2, and x6.3 is already covered by r6. Only r6 and x4.4 remain.
    QTest::newRow("stale block exclusions dropped") << "t2.2/x1.5/x3.1/x4.4/r6/x6.3" << 2 << 2 << "t2.2/r6/x4.4*0.0";
    // The block t1.1 would cover (2, 2), yet the cell stays, because the block does not stand
    // first in the list. Code that relies on absorption has to put the block in front.
    QTest::newRow("block that is not first absorbs nothing") << "c0.0 t1.1 c2.2" << 0 << 0 << "c0.0* t1.1 c2.2";
    // The offsets are the main cell less the block's start: 4 - 1 = 3 rows and 3 - 2 = 1 column.
    QTest::newRow("main cell inside a block gets offsets") << "t1.2" << 4 << 3 << "t1.2*3.1";
    // Cells are ordered by column first and by row within a column: column 0 gives rows 1 and 2,
    // then columns 1 and 3 follow.
    QTest::newRow("left in column order") << "c0.3 c1.0 c0.1 c2.0" << 1 << 0 << "c1.0* c2.0 c0.1 c0.3";
    QTest::newRow("excluded line still marked as holding the main cell") << "r3.0/c2" << 3 << 2 << "r3.0/c2*2";
}

void TestSelection::sanitize()
{
    QFETCH(QString, ranges);
    QFETCH(int, mainRow);
    QFETCH(int, mainCol);
    QFETCH(QString, expected);

    TableModel model(false);
    // The fields are assigned directly, past the setters, so that the outcome shows the work of
    // sanitizeSelection() alone.
    model.selection = parseRanges(ranges);
    model.mainCell = Range(mainRow, mainCol, RangeIndexType::MODEL);
    model.sanitizeSelection();
    QCOMPARE(formatRanges(model.selection), expected);
    QCOMPARE(model.mainCell.type, RangeType::CELL);
    QVERIFY(model.mainCell.has_main_cell);
}

void TestSelection::sanitizeRefusesMissingMainCell()
{
    TableModel model(false);
    model.selection = parseRanges("c1.1");
    // A row of -1 names no cell, so there is nothing the mark could be put on. The call has to
    // throw rather than choose a main cell by itself.
    model.mainCell = Range(-1, 2, RangeIndexType::MODEL);
    try {
        model.sanitizeSelection();
        QFAIL("no exception");
    } catch (std::runtime_error const& e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Main cell not a single cell."));
    }
}

// ---- Setters ----------------------------------------------------------------------

void TestSelection::setSelectionFromList_data()
{
    // Here the setter itself finds the main cell from the marks in the list, where sanitize() was
    // given one. The last two columns hold the main cell expected afterwards.
    QTest::addColumn<QString>("ranges");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("mainRow");
    QTest::addColumn<int>("mainCol");

    QTest::newRow("empty list") << ""
                                << "c0.0*" << 0 << 0;
    // Left in row order by the size computation that follows.
    QTest::newRow("no mark: main cell (0, 0) added") << "c3.3 c4.4"
                                                     << "c0.0* c3.3 c4.4" << 0 << 0;
    // Row 0 already holds (0, 0), so the row gets the mark with offset 0 and no extra cell is
    // added.
    QTest::newRow("no mark: (0, 0) held by a row") << "r0.0 c4.4"
                                                   << "r0.0*0 c4.4" << 0 << 0;
    // Both cells ask to be the main cell. The first in list order, (2, 2), wins, and the mark on
    // (1, 1) is taken away so that one main cell remains.
    QTest::newRow("first mark wins") << "c2.2* c1.1*"
                                     << "c1.1 c2.2*" << 2 << 2;
    // Column 4 starts in row 1 and the offset is 3, so the main cell is row 1 + 3 = 4 in column 4.
    QTest::newRow("mark on a line gives start plus offset") << "c0.0 k1.4*3"
                                                            << "c0.0 k1.4*3" << 4 << 4;
    // Both offsets are added to the block's start: row 2 + 1 = 3, column 1 + 1 = 2.
    QTest::newRow("mark on a block") << "t2.1*1.1"
                                     << "t2.1*1.1" << 3 << 2;
}

void TestSelection::setSelectionFromList()
{
    QFETCH(QString, ranges);
    QFETCH(QString, expected);
    QFETCH(int, mainRow);
    QFETCH(int, mainCol);

    TableModel model(false);
    RangeVector list = parseRanges(ranges);
    model.setSelection(list, true);
    QCOMPARE(formatRanges(model.selection), expected);
    QCOMPARE(model.mainCell.row, mainRow);
    QCOMPARE(model.mainCell.col, mainCol);
}

void TestSelection::setSelectionFromLineKeepsOffset()
{
    TableModel model(false);
    Range row = parseRange("r4.3*2");
    // The flag is cleared but the offset 2 is kept, so the setter has to work from the offset:
    // column 3 + 2 = 5 in row 4.
    row.has_main_cell = false;
    model.setSelection(row);
    QVERIFY(row.has_main_cell); // the argument is marked
    QCOMPARE(model.mainCell.row, 4);
    QCOMPARE(model.mainCell.col, 5);
    QCOMPARE(formatRanges(model.selection), QStringLiteral("r4.3*2"));
}

void TestSelection::setSelectionFromLineWithoutOffsetThrows()
{
    TableModel model(false);
    RangeVector before = parseRanges("c1.1* c2.2");
    model.setSelection(before, true);
    // Set to a value other than the one compared below, so the test can tell that the setter had
    // already written this field when it threw.
    access(model).shiftSelectDirection() = 1;

    // Without an offset there is no telling which column of row 4 holds the main cell, so the
    // setter throws.
    Range row = parseRange("r4.0"); // offset unset
    try {
        model.setSelection(row);
        QFAIL("no exception");
    } catch (std::runtime_error const& e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Invalid main range_model."));
    }
    QCOMPARE(access(model).shiftSelectDirection(), 4);
    // The exception leaves the selection and the main cell as they were, so a caller that catches
    // it still has a matching pair.
    QCOMPARE(formatRanges(model.selection), QStringLiteral("c1.1* c2.2"));
    QCOMPARE(model.mainCell.row, 1);
    QCOMPARE(model.mainCell.col, 1);
}

void TestSelection::setterSignals()
{
    // The spies are attached before the first setter and never cleared, so the counts below are
    // running totals over the whole test.
    TableModel model(false);
    QSignalSpy changed(&model, &TableModel::selectionChangedSignal);
    QSignalSpy main(&model, &TableModel::mainCellChangedSignal);
    QSignalSpy size(&model, &TableModel::selectionSizeChangedSignal);
    QSignalSpy added(&model, &TableModel::addContextSignal);
    QSignalSpy removed(&model, &TableModel::removeContextSignal);

    // The range below is built from indexes only. A signal that carries this text therefore shows
    // that the setter read the value from the table before it told the main cell.
    model.tableData.setValueRaw(2, 3, QStringLiteral("main"), false);
    Range cell(2, 3, RangeIndexType::MODEL);
    model.setSelection(cell);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(main.count(), 1);
    QCOMPARE(main.at(0).at(0).value<Range>().value.toString(), QStringLiteral("main"));
    QCOMPARE(size.count(), 1);
    // A single selected cell takes the multi-selection context away. The second cell added below
    // puts it back, which is why the added count moves only then.
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).value<Context>(), Context::MULTI_SELECTION);
    QCOMPARE(added.count(), 0);

    // Adding a cell: context and size only.
    model.addCellToSelection(Range(5, 5, RangeIndexType::MODEL));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(main.count(), 1);
    QCOMPARE(size.count(), 2);
    QCOMPARE(added.count(), 1);
    QCOMPARE(formatRanges(model.selection), QStringLiteral("c2.3* c5.5"));

    // Moving the main cell keeps the ranges.
    Range other(5, 5, RangeIndexType::MODEL);
    model.setMainCell(other);
    QCOMPARE(formatRanges(model.selection), QStringLiteral("c2.3 c5.5*"));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(added.count(), 2);

    // Clearing: main cell and repaint, nothing else.
    model.clearSelection(Range(7, 1, RangeIndexType::MODEL));
    QCOMPARE(formatRanges(model.selection), QStringLiteral("c7.1"));
    QCOMPARE(changed.count(), 3);
    // The total stood at 1 after the cell was added, as adding does not touch the main cell.
    // Moving the main cell and clearing account for the other two.
    QCOMPARE(main.count(), 3);
    QCOMPARE(size.count(), 3);
    QCOMPARE(removed.count(), 1);
}

void TestSelection::clearSelectionKeepsMainCellForUnsetRow()
{
    TableModel model(false);
    RangeVector list = parseRanges("c1.1 c2.2 c3.3*");
    model.setSelection(list, true);
    // With the row unset the given range is no cell to clear to, so the selection shrinks to the
    // main cell it already had, (3, 3), and keeps its mark.
    model.clearSelection(Range(-1, 4, RangeIndexType::MODEL));
    QCOMPARE(model.mainCell.row, 3);
    QCOMPARE(model.mainCell.col, 3);
    QCOMPARE(formatRanges(model.selection), QStringLiteral("c3.3*"));
}

// ---- Removing a cell ----------------------------------------------------------------

void TestSelection::removeCell_data()
{
    QTest::addColumn<QString>("ranges");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    // What removeCellFromSelection() returns. In these cases it is true when a cell range is
    // erased or a block gains an exclusion, and false otherwise.
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("expected");

    QTest::newRow("main cell refused") << "c1.1* c2.2" << 1 << 1 << false << "c1.1* c2.2";
    QTest::newRow("cell not selected") << "c1.1* c2.2" << 3 << 3 << false << "c1.1* c2.2";
    QTest::newRow("cell range erased") << "c1.1* c2.2" << 2 << 2 << true << "c1.1*";
    // The result is false although the row has gained an exclusion, so a false result does not
    // mean that the list is unchanged.
    QTest::newRow("row range excludes the column") << "c0.0* r2.0" << 2 << 4 << false << "c0.0* r2.0/c4";
    // The row range starts at column 5 and never held (2, 4), so no exclusion is stored for it.
    QTest::newRow("row range before its start") << "c0.0* r2.5" << 2 << 4 << false << "c0.0* r2.5";
    QTest::newRow("already excluded from the row") << "c0.0* r2.0/c4" << 2 << 4 << false << "c0.0* r2.0/c4";
    // Both ranges hold (2, 4), so both need the exclusion. With only one changed, the cell would
    // still be selected through the other.
    QTest::newRow("row and column both exclude it") << "c0.0* r2.0 k0.4" << 2 << 4 << false << "c0.0* r2.0/c4 k0.4/r2";
    QTest::newRow("block excludes the cell") << "t0.0" << 3 << 4 << true << "t0.0/x3.4";
    // The exclusion of row 3 already takes out (3, 4), so no second entry for the cell is added.
    QTest::newRow("block with the row excluded") << "t0.0/r3" << 3 << 4 << false << "t0.0/r3";
    QTest::newRow("block with the cell excluded") << "t0.0/x3.4" << 3 << 4 << false << "t0.0/x3.4";
}

void TestSelection::removeCell()
{
    QFETCH(QString, ranges);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(bool, result);
    QFETCH(QString, expected);

    TableModel model(false);
    model.selection = parseRanges(ranges);
    QSignalSpy changed(&model, &TableModel::selectionChangedSignal);
    QCOMPARE(model.removeCellFromSelection(row, col), result);
    QCOMPARE(formatRanges(model.selection), expected);
    // Removal emits no selectionChangedSignal, even when the list has changed.
    QCOMPARE(changed.count(), 0);
    // The cell lookup follows the change.
    bool const held = std::any_of(model.selection.begin(), model.selection.end(),
                                  [&](Range const& r) { return rangeHolds(r, row, col); });
    QCOMPARE(model.isCellSelected(row, col), held);
}

// ---- Size -------------------------------------------------------------------------------

void TestSelection::selectionSize_data()
{
    QTest::addColumn<QString>("ranges");
    QTest::addColumn<QList<int>>("expected"); // cells, rows, cols, rect rows, rect cols

    // A filled rectangle is told by its sides alone: the cell count stays 0 and the last two
    // figures give 2 rows by 2 columns.
    QTest::newRow("2 x 2 block") << "c0.0 c0.1 c1.0 c1.1" << QList<int> {0, 0, 0, 2, 2};
    QTest::newRow("block given out of order") << "c1.1 c0.0 c1.0 c0.1" << QList<int> {0, 0, 0, 2, 2};
    // Three cells in a single row are told as a count of cells, while three in a single column,
    // further below, are told as a rectangle of 3 by 1.
    QTest::newRow("one row of cells") << "c0.0 c0.1 c0.2" << QList<int> {3, 0, 0, 0, 0};
    // Row 0 starts at column 1 and row 1 at column 0, so the cells form no rectangle and are
    // counted one by one: 2 + 3 = 5.
    QTest::newRow("ragged start") << "c0.1 c0.2 c1.0 c1.1 c1.2" << QList<int> {5, 0, 0, 0, 0};
    QTest::newRow("second row longer") << "c0.0 c0.1 c1.0 c1.1 c1.2" << QList<int> {5, 0, 0, 0, 0};
    QTest::newRow("second row shorter") << "c0.0 c0.1 c1.0" << QList<int> {3, 0, 0, 0, 0};
    // Rows 0 and 2 have equal columns but are not neighbours, so this is 4 cells and not a 2 x 2
    // rectangle.
    QTest::newRow("gap between rows") << "c0.0 c0.1 c2.0 c2.1" << QList<int> {4, 0, 0, 0, 0};
    QTest::newRow("one column of cells") << "c0.0 c1.0 c2.0" << QList<int> {0, 0, 0, 3, 1};
    QTest::newRow("rows and a column") << "r0.0 r1.0 k0.2" << QList<int> {0, 2, 1, 0, 0};
    // Beside whole rows the single cell is left out of the figures. With whole columns, in the
    // next case, it is the column that is left out and the cell that is told.
    QTest::newRow("rows and cells report rows") << "r0.0 c3.3" << QList<int> {0, 1, 0, 0, 0};
    QTest::newRow("columns and cells report cells") << "k0.1 c3.3" << QList<int> {1, 0, 0, 0, 0};
    QTest::newRow("columns alone") << "k0.1 k0.4" << QList<int> {0, 0, 2, 0, 0};
    QTest::newRow("block counts displayed cells") << "t0.0" << QList<int> {50, 0, 0, 0, 0};
    // From row 8 of 10 and column 3 of 5 two rows and two columns are left: 2 * 2 = 4.
    QTest::newRow("block from an offset") << "t8.3" << QList<int> {4, 0, 0, 0, 0};
}

void TestSelection::selectionSize()
{
    QFETCH(QString, ranges);
    QFETCH(QList<int>, expected);

    TableModel model(false);
    model.setMinNumTableRows(10);
    model.setMinNumTableCols(5);
    QCOMPARE(model.rowCount(), 10);
    QCOMPARE(model.columnCount(), 5);
    model.selection = parseRanges(ranges);
    const RangeSize size = model.getSelectionSize();
    // The cell count is wider than int and is narrowed here only to fit the list. The counts in
    // these rows are at most 50.
    QCOMPARE((QList<int> {int(size.num_cells), size.num_rows, size.num_cols, size.rect_rows, size.rect_cols}),
             expected);
}

// Select All on a table whose columns were turned into rows (100,001 x
// 100,001 after transposing 100,001 x 10 cells) reaches ten billion cells: the
// count is not cut to what 32 bits hold.
void TestSelection::selectionSizeBeyond32Bits()
{
    TableModel model(false);
    // 100,000 * 50,000 is 5,000,000,000, above the 4,294,967,295 that an unsigned 32-bit number
    // can hold.
    model.setMinNumTableRows(100'000);
    model.setMinNumTableCols(50'000);
    model.selection = parseRanges("t0.0");
    QCOMPARE(model.getSelectionSize().num_cells, 100'000LL * 50'000);
}

void TestSelection::numSelectedCellsIgnoresExclusions()
{
    TableModel model(false);
    model.setMinNumTableRows(3);
    model.setMinNumTableCols(52);
    model.selection = parseRanges("r1.0/c4/c7");
    // The row counts all 52 columns displayed, although columns 4 and 7 are excluded from it.
    QCOMPARE(model.numSelectedCells(), 52);
    model.selection = parseRanges("r1.0 k0.2 c0.0 t1.50");
    // Each range counts in full: the row 52, the column 3, the cell 1, and the block rows 1 and 2
    // by columns 50 and 51. Overlaps count twice, such as (1, 2) in both the row and the column,
    // so the sum is 60 and not the number of distinct cells.
    QCOMPARE(model.numSelectedCells(), 52 + 3 + 1 + 2 * 2);
}

// Lines that run to the end of a table count the lines displayed, the empty
// ones after the data included (at least fifty columns by default), in the
// selection's size as in the cells a step reaches: Select All on a table of
// 2 x 2 cells displayed as 50 x 50 is 2,500 cells, as many as typing a text
// into the selection writes.
void TestSelection::openExtentsCountTheDisplayedLines_data()
{
    QTest::addColumn<QString>("ranges");
    QTest::addColumn<QList<int>>("expected"); // cells, rows, cols, rect rows, rect cols
    QTest::addColumn<int>("counted");         // numSelectedCells

    QTest::newRow("whole table") << "t0.0" << QList<int> {10 * 5, 0, 0, 0, 0} << 10 * 5;
    QTest::newRow("from an offset") << "t1.1" << QList<int> {9 * 4, 0, 0, 0, 0} << 9 * 4;
    // The end row is set to 2 and the end column is the largest int, so the columns are cut to the
    // 5 displayed: rows 1 and 2 by 5 columns. With an end set the block is told as a rectangle,
    // while the open blocks above are told as a count of cells.
    QTest::newRow("block with a set end down") << "t1.0-2.2147483647" << QList<int> {0, 0, 0, 2, 5} << 2 * 5;
    // Column 7 lies past the 5 columns displayed, yet the cell counts as one more: 50 + 1 = 51.
    QTest::newRow("block and a cell in the buffer") << "t0.0 c8.7" << QList<int> {10 * 5 + 1, 0, 0, 0, 0} << 10 * 5 + 1;
    QTest::newRow("a row and a column") << "r1.0 k0.2" << QList<int> {0, 1, 1, 0, 0} << 5 + 10;
    // Both ends are included: rows 2 to 9 are 8, columns 1 to 4 are 4, and 8 * 4 = 32.
    QTest::newRow("set ends count displayed cells") << "t2.1-9.4" << QList<int> {0, 0, 0, 8, 4} << 32;
}

void TestSelection::openExtentsCountTheDisplayedLines()
{
    QFETCH(QString, ranges);
    QFETCH(QList<int>, expected);
    QFETCH(int, counted);

    TableModel model(false);
    model.setMinNumTableRows(10);
    model.setMinNumTableCols(5);
    // Data fills only 4 x 3 cells of a 10 x 5 display. The counts checked below differ for that
    // reason, so a size taken from the data would show up as wrong.
    fill(model, 4, 3);
    model.enforceTableSize();
    QCOMPARE(model.rowCountModel(), 4);
    QCOMPARE(model.columnCountModel(), 3);
    QCOMPARE(model.rowCount(), 10);
    QCOMPARE(model.columnCount(), 5);
    model.selection = parseRanges(ranges);
    QCOMPARE(model.numSelectedCells(), counted);
    const RangeSize size = model.getSelectionSize();
    QCOMPARE((QList<int> {int(size.num_cells), size.num_rows, size.num_cols, size.rect_rows, size.rect_cols}),
             expected);
}

// The display growing or shrinking changes what a row, a column or a block
// counts: the size is told again. Cells alone count the same whatever the
// display, and nothing is told for them.
void TestSelection::displayResizeTellsTheSize_data()
{
    QTest::addColumn<QString>("ranges");
    QTest::addColumn<qint64>("cells"); // told after the growth, -1: nothing told
    QTest::addColumn<int>("rows");     // told after the growth
    QTest::newRow("whole table") << "t0.0" << qint64(12 * 8) << 0;
    // The row still counts as one row after the growth, but the size is told all the same, because
    // the row now spans 8 columns instead of 5.
    QTest::newRow("whole row") << "r1.0" << qint64(0) << 1;
    QTest::newRow("cells") << "c0.0 c2.1" << qint64(-1) << 0;
}

void TestSelection::displayResizeTellsTheSize()
{
    QFETCH(QString, ranges);
    QFETCH(qint64, cells);
    QFETCH(int, rows);

    TableModel model(false);
    model.setMinNumTableRows(10);
    model.setMinNumTableCols(5);
    fill(model, 4, 3);
    model.enforceTableSize();
    model.selection = parseRanges(ranges);
    // Attached after the selection is in place and before the display grows, so it records only
    // what the growth tells.
    QSignalSpy told(&model, &TableModel::selectionSizeChangedSignal);
    model.setMinNumTableRows(12);
    model.setMinNumTableCols(8);
    model.enforceTableSize();
    QCOMPARE(model.rowCount(), 12);
    QCOMPARE(model.columnCount(), 8);
    if (cells < 0) {
        QCOMPARE(told.count(), 0);
        return;
    }
    QVERIFY(!told.isEmpty());
    // The growth comes in several steps, and each may tell a size. Only the last one has to agree
    // with the final display of 12 x 8.
    RangeSize const size = told.last().at(0).value<RangeSize>();
    QCOMPARE(size.num_cells, cells);
    QCOMPARE(size.num_rows, rows);
    QVERIFY(size == model.getSelectionSize());
}

void TestSelection::isMousePressed()
{
    TableModel model(false);
    QVERIFY(!model.isMousePressed());
    // The state is read from the pending corner alone. Row 0 is a real row, so the check must take
    // -1 as unset and not zero.
    access(model).pendingAnchorCorner() = Range(0, 3, RangeIndexType::MODEL);
    QVERIFY(model.isMousePressed());
    access(model).pendingAnchorCorner() = Range(-1, -1, RangeIndexType::MODEL);
    QVERIFY(!model.isMousePressed());
}

// ---- Cell lookup ---------------------------------------------------------------------------

void TestSelection::cellLookupMatchesRanges()
{
    // The fixed seed repeats the same sequence of numbers on every run. The order in which the
    // arguments of one call are worked out is left to the compiler, so the ranges themselves may
    // differ between compilers.
    std::mt19937 random(20261213);
    auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    for (int round = 0; round < 200; ++round) {
        TableModel model(false);
        RangeVector ranges;
        int const count = 1 + pick(12);
        for (int i = 0; i < count; ++i) {
            Range r(pick(12), pick(12), RangeIndexType::MODEL);
            int const kind = pick(10);
            // Kinds 0 to 6 leave the range a single cell, so about seven in ten are cells, and
            // rows, columns and blocks come up about once in ten each.
            if (kind == 7 || kind == 8) {
                r.type = kind == 7 ? RangeType::ROW : RangeType::COLUMN;
                for (int e = pick(3); e > 0; --e)
                    (kind == 7 ? r.excluded_cols : r.excluded_rows).push_back(pick(12));
            } else if (kind == 9) {
                r.type = RangeType::TABLE;
                for (int e = pick(4); e > 0; --e) {
                    // Form 0 excludes a whole row, form 1 a whole column and form 2 one cell, the
                    // three kinds of pair that rangeHolds() tells apart.
                    int const form = pick(3);
                    r.excluded_rows.push_back(form == 1 ? -1 : pick(12));
                    r.excluded_cols.push_back(form == 0 ? -1 : pick(12));
                }
            }
            ranges.push_back(r);
        }
        // Cells also as runs, the way a drag produces them.
        int const top = pick(10);
        int const left = pick(10);
        for (int r = top; r < top + 3; ++r) {
            for (int c = left; c < left + 2; ++c)
                ranges.push_back(Range(r, c, RangeIndexType::MODEL));
        }
        // The list is assigned past the setters, so the lookup has to be refreshed by hand before
        // it is asked.
        model.selection = ranges;
        model.refreshSelectionLookup();
        for (int row = 0; row < 16; ++row) {
            for (int col = 0; col < 16; ++col) {
                bool const expected = std::any_of(model.selection.begin(), model.selection.end(),
                                                  [&](Range const& r) { return rangeHolds(r, row, col); });
                if (model.isCellSelected(row, col) != expected)
                    QFAIL(qPrintable(QStringLiteral("round %1, cell (%2, %3) of %4")
                                         .arg(round)
                                         .arg(row)
                                         .arg(col)
                                         .arg(formatRanges(model.selection))));
            }
        }
    }
}

void TestSelection::cellLookupFollowsReplacedSelection()
{
    TableModel model(false);
    RangeVector list = parseRanges("c1.1*");
    model.setSelection(list, true);
    QVERIFY(model.isCellSelected(1, 1));
    // Replaced wholesale without a setter: a list of another length is noticed.
    model.selection = parseRanges("c2.2 c3.3");
    QVERIFY(!model.isCellSelected(1, 1));
    QVERIFY(model.isCellSelected(3, 3));
}

// A selection worked out ahead (as a step does beside the window) and then
// installed gives what the list's setter gives: the same ranges in the same
// order, main cell, size told, cells answered and signals.
void TestSelection::preparedSelectionMatchesTheSetter()
{
    std::mt19937 random(20261217);
    auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    for (int round = 0; round < 300; ++round) {
        RangeVector ranges;
        // May be 0, which leaves only the run of cells added below.
        int const count = pick(14);
        for (int i = 0; i < count; ++i) {
            Range r(pick(12), pick(12), RangeIndexType::MODEL);
            int const kind = pick(10);
            if (kind == 7 || kind == 8) {
                r.type = kind == 7 ? RangeType::ROW : RangeType::COLUMN;
                // The offset is filled in whether or not the range gets the mark below. A marked
                // line without one would make the setter throw.
                r.main_cell_index = pick(3);
                if (pick(2) == 0)
                    (kind == 7 ? r.end_col : r.end_row) = (kind == 7 ? r.col : r.row) + pick(4);
                for (int e = pick(3); e > 0; --e)
                    (kind == 7 ? r.excluded_cols : r.excluded_rows).push_back(pick(12));
            } else if (kind == 9) {
                r.type = RangeType::TABLE;
                r.main_cell_row = pick(2);
                r.main_cell_col = pick(2);
                if (pick(2) == 0) {
                    r.end_row = r.row + pick(4);
                    r.end_col = r.col + pick(4);
                }
                for (int e = pick(3); e > 0; --e) {
                    int const form = pick(3);
                    r.excluded_rows.push_back(form == 1 ? -1 : pick(12));
                    r.excluded_cols.push_back(form == 0 ? -1 : pick(12));
                }
            }
            r.has_main_cell = pick(5) == 0;
            ranges.push_back(r);
        }
        // Cells as runs too, and a run repeated, the way a drag gives them.
        int const top = pick(10);
        for (int r = top; r < top + 3; ++r)
            ranges.push_back(Range(r, 3, RangeIndexType::MODEL));
        // In half the rounds the first cell of the run comes twice, so dropping duplicates is
        // compared as well.
        if (pick(2) == 0)
            ranges.push_back(Range(top, 3, RangeIndexType::MODEL));
        RangeVector const list = ranges;

        // Both models go through the same steps up to the selection compared, so a difference
        // afterwards can only come from the two ways of setting it.
        TableModel set(false);
        TableModel installed(false);
        set.insertRows(0, 14);
        set.insertColumns(0, 14);
        installed.insertRows(0, 14);
        installed.insertColumns(0, 14);
        RangeVector earlier = parseRanges("c5.6* c7.7");
        set.setSelection(earlier, true);
        installed.setSelection(earlier, true);
        // Attached after the earlier selection is set, so that only the selection under test is
        // counted.
        QSignalSpy set_sizes(&set, &TableModel::selectionSizeChangedSignal);
        QSignalSpy set_changes(&set, &TableModel::selectionChangedSignal);
        QSignalSpy installed_sizes(&installed, &TableModel::selectionSizeChangedSignal);
        QSignalSpy installed_changes(&installed, &TableModel::selectionChangedSignal);

        set.setSelection(RangeVector(list), true);
        // Preparing takes the current main cell as an argument and changes nothing shown.
        // Installing then puts the result in place.
        installed.installSelection(installed.prepareSelection(RangeVector(list), installed.mainCell), true);

        const QString what = QStringLiteral("round %1: %2").arg(round).arg(formatRanges(list));
        QVERIFY2(formatRanges(installed.selection) == formatRanges(set.selection), qPrintable(what));
        QVERIFY2(installed.mainCell.row == set.mainCell.row && installed.mainCell.col == set.mainCell.col,
                 qPrintable(what));
        QCOMPARE(installed_changes.count(), set_changes.count());
        // Exactly one size is told on installing, and it is compared with the first that the
        // setter told.
        QCOMPARE(installed_sizes.count(), 1);
        QVERIFY2(installed_sizes.at(0).at(0).value<RangeSize>() == set_sizes.at(0).at(0).value<RangeSize>(),
                 qPrintable(what));
        for (int row = 0; row < 16; ++row) {
            for (int col = 0; col < 16; ++col) {
                if (installed.isCellSelected(row, col) != set.isCellSelected(row, col))
                    QFAIL(qPrintable(what + QStringLiteral(", cell (%1, %2)").arg(row).arg(col)));
            }
        }
    }
}

// A new selection that the system refuses memory while it is put in order
// leaves the old selection, its main cell and the cells it holds as they
// were.
void TestSelection::selectionRefusedBySystemKeepsTheOldOne()
{
    if (!AddressSpaceLimit::supported())
        QSKIP("the sanitizers cannot run under an address-space limit");
    TableModel model(false);
    model.setMinNumTableRows(600);
    model.setMinNumTableCols(500);
    RangeVector old = parseRanges(QStringLiteral("t2.2-4.4*1.1 c9.9"));
    model.setSelection(old, true);
    const QString before = formatRanges(model.selection);
    Range const main_cell = model.mainCell;
    // So many single cells, from the last to the first, that putting them in
    // order takes megabytes beside them: more than the limit lets the
    // process map, and more than the room freed within its heap.
    RangeVector many;
    // 600 * 500 = 300,000 ranges in descending order, so none of the work of ordering them falls
    // away.
    for (int row = 599; row >= 0; --row) {
        for (int col = 499; col >= 0; --col)
            many.emplace_back(row, col, RangeIndexType::MODEL);
    }
    // The mark goes to (599, 499), far from the old main cell (3, 3), so a main cell taken over
    // too early would be noticed below.
    many.front().has_main_cell = true;

    bool threw = false;
    {
        // A very large pretended figure keeps MemoryGuard from refusing first, so that the refusal
        // comes from the system as std::bad_alloc.
        MemoryGuard::setAvailableBytesForTesting(std::int64_t(1) << 50);
        AddressSpaceLimit limit(std::int64_t(64) << 10);
        // Without a working limit the allocation would succeed and the test would show nothing
        // about a refusal.
        QVERIFY(limit.active());
        try {
            model.setSelection(std::move(many), true);
        } catch (std::bad_alloc const&) {
            threw = true;
        }
        // The limit is lifted and the guard's figure reset before anything is checked, because the
        // checks and formatRanges() need memory themselves.
        limit.lift();
        MemoryGuard::setAvailableBytesForTesting(-1);
    }
    QVERIFY(threw);
    QCOMPARE(formatRanges(model.selection), before);
    QCOMPARE(model.mainCell.row, main_cell.row);
    QCOMPARE(model.mainCell.col, main_cell.col);
    // (3, 3) lies in the old block from (2, 2) to (4, 4), while (0, 0) is only in the new list.
    // Together they show that the lookup still answers for the old selection.
    QVERIFY(model.isCellSelected(3, 3));
    QVERIFY(!model.isCellSelected(0, 0));
}

// The moc output is included after this line because the Q_OBJECT class is defined in a source
// file and not in a header.
QTEST_MAIN(TestSelection)
#include "tst_selection.moc"
