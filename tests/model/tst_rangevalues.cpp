/*
 * Checks how a table model reads cell values into ranges and writes them back, for single cells,
 * rows, columns and blocks. Tests build a small model through FilledModel, hand it ranges in
 * model, raw or user indexes, then compare the stored text, the display size or the signals with
 * what is expected. A range carries two sets, values with value and prev_values with prev_value,
 * and the boolean after the range tells populateModel to write the second set when true. Undo
 * depends on the order of calls: populateCellDataValues must read the old contents into the second
 * set before the first one is written. Each test builds its own models, so no state passes between
 * tests.
 */
#include <QtTest/QtTest>

#include "filledmodel.h"
#include "modeltestaccess.h"

using FilledModel::line;
using FilledModel::modelCell;

// Qt Test runs the private slots as tests. A slot named like a test plus _data is not a test
// itself: it fills the table whose rows the test is then run with, one run per row.
class TestRangeValues : public QObject {
    Q_OBJECT

private slots:
    void writeRowRange_data();
    void writeRowRange();
    void writeGrowsDisplayForFirstSetOnly_data();
    void writeGrowsDisplayForFirstSetOnly();
    void writeTableRange();
    void skipRange();
    void redoUndoRoundTrip_data();
    void redoUndoRoundTrip();
    void userRangesComeBack();
    void throughSetData();
    void existingCells();
    void readExtents();
    void cellOnlyRangeVector();
    void listOfCellValues();
};

namespace {

// Reads through model coordinates up to the displayed width, so concealed lines do not appear and
// buffer columns would. FilledModel::rawCells is the counterpart used where the storage itself
// matters.
QStringList rowOf(TableModel const& model, int row)
{
    QStringList cells;
    for (int col = 0; col < model.columnCount(); ++col)
        cells << model.tableData.getValueModel(row, col).toString();
    return cells;
}

std::vector<QVariant> texts(QStringList const& list)
{
    std::vector<QVariant> out;
    for (QString const& text : list)
        out.emplace_back(text);
    return out;
}

// Passed where nothing is to be skipped: a range of invalid type matches no cell.
const Range no_skip = Range(RangeType::INVALID);

} // namespace

void TestRangeValues::writeRowRange_data()
{
    QTest::addColumn<bool>("second");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("secondValues");
    QTest::addColumn<QList<int>>("excluded");
    QTest::addColumn<QStringList>("row");

    // The range starts at column 2 of row 1, so a, b and c land in columns 2 to 4 and the fill
    // value v covers columns 5 to 9.
    QTest::newRow("values, then the fill to the displayed width")
        << false << QStringList {"a", "b", "c"} << QStringList {} << QList<int> {}
        << QStringList {"0", "1", "a", "b", "c", "v", "v", "v", "v", "v"};
    // A cell cut out of the range is shown as not selected: neither the
    // values nor the fill write it.
    QTest::newRow("excluded columns are left alone, inside the values and beyond them")
        << false << QStringList {"a", "b", "c"} << QStringList {} << QList<int> {3, 7}
        << QStringList {"0", "1", "a", "3", "c", "v", "v", "7", "v", "v"};
    // The value lists are positional. y belongs to column 3, which is excluded, so it is dropped
    // and not moved on to column 4, where the fill w begins.
    QTest::newRow("second set leaves excluded columns alone too")
        << true << QStringList {"a", "b", "c"} << QStringList {"x", "y"} << QList<int> {3, 7}
        << QStringList {"0", "1", "x", "3", "w", "w", "w", "7", "w", "w"};
    // An undo must not write the redo's fill value: past its own values the
    // second set fills with its own.
    QTest::newRow("second set fills with its own fill value")
        << true << QStringList {"a", "b", "c"} << QStringList {"x", "y"} << QList<int> {}
        << QStringList {"0", "1", "x", "y", "w", "w", "w", "w", "w", "w"};
}

void TestRangeValues::writeRowRange()
{
    QFETCH(bool, second);
    QFETCH(QStringList, values);
    QFETCH(QStringList, secondValues);
    QFETCH(QList<int>, excluded);
    QFETCH(QStringList, row);

    // Two identical rows: row 1 is written, while row 0 shows that a row range does not spill into
    // its neighbour.
    auto model = FilledModel::make({"0|1|2|3|4|5|6|7|8|9", "0|1|2|3|4|5|6|7|8|9"});
    QCOMPARE(model->columnCount(), 10);
    Range range = line(RangeType::ROW, 1, 2);
    // Both sets are always filled in, so writing from the wrong one shows up as a, b, c or v in a
    // row that expects x, y or w, and the other way round.
    range.values = texts(values);
    range.prev_values = texts(secondValues);
    range.value = QStringLiteral("v");
    range.prev_value = QStringLiteral("w");
    range.excluded_cols.assign(excluded.begin(), excluded.end());

    model->populateModel(range, second, no_skip, false);
    QCOMPARE(rowOf(*model, 1), row);
    QCOMPARE(rowOf(*model, 0), QString("0|1|2|3|4|5|6|7|8|9").split('|'));
    QCOMPARE(model->columnCount(), 10);
}

void TestRangeValues::writeGrowsDisplayForFirstSetOnly_data()
{
    QTest::addColumn<bool>("second");
    QTest::addColumn<int>("rowsAfter");
    QTest::addColumn<int>("colsAfter");

    // Writing cell (5, 3) needs 5 + 1 = 6 rows and 3 + 1 = 4 columns, starting from a display of 3
    // by 2.
    QTest::newRow("first set grows by exactly what is needed") << false << 6 << 4;
    QTest::newRow("second set never grows") << true << 3 << 2;
}

void TestRangeValues::writeGrowsDisplayForFirstSetOnly()
{
    QFETCH(bool, second);
    QFETCH(int, rowsAfter);
    QFETCH(int, colsAfter);

    auto model = FilledModel::grid(3, 2);
    // Three rows below the last displayed row and two columns right of it.
    Range cell = modelCell(5, 3);
    cell.value = QStringLiteral("new");
    cell.prev_value = QString();
    model->populateModel(cell, second, no_skip, false);
    QCOMPARE(model->rowCount(), rowsAfter);
    QCOMPARE(model->columnCount(), colsAfter);
    // In the second-set case the cell still lies outside the model, so reading it gives an empty
    // string, and the raw row count checked next proves that the storage did not grow either.
    QCOMPARE(model->tableData.getValueModel(5, 3).toString(), second ? QString() : QStringLiteral("new"));
    if (second)
        QCOMPARE(model->rowCountRaw(), 3);

    // A row range grows the rows only, a column range the columns only.
    Range row = line(RangeType::ROW, model->rowCount() + 1, 0);
    row.values = texts({"r"});
    int const cols = model->columnCount();
    model->populateModel(row, false, no_skip, false);
    QCOMPARE(model->rowCount(), row.row + 1);
    QCOMPARE(model->columnCount(), cols);
}

void TestRangeValues::writeTableRange()
{
    auto model = FilledModel::grid(4, 4);
    Range block = line(RangeType::TABLE, 1, 1);
    // The inner lists may differ in length. Row 1 gets a and b, row 2 has a value for column 1
    // alone, and cells without a value of their own take the fill.
    block.values_2d = {texts({"a", "b"}), texts({"c"})};
    block.value = QStringLiteral("v");
    // Row 3, column 3 of row 1 and the cell (2, 1) under the grid's values
    // are cut out.
    block.excluded_rows = {3, -1, 2};
    block.excluded_cols = {-1, 3, 1};
    model->populateModel(block, false, no_skip, false);

    // The fill runs to the displayed size and passes over the cut-out cells.
    QCOMPARE(FilledModel::rawCells(*model),
             (QStringList {"r0c0|r0c1|r0c2|r0c3", "r1c0|a|b|r1c3", "r2c0|r2c1|v|r2c3", "r3c0|r3c1|r3c2|r3c3"}));
    QCOMPARE(model->rowCount(), 4);
}

void TestRangeValues::skipRange()
{
    auto model = FilledModel::grid(3, 3);
    Range cell = modelCell(0, 0);
    cell.value = QStringLiteral("cell");
    Range row = line(RangeType::ROW, 1, 0);
    row.value = QStringLiteral("row");
    Range column = line(RangeType::COLUMN, 0, 2);
    column.value = QStringLiteral("col");
    // Order matters where ranges overlap: row and column both cover (1, 2), and the column comes
    // later in the vector, so col is what remains there.
    RangeVector ranges {cell, row, column};

    // A skip range at row -1 counts for nothing.
    Range far = modelCell(-1, 0);
    model->populateModel(ranges, false, far, false);
    QCOMPARE(FilledModel::rawCells(*model), (QStringList {"cell|r0c1|col", "row|row|col", "r2c0|r2c1|col"}));

    // A fresh grid is needed before each write, since cells left by the previous one would hide
    // what was skipped.
    model = FilledModel::grid(3, 3);
    // A skip equal to the cell range drops it; the row and column ranges
    // leave out that one cell.
    model->populateModel(ranges, false, modelCell(0, 0), false);
    QCOMPARE(FilledModel::rawCells(*model), (QStringList {"r0c0|r0c1|col", "row|row|col", "r2c0|r2c1|col"}));

    model = FilledModel::grid(3, 3);
    // The skipped cell lies inside the row range, so row 1 is written around it and r1c1 survives,
    // while the cell range at (0, 0) is written as usual.
    model->populateModel(ranges, false, modelCell(1, 1), false);
    QCOMPARE(FilledModel::rawCells(*model), (QStringList {"cell|r0c1|col", "row|r1c1|col", "r2c0|r2c1|col"}));
}

void TestRangeValues::redoUndoRoundTrip_data()
{
    QTest::addColumn<Range>("range");

    Range row = line(RangeType::ROW, 2, 1);
    row.values = texts({"a", "b"});
    row.value = QStringLiteral("fill");
    QTest::newRow("row") << row;

    Range column = line(RangeType::COLUMN, 1, 3);
    column.values = texts({"a"});
    column.value = QStringLiteral("fill");
    QTest::newRow("column") << column;

    Range block = line(RangeType::TABLE, 1, 1);
    block.values_2d = {texts({"a", "b"}), texts({"c"})};
    block.value = QStringLiteral("fill");
    QTest::newRow("table") << block;

    Range cell = modelCell(2, 2);
    cell.value = QStringLiteral("a");
    QTest::newRow("cell") << cell;

    // User indexes with the first row index 1 and column index 1: row 3 is
    // raw row 2.
    Range user = line(RangeType::ROW, 3, 2, RangeIndexType::USER);
    user.values = texts({"u"});
    user.value = QStringLiteral("fill");
    QTest::newRow("user row") << user;

    // Raw row 3 is the one the test conceals. A raw range must reach it even though the view has
    // no row for it.
    Range raw = line(RangeType::ROW, 3, 0, RangeIndexType::RAW);
    raw.values = texts({"x", "y", "z"});
    raw.value = QStringLiteral("fill");
    QTest::newRow("raw row, concealed in the view") << raw;
}

// As an undo command uses them: read the old values into the second set,
// write the first (redo), write the second (undo).
void TestRangeValues::redoUndoRoundTrip()
{
    QFETCH(Range, range);

    // Some cells are empty on purpose, so that the undo has to bring back emptiness as well as
    // text. The buffer lines set below make the display larger than the stored 4 by 4 cells.
    auto model = FilledModel::make({"h|h|h|h", "1|2||4", "5||7|8", "9|10|11|"});
    access(*model).firstRowIndex() = 1;
    access(*model).firstColIndex() = 1;
    model->setNumBufferRows(1);
    model->setNumBufferCols(2);
    model->tableData.concealRawRow(3, false);
    const QStringList before = FilledModel::rawCells(*model);
    const Range original = range;

    // Must come before the redo: it stores the old contents in the second set and leaves the first
    // one alone. Called after the write, it would record the new values and the undo would restore
    // nothing.
    model->populateCellDataValues(range, false, true);
    model->populateModel(range, false, no_skip, false);
    // Without a visible change here, the comparison after the undo would succeed even if neither
    // write did anything.
    QVERIFY(FilledModel::rawCells(*model) != before);
    // Sizes are taken after the redo and not before it, because the undo puts contents back but
    // does not shrink what the redo enlarged.
    int const rows_after_redo = model->rowCountRaw();
    int const cols_after_redo = model->columnCountRaw();
    int const shown_rows = model->rowCount();
    int const shown_cols = model->columnCount();

    model->populateModel(range, true, no_skip, false);
    QCOMPARE(model->rowCountRaw(), rows_after_redo);
    QCOMPARE(model->columnCountRaw(), cols_after_redo);
    QCOMPARE(model->rowCount(), shown_rows);
    QCOMPARE(model->columnCount(), shown_cols);
    QStringList restored = FilledModel::rawCells(*model);
    // The redo may have widened the storage with cells that are empty again.
    for (QString& text : restored) {
        // Trims a widened row back to four columns, which means three separators. With two added
        // columns, 9|10|11||| loses its last two separators and becomes 9|10|11| again, while the
        // limit of three protects the cell that was empty from the start.
        while (text.count(QLatin1Char('|')) > 3 && text.endsWith(QLatin1Char('|')))
            text.chop(1);
    }
    // Rows beyond the original four may exist, but their text must consist of separators alone,
    // meaning that no cell in them holds a value.
    for (QString const& extra : restored.mid(before.size()))
        QVERIFY2(extra.count(QLatin1Char('|')) == extra.size(), qPrintable(extra));
    QCOMPARE(restored.mid(0, before.size()), before);
    // The same range object serves redo and undo, so any index conversion done inside the calls
    // has to be reversed before they return. Otherwise the undo would address another cell.
    QCOMPARE(range.index_type, original.index_type);
    QCOMPARE(range.row, original.row);
    QCOMPARE(range.col, original.col);
}

void TestRangeValues::userRangesComeBack()
{
    auto model = FilledModel::grid(4, 4);
    access(*model).firstRowIndex() = 1;
    access(*model).firstColIndex() = 1;
    model->tableData.concealRawRow(0, false);

    Range cell(3, 2, RangeIndexType::USER); // raw (2, 1), model (1, 1)
    // The first flag asks for the current contents in the first set, the second flag for the same
    // in the second set.
    model->populateCellDataValues(cell, true, false);
    QCOMPARE(cell.value.toString(), QStringLiteral("r2c1"));
    QCOMPARE(cell.index_type, RangeIndexType::USER);
    QCOMPARE(cell.row, 3);
    QCOMPARE(cell.col, 2);

    cell.value = QStringLiteral("new");
    model->populateModel(cell, false, no_skip, false);
    QCOMPARE(model->tableData.getValueRaw(2, 1).toString(), QStringLiteral("new"));
    QCOMPARE(cell.index_type, RangeIndexType::USER);
    QCOMPARE(cell.row, 3);

    // Nothing asked: the range is not even converted.
    Range untouched(1, RangeType::ROW, RangeIndexType::USER);
    untouched.values = texts({"keep"});
    model->populateCellDataValues(untouched, false, false);
    QCOMPARE(untouched.index_type, RangeIndexType::USER);
    QCOMPARE(untouched.values.size(), std::size_t(1));
    QCOMPARE(untouched.values[0].toString(), QStringLiteral("keep"));
}

void TestRangeValues::throughSetData()
{
    auto model = FilledModel::grid(4, 3);
    model->tableData.concealRawRow(1, false);
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);

    // With raw row 1 concealed, model rows 0, 1 and 2 stand for raw rows 0, 2 and 3.
    Range row = line(RangeType::ROW, 2, 0); // model row 2 is raw row 3
    row.values = texts({"a", "b", "c"});
    model->populateModel(row, false, no_skip, false);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(model->tableData.getValueRaw(3, 1).toString(), QStringLiteral("b"));

    // The last argument sends the write through setData, which announces each cell separately:
    // three columns give three signals, although the cells already hold a, b and c from the direct
    // write above.
    model->populateModel(row, false, no_skip, true);
    QCOMPARE(changed.count(), 3);
    QCOMPARE(changed.at(1).at(0).value<QModelIndex>(), model->index(2, 1));

    // Raw ranges through setData notify only where the cell is shown.
    changed.clear();
    Range concealed = Range(1, 2, RangeIndexType::RAW);
    concealed.value = QStringLiteral("hidden");
    Range shown = Range(3, 2, RangeIndexType::RAW);
    shown.value = QStringLiteral("shown");
    RangeVector cells {concealed, shown};
    model->populateModel(cells, false, no_skip, true);
    QCOMPARE(model->tableData.getValueRaw(1, 2).toString(), QStringLiteral("hidden"));
    QCOMPARE(changed.count(), 1);
    // Raw row 3 is announced as model row 2, since the signal carries model indexes. The concealed
    // cell was stored without a signal because it has no model index to report.
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>(), model->index(2, 2));
}

void TestRangeValues::existingCells()
{
    auto model = FilledModel::grid(4, 3);
    model->tableData.concealRawRow(1, false);
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);

    // The five ranges cover the separate cases: a raw cell that is concealed, a raw cell that is
    // shown, a model cell, a cell outside the model and a range that is not a cell.
    Range concealed(1, 0, RangeIndexType::RAW);
    concealed.prev_value = QStringLiteral("old");
    Range raw(3, 0, RangeIndexType::RAW);
    raw.prev_value = QStringLiteral("raw");
    Range model_cell = modelCell(0, 2);
    model_cell.prev_value = QStringLiteral("model");
    Range beyond = modelCell(9, 9);
    beyond.prev_value = QString();
    Range row = line(RangeType::ROW, 0, 0);
    row.prev_values = texts({"never"});
    RangeVector cells {concealed, raw, model_cell, beyond, row};

    // Writes the second set, and just for cell ranges whose cell is already there. The cell at (9,
    // 9) is passed over without growing the model, and the row range is ignored, so never does not
    // appear.
    model->populateExistingCells(cells, true);
    QCOMPARE(FilledModel::rawCells(*model),
             (QStringList {"r0c0|r0c1|model", "old|r1c1|r1c2", "r2c0|r2c1|r2c2", "raw|r3c1|r3c2"}));
    QCOMPARE(model->rowCount(), 4);
    // Three cells were written but the concealed one gives no signal. The two others are announced
    // in the order of the vector.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>(), model->index(2, 0));
    QCOMPARE(changed.at(1).at(0).value<QModelIndex>(), model->index(0, 2));
}

void TestRangeValues::readExtents()
{
    auto model = FilledModel::grid(3, 3);
    model->setNumBufferCols(2);
    model->setNumBufferRows(1);
    model->tableData.concealRawRow(0, false);

    // Model ranges read to the displayed size, buffer included; raw ranges to
    // the stored size.
    Range model_row = line(RangeType::ROW, 0, 1);
    model_row.value = QStringLiteral("kept");
    model->populateCellDataValues(model_row, true, true);
    // Reading starts at column 1 and runs to the displayed width, so the list is one shorter than
    // the column count. Model row 0 is raw row 1 here, because raw row 0 is concealed.
    QCOMPARE(model_row.values.size(), std::size_t(model->columnCount() - 1));
    QCOMPARE(model_row.values[0].toString(), QStringLiteral("r1c1"));
    QCOMPARE(model_row.prev_values.size(), model_row.values.size());
    // Reading a line fills the lists and leaves the fill value alone.
    QCOMPARE(model_row.value.toString(), QStringLiteral("kept"));

    Range raw_column = line(RangeType::COLUMN, 0, 2, RangeIndexType::RAW);
    model->populateCellDataValues(raw_column, false, true);
    // All three stored rows are read, the concealed raw row 0 first, and the buffer row adds
    // nothing.
    QCOMPARE(raw_column.prev_values.size(), std::size_t(3));
    QCOMPARE(raw_column.prev_values[0].toString(), QStringLiteral("r0c2"));
    QVERIFY(raw_column.values.empty());

    Range block = line(RangeType::TABLE, 1, 1);
    model->populateCellDataValues(block, true, false);
    QCOMPARE(block.values_2d.size(), std::size_t(model->rowCount() - 1));
    QCOMPARE(block.values_2d[0].size(), std::size_t(model->columnCount() - 1));
    // Model row 1 is raw row 2 because of the concealed row, hence r2c1 in the first slot.
    QCOMPARE(block.values_2d[0][0].toString(), QStringLiteral("r2c1"));

    // Starts just past the last displayed column, so there is nothing to read. The old list must
    // still be emptied, or stale would pass for a value read from the model.
    Range past = line(RangeType::ROW, 0, model->columnCount());
    past.values = texts({"stale"});
    model->populateCellDataValues(past, true, false);
    QVERIFY(past.values.empty());
}

void TestRangeValues::cellOnlyRangeVector()
{
    auto model = FilledModel::grid(4, 5);
    Range block = line(RangeType::TABLE, 1, 1);
    block.has_main_cell = true;
    // Main cell positions count from the start of the range. For the block starting at (1, 1),
    // offsets 1 and 2 mean cell (2, 3); for the row starting at column 3, index 1 means column 4.
    block.main_cell_row = 1;
    block.main_cell_col = 2;
    block.values_2d = {texts({"a", "b"})};
    Range row = line(RangeType::ROW, 0, 3, RangeIndexType::RAW);
    row.prev_values = texts({"p"});
    row.has_main_cell = true;
    row.main_cell_index = 1;
    Range cell(0, 0, RangeIndexType::RAW);
    cell.value = QStringLiteral("own");
    RangeVector in {cell, block, row, Range()};
    // The output begins with one entry to show that results are appended and the earlier content
    // is kept.
    RangeVector out {modelCell(9, 9)};

    model->getCellOnlyRangeVector(out, in);
    // One entry was there before, the single cell adds one, the block covers rows 1 to 3 and
    // columns 1 to 4 for 12, and the row covers columns 3 and 4 for 2, which makes 16. The default
    // range adds none.
    QCOMPARE(out.size(), std::size_t(1 + 1 + 3 * 4 + 2));
    QCOMPARE(out[1].index_type, RangeIndexType::RAW);
    QCOMPARE(out[1].value.toString(), QStringLiteral("own"));
    int marked = 0;
    for (Range const& produced : out) {
        if (produced.has_main_cell) {
            ++marked;
            QVERIFY((produced.row == 2 && produced.col == 3) || (produced.row == 0 && produced.col == 4));
        }
    }
    QCOMPARE(marked, 2);
    // The block is unrolled row by row after the first two entries, so a and b come next. Cells
    // past the end of a value list get an invalid value and not an empty string.
    QCOMPARE(out[2].value.toString(), QStringLiteral("a"));
    QCOMPARE(out[3].value.toString(), QStringLiteral("b"));
    QVERIFY(!out[4].value.isValid());
    // The row's two cells are the last two entries. They come out in model indexes although the
    // row was given in raw ones, while the single raw cell kept its type.
    Range const& row_start = out[out.size() - 2];
    QCOMPARE(row_start.index_type, RangeIndexType::MODEL);
    QCOMPARE(row_start.prev_value.toString(), QStringLiteral("p"));
    QVERIFY(!out.back().prev_value.isValid());
}

void TestRangeValues::listOfCellValues()
{
    auto model = FilledModel::grid(3, 3);
    model->setNumBufferRows(4);
    // Unlike the vector of cell ranges, this list is replaced, so old must be gone from the
    // result.
    std::vector<QVariant> out {QVariant(QStringLiteral("old"))};
    model->getListOfCellValues(out,
                               RangeVector {modelCell(0, 0), line(RangeType::ROW, 1, 1), line(RangeType::COLUMN, 2, 2),
                                            line(RangeType::TABLE, 2, 1), Range()});
    QStringList got;
    for (QVariant const& value : out)
        got << value.toString();
    // Model sizes bound the lines, not the displayed buffer rows.
    QCOMPARE(got, (QStringList {"r0c0", "r1c1", "r1c2", "r2c2", "r2c1", "r2c2"}));

    Range main = modelCell(1, 1);
    model->setSelection(main);
    // Without a range argument the current selection decides what is listed. The six values from
    // the previous call are discarded.
    model->getListOfCellValues(out);
    QCOMPARE(out.size(), std::size_t(1));
    QCOMPARE(out[0].toString(), QStringLiteral("r1c1"));
}

// Supplies main(). The moc output has to be included at the end because a class with Q_OBJECT is
// defined in this source file and not in a header.
QTEST_MAIN(TestRangeValues)
#include "tst_rangevalues.moc"
