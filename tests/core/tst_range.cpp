/*
 * Exercises Range as a plain value: how it is built, when it counts as valid, how it moves, what
 * it contains, which stored value belongs to a cell, and how two ranges compare. The helpers from
 * rangemakers.h build the inputs: rowRange(2, 1, 5) is row 2 from column 1 to 5, and colRange(4,
 * 2, 6) is column 4 from row 2 to 6. Where cases vary, a _data slot adds the rows and its partner
 * fetches them. Because == on ranges ignores several fields, those are compared one by one.
 */
#include <QtTest/QtTest>

#include <climits>

#include "rangemakers.h"

// valueAt and copyWithoutValues are slots here and free functions as well. Inside the class the
// slot names hide the functions, which is why the calls carry a leading ::.
class TestRange : public QObject {
    Q_OBJECT

private slots:
    void constructors_data()
    {
        QTest::addColumn<Range>("range");
        QTest::addColumn<RangeType>("type");
        QTest::addColumn<RangeIndexType>("index_type");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        using T = RangeType;
        using I = RangeIndexType;
        // A default range is INVALID yet sits at 0, 0, so zero coordinates say nothing about
        // validity.
        QTest::newRow("default") << Range() << T::INVALID << I::NONE << 0 << 0;
        QTest::newRow("cell") << Range(3, 7, I::RAW) << T::CELL << I::RAW << 3 << 7;
        // A single index fills the coordinate that the type uses: row for ROW, col for COLUMN,
        // with the other at 0. TABLE, CELL and INVALID get it in both, so index 5 gives 5, 5.
        QTest::newRow("index row") << Range(5, T::ROW, I::MODEL) << T::ROW << I::MODEL << 5 << 0;
        QTest::newRow("index column") << Range(5, T::COLUMN, I::MODEL) << T::COLUMN << I::MODEL << 0 << 5;
        QTest::newRow("index table") << Range(5, T::TABLE, I::USER) << T::TABLE << I::USER << 5 << 5;
        QTest::newRow("index cell") << Range(5, T::CELL, I::RAW) << T::CELL << I::RAW << 5 << 5;
        QTest::newRow("index invalid") << Range(5, T::INVALID, I::RAW) << T::INVALID << I::RAW << 5 << 5;
        QTest::newRow("type and index type") << Range(T::ROW, I::RAW) << T::ROW << I::RAW << 0 << 0;
        // Given the type alone, INVALID starts at -1, -1, unlike the default range, while TABLE
        // and COLUMN start at 0, 0.
        QTest::newRow("type invalid") << Range(T::INVALID) << T::INVALID << I::NONE << -1 << -1;
        QTest::newRow("type table") << Range(T::TABLE) << T::TABLE << I::NONE << 0 << 0;
        QTest::newRow("type column") << Range(T::COLUMN) << T::COLUMN << I::NONE << 0 << 0;
    }
    void constructors()
    {
        QFETCH(Range, range);
        QFETCH(RangeType, type);
        QFETCH(RangeIndexType, index_type);
        QFETCH(int, row);
        QFETCH(int, col);
        QCOMPARE(range.type, type);
        QCOMPARE(range.index_type, index_type);
        QCOMPARE(range.row, row);
        QCOMPARE(range.col, col);
        // Every field the constructor does not name keeps its default.
        QCOMPARE(range.end_row, INT_MAX);
        // INT_MAX is the open end: a range built without extents runs to the last possible row and
        // column.
        QCOMPARE(range.end_col, INT_MAX);
        QVERIFY(range.value.isNull() && range.prev_value.isNull());
        QVERIFY(range.values.empty() && range.prev_values.empty());
        QVERIFY(range.values_2d.empty() && range.prev_values_2d.empty());
        QVERIFY(!range.has_main_cell);
        // The unset main cell fields hold -1, which cannot be mistaken for index, row or column 0.
        QCOMPARE(range.main_cell_index, -1);
        QCOMPARE(range.main_cell_row, -1);
        QCOMPARE(range.main_cell_col, -1);
        QVERIFY(range.excluded_rows.empty() && range.excluded_cols.empty());
    }

    void isValid_data()
    {
        QTest::addColumn<Range>("range");
        QTest::addColumn<bool>("valid");
        // Validity looks at the type and the coordinate it uses. A row at 2, -4 is valid because
        // its col does not matter, a column mirrors that, and a table passes even at -5, -5.
        QTest::newRow("cell") << cell(0, 0) << true;
        QTest::newRow("cell negative row") << cell(-1, 0) << false;
        QTest::newRow("cell negative col") << cell(0, -1) << false;
        QTest::newRow("row") << rowRange(0) << true;
        QTest::newRow("row negative row") << rowRange(-1) << false;
        QTest::newRow("row negative col") << rowRange(2, -4) << true;
        QTest::newRow("column") << colRange(0) << true;
        QTest::newRow("column negative col") << colRange(-1) << false;
        QTest::newRow("column negative row") << colRange(3, -4) << true;
        QTest::newRow("table negative") << block(-5, -5) << true;
        QTest::newRow("invalid") << Range() << false;
    }
    void isValid()
    {
        QFETCH(Range, range);
        QFETCH(bool, valid);
        QCOMPARE(range.isValid(), valid);
    }

    void moveRelative_data()
    {
        QTest::addColumn<Range>("range");
        QTest::addColumn<int>("d_row");
        QTest::addColumn<int>("d_col");
        QTest::addColumn<bool>("invalidate");
        QTest::addColumn<RangeType>("type");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        using T = RangeType;
        QTest::newRow("cell inside") << cell(2, 3) << 1 << -2 << true << T::CELL << 3 << 1;
        // With the flag, a cell that leaves the table becomes INVALID and keeps the unclamped
        // result: 0 - 1 stays -1. Without it the same move stops at 0 and the range stays a CELL.
        QTest::newRow("cell above, invalidate") << cell(0, 3) << -1 << 0 << true << T::INVALID << -1 << 3;
        QTest::newRow("cell left, invalidate") << cell(4, 1) << 0 << -3 << true << T::INVALID << 4 << -2;
        QTest::newRow("cell above, clamp") << cell(0, 3) << -1 << 0 << false << T::CELL << 0 << 3;
        QTest::newRow("cell both out, clamp") << cell(1, 1) << -5 << -5 << false << T::CELL << 0 << 0;
        // The flag has no effect on rows, columns and tables. Row 2 moved by -5 would be -3, is
        // clamped to 0 and keeps its type.
        QTest::newRow("row clamps even with invalidate") << rowRange(2) << -5 << 0 << true << T::ROW << 0 << 0;
        // Both coordinates of a row range move: row 2 + 3 = 5, and first column 1 + 2 = 3.
        QTest::newRow("row moves") << rowRange(2, 1) << 3 << 2 << true << T::ROW << 5 << 3;
        QTest::newRow("column clamps") << colRange(1) << 0 << -4 << true << T::COLUMN << 0 << 0;
        QTest::newRow("table clamps") << block(3, 3) << -4 << 1 << true << T::TABLE << 0 << 4;
        // An INVALID range ignores the move, so it remains at 2, 2 after a step of 5, 5.
        QTest::newRow("invalid stays") << invalidAt(2, 2) << 5 << 5 << false << T::INVALID << 2 << 2;
        // INT_MAX - 1 + 10 does not fit an int, and signed overflow is undefined, so the result
        // has to be capped at INT_MAX. A wrapped, negative row would also turn the cell INVALID.
        QTest::newRow("no overflow") << cell(INT_MAX - 1, 0) << 10 << 0 << true << T::CELL << INT_MAX << 0;
    }
    void moveRelative()
    {
        QFETCH(Range, range);
        QFETCH(int, d_row);
        QFETCH(int, d_col);
        QFETCH(bool, invalidate);
        QFETCH(RangeType, type);
        QFETCH(int, row);
        QFETCH(int, col);
        range.moveRelative(d_row, d_col, invalidate);
        QCOMPARE(range.type, type);
        QCOMPARE(range.row, row);
        QCOMPARE(range.col, col);
    }

    // Moving shifts the start alone. End, main cell and exclusions are absolute positions that
    // stay put, so a block over rows 2 to 6 becomes rows 3 to 6 and is one row shorter. Code that
    // wants the whole block moved must adjust the other fields itself.
    void moveRelativeKeepsExtentsAndMainCell()
    {
        Range range = block(2, 2, 6, 8);
        range.has_main_cell = true;
        range.main_cell_row = 3;
        range.main_cell_col = 4;
        range.excluded_rows = {3};
        range.excluded_cols = {5};
        range.moveRelative(1, 1, false);
        QCOMPARE(range.row, 3);
        QCOMPARE(range.col, 3);
        QCOMPARE(range.end_row, 6);
        QCOMPARE(range.end_col, 8);
        QCOMPARE(range.main_cell_row, 3);
        QCOMPARE(range.main_cell_col, 4);
        QCOMPARE(range.excluded_rows, std::vector<int> {3});
        QCOMPARE(range.excluded_cols, std::vector<int> {5});
    }

    // Containment depends on the pair of types first and on the bounds second. Both ends of a
    // range are inclusive.
    void containsRange_data()
    {
        QTest::addColumn<Range>("container");
        QTest::addColumn<Range>("other");
        QTest::addColumn<bool>("contains");

        QTest::newRow("cell in same cell") << cell(2, 3) << cell(2, 3, RangeIndexType::RAW) << true;
        QTest::newRow("cell in other cell") << cell(2, 3) << cell(3, 2) << false;
        QTest::newRow("row in cell") << cell(2, 0) << rowRange(2) << false;

        QTest::newRow("cell in row") << rowRange(2, 1, 5) << cell(2, 5) << true;
        QTest::newRow("cell before row start") << rowRange(2, 1, 5) << cell(2, 0) << false;
        QTest::newRow("cell after row end") << rowRange(2, 1, 5) << cell(2, 6) << false;
        QTest::newRow("cell in another row") << rowRange(2) << cell(3, 0) << false;
        QTest::newRow("row in wider row") << rowRange(2, 0, 9) << rowRange(2, 1, 8) << true;
        // The inner row has no explicit end, so it runs to INT_MAX, past column 9.
        QTest::newRow("row past row end") << rowRange(2, 0, 9) << rowRange(2, 1) << false;
        QTest::newRow("row in other row") << rowRange(2) << rowRange(3) << false;
        // Row 0 and column 0 share a cell, but neither contains the other.
        QTest::newRow("column in row") << rowRange(0) << colRange(0) << false;

        QTest::newRow("cell in column") << colRange(4, 2, 6) << cell(6, 4) << true;
        QTest::newRow("cell above column") << colRange(4, 2, 6) << cell(1, 4) << false;
        QTest::newRow("cell beside column") << colRange(4) << cell(1, 5) << false;
        QTest::newRow("column in longer column") << colRange(4, 0, 9) << colRange(4, 2, 9) << true;
        QTest::newRow("column past column end") << colRange(4, 0, 9) << colRange(4, 2, 10) << false;
        QTest::newRow("row in column") << colRange(0) << rowRange(0) << false;

        QTest::newRow("whole table, cell") << block(0, 0) << cell(100000, 999) << true;
        QTest::newRow("whole table, far cell") << block(0, 0) << cell(INT_MAX, INT_MAX) << true;
        // Even the whole table starts at 0, so a cell at row -1 lies outside.
        QTest::newRow("whole table, negative cell") << block(0, 0) << cell(-1, 0) << false;
        QTest::newRow("whole table, row 0") << block(0, 0) << rowRange(0) << true;
        // A block holds a row range only at its own first row.
        QTest::newRow("whole table, row 4") << block(0, 0) << rowRange(4) << false;
        QTest::newRow("block, row at own row") << block(4, 0, 9, INT_MAX) << rowRange(4) << true;
        QTest::newRow("block, row narrower") << block(4, 2, 9, 8) << rowRange(4, 2, 8) << true;
        // Without an end the row reaches INT_MAX, past the block's last column 8; ending at 8, as
        // above, it fits.
        QTest::newRow("block, row wider") << block(4, 2, 9, 8) << rowRange(4, 2) << false;
        QTest::newRow("whole table, column 0") << block(0, 0) << colRange(0) << true;
        QTest::newRow("whole table, column 4") << block(0, 0) << colRange(4) << false;
        // Columns mirror the rule for rows: the column must be the block's first one, 4, and its
        // rows 1 to 9 must lie within 0 to 9. Ending at row 10 fails.
        QTest::newRow("block, column at own col") << block(0, 4, 9, 9) << colRange(4, 1, 9) << true;
        QTest::newRow("block, column longer") << block(0, 4, 9, 9) << colRange(4, 1, 10) << false;
        QTest::newRow("block in whole table") << block(0, 0) << block(3, 4, 9, 9) << true;
        QTest::newRow("whole table in block") << block(3, 4, 9, 9) << block(0, 0) << false;
        QTest::newRow("block in equal block") << block(3, 4, 9, 9) << block(3, 4, 9, 9) << true;
        // Overlap is not enough: row 2 lies before the container's first row 3.
        QTest::newRow("block overlapping") << block(3, 4, 9, 9) << block(2, 4, 9, 9) << false;
        // The type counts, not the area covered. A block of one cell is not held by the cell at
        // that place, nor a block of one row by that row.
        QTest::newRow("block in cell") << cell(0, 0) << block(0, 0, 0, 0) << false;
        QTest::newRow("block in row") << rowRange(0) << block(0, 0, 0, INT_MAX) << false;

        // An INVALID range neither holds nor is held, even against another INVALID one, although
        // equality treats those two as equal.
        QTest::newRow("invalid in table") << block(0, 0) << Range() << false;
        QTest::newRow("invalid in invalid") << Range() << Range() << false;
        QTest::newRow("cell in invalid") << Range() << cell(0, 0) << false;
        QTest::newRow("row in invalid") << Range() << rowRange(0) << false;
        QTest::newRow("table in invalid") << Range() << block(0, 0) << false;
    }
    void containsRange()
    {
        QFETCH(Range, container);
        QFETCH(Range, other);
        QFETCH(bool, contains);
        QCOMPARE(container.containsRange(other), contains);
    }

    void containsRangeIgnoresExclusions()
    {
        Range range = rowRange(2);
        range.excluded_cols = {5};
        // Column 5 is excluded, yet the cell there still counts as contained, so code that honours
        // exclusions has to check them separately.
        QVERIFY(range.containsRange(cell(2, 5)));
    }

    void valueAt_data()
    {
        QTest::addColumn<Range>("range");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<QVariant>("expected");

        // Stored values are indexed by distance from the start of the range. This row starts at
        // column 2, so column 4 reads index 2, which is "c".
        Range row = rowRange(4, 2);
        row.value = "single";
        row.prev_value = "prev single";
        row.values = {"a", "b", "c"};
        row.prev_values = {"pa", "pb", "pc"};
        QTest::newRow("row first") << row << 4 << 2 << false << QVariant("a");
        QTest::newRow("row last") << row << 4 << 4 << false << QVariant("c");
        QTest::newRow("row previous") << row << 4 << 3 << true << QVariant("pb");
        // Column 6 gives index 4 with three values stored, and column 1 gives index -1. Both fall
        // back to the single value, and previous lookups fall back to prev_value in the same way.
        QTest::newRow("row past end") << row << 4 << 6 << false << QVariant("single");
        QTest::newRow("row before start") << row << 4 << 1 << false << QVariant("single");
        QTest::newRow("row previous past end") << row << 4 << 5 << true << QVariant("prev single");
        // The row argument is not consulted for a ROW range.
        QTest::newRow("row ignores row") << row << 99 << 3 << false << QVariant("b");

        Range column = colRange(1, 3);
        column.value = "single";
        column.values = {10, 11};
        QTest::newRow("column first") << column << 3 << 1 << false << QVariant(10);
        // Row 4 is index 1 counted from start row 3; the column argument 7 is ignored.
        QTest::newRow("column second") << column << 4 << 7 << false << QVariant(11);
        QTest::newRow("column past end") << column << 5 << 1 << false << QVariant("single");
        // Missing previous values give a null QVariant rather than the current value, so old and
        // new contents do not mix.
        QTest::newRow("column previous unfilled") << column << 3 << 1 << true << QVariant();

        Range table = block(1, 2, 2, 4);
        table.value = "single";
        // Inner rows may differ in length. Row 1, column 3 reads [0][1], while row 2, column 3
        // would read [1][1], which does not exist, so the single value comes back.
        table.values_2d = {{"r1c2", "r1c3"}, {"r2c2"}};
        table.prev_values_2d = {{"p"}};
        QTest::newRow("table inner") << table << 1 << 3 << false << QVariant("r1c3");
        QTest::newRow("table second row") << table << 2 << 2 << false << QVariant("r2c2");
        QTest::newRow("table short inner row") << table << 2 << 3 << false << QVariant("single");
        QTest::newRow("table row past end") << table << 3 << 2 << false << QVariant("single");
        QTest::newRow("table col before start") << table << 1 << 1 << false << QVariant("single");
        QTest::newRow("table previous") << table << 1 << 2 << true << QVariant("p");

        Range single = cell(5, 5);
        single.value = 1.5;
        single.prev_value = 2.5;
        // A CELL reads its single value whatever the arguments: 0, 0 gives 1.5 though the cell is
        // at 5, 5, and this list is left aside.
        single.values = {"unused"};
        QTest::newRow("cell") << single << 0 << 0 << false << QVariant(1.5);
        QTest::newRow("cell previous") << single << 5 << 5 << true << QVariant(2.5);

        Range invalid;
        // Even an INVALID range returns its single value, so a lookup is no check of validity.
        invalid.value = "x";
        QTest::newRow("invalid") << invalid << 0 << 0 << false << QVariant("x");
    }
    void valueAt()
    {
        QFETCH(Range, range);
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(bool, previous);
        QFETCH(QVariant, expected);
        QCOMPARE(::valueAt(range, row, col, previous), expected);
    }

    // The copy takes over type, position, main cell and exclusions. The destination is filled
    // beforehand to show what happens to values it already has.
    void copyWithoutValues()
    {
        Range source = block(2, 3, 7, 8);
        source.index_type = RangeIndexType::RAW;
        source.value = "source";
        source.values_2d = {{"s"}};
        source.has_main_cell = true;
        source.main_cell_index = 4;
        source.main_cell_row = 5;
        source.main_cell_col = 6;
        source.excluded_rows = {2, -1};
        source.excluded_cols = {-1, 3};

        Range destination;
        destination.prev_value = "kept";
        destination.values = {"kept too"};
        ::copyWithoutValues(destination, source);

        QCOMPARE(destination.type, RangeType::TABLE);
        QCOMPARE(destination.index_type, RangeIndexType::RAW);
        QCOMPARE(destination.row, 2);
        QCOMPARE(destination.col, 3);
        // The end is not taken over: the source stops at 7, 8, while the destination is open at
        // INT_MAX.
        QCOMPARE(destination.end_row, INT_MAX);
        QCOMPARE(destination.end_col, INT_MAX);
        QVERIFY(destination.has_main_cell);
        QCOMPARE(destination.main_cell_index, 4);
        QCOMPARE(destination.main_cell_row, 5);
        QCOMPARE(destination.main_cell_col, 6);
        QCOMPARE(destination.excluded_rows, source.excluded_rows);
        QCOMPARE(destination.excluded_cols, source.excluded_cols);
        QVERIFY(destination.value.isNull());
        // Old values remain in the destination, so one that is reused carries them along to its
        // new position.
        QCOMPARE(destination.prev_value, QVariant("kept"));
        QCOMPARE(destination.values, std::vector<QVariant> {QVariant("kept too")});
        QVERIFY(destination.values_2d.empty());
    }

    void equality_data()
    {
        QTest::addColumn<Range>("a");
        QTest::addColumn<Range>("b");
        QTest::addColumn<bool>("equal");

        // Index type, values, main cell, extents and exclusions have no say in equality. Two
        // ranges that compare equal can therefore hold different data.
        Range raw_with_value = cell(2, 3, RangeIndexType::RAW);
        raw_with_value.value = "x";
        raw_with_value.has_main_cell = true;
        QTest::newRow("cells ignore index type and values") << cell(2, 3) << raw_with_value << true;
        QTest::newRow("cells at other places") << cell(2, 3) << cell(3, 2) << false;
        QTest::newRow("rows ignore extents") << rowRange(2, 0, 5) << rowRange(2, 0, 9) << true;
        Range excluded = rowRange(2);
        excluded.excluded_cols = {4};
        QTest::newRow("rows ignore exclusions") << rowRange(2) << excluded << true;
        QTest::newRow("row and cell at same place") << rowRange(2) << cell(2, 0) << false;
        QTest::newRow("columns at other cols") << colRange(1) << colRange(2) << false;
        QTest::newRow("tables ignore extents") << block(0, 0) << block(0, 0, 4, 4) << true;
        // INVALID ranges are equal wherever they are: 1, 2 against -1, -1.
        QTest::newRow("invalid at different places") << invalidAt(1, 2) << Range(RangeType::INVALID) << true;
        QTest::newRow("invalid and table") << Range() << Range(RangeType::TABLE) << false;
    }
    void equality()
    {
        QFETCH(Range, a);
        QFETCH(Range, b);
        QFETCH(bool, equal);
        // Trying both operand orders shows that equality is symmetric, and != has to be its exact
        // opposite.
        QCOMPARE(a == b, equal);
        QCOMPARE(b == a, equal);
        QCOMPARE(a != b, !equal);
    }

    void comparators_data()
    {
        QTest::addColumn<Range>("a");
        QTest::addColumn<Range>("b");
        QTest::addColumn<bool>("row_ascending");
        QTest::addColumn<bool>("col_ascending");
        QTest::addColumn<bool>("row_descending");
        QTest::addColumn<bool>("col_descending");
        // Row comparators ignore the column, and column comparators the row. Row 1 comes before 2
        // but column 5 after 3, so row ascending and column descending hold.
        QTest::newRow("up and right") << cell(1, 5) << cell(2, 3) << true << false << false << true;
        QTest::newRow("same row") << cell(2, 1) << cell(2, 4) << false << true << false << false;
        // A tie gives false in all four, as the strict ordering that std::sort requires; comparing
        // equal elements as true would be undefined behaviour there. The differing types do not
        // break the tie.
        QTest::newRow("same place") << cell(2, 2) << rowRange(2, 2) << false << false << false << false;
    }
    void comparators()
    {
        QFETCH(Range, a);
        QFETCH(Range, b);
        QFETCH(bool, row_ascending);
        QFETCH(bool, col_ascending);
        QFETCH(bool, row_descending);
        QFETCH(bool, col_descending);
        QCOMPARE(sortRangeRowAscending(a, b), row_ascending);
        QCOMPARE(sortRangeColAscending(a, b), col_ascending);
        QCOMPARE(sortRangeRowDescending(a, b), row_descending);
        QCOMPARE(sortRangeColDescending(a, b), col_descending);
    }

    void metaType()
    {
        // The lookup succeeds only if the type is registered under this exact name, which queued
        // string-based connections depend on.
        const QMetaType type = QMetaType::fromName("Range");
        QVERIFY(type.isValid());
        QCOMPARE(type, QMetaType::fromType<Range>());

        Range range = colRange(3, 1, 4);
        range.values = {"a", 2};
        range.excluded_rows = {2};
        const QVariant variant = QVariant::fromValue(range);
        const Range back = variant.value<Range>();
        // A lost end, value list or exclusion would go unnoticed by ==, so these are checked on
        // their own.
        QCOMPARE(back.end_row, 4);
        QCOMPARE(back.values, range.values);
        QCOMPARE(back.excluded_rows, range.excluded_rows);
    }
};

QTEST_GUILESS_MAIN(TestRange)
#include "tst_range.moc"
