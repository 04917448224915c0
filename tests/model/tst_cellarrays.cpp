/*
 * Checks how TableModel turns ranges that overlap, arrive unsorted or run past the table into
 * ordered cells and indexes, and how it counts, classifies and joins cell contents. A test builds
 * a small table of its own, often conceals a raw row so that raw and model indexes differ, calls
 * the model and compares the answer with values written out by hand. Methods ending in _data
 * supply the rows that the test of the same name fetches. No model outlives its test, so the tests
 * do not depend on their order. Several output vectors go in with a stray entry, which shows
 * whether a call appends or replaces.
 */
#include <QtTest/QtTest>

#include "celltype.h"
#include "filledmodel.h"
#include "modeltestaccess.h"

using FilledModel::line;
using FilledModel::modelCell;

// QtTest runs the private slots as tests, except that a slot ending in _data is called first to
// fill the data table for the slot without that suffix. The test then runs once per data row, so
// the two names must stay paired.
class TestCellArrays : public QObject {
    Q_OBJECT

private slots:
    void cellArrays_data();
    void cellArrays();
    void cellArrayValuesAreStored();
    void blockArray();
    void orderedSets_data();
    void orderedSets();
    void selectedColumnsWithDrag();
    void lineBreaks();
    void unquotableCells_data();
    void unquotableCells();
    void fieldTypes_data();
    void fieldTypes();
    void emptyLines();
    void lineStrings();
};

namespace {

// "r,c r,c | r,c" : the cells of each element, elements separated by "|".
QString describe(std::vector<RangeVector> const& array)
{
    QStringList elements;
    for (RangeVector const& element : array) {
        QStringList cells;
        for (Range const& cell : element)
            cells << QStringLiteral("%1,%2").arg(cell.row).arg(cell.col);
        elements << cells.join(QLatin1Char(' '));
    }
    // An array without elements gives the empty string, and so does a single element without
    // cells.
    return elements.join(QStringLiteral(" | "));
}

} // namespace

// The expected strings rely on the 6 x 3 table built in cellArrays(): a range without an end stops
// at row 5 or column 2. Changing that size changes what the open-ended ranges must give.
void TestCellArrays::cellArrays_data()
{
    QTest::addColumn<RangeVector>("ranges");
    QTest::addColumn<QString>("byRows");
    QTest::addColumn<QString>("byCols");

    // Cell (4, 2) lies in both ranges but is listed once. The same three cells form one element by
    // rows and three by columns.
    QTest::newRow("row range and a cell inside it")
        << RangeVector {line(RangeType::ROW, 4, 0), modelCell(4, 2)} << "4,0 4,1 4,2"
        << "4,0 | 4,1 | 4,2";
    // By rows the cells are sorted by row, then column; by columns it is the other way round, so
    // (0, 2) moves from first to last. Its duplicate collapses.
    QTest::newRow("scattered cells") << RangeVector {modelCell(2, 1), modelCell(0, 2), modelCell(2, 0), modelCell(0, 2)}
                                     << "0,2 | 2,0 2,1"
                                     << "2,0 | 2,1 | 0,2";
    QTest::newRow("column range from row 3") << RangeVector {line(RangeType::COLUMN, 3, 1)} << "3,1 | 4,1 | 5,1"
                                             << "3,1 4,1 5,1";
    // The block has no end and so covers rows 4 to 5 and columns 1 to 2, four cells that form two
    // pairs either way.
    QTest::newRow("block at the corner, invalid ignored")
        << RangeVector {line(RangeType::TABLE, 4, 1), Range()} << "4,1 4,2 | 5,1 5,2"
        << "4,1 5,1 | 4,2 5,2";
    // The last column is 2, so a row range starting at column 3 holds no cell.
    QTest::newRow("row past the model width") << RangeVector {line(RangeType::ROW, 1, 3)} << ""
                                              << "";
}

void TestCellArrays::cellArrays()
{
    QFETCH(RangeVector, ranges);
    QFETCH(QString, byRows);
    QFETCH(QString, byCols);

    auto model = FilledModel::grid(6, 3);
    std::vector<RangeVector> rows;
    // The call takes the ranges by reference and may reorder them, so each form gets a fresh copy
    // of the fetched ones.
    RangeVector copy = ranges;
    model->getCellArrayByRows(rows, copy, true, false);
    QCOMPARE(describe(rows), byRows);
    std::vector<RangeVector> cols;
    copy = ranges;
    model->getCellArrayByCols(cols, copy, false, true);
    QCOMPARE(describe(cols), byCols);

    // The stray cell (9, 9) must be gone afterwards: the conversion replaces the contents of its
    // output.
    RangeVector cells {modelCell(9, 9)};
    model->convertCellArrayToCells(rows, cells);
    // Each described cell has exactly one comma, so counting commas gives the number of cells:
    // "0,2 | 2,0 2,1" means 3.
    QCOMPARE(int(cells.size()), byRows.isEmpty() ? 0 : int(byRows.count(QLatin1Char(','))));
}

// Cell arrays feed copies, sums and writes: they carry the stored text, not
// the shortened display text or a replace preview.
void TestCellArrays::cellArrayValuesAreStored()
{
    const QString long_text(5000, QLatin1Char('x'));
    auto model = FilledModel::make({QStringLiteral("h|h"), long_text + QStringLiteral("|b")});
    // Nothing is concealed, so raw (1, 1) is also model cell (1, 1), and the preview competes with
    // the stored "b" for the same cell.
    Range preview(1, 1, RangeIndexType::RAW);
    preview.value = QStringLiteral("preview");
    access(*model).highlighted_ranges() = RangeVector {preview};
    access(*model).find_replace_query().preview_replace = true;

    // The cell comes before the row range that contains it, so the call has both an order to
    // change and an overlap to collapse: the row must yield 2 cells, not 3.
    RangeVector ranges {modelCell(1, 1), line(RangeType::ROW, 1, 0)};
    std::vector<RangeVector> array {RangeVector {modelCell(7, 7)}};
    model->getCellArrayByRows(array, ranges, true, true);
    QCOMPARE(array.size(), std::size_t(2)); // appended, not replaced
    RangeVector const& row = array[1];
    QCOMPARE(row.size(), std::size_t(2));
    QCOMPARE(row[0].value.toString(), long_text);
    QCOMPARE(row[0].prev_value.toString(), long_text);
    QCOMPARE(row[1].value.toString(), QStringLiteral("b"));
    // The caller's ranges are reordered and their cell ranges get the values.
    QCOMPARE(ranges[0].type, RangeType::ROW);
    QCOMPARE(ranges[1].value.toString(), QStringLiteral("b"));

    // The selection form leaves the selection as it was.
    Range main = modelCell(1, 1);
    RangeVector selection {line(RangeType::ROW, 1, 0)};
    model->setSelection(main, selection);
    const RangeVector before = model->selection;
    // The ranges form above appended to the array, so it is emptied before the size is checked
    // again.
    array.clear();
    model->getCellArrayByRows(array, true, false);
    QCOMPARE(array.size(), std::size_t(1));
    QCOMPARE(model->selection.size(), before.size());
    // The values go into the array only. In the ranges form the caller's cell ranges receive them
    // as well.
    QVERIFY(!model->selection.front().value.isValid());
}

// A horizontal block is a run of neighbouring cells in one row. Columns 8, 1, 3, 2 and 7 of row 1
// sort to 1, 2, 3, 7, 8 and split at the gap after 3; cell (2, 5) starts a third block because its
// row differs.
void TestCellArrays::blockArray()
{
    auto model = FilledModel::grid(3, 10);
    RangeVector ranges {modelCell(1, 8), modelCell(1, 1), modelCell(1, 3),
                        modelCell(1, 2), modelCell(1, 7), modelCell(2, 5)};
    // The stray cell (0, 0) is missing from the expected result: this call replaces its output,
    // while getCellArrayByRows appends.
    std::vector<RangeVector> blocks {RangeVector {modelCell(0, 0)}};
    model->getCellBlockArrayHorizontal(blocks, ranges, true, false);
    QCOMPARE(describe(blocks), QStringLiteral("1,1 1,2 1,3 | 1,7 1,8 | 2,5"));
    QCOMPARE(blocks[1][0].value.toString(), QStringLiteral("r1c7"));

    std::vector<RangeVector> untouched {RangeVector {modelCell(0, 0)}};
    model->getCellBlockArrayVertical(untouched, ranges, true, false);
    QCOMPARE(describe(untouched), QStringLiteral("0,0"));
}

// With raw row 2 concealed, model rows 0 to 5 stand for raw rows 0, 1, 3, 4, 5 and 6. The expected
// rows follow from this mapping and from the first indexes that orderedSets() sets.
void TestCellArrays::orderedSets_data()
{
    QTest::addColumn<RangeVector>("ranges");
    QTest::addColumn<int>("target");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QList<int>>("cols");

    int const raw = int(RangeIndexType::RAW);
    int const model = int(RangeIndexType::MODEL);
    int const user = int(RangeIndexType::USER);
    // The table: 7 raw rows, raw row 2 concealed (6 model rows); 4 columns.
    QTest::newRow("cell and column range, model") << RangeVector {modelCell(1, 3), line(RangeType::COLUMN, 3, 0)}
                                                  << model << QList<int> {1, 3, 4, 5} << QList<int> {0, 3};
    // Model rows 1, 3, 4 and 5 become raw rows 1, 4, 5 and 6. No column is concealed, so the
    // columns keep their numbers.
    QTest::newRow("model to raw skips the concealed row")
        << RangeVector {modelCell(1, 3), line(RangeType::COLUMN, 3, 0)} << raw << QList<int> {1, 4, 5, 6}
        << QList<int> {0, 3};
    // The range is itself in raw indexes, so its open end is raw row 6, the last of the 7 stored
    // rows.
    QTest::newRow("raw ranges count raw rows") << RangeVector {line(RangeType::COLUMN, 4, 1, RangeIndexType::RAW)}
                                               << raw << QList<int> {4, 5, 6} << QList<int> {1};
    // Model row 2 is raw row 3, and a first index of 1 makes it user row 4: user numbers count
    // concealed rows too. Columns 2 and 3 become 3 and 4.
    QTest::newRow("to user with first index 1")
        << RangeVector {line(RangeType::ROW, 2, 2)} << user << QList<int> {4} << QList<int> {3, 4};
    QTest::newRow("duplicates collapse") << RangeVector {modelCell(5, 1), modelCell(5, 1), modelCell(0, 1)} << model
                                         << QList<int> {0, 5} << QList<int> {1};
    // The last model row is 5 and the last column 3, so a block starting at (6, 4) contributes
    // neither rows nor columns.
    QTest::newRow("block past the end") << RangeVector {line(RangeType::TABLE, 6, 4)} << model << QList<int> {}
                                        << QList<int> {};
    QTest::newRow("nothing") << RangeVector {} << model << QList<int> {} << QList<int> {};
}

void TestCellArrays::orderedSets()
{
    QFETCH(RangeVector, ranges);
    QFETCH(int, target);
    QFETCH(QList<int>, rows);
    QFETCH(QList<int>, cols);

    auto model = FilledModel::grid(7, 4);
    model->tableData.concealRawRow(2, false);
    // The first indexes matter only for the user target; the raw and model expectations stay
    // zero-based.
    access(*model).firstRowIndex() = 1;
    access(*model).firstColIndex() = 1;

    // The stray 99 must disappear, since both calls replace what the vector held. It is put back
    // before the second call for the same reason.
    std::vector<int> out {99};
    model->getOrderedSetOfRows(out, ranges, RangeIndexType(target));
    QCOMPARE(QList<int>(out.begin(), out.end()), rows);
    out = {99};
    model->getOrderedSetOfCols(out, ranges, RangeIndexType(target));
    QCOMPARE(QList<int>(out.begin(), out.end()), cols);
    const std::vector<int> returned = model->getOrderedSetOfCols(ranges, RangeIndexType(target));
    QCOMPARE(QList<int>(returned.begin(), returned.end()), cols);
}

// A pending drag is kept apart from the selection and joins the column set only on request. Its
// corners may come in either order: 5 back to 2 gives columns 2 to 5, and the selected cell adds
// 7.
void TestCellArrays::selectedColumnsWithDrag()
{
    auto model = FilledModel::grid(4, 8);
    Range main = modelCell(0, 7);
    model->setSelection(main);
    // A drag from column 5 back to column 2.
    access(*model).pendingAnchorCorner() = modelCell(1, 5);
    access(*model).pendingMovingCorner() = modelCell(3, 2);

    const std::vector<int> without = model->getOrderedSetOfSelectedCols(RangeIndexType::MODEL, false);
    QCOMPARE(without, (std::vector<int> {7}));
    const std::vector<int> with = model->getOrderedSetOfSelectedCols(RangeIndexType::MODEL, true);
    QCOMPARE(with, (std::vector<int> {2, 3, 4, 5, 7}));
    // Asking with the drag included must not add it to the selection itself.
    QCOMPARE(model->selection.size(), std::size_t(1));

    // The drag's corners span rows 1 to 3, yet the expected rows are those of the selected cell
    // alone.
    std::vector<int> rows;
    model->getOrderedSetOfSelectedRows(rows, RangeIndexType::MODEL, true);
    QCOMPARE(rows, (std::vector<int> {0}));
}

void TestCellArrays::lineBreaks()
{
    // The first cell holds a CR LF pair, a lone CR and a lone LF, three breaks in all. As counts
    // are per cell, it still adds 1.
    auto model = FilledModel::make({QStringLiteral("a\r\nb\rc\nd|plain"), QStringLiteral("x|y\n")});
    model->tableData.concealRawRow(0, false);

    QCOMPARE(model->countCellsWithLineBreaks(false), 2);
    // Raw row 0 is concealed, which leaves "y\n" as the one shown cell with a break.
    QCOMPARE(model->countCellsWithLineBreaks(true), 1);

    const RangeVector raw = model->getLineBreakReplacementCells(false, QStringLiteral(" "));
    QCOMPARE(raw.size(), std::size_t(2));
    QCOMPARE(raw[0].index_type, RangeIndexType::RAW);
    QCOMPARE(raw[0].row, 0);
    QCOMPARE(raw[0].col, 0);
    // Each CR LF pair becomes one replacement, not two.
    QCOMPARE(raw[0].value.toString(), QStringLiteral("a b c d"));
    QCOMPARE(raw[1].value.toString(), QStringLiteral("y "));

    const RangeVector shown = model->getLineBreakReplacementCells(true, QStringLiteral("<br>"));
    // Raw row 1 is model row 0 here, so the same cell is reported as (1, 1) in raw indexes and as
    // (0, 1) in model indexes.
    QCOMPARE(shown.size(), std::size_t(1));
    QCOMPARE(shown[0].index_type, RangeIndexType::MODEL);
    QCOMPARE(shown[0].row, 0);
    QCOMPARE(shown[0].col, 1);
    QCOMPARE(shown[0].value.toString(), QStringLiteral("y<br>"));

    TableModel empty(false);
    QCOMPARE(empty.countCellsWithLineBreaks(true), 0);
    QVERIFY(empty.getLineBreakReplacementCells(false, QStringLiteral(" ")).empty());
}

void TestCellArrays::unquotableCells_data()
{
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<bool>("conceal_first_row");
    QTest::addColumn<QList<int>>("counts"); // stored line breaks, delimiters; shown line breaks, delimiters

    // Cells (0, 0) and (1, 1) have a line break, (0, 0) and (1, 0) a comma. Cell (0, 0) has both
    // and is counted on each side.
    QTest::newRow("comma") << "," << false << QList<int> {2, 2, 2, 2};
    // The stored counts do not change, while the shown ones lose cell (0, 0) and drop to 1 each.
    QTest::newRow("comma, first row concealed") << "," << true << QList<int> {2, 2, 1, 1};
    QTest::newRow("tab") << "\t" << false << QList<int> {2, 1, 2, 1};
    // FilledModel::make() splits its lines at "|", so no cell of this table can contain this
    // delimiter.
    QTest::newRow("several characters") << "||" << false << QList<int> {2, 0, 2, 0};
    QTest::newRow("no delimiter") << "" << false << QList<int> {2, 0, 2, 0};
}

// The cells a save without quoting cannot write: one pass counts those with
// a line break and those with the delimiter, a cell with both in each count.
void TestCellArrays::unquotableCells()
{
    QFETCH(QString, delimiter);
    QFETCH(bool, conceal_first_row);
    QFETCH(QList<int>, counts);

    auto model = FilledModel::make({QStringLiteral("a\r\nb,c|plain|x\ty"), QStringLiteral("k,l|m\rn|")});
    if (conceal_first_row)
        model->tableData.concealRawRow(0, false);
    const TableModel::UnquotableCellCount stored = model->countUnquotableCells(false, delimiter);
    const TableModel::UnquotableCellCount shown = model->countUnquotableCells(true, delimiter);
    QCOMPARE(stored.line_breaks, counts[0]);
    QCOMPARE(stored.delimiters, counts[1]);
    QCOMPARE(shown.line_breaks, counts[2]);
    QCOMPARE(shown.delimiters, counts[3]);
}

// The expected types are a bit mask: 1 for numbers, 2 for dates, 4 for other text. A column with
// several kinds has their bits combined, so dates and text give 2 | 4 = 6.
void TestCellArrays::fieldTypes_data()
{
    QTest::addColumn<QStringList>("column"); // the first cell is the header
    QTest::addColumn<int>("types");

    // The header cell is not classified: its "12" would otherwise set the number bit.
    QTest::newRow("header only") << QStringList {"12"} << 0;
    QTest::newRow("numbers") << QStringList {"n", "1", "2.5", ""} << 1;
    QTest::newRow("dates and text") << QStringList {"n", "03/04/2021", "abc"} << (2 | 4);
    QTest::newRow("every kind") << QStringList {"n", "abc", "3", "03/04/2021"} << (1 | 2 | 4);
    QTest::newRow("repeated texts") << QStringList {"n", "7", "abc", "7", "abc", "7"} << (1 | 4);
    // A digit of another script: the text is read as a whole.
    QTest::newRow("Arabic-Indic digits") << QStringList {"n", QStringLiteral("\u0663\u0664")} << 4;
    // Texts without a digit are dates when they name a month or a weekday.
    QTest::newRow("month names") << QStringList {"month", "March", "April", "May"} << 2;
    QTest::newRow("short month names") << QStringList {"m", "Jan", "feb", "SEP", "Sept", "dec"} << 2;
    QTest::newRow("weekday names") << QStringList {"d", "Monday", "tuesday", "SUNDAY", "Wednesday"} << 2;
    QTest::newRow("short weekday names") << QStringList {"d", "Mon", "tue", "Tues", "Thurs", "Fri"} << 2;
    QTest::newRow("names with separators") << QStringList {"d", "Monday, March", "Jan - Feb", "Sat."} << 2;
    QTest::newRow("names and words") << QStringList {"d", "Friday", "payday"} << (2 | 4);
    QTest::newRow("names and numbers") << QStringList {"d", "May", "5"} << (1 | 2);
    // Near misses: longer or shorter than a name, a name inside a word, an
    // hour mark alone, separators alone, other punctuation.
    QTest::newRow("digitless non-dates") << QStringList {"w",  "Marching", "Mo", "Mayday", "Junes",    "AM",
                                                         "pm", "- / .",    "-",  "May!",   "(Monday)", "n/a"}
                                         << 4;
    // More distinct texts than the kinds remembered, the date last.
    QStringList many {"n"};
    // The date follows 70000 distinct numbers, so a scan that gave up early would report 1 instead
    // of 1 | 2 = 3.
    for (int i = 0; i < 70000; ++i)
        many << QString::number(i);
    many << QStringLiteral("03/04/2021");
    QTest::newRow("many distinct texts") << many << (1 | 2);
}

void TestCellArrays::fieldTypes()
{
    QFETCH(QStringList, column);
    QFETCH(int, types);

    // The tested texts go into column 1 behind a filler "x". They must not contain "|", which
    // would split them into further cells.
    QStringList lines;
    for (QString const& text : column)
        lines << QStringLiteral("x|") + text;
    auto model = FilledModel::make(lines);
    QCOMPARE(int(model->evaluateColumnFieldTypes(1)), types);

    // The column's kinds are its cells' kinds, however the scan reaches them.
    FieldDataType cell_kinds = FieldDataType(0);
    // The header is skipped here as well, and the kinds of the remaining cells accumulate in one
    // mask that must equal the column's.
    for (QString const& text : column.mid(1))
        Utilities::setDataType(cell_kinds, text);
    QCOMPARE(int(cell_kinds), types);
}

void TestCellArrays::emptyLines()
{
    // Raw rows 0 and 1 are header rows; raw row 0 is concealed, so one header
    // row stays visible. Column 1 holds something only in raw row 1, column 2
    // nothing at all, column 3 only in raw row 3.
    auto model = FilledModel::make({QStringLiteral("h||"), QStringLiteral("h|x||"), QStringLiteral("d|||"),
                                    QStringLiteral("d|||y"), QStringLiteral("d|||")});
    model->tableData.insertRowsRaw(5, 1, false); // an empty last row
    access(*model).numHeaderCols() = 1;
    model->setNumberOfHeaderRows(2);
    model->tableData.concealRawRow(0, false);
    // Refreshing after the concealing brings the visible count down to 1, while the header
    // boundary stays at 2 stored rows.
    model->refreshVisibleHeaderRows();
    QCOMPARE(model->numVisibleHeaderRows, 1);
    QCOMPARE(access(*model).numHeaderRows(), 2);

    // The model form starts at the count of visible header rows, the raw
    // form at the raw header boundary.
    QCOMPARE(model->getEmptyColumnsModel(true, GetRowColMaskType::ALL, {}), (std::vector<int> {2}));
    // Raw rows 0 and 1 are skipped as headers, so the "x" in raw row 1 does not count and column 1
    // is empty too.
    QCOMPARE(model->getEmptyColumnsRaw(true), (std::vector<int> {1, 2}));
    // With the header rows included, that "x" keeps column 1 out of the result.
    QCOMPARE(model->getEmptyColumnsRaw(false), (std::vector<int> {2}));

    // Rows empty in the listed column 3: raw 0, 1, 2, 4 and 5, of which raw 0
    // is concealed.
    QCOMPARE(model->getEmptyRowsModel(false, GetRowColMaskType::ONLY_LISTED, {3}), (std::vector<int> {0, 1, 3, 4}));
    // Past the header column: raw rows 0, 2, 4 and 5 hold nothing there.
    QCOMPARE(model->getEmptyRowsRaw(true, GetRowColMaskType::ALL, {}), (std::vector<int> {0, 2, 4, 5}));
    // With the header column included, the "h" and "d" texts fill raw rows 0 to 4, which leaves
    // just the inserted row.
    QCOMPARE(model->getEmptyRowsRaw(false, GetRowColMaskType::ALL, {}), (std::vector<int> {5}));
    QCOMPARE(model->numEmptyRowsRawAtEnd(), 1);
    // Column 2 is empty but not at the end: the "y" in column 3 stops the count at 0.
    QCOMPARE(model->numEmptyColumnsRawAtEnd(), 0);
}

void TestCellArrays::lineStrings()
{
    auto model = FilledModel::make({QStringLiteral("a|b|c"), QStringLiteral("d|e|f")});
    model->tableData.concealRawRow(0, false);

    std::string out = "unchanged";
    // The row is a model index, so row 0 is raw row 1, "d", "e", "f". Leaving out column 1 gives
    // "df", joined without a separator and replacing the previous text.
    model->getRowString(out, 0, GetRowColMaskType::ALL_EXCEPT_LISTED, {1});
    QCOMPARE(QString::fromStdString(out), QStringLiteral("df"));
    // The column string runs over the stored rows: the "c" of concealed raw row 0 is part of it.
    model->getColumnString(out, 2, GetRowColMaskType::ALL, {});
    QCOMPARE(QString::fromStdString(out), QStringLiteral("cf"));

    // For a row index of -1 the output keeps its old text instead of being cleared.
    out = "unchanged";
    model->getRowString(out, -1, GetRowColMaskType::ALL, {});
    QCOMPARE(QString::fromStdString(out), QStringLiteral("unchanged"));
}

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// below, after the definition.
QTEST_MAIN(TestCellArrays)
#include "tst_cellarrays.moc"
