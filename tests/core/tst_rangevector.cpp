/*
 * Exercises RangeVector, a list of ranges with last_row and last_col beside it, and the Utilities
 * functions that sort, invert, filter and group lists of int. cellsAtRows builds a list whose
 * columns record the original positions, and rowsOf and colsOf reduce a list to plain numbers, so
 * tests can follow a reorder. Several methods sort the list or an input as a side effect, and the
 * tests pin that too. At the end, RangeSender and RangeReceiver pass ranges through queued
 * signals, which needs both types to be registered by name.
 */
#include <QtTest/QtTest>

#include <climits>
#include <random>

#include "rangemakers.h"
#include "rangevector.h"

using IntList = std::vector<int>;
using PairList = std::vector<std::pair<int, int>>;

namespace {

// The column of a cell is its position in the input: {5, -7} becomes the cells 5, 0 and -7, 1.
// After a reorder, colsOf shows where the ranges came from.
RangeVector cellsAtRows(IntList const& rows)
{
    RangeVector list;
    for (std::size_t i = 0; i < rows.size(); ++i)
        list.push_back(cell(rows[i], int(i)));
    return list;
}

// Comparing plain rows shows lost, added and reordered entries at once, without relying on ==,
// which skips several fields.
IntList rowsOf(RangeVector const& list)
{
    IntList rows;
    for (Range const& r : list)
        rows.push_back(r.row);
    return rows;
}

IntList colsOf(RangeVector const& list)
{
    IntList cols;
    for (Range const& r : list)
        cols.push_back(r.col);
    return cols;
}

// Both ends are included: 3 and 6 give 3, 4, 5, 6, and a last below first gives an empty list.
// last must be less than INT_MAX, or the counter overflows.
IntList iota(int first, int last)
{
    IntList list;
    for (int i = first; i <= last; ++i)
        list.push_back(i);
    return list;
}

} // namespace

// Sends ranges the way the table model and views do: by signature-string
// signals over queued connections.
class RangeSender : public QObject {
    Q_OBJECT
signals:
    // String-based connections match the signature as text, so the parameter types must be written
    // with the same bare names here, in the slots and in SIGNAL and SLOT.
    void rangeSignal(Range range);
    void rangeVectorSignal(RangeVector ranges);
};

// Keeps the latest range and list that arrived. range starts out INVALID, which lets a test see
// that nothing has been delivered yet.
class RangeReceiver : public QObject {
    Q_OBJECT
public slots:
    void onRange(Range r) { range = r; }
    void onRangeVector(RangeVector r) { ranges = r; }

public:
    Range range;
    RangeVector ranges;
};

class TestRangeVector : public QObject {
    Q_OBJECT

private slots:
    void numCells()
    {
        Range row = rowRange(0);
        Range filled_row = rowRange(1);
        filled_row.prev_values = {1, 2, 3};
        // Write stores do not count: only what the table model read back does.
        filled_row.values = {1, 2, 3, 4, 5};
        Range column = colRange(0);
        column.prev_values = {1, 2};
        Range table = block(0, 0);
        // The last inner row holds one value, but the table still counts as three full rows of
        // four.
        table.prev_values_2d = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9}};
        RangeVector list {cell(0, 0), row, filled_row, column, table, Range(), block(4, 4)};
        QCOMPARE(RangeVector {row}.numCells(), 0);
        // In list order: the cell counts 1, the unfilled row 0, the filled row 3, the column 2,
        // the table 12, and the INVALID range and the unfilled block 0, which makes 18.
        QCOMPARE(list.numCells(), 1 + 0 + 3 + 2 + 3 * 4 + 0 + 0);
        QCOMPARE(RangeVector().numCells(), 0);
    }

    void bounds_data()
    {
        QTest::addColumn<RangeVector>("list");
        QTest::addColumn<int>("min_row");
        QTest::addColumn<int>("min_col");
        QTest::addColumn<int>("max_row");
        QTest::addColumn<int>("max_col");
        // For an empty list the minimum is above the maximum, so a loop from minRow to maxRow runs
        // zero times.
        QTest::newRow("empty") << RangeVector() << INT_MAX << INT_MAX << 0 << 0;
        // Negative coordinates do not lower the minimum below 0, nor does the maximum drop below
        // 0.
        QTest::newRow("one negative") << RangeVector {invalidAt(-3, -2)} << 0 << 0 << 0 << 0;
        // Starting positions count, not ends. The rows are 4, 2 and 6 and the columns 9, 5 and 7,
        // which gives 2 to 6 and 5 to 9; an open end would otherwise push the maximum to INT_MAX.
        QTest::newRow("mixed") << RangeVector {cell(4, 9), rowRange(2, 5), colRange(7, 6)} << 2 << 5 << 6 << 9;
        QTest::newRow("negative lowest") << RangeVector {cell(-1, 3), cell(8, 2)} << 0 << 2 << 8 << 3;
    }
    void bounds()
    {
        QFETCH(RangeVector, list);
        QFETCH(int, min_row);
        QFETCH(int, min_col);
        QFETCH(int, max_row);
        QFETCH(int, max_col);
        QCOMPARE(list.minRow(), min_row);
        QCOMPARE(list.minCol(), min_col);
        QCOMPARE(list.maxRow(), max_row);
        QCOMPARE(list.maxCol(), max_col);
    }

    void typeQueries_data()
    {
        QTest::addColumn<RangeVector>("list");
        QTest::addColumn<bool>("table");
        QTest::addColumn<bool>("row");
        QTest::addColumn<bool>("column");
        QTest::newRow("empty") << RangeVector() << false << false << false;
        QTest::newRow("cells") << RangeVector {cell(0, 0), Range()} << false << false << false;
        // A table sets its own flag and not those for rows and columns, although it covers both.
        QTest::newRow("table") << RangeVector {cell(0, 0), block(0, 0)} << true << false << false;
        QTest::newRow("row") << RangeVector {rowRange(1)} << false << true << false;
        QTest::newRow("column and row") << RangeVector {colRange(1), rowRange(3)} << false << true << true;
    }
    void typeQueries()
    {
        QFETCH(RangeVector, list);
        QFETCH(bool, table);
        QFETCH(bool, row);
        QFETCH(bool, column);
        QCOMPARE(list.hasTableCell(), table);
        QCOMPARE(list.hasRowCell(), row);
        QCOMPARE(list.hasColCell(), column);
    }

    void containsRange_data()
    {
        QTest::addColumn<RangeVector>("list");
        QTest::addColumn<Range>("range");
        QTest::addColumn<bool>("contains");
        QTest::newRow("empty") << RangeVector() << cell(0, 0) << false;
        // One range that holds it is enough, wherever it stands in the list: row 3 is open-ended
        // and so includes column 7.
        QTest::newRow("second holds it") << RangeVector {cell(0, 0), rowRange(3)} << cell(3, 7) << true;
        QTest::newRow("none holds it") << RangeVector {cell(0, 0), rowRange(3)} << cell(4, 7) << false;
        QTest::newRow("whole table") << RangeVector {block(0, 0)} << colRange(0) << true;
    }
    void containsRange()
    {
        QFETCH(RangeVector, list);
        QFETCH(Range, range);
        QFETCH(bool, contains);
        QCOMPARE(list.containsRange(range), contains);
    }

    void moveRelative_data()
    {
        QTest::addColumn<RangeVector>("list");
        QTest::addColumn<int>("d_row");
        QTest::addColumn<int>("d_col");
        QTest::addColumn<bool>("remove_invalid");
        QTest::addColumn<IntList>("rows");
        QTest::addColumn<IntList>("cols");
        // Row 1 - 2 is outside, so that cell goes. The survivor has row 3 and column 1, which
        // shows that it is the second one.
        QTest::newRow("cell moved out is erased")
            << cellsAtRows({1, 5}) << -2 << 0 << true << IntList {3} << IntList {1};
        QTest::newRow("cell clamped") << cellsAtRows({1, 5}) << -2 << 0 << false << IntList {0, 3} << IntList {0, 1};
        // A range that was INVALID before the move is erased as well. The cell goes from 2, 2 to
        // 3, 3 and the row range from 0, 0 to 1, 1.
        QTest::newRow("already invalid is erased") << RangeVector {invalidAt(3, 3), cell(2, 2), rowRange(0)} << 1 << 1
                                                   << true << IntList {3, 1} << IntList {3, 1};
        // Without the flag the INVALID range stays in the list and does not move; the cell arrives
        // at the same 3, 3.
        QTest::newRow("invalid kept without flag")
            << RangeVector {invalidAt(3, 3), cell(2, 2)} << 1 << 1 << false << IntList {3, 3} << IntList {3, 3};
        // Row and column ranges are clamped instead of erased, even with the flag: the row goes to
        // 0, 0, and column 2 from row 4 becomes column 0 from row 1.
        QTest::newRow("rows clamp and stay")
            << RangeVector {rowRange(1), colRange(2, 4)} << -3 << -3 << true << IntList {0, 1} << IntList {0, 0};
        QTest::newRow("order kept") << cellsAtRows({0, 9, 1, 7}) << 0 << 1 << true << IntList {0, 9, 1, 7}
                                    << IntList {1, 2, 3, 4};
    }
    void moveRelative()
    {
        QFETCH(RangeVector, list);
        QFETCH(int, d_row);
        QFETCH(int, d_col);
        QFETCH(bool, remove_invalid);
        QFETCH(IntList, rows);
        QFETCH(IntList, cols);
        // Distinct values show that moving the ranges leaves these two fields alone.
        list.last_row = 12;
        list.last_col = 34;
        list.moveRelative(d_row, d_col, remove_invalid);
        QCOMPARE(rowsOf(list), rows);
        QCOMPARE(colsOf(list), cols);
        QCOMPARE(list.last_row, 12);
        QCOMPARE(list.last_col, 34);
    }

    void transposeRange_data()
    {
        QTest::addColumn<Range>("range");
        QTest::addColumn<RangeType>("type");
        QTest::addColumn<RangeIndexType>("index_type");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<bool>("has_main_cell");
        QTest::addColumn<int>("main_cell_index");
        QTest::addColumn<int>("main_cell_row");
        QTest::addColumn<int>("main_cell_col");

        Range main_cell(3, 8, RangeIndexType::RAW);
        main_cell.has_main_cell = true;
        main_cell.value = "x";
        // Row and column swap, 3, 8 becoming 8, 3. The index type becomes MODEL whatever it was
        // before, RAW here.
        QTest::newRow("cell") << main_cell << RangeType::CELL << RangeIndexType::MODEL << 8 << 3 << true << -1 << -1
                              << -1;

        Range row = rowRange(7, 0, 20);
        row.has_main_cell = true;
        row.main_cell_index = 2;
        row.excluded_cols = {4};
        row.values = {1, 2};
        // Row 7 becomes column 7. main_cell_index is carried over unchanged, since a position
        // along the row is the same position along the column.
        QTest::newRow("row") << row << RangeType::COLUMN << RangeIndexType::MODEL << 0 << 7 << true << 2 << -1 << -1;

        // The column's first row becomes the row's first column.
        Range column = colRange(4, 6);
        column.end_row = 12;
        column.main_cell_index = 9;
        // main_cell_index 9 is carried over even though has_main_cell is false.
        QTest::newRow("column") << column << RangeType::ROW << RangeIndexType::MODEL << 4 << 6 << false << 9 << -1
                                << -1;

        Range table = block(2, 5, 9, 9);
        table.index_type = RangeIndexType::USER;
        table.has_main_cell = true;
        table.main_cell_row = 3;
        table.main_cell_col = 6;
        table.values_2d = {{1}};
        // Start and main cell swap separately: 2, 5 becomes 5, 2, and main cell 3, 6 becomes 6, 3.
        QTest::newRow("table") << table << RangeType::TABLE << RangeIndexType::MODEL << 5 << 2 << true << -1 << 6 << 3;

        Range invalid = invalidAt(4, 5);
        invalid.index_type = RangeIndexType::RAW;
        invalid.has_main_cell = true;
        // An INVALID range comes back as a default one: position, index type and main cell flag
        // are all dropped.
        QTest::newRow("invalid") << invalid << RangeType::INVALID << RangeIndexType::NONE << 0 << 0 << false << -1 << -1
                                 << -1;
    }
    void transposeRange()
    {
        QFETCH(Range, range);
        QFETCH(RangeType, type);
        QFETCH(RangeIndexType, index_type);
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(bool, has_main_cell);
        QFETCH(int, main_cell_index);
        QFETCH(int, main_cell_row);
        QFETCH(int, main_cell_col);
        const Range result = RangeVector::transposeRange(range);
        QCOMPARE(result.type, type);
        QCOMPARE(result.index_type, index_type);
        QCOMPARE(result.row, row);
        QCOMPARE(result.col, col);
        QCOMPARE(result.has_main_cell, has_main_cell);
        QCOMPARE(result.main_cell_index, main_cell_index);
        QCOMPARE(result.main_cell_row, main_cell_row);
        QCOMPARE(result.main_cell_col, main_cell_col);
        // The extents swap with the axes.
        QCOMPARE(result.end_row, range.type == RangeType::INVALID ? INT_MAX : range.end_col);
        QCOMPARE(result.end_col, range.type == RangeType::INVALID ? INT_MAX : range.end_row);
        // Values and exclusions are left behind, so a caller that needs them after transposing has
        // to carry them over itself.
        QVERIFY(result.value.isNull() && result.values.empty() && result.values_2d.empty());
        QVERIFY(result.excluded_rows.empty() && result.excluded_cols.empty());
    }

    void findLowestRowStartIndex_data()
    {
        QTest::addColumn<IntList>("rows");
        QTest::addColumn<int>("result");
        QTest::addColumn<IntList>("sorted");
        // The lowest row is returned when the list has both negative and non-negative rows, here
        // -4.
        QTest::newRow("some negative") << IntList {3, -2, 0, -4} << -4 << IntList {-4, -2, 0, 3};
        // Without a non-negative row the result is -1, not the lowest row -4. The list gets sorted
        // all the same.
        QTest::newRow("only negative") << IntList {-2, -4} << -1 << IntList {-4, -2};
        QTest::newRow("none negative") << IntList {3, 0} << -1 << IntList {0, 3};
        QTest::newRow("one negative") << IntList {5, -7} << -7 << IntList {-7, 5};
        QTest::newRow("empty") << IntList {} << -1 << IntList {};
    }
    void findLowestRowStartIndex()
    {
        QFETCH(IntList, rows);
        QFETCH(int, result);
        QFETCH(IntList, sorted);
        RangeVector list = cellsAtRows(rows);
        // The call sorts the list in place, so positions remembered from before it no longer
        // apply.
        QCOMPARE(list.findLowestRowStartIndex(), result);
        QCOMPARE(rowsOf(list), sorted);

        // The column search behaves alike on the transposed list.
        RangeVector transposed;
        for (Range r : cellsAtRows(rows))
            transposed.push_back(RangeVector::transposeRange(r));
        // Transposing turned the rows into columns, so the same result and order are expected from
        // the column search.
        QCOMPARE(transposed.findLowestColStartIndex(), result);
        QCOMPARE(colsOf(transposed), sorted);
    }

    void findLowestRowStartIndexIsStable()
    {
        // Columns record the original position of each range.
        RangeVector list = cellsAtRows({2, -3, 2, -3, 0, 2});
        QCOMPARE(list.findLowestRowStartIndex(), -3);
        // Equal rows keep their original order: the two at -3 came from positions 1 and 3, the
        // three at 2 from 0, 2 and 5. An unstable sort could swap them.
        QCOMPARE(colsOf(list), (IntList {1, 3, 4, 0, 2, 5}));

        RangeVector other = cellsAtRows({2, -3, 2, -3});
        // The result is empty for this list, but the call still sorts it, and does so stably, as
        // the next check shows.
        QVERIFY(other.findUnselectedRowsAboveRowStartIndex().empty());
        QCOMPARE(colsOf(other), (IntList {1, 3, 0, 2}));
    }

    void sanitize()
    {
        // The fixed seed makes a run repeatable. Standard libraries may map the numbers to
        // coordinates differently, which does no harm, because the checks below hold for whatever
        // list comes out.
        std::mt19937 random(7);
        // Nine possible values for 200 ranges guarantee repeated columns, so a sort that merged or
        // dropped equals would show.
        std::uniform_int_distribution<int> coordinate(-2, 6);
        RangeVector list;
        for (int i = 0; i < 200; ++i)
            list.push_back(i % 3 == 0 ? rowRange(coordinate(random), coordinate(random))
                                      : cell(coordinate(random), coordinate(random)));
        RangeVector sorted = list;
        sorted.sanitize();

        QCOMPARE(sorted.size(), list.size());
        // The comparator is strict, so neighbours in the same column pass in either order.
        QVERIFY(std::is_sorted(sorted.begin(), sorted.end(), sortRangeColAscending));
        // Nothing lost or merged: the same ranges, field for field, in another
        // order. The order inside one column is not part of the contract.
        auto key = [](Range const& r) { return std::tuple(r.col, r.row, int(r.type), r.end_col); };
        std::vector<std::tuple<int, int, int, int>> before, after;
        for (Range const& r : list)
            before.push_back(key(r));
        for (Range const& r : sorted)
            after.push_back(key(r));
        // Sorting both key lists removes the order from the comparison, leaving whether the same
        // ranges are present.
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        QCOMPARE(after, before);

        // A lone table keeps its extents; its end row is still 6 and not reset to the open end.
        RangeVector single_table {block(5, 5, 6, 6)};
        single_table.sanitize();
        QCOMPARE(single_table.size(), std::size_t(1));
        QCOMPARE(single_table.front().end_row, 6);

        // A table among other ranges is sorted by its start column 5 and does not replace them.
        RangeVector with_table {block(5, 5), cell(0, 9), cell(1, 1)};
        with_table.sanitize();
        QCOMPARE(colsOf(with_table), (IntList {1, 5, 9}));
    }

    void colsInRow_data()
    {
        QTest::addColumn<RangeVector>("list");
        QTest::addColumn<int>("last_col");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("sort_first");
        QTest::addColumn<IntList>("cols");
        // With neither an end on the row nor a last column on the list, the columns stop at 1000,
        // so an open row does not run to INT_MAX.
        QTest::newRow("open row, no last column") << RangeVector {rowRange(2, 3)} << -1 << 2 << false << iota(3, 1000);
        QTest::newRow("open row, last column") << RangeVector {rowRange(2, 3)} << 6 << 2 << false << iota(3, 6);
        // The row's own end 5 counts, not the list's 60.
        QTest::newRow("closed row") << RangeVector {rowRange(2, 3, 5)} << 60 << 2 << false << iota(3, 5);
        QTest::newRow("end before start") << RangeVector {rowRange(2, 3, 1)} << -1 << 2 << false << IntList {};
        QTest::newRow("cells and column")
            << RangeVector {cell(2, 7), colRange(4, 2), cell(2, 1)} << -1 << 2 << false << IntList {7, 4, 1};
        // The scan ends at the first range that starts below the wanted row, so the cell at 2, 1
        // behind row 3 is missed. Callers need a list ordered by row or must ask for sorting.
        QTest::newRow("stops at first later row")
            << RangeVector {cell(2, 7), cell(3, 0), cell(2, 1)} << -1 << 2 << false << IntList {7};
        // Sorting first brings both cells of row 2 ahead of row 3 and gives their columns in
        // ascending order.
        QTest::newRow("sorted first") << RangeVector {cell(2, 7), cell(3, 0), cell(2, 1)} << -1 << 2 << true
                                      << IntList {1, 7};
        // A range at a negative row counts for row 2 too: the cell gives column 3 and the block
        // its columns 5 to 6.
        QTest::newRow("negative row counts")
            << RangeVector {cell(-1, 3), block(-2, 5, 9, 6)} << -1 << 2 << false << IntList {3, 5, 6};
        // Column 4 appears twice, once from the cell and once from the row range, so callers that
        // need a set must remove duplicates.
        QTest::newRow("duplicates kept, invalid ignored")
            << RangeVector {cell(2, 4), invalidAt(2, 9), rowRange(2, 3, 4)} << -1 << 2 << false << IntList {4, 3, 4};
    }
    void colsInRow()
    {
        QFETCH(RangeVector, list);
        QFETCH(int, last_col);
        QFETCH(int, row);
        QFETCH(bool, sort_first);
        QFETCH(IntList, cols);
        list.last_col = last_col;
        // The marker shows that columns are appended: it must still come first afterwards, so a
        // caller reusing a list has to clear it.
        IntList out {-99};
        list.colsInRow(out, row, sort_first);
        cols.insert(cols.begin(), -99);
        QCOMPARE(out, cols);
    }

    void orderedSets()
    {
        RangeVector list {cell(4, 1), cell(2, 3), cell(4, 8), colRange(6), rowRange(5, 2), Range(), block(9, 9)};
        // Unlike colsInRow, these methods replace the output when there is something to order, so
        // 100 must be gone.
        IntList rows {100};
        list.getOrderedSetOfRowsRaw(rows);
        QCOMPARE(rows, (IntList {-1, 0, 2, 4, 5}));
        IntList cols;
        list.getOrderedSetOfColsRaw(cols);
        QCOMPARE(cols, (IntList {-1, 0, 1, 3, 6, 8}));

        RangeVector only_cells {cell(4, 0), cell(2, 0), cell(4, 0), colRange(1)};
        only_cells.getOrderedSetOfRowsRaw(rows);
        // The column range adds -1 to the rows instead of its own start row 0, and the duplicate 4
        // appears once.
        QCOMPARE(rows, (IntList {-1, 2, 4}));

        // Nothing to order leaves the output as it was.
        IntList stale {7, 8};
        // A caller whose list may be empty has to clear the output first, or it reads the old
        // contents.
        RangeVector().getOrderedSetOfRowsRaw(stale);
        QCOMPARE(stale, (IntList {7, 8}));
    }

    void getOrderedSet_data()
    {
        QTest::addColumn<IntList>("in");
        QTest::addColumn<IntList>("out_before");
        QTest::addColumn<IntList>("out");
        // The output shrinks from six entries to three, so no old nines may remain behind the
        // result.
        QTest::newRow("duplicates") << IntList {5, 1, 5, -2, 1} << IntList {9, 9, 9, 9, 9, 9} << IntList {-2, 1, 5};
        QTest::newRow("single") << IntList {3} << IntList {} << IntList {3};
        QTest::newRow("empty input keeps output") << IntList {} << IntList {4, 2} << IntList {4, 2};
    }
    void getOrderedSet()
    {
        QFETCH(IntList, in);
        QFETCH(IntList, out_before);
        QFETCH(IntList, out);
        IntList input = in;
        IntList output = out_before;
        Utilities::getOrderedSet(output, input);
        QCOMPARE(output, out);
        // The input is sorted in place but keeps its duplicates: 5, 1, 5, -2, 1 becomes -2, 1, 1,
        // 5, 5.
        std::sort(in.begin(), in.end());
        QCOMPARE(input, in);

        // The same list as input and output.
        IntList both = in;
        RangeVector::getOrderedSet(both, both);
        // With an empty shared list there is no earlier output to keep, so the expected result is
        // empty rather than the out column's 4, 2.
        QCOMPARE(both, in.empty() ? IntList {} : out);
    }

    void invertSortIndexesVector_data()
    {
        QTest::addColumn<IntList>("order");
        QTest::addColumn<IntList>("inverse");
        // The inverse puts i at position order[i]: order[0] is 2, so inverse[2] is 0, and so on to
        // 1, 2, 0.
        QTest::newRow("permutation") << IntList {2, 0, 1} << IntList {1, 2, 0};
        QTest::newRow("identity") << IntList {0, 1, 2, 3} << IntList {0, 1, 2, 3};
        QTest::newRow("empty") << IntList {} << IntList {};
        // Not a permutation: an argsort, equal values in index order.
        QTest::newRow("values") << IntList {30, 10, 20, 10} << IntList {1, 3, 2, 0};
        // Reading the input as values to sort keeps odd input harmless: 0, 1 and 5 stand at
        // positions 0, 2 and 1, which is the result, and 5 is not used as an index.
        QTest::newRow("out of range") << IntList {0, 5, 1} << IntList {0, 2, 1};
        QTest::newRow("repeated index") << IntList {1, 1, 0} << IntList {2, 0, 1};
        QTest::newRow("negative") << IntList {1, -1, 0} << IntList {1, 2, 0};
    }
    void invertSortIndexesVector()
    {
        QFETCH(IntList, order);
        QFETCH(IntList, inverse);
        // Seven old entries show that the result is resized to the length of the order.
        IntList result {42, 42, 42, 42, 42, 42, 42};
        Utilities::invertSortIndexesVector(order, result);
        QCOMPARE(result, inverse);
    }

    void sortAndUnsortRangeVector()
    {
        IntList order {2, 0, 1};
        RangeVector list {cell(0, 0), cell(5, 1), rowRange(2), colRange(1, -1)};

        RangeVector sorted = list;
        Utilities::sortRangeVectorRows(order, sorted);
        // Sorting replaces row r with order[r]: 0 becomes 2 and 2 becomes 1. Rows 5 and -1 have no
        // entry in the order and stay as they are.
        QCOMPARE(rowsOf(sorted), (IntList {2, 5, 1, -1}));
        QCOMPARE(colsOf(sorted), colsOf(list));

        RangeVector unsorted = list;
        Utilities::unsortRangeVectorRows(order, unsorted);
        // Unsorting looks up the inverse 1, 2, 0, so 0 becomes 1 and 2 becomes 0.
        QCOMPARE(rowsOf(unsorted), (IntList {1, 5, 0, -1}));

        Utilities::unsortRangeVectorRows(order, sorted);
        // Undoing the sort restores the original rows, including those that had no entry.
        QCOMPARE(rowsOf(sorted), rowsOf(list));

        RangeVector cols = list;
        Utilities::sortRangeVectorCols(order, cols);
        // Range types make no difference: the row range's start column 0 is mapped to 2 just like
        // the cell's.
        QCOMPARE(colsOf(cols), (IntList {2, 0, 2, 0}));
        QCOMPARE(rowsOf(cols), rowsOf(list));
        Utilities::unsortRangeVectorCols(order, cols);
        QCOMPARE(colsOf(cols), colsOf(list));
    }

    void removeItemsInVec2FromVec1_data()
    {
        QTest::addColumn<IntList>("vec1");
        QTest::addColumn<IntList>("vec2");
        QTest::addColumn<IntList>("result");
        QTest::newRow("repeated item") << IntList {3, 1, 3, 2} << IntList {3} << IntList {1, 2};
        // Survivors keep their order, both 4s go, and it does not matter that the second list
        // repeats 4 or names an absent 8.
        QTest::newRow("order kept") << IntList {9, 4, 7, 1, 4, 0} << IntList {0, 4, 4, 8} << IntList {9, 7, 1};
        QTest::newRow("nothing to remove") << IntList {5, 6} << IntList {} << IntList {5, 6};
        QTest::newRow("all removed") << IntList {5, 6, 5} << IntList {6, 5} << IntList {};
        QTest::newRow("empty") << IntList {} << IntList {1} << IntList {};
        // The extremes would trip code that subtracts values or uses them as offsets.
        QTest::newRow("extremes") << IntList {INT_MIN, 0, INT_MAX} << IntList {INT_MAX, INT_MIN} << IntList {0};
    }
    void removeItemsInVec2FromVec1()
    {
        QFETCH(IntList, vec1);
        QFETCH(IntList, vec2);
        QFETCH(IntList, result);
        Utilities::removeItemsInVec2FromVec1(vec1, vec2);
        QCOMPARE(vec1, result);
    }

    void getBlockPairs_data()
    {
        QTest::addColumn<IntList>("indexes");
        QTest::addColumn<PairList>("blocks");
        QTest::newRow("runs") << IntList {1, 2, 3, 5, 7, 8} << PairList {{1, 3}, {5, 5}, {7, 8}};
        QTest::newRow("empty") << IntList {} << PairList {};
        QTest::newRow("single") << IntList {4} << PairList {{4, 4}};
        // A pair holds the first and last index of a run, both included; a repeated index neither
        // splits the run nor lengthens it.
        QTest::newRow("equal extends") << IntList {2, 2, 3, 6} << PairList {{2, 3}, {6, 6}};
        // A value not above the last one plus 1 extends the run, and the end takes the latest
        // value, so 5, 3, 4 becomes 5 to 4. Callers that need proper blocks must pass ascending
        // indexes.
        QTest::newRow("smaller extends") << IntList {5, 3, 4, 9} << PairList {{5, 4}, {9, 9}};
        QTest::newRow("negative and max") << IntList {-2, -1, 0, INT_MAX} << PairList {{-2, 0}, {INT_MAX, INT_MAX}};
        // INT_MAX + 1 would overflow, so the test for the next index must not compute it.
        QTest::newRow("after max") << IntList {INT_MAX, INT_MAX} << PairList {{INT_MAX, INT_MAX}};
    }
    void getBlockPairs()
    {
        QFETCH(IntList, indexes);
        QFETCH(PairList, blocks);
        QCOMPARE(Utilities::getBlockPairs(indexes), blocks);
    }

    void placeholdersGiveNothing()
    {
        RangeVector list {cell(1, 1), rowRange(2), colRange(3)};
        QCOMPARE(list.numRows(), 0);
        QCOMPARE(list.numCols(), 0);
        QVERIFY(!list.hasRow(1));
        QVERIFY(!list.hasCol(3));
        QCOMPARE(list.numCellsInRow(1), 0);
        QCOMPARE(list.numRowRangesInRow(2), 0);
        IntList out {5};
        list.rowsInCol(out, 3, true);
        QCOMPARE(out, IntList {5});
    }

    void valueTypeAndMetaType()
    {
        RangeVector list {rowRange(1)};
        list.front().values = {"a"};
        list.last_row = 4;
        list.last_col = 9;
        RangeVector copy = list;
        // Changing the copy must not reach the original, so copies may not share their value
        // lists.
        copy.front().values[0] = "b";
        QCOMPARE(list.front().values[0], QVariant("a"));
        QCOMPARE(copy.last_row, 4);
        QCOMPARE(copy.last_col, 9);
        // last_row and last_col stand beside the ranges, so a copy or move that handled the ranges
        // alone would lose them.
        const RangeVector moved = std::move(copy);
        QCOMPARE(moved.last_col, 9);

        QVERIFY(QMetaType::fromName("RangeVector").isValid());
        const RangeVector back = QVariant::fromValue(list).value<RangeVector>();
        QCOMPARE(back.size(), std::size_t(1));
        QCOMPARE(back.last_col, 9);
        QCOMPARE(back.front().values, list.front().values);
    }

    void queuedSignals()
    {
        RangeSender sender;
        RangeReceiver receiver;
        // A mismatch in a string-based connection shows up at run time, not at compile time, and
        // connect then returns a false result, which QVERIFY catches.
        QVERIFY(connect(&sender, SIGNAL(rangeSignal(Range)), &receiver, SLOT(onRange(Range)), Qt::QueuedConnection));
        QVERIFY(connect(&sender, SIGNAL(rangeVectorSignal(RangeVector)), &receiver, SLOT(onRangeVector(RangeVector)),
                        Qt::QueuedConnection));

        Range range = colRange(3, 2);
        range.values = {"a", "b"};
        RangeVector list {range, cell(1, 1)};
        list.last_col = 7;
        emit sender.rangeSignal(range);
        emit sender.rangeVectorSignal(list);
        // The queued calls have been posted but not delivered, so the receiver still has its
        // default range.
        QCOMPARE(receiver.range.type, RangeType::INVALID);
        // No event loop is running here, so the waiting calls are delivered by hand, limited to
        // this receiver and to queued slot calls.
        QCoreApplication::sendPostedEvents(&receiver, QEvent::MetaCall);

        // This compares type and position; the values need the separate check below.
        QCOMPARE(receiver.range, range);
        QCOMPARE(receiver.range.values, range.values);
        QCOMPARE(receiver.ranges.size(), std::size_t(2));
        QCOMPARE(receiver.ranges.last_col, 7);
    }
};

// The guiless main still creates a QCoreApplication, which delivering the posted events needs.
QTEST_GUILESS_MAIN(TestRangeVector)
#include "tst_rangevector.moc"
