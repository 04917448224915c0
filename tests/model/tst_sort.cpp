/*
 * Checks that sorting, unsorting and transposing a TableModel carry along the line indexes it
 * stores: hidden lines, filters with their exceptions, and the other axis's sort key. Before and
 * after an operation the stored indexes are translated into the texts of the lines they point at,
 * so equal texts mean that every index followed its line. Further tests cover the sort marks,
 * signals, progress, cancelling and orders that do not fit. Tables are made afresh for each case,
 * either by writing cells or by loading a CSV file read-only.
 */
#include <memory>
#include <set>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "editabledatacontainer.h"
#include "filledmodel.h"
#include "modeltestaccess.h"
#include "modeltestutil.h"
#include "tablemodel.h"

namespace {

// A 6 x 6 table whose line 1 holds the keys along both axes: cell (r, 1) and
// cell (1, c) are "eca db"[r or c] for r, c >= 1, so that sorting rows by
// column 1 and columns by row 1 both reorder. Every other cell is "r<r>c<c>",
// so line 0 of either axis names each line of the other.
constexpr int table_size = 6;

// At (1, 1) both conditions hold and both give "e", so the order of the two checks does not
// matter. Entry 0 of the keys is never read, as both branches need an index of at least 1.
QString cellText(int row, int col)
{
    static char const* const keys[] = {"", "e", "c", "a", "d", "b"};
    if (row >= 1 && col == 1)
        return QString::fromLatin1(keys[row]);
    if (col >= 1 && row == 1)
        return QString::fromLatin1(keys[col]);
    return QStringLiteral("r%1c%2").arg(row).arg(col);
}

QByteArray tableCsv()
{
    // The texts hold no commas, quotes or line breaks, so the fields can be joined without
    // quoting.
    QByteArray csv;
    for (int r = 0; r < table_size; ++r) {
        for (int c = 0; c < table_size; ++c) {
            if (c > 0)
                csv += ',';
            csv += cellText(r, c).toUtf8();
        }
        csv += '\n';
    }
    return csv;
}

using ModelTest::makeFilter;

// The text that names raw line i along an axis: its cell in line 0 of the
// other axis.
QString lineName(TableModel const& model, bool rows, int i)
{
    return (rows ? model.tableData.getValueRaw(i, 0) : model.tableData.getValueRaw(0, i)).toString();
}

// A multiset, because the stored lists may come back in another order after a sort, while a line
// lost or stored twice still has to show as a difference.
std::multiset<QString> lineNames(TableModel const& model, bool rows, std::vector<int> const& lines)
{
    std::multiset<QString> names;
    for (int const i : lines)
        names.insert(lineName(model, rows, i));
    return names;
}

// What the stored raw indexes of one axis name, by the lines' texts: the
// hidden lines, the filter on a line of this axis, the exceptions (lines of
// this axis) of the filter on the other axis, and the other axis's sort key.
struct Named {
    std::multiset<QString> hidden;
    QString filtered_line;
    std::multiset<QString> exceptions;
    QString other_key;

    // Compares all four members, so one QCOMPARE covers every stored index of the axis.
    bool operator==(Named const&) const = default;
};

Named named(TableModel const& model, bool rows)
{
    Named n;
    n.hidden = lineNames(model, rows, rows ? access(model).hidden_rows() : access(model).hidden_cols());
    for (FilterData const& filter : model.filter_list) {
        // A filter on this axis stores a line of it. A filter on the other axis stores its
        // exceptions as lines of this axis, so a row sort moves the exceptions of a column filter.
        // One filter of each kind is expected, as a second would overwrite the first here.
        if (filter.range.type == (rows ? RangeType::ROW : RangeType::COLUMN))
            n.filtered_line = lineName(model, rows, rows ? filter.range.row : filter.range.col);
        else
            n.exceptions = lineNames(model, rows, filter.violation_list);
    }
    // A column sort takes its key from a row, so its index is a row index and has to follow when
    // rows are sorted. The same holds the other way round.
    SortData const& other = rows ? model.col_sort_data : model.row_sort_data;
    n.other_key = lineName(model, rows, other.index);
    return n;
}

// The key texts of line 1 of the other axis, past the header line.
QStringList keysAlong(TableModel const& model, bool rows)
{
    QStringList keys;
    for (int i = 1; i < table_size; ++i)
        keys << (rows ? model.tableData.getValueRaw(i, 1) : model.tableData.getValueRaw(1, i)).toString();
    return keys;
}

} // namespace

// QtTest calls init() before every test function and every data row, so makeModel() can count on
// an existing directory.
class TestSort : public QObject {
    Q_OBJECT

private slots:
    void init();

    void sortAndUnsortCarryStoredIndexes_data();
    void sortAndUnsortCarryStoredIndexes();
    void otherAxisKeyFollows_data();
    void otherAxisKeyFollows();
    void marksAndSignals();
    void stagedProgressOfAsyncRowSort();
    void cancelledSortChangesNothing();
    void orderThatDoesNotFitChangesNothing();

    void transposeSwapsDisplayOnly_data();
    void transposeSwapsDisplayOnly();
    void transposeTurnsFiltersAndHiddenLines();

private:
    std::unique_ptr<TableModel> makeModel(bool read_only, bool transposed);

    std::unique_ptr<QTemporaryDir> dir;
};

void TestSort::init()
{
    // Replacing the pointer also deletes the previous directory with its files, so no case meets
    // the CSV file of an earlier one.
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

// Returns null when the file cannot be written or the table does not load read-only. The QtTest
// macros cannot be used here, since they return without a value, so the caller has to check the
// result.
std::unique_ptr<TableModel> TestSort::makeModel(bool read_only, bool transposed)
{
    auto model = std::make_unique<TableModel>(!read_only);
    if (read_only) {
        const QString path = dir->filePath(QStringLiteral("t.csv"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(tableCsv()) != tableCsv().size())
            return nullptr;
        // Closed before loading, so that everything written has reached the file.
        file.close();
        model->loadCSV(path, false, true, QStringLiteral(","), QStringLiteral(","), EncodingType::UTF_8,
                       ParsingStandard::RFC_4180);
        // If the table came out editable, the read-only cases would silently repeat the editable
        // ones.
        if (!model->tableData.isReadOnly())
            return nullptr;
    } else {
        for (int r = 0; r < table_size; ++r) {
            for (int c = 0; c < table_size; ++c)
                model->tableData.setValueRaw(r, c, cellText(r, c), false);
        }
        // The cells were written straight into storage, so the model's own size has to be brought
        // up to them.
        model->enforceTableSize();
    }
    // The table is symmetric in where its keys are, so a transposed one is
    // sorted and checked in the same presented indexes.
    if (transposed)
        model->toggleTranspose();
    return model;
}

void TestSort::sortAndUnsortCarryStoredIndexes_data()
{
    QTest::addColumn<bool>("rows");
    QTest::addColumn<bool>("read_only");
    QTest::addColumn<bool>("transposed");
    for (bool const read_only : {false, true}) {
        for (bool const transposed : {false, true}) {
            for (bool const rows : {true, false}) {
                const QByteArray name = QByteArray(read_only ? "read-only" : "editable")
                    + (transposed ? " transposed" : "") + (rows ? " rows" : " columns");
                QTest::newRow(name.constData()) << rows << read_only << transposed;
            }
        }
    }
}

// Two sorts, then their unsorts in reverse order. A read-only table sorts
// from the order of its file each time and unsorts straight back to it,
// unlike an editable one, so the indexes it stores must follow what is shown
// rather than the order vectors alone.
void TestSort::sortAndUnsortCarryStoredIndexes()
{
    QFETCH(bool, rows);
    QFETCH(bool, read_only);
    QFETCH(bool, transposed);
    auto model = makeModel(read_only, transposed);
    QVERIFY(model);
    const QStringList keys_before = keysAlong(*model, rows);
    const QStringList cells_before = FilledModel::rawCells(*model);

    FilterData on_line = makeFilter(rows ? RangeType::ROW : RangeType::COLUMN, 3, QStringLiteral("x"));
    FilterData across = makeFilter(rows ? RangeType::COLUMN : RangeType::ROW, 2, QStringLiteral("y"));
    across.violation_list = {1, 5};
    // Only stored and not applied: no line is concealed, and the test looks at the indexes alone.
    model->setFilterListDontApply({on_line, across});
    (rows ? access(*model).hidden_rows() : access(*model).hidden_cols()) = {2, 4};
    SortData& other = rows ? model->col_sort_data : model->row_sort_data;
    // Written through a reference to the model's own field, so reading it at the end shows the
    // value after all sorts.
    other = SortData {SortType::DESCENDING, rows ? Axis::HORIZONTAL : Axis::VERTICAL, 4};
    const Named before = named(*model, rows);
    const std::vector<FilterData> filters_before = model->filter_list;

    auto sort = [&](SortType type) {
        std::vector<int> order;
        model->getSortIndexes(order, SortData {type, rows ? Axis::VERTICAL : Axis::HORIZONTAL, 1}, 1, false);
        if (rows)
            model->sortRows(order, type, 1, false);
        else
            model->sortColumns(order, type, 1);
        return order;
    };
    auto unsort = [&](std::vector<int>& order) {
        if (rows)
            model->unsortRows(order);
        else
            model->unsortColumns(order);
    };

    std::vector<int> ascending = sort(SortType::ASCENDING);
    QCOMPARE(keysAlong(*model, rows), QStringList({"a", "b", "c", "d", "e"}));
    QCOMPARE(named(*model, rows), before);

    std::vector<int> descending = sort(SortType::DESCENDING);
    QCOMPARE(keysAlong(*model, rows), QStringList({"e", "d", "c", "b", "a"}));
    QCOMPARE(named(*model, rows), before);

    // The last sort is undone first, because each order describes a move from the arrangement that
    // the sort before it left. The keys are not compared at this point, as the two kinds of table
    // stand in different orders here.
    unsort(descending);
    QCOMPARE(named(*model, rows), before);
    unsort(ascending);
    QCOMPARE(keysAlong(*model, rows), keys_before);
    QCOMPARE(FilledModel::rawCells(*model), cells_before);
    // The vectors themselves are compared now and not just the names: after both unsorts the
    // indexes are back in their first sequence too.
    QCOMPARE(rows ? access(*model).hidden_rows() : access(*model).hidden_cols(), (std::vector<int> {2, 4}));
    QCOMPARE(model->filter_list[0].range, filters_before[0].range);
    QCOMPARE(model->filter_list[1].violation_list, (std::vector<int> {1, 5}));
    QCOMPARE(other.index, 4);
}

void TestSort::otherAxisKeyFollows_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("sorted_key");
    // Column 3 moves to position 0.
    QTest::newRow("moved key") << 3 << 0;
    QTest::newRow("no key") << -1 << -1;
    // An index beyond the four columns has no entry in the order, so it must be left alone and not
    // used to look one up.
    QTest::newRow("key past the order") << 7 << 7;
}

void TestSort::otherAxisKeyFollows()
{
    QFETCH(int, key);
    QFETCH(int, sorted_key);
    auto model = FilledModel::grid(3, 4);
    model->row_sort_data = SortData {SortType::ASCENDING, Axis::VERTICAL, key};
    // Entry i is the new position of line i: columns 0, 1 and 2 move one to the right and column 3
    // goes to the front.
    std::vector<int> order {1, 2, 3, 0};
    model->sortColumns(order, SortType::DESCENDING, 0);
    QCOMPARE(model->row_sort_data, (SortData {SortType::ASCENDING, Axis::VERTICAL, sorted_key}));
    QCOMPARE(model->col_sort_data, (SortData {SortType::DESCENDING, Axis::HORIZONTAL, 0}));
    model->unsortColumns(order);
    QCOMPARE(model->row_sort_data, (SortData {SortType::ASCENDING, Axis::VERTICAL, key}));
    // Unsorting clears the mark of its own axis, while the key of the other axis has just moved
    // back to where it was.
    QCOMPARE(model->col_sort_data, (SortData {SortType::NONE, Axis::HORIZONTAL, -1}));

    // The same for a row sort and the column sort's key row.
    model->col_sort_data = SortData {SortType::ASCENDING, Axis::HORIZONTAL, key};
    std::vector<int> row_order {1, 2, 0};
    model->sortRows(row_order, SortType::ASCENDING, 2, false);
    // There are three rows only, so the key 3, which was a valid column above, now lies past the
    // order and stays 3. The keys -1 and 7 stay as well.
    int const moved_row = key >= 0 && key < 3 ? row_order[std::size_t(key)] : key;
    QCOMPARE(model->col_sort_data.index, moved_row);
    model->unsortRows(row_order);
    QCOMPARE(model->col_sort_data.index, key);
    QCOMPARE(model->row_sort_data, (SortData {SortType::NONE, Axis::VERTICAL, -1}));
}

void TestSort::marksAndSignals()
{
    auto model = FilledModel::make({"h|k", "x|2", "y|1"});
    QSignalSpy headers(model.get(), &TableModel::refreshHeadersSignal);
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);

    // The mark is in place before storage is asked to sort.
    SortData seen;
    // The second handler overwrites what the first saw, so the value compared below is the mark at
    // the moment storage is asked to move the rows.
    connect(&model->tableData, &TableData::getSortIndexesSignal, this, [&] { seen = model->row_sort_data; });
    connect(&model->tableData, &TableData::sortRowsEditableSignal, this, [&] { seen = model->row_sort_data; });
    model->sortRows(SortData {SortType::ASCENDING, Axis::VERTICAL, 1}, true);
    QCOMPARE(seen, (SortData {SortType::ASCENDING, Axis::VERTICAL, 1}));
    QCOMPARE(model->row_sort_data, seen);
    QCOMPARE(FilledModel::rawCells(*model), QStringList({"h|k", "y|1", "x|2"}));
    QCOMPARE(headers.count(), 1);
    // Every shown cell of a sorted row may have changed, not only the key's.
    QVERIFY(!changed.isEmpty());
    // The last signal has to span from the first cell to the last one displayed, including cells
    // outside the key column.
    const QModelIndex top_left = changed.last().at(0).value<QModelIndex>();
    const QModelIndex bottom_right = changed.last().at(1).value<QModelIndex>();
    QCOMPARE(top_left, model->index(0, 0));
    QCOMPARE(bottom_right, model->index(model->rowCount() - 1, model->columnCount() - 1));
}

void TestSort::stagedProgressOfAsyncRowSort()
{
    auto model = FilledModel::make({"h|k", "x|3", "y|1", "z|2"});
    QSignalSpy progress(model.get(), &TableModel::updateProgressSignal);
    // Half of each storage step, reported while the step is under way.
    connect(&model->tableData, &TableData::getSortIndexesSignal, this,
            [&] { emit model->tableData.updateProgressSignal(0.5f); });
    connect(&model->tableData, &TableData::sortRowsEditableSignal, this,
            [&] { emit model->tableData.updateProgressSignal(0.5f); });

    model->sortRows(SortData {SortType::ASCENDING, Axis::VERTICAL, 1}, true);
    QCOMPARE(FilledModel::rawCells(*model), QStringList({"h|k", "y|1", "z|2", "x|3"}));
    QCOMPARE(progress.count(), 2);
    // The two steps share the range evenly: half of the first is 0.25, and half of the second is
    // 0.5 + 0.25 = 0.75.
    QCOMPARE(progress.at(0).at(0).toFloat(), 0.25f);
    QCOMPARE(progress.at(1).at(0).toFloat(), 0.75f);
    QCOMPARE(access(*model).progressBoundaries().current_min, 50);
    QCOMPARE(access(*model).progressBoundaries().current_max, 100);

    // Storage's progress reaches the model only during a sort.
    emit model->tableData.updateProgressSignal(0.5f);
    QCOMPARE(progress.count(), 2);
}

void TestSort::cancelledSortChangesNothing()
{
    auto model = FilledModel::make({"h|k", "x|3", "y|1", "z|2"});
    access(*model).hidden_rows() = {1};
    // Already set before the sort starts, so the outcome does not depend on timing.
    auto flag = std::make_shared<bool>(true);
    model->setCancelPointers(flag, std::make_shared<QMutex>());
    QSignalSpy headers(model.get(), &TableModel::refreshHeadersSignal);

    model->sortRows(SortData {SortType::ASCENDING, Axis::VERTICAL, 1}, true);
    QCOMPARE(FilledModel::rawCells(*model), QStringList({"h|k", "x|3", "y|1", "z|2"}));
    // The mark is set before storage sorts, so a cancelled sort has to take it back as well as
    // leave the rows alone.
    QCOMPARE(model->row_sort_data, SortData());
    QCOMPARE(access(*model).hidden_rows(), std::vector<int> {1});
    QCOMPARE(headers.count(), 0);

    // A synchronous sort cannot be cancelled, whatever the flag says.
    model->sortRows(SortData {SortType::ASCENDING, Axis::VERTICAL, 1}, false);
    QCOMPARE(FilledModel::rawCells(*model), QStringList({"h|k", "y|1", "z|2", "x|3"}));
    // The hidden row is "x|3", which moves from 1 to 3, so its index moves too.
    QCOMPARE(access(*model).hidden_rows(), std::vector<int> {3});
}

// Storage refuses an order that is not a permutation of the lines; the
// stored indexes must not be moved by it either.
void TestSort::orderThatDoesNotFitChangesNothing()
{
    auto model = FilledModel::make({"h|k", "x|3", "y|1"});
    access(*model).hidden_rows() = {1};
    access(*model).hidden_cols() = {0};
    model->setFilterListDontApply({makeFilter(RangeType::ROW, 2, QStringLiteral("x"))});
    const QStringList cells = FilledModel::rawCells(*model);
    // This order has the right length but names position 2 twice and position 1 never. The other
    // has one entry too many for the three rows, and two too many for the columns.
    std::vector<int> duplicate {0, 2, 2};
    std::vector<int> too_long {0, 1, 2, 3};
    model->sortRows(duplicate, SortType::ASCENDING, 1, false);
    model->sortRows(too_long, SortType::ASCENDING, 1, false);
    // Unsorting takes an order as well, so it has to refuse one that does not fit in the same way.
    model->unsortRows(duplicate);
    model->sortColumns(too_long, SortType::ASCENDING, 1);
    QCOMPARE(FilledModel::rawCells(*model), cells);
    QCOMPARE(access(*model).hidden_rows(), std::vector<int> {1});
    QCOMPARE(access(*model).hidden_cols(), std::vector<int> {0});
    QCOMPARE(model->filter_list[0].range.row, 2);
    QCOMPARE(model->row_sort_data, SortData());
    QCOMPARE(model->col_sort_data, SortData());
}

void TestSort::transposeSwapsDisplayOnly_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    // The three shapes make the displayed rows shrink, grow and stay as many as they were.
    QTest::newRow("10 x 3") << 10 << 3;
    QTest::newRow("3 x 10") << 3 << 10;
    QTest::newRow("4 x 4") << 4 << 4;
}

void TestSort::transposeSwapsDisplayOnly()
{
    QFETCH(int, rows);
    QFETCH(int, cols);
    auto model = FilledModel::grid(rows, cols);
    model->row_sort_data = SortData {SortType::ASCENDING, Axis::VERTICAL, 1};
    const QStringList cells = FilledModel::rawCells(*model);
    QSignalSpy rows_inserted(model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy rows_removed(model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy cols_inserted(model.get(), &QAbstractItemModel::columnsInserted);
    QSignalSpy cols_removed(model.get(), &QAbstractItemModel::columnsRemoved);
    QSignalSpy transposed(model.get(), &TableModel::toggleTransposeSignal);

    model->toggleTranspose();
    QCOMPARE(transposed.count(), 1);
    QCOMPARE(model->rowCount(), cols);
    QCOMPARE(model->columnCount(), rows);
    int const d = std::abs(rows - cols);
    // Each axis announces its change in one signal, and a square table announces none, as neither
    // count changes.
    QCOMPARE(rows_removed.count() + rows_inserted.count(), d ? 1 : 0);
    QCOMPARE(cols_removed.count() + cols_inserted.count(), d ? 1 : 0);
    if (rows > cols) {
        // Arguments 1 and 2 are the first and last line affected. For 10 x 3 rows 3 to 9 are
        // removed. The 7 new columns are announced at the last existing one, as 2 to 8.
        QCOMPARE(rows_removed.at(0).at(1).toInt(), cols);
        QCOMPARE(rows_removed.at(0).at(2).toInt(), rows - 1);
        QCOMPARE(cols_inserted.at(0).at(1).toInt(), cols - 1);
        QCOMPARE(cols_inserted.at(0).at(2).toInt(), cols - 1 + d - 1);
    } else if (cols > rows) {
        QCOMPARE(rows_inserted.at(0).at(1).toInt(), rows - 1);
        QCOMPARE(cols_removed.at(0).at(1).toInt(), rows);
        QCOMPARE(cols_removed.at(0).at(2).toInt(), cols - 1);
    }
    // The cell stored at (r, c) is now displayed at (c, r), which is why the index is built with
    // the two swapped.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c)
            QCOMPARE(model->data(model->index(c, r)).toString(), QStringLiteral("r%1c%2").arg(r).arg(c));
    }
    // The marks are the transpose command's to reset.
    QCOMPARE(model->row_sort_data, (SortData {SortType::ASCENDING, Axis::VERTICAL, 1}));

    model->toggleTranspose();
    QCOMPARE(model->rowCount(), rows);
    QCOMPARE(model->columnCount(), cols);
    // The raw cells are the same after two turns, so the way back loses nothing either.
    QCOMPARE(FilledModel::rawCells(*model), cells);
}

void TestSort::transposeTurnsFiltersAndHiddenLines()
{
    auto model = FilledModel::grid(10, 3);
    // Every text in the grid begins with "r", so the filter conceals no row, and the concealed row
    // 4 checked below comes from the hidden list alone.
    FilterData on_column = makeFilter(RangeType::COLUMN, 2, QStringLiteral("r*"));
    on_column.violation_list = {7};
    model->setAndApplyFilterAndHiddenArraysList({on_column}, {4}, {1});
    std::vector<int> concealed;
    model->tableData.getConcealedRowsRaw(concealed, false);
    QCOMPARE(concealed, std::vector<int> {4});

    model->toggleTranspose();
    // The filter on column 2 becomes one on row 2. Its exception keeps the number 7, which now
    // means a column instead of a row.
    QCOMPARE(model->filter_list[0].range.type, RangeType::ROW);
    QCOMPARE(model->filter_list[0].range.row, 2);
    QCOMPARE(model->filter_list[0].range.index_type, RangeIndexType::RAW);
    QCOMPARE(model->filter_list[0].violation_list, std::vector<int> {7});
    QCOMPARE(access(*model).hidden_rows(), std::vector<int> {1});
    QCOMPARE(access(*model).hidden_cols(), std::vector<int> {4});

    // Applying the lists again conceals what storage already conceals.
    auto concealment = [&] {
        std::vector<int> r;
        std::vector<int> c;
        model->tableData.getConcealedRowsRaw(r, false);
        model->tableData.getConcealedColsRaw(c, false);
        return std::make_pair(r, c);
    };
    // Storage has turned its own concealment along with the model's lists: row 4 and column 1 are
    // now column 4 and row 1.
    auto const turned = concealment();
    QCOMPARE(turned.first, std::vector<int> {1});
    QCOMPARE(turned.second, std::vector<int> {4});
    model->setAndApplyFilterAndHiddenArraysList(model->filter_list, access(*model).hidden_rows(),
                                                access(*model).hidden_cols());
    QCOMPARE(concealment(), turned);

    model->toggleTranspose();
    // A second turn brings back the column filter and both hidden lists, so transposing undoes
    // itself for the stored lines as well.
    QCOMPARE(model->filter_list[0].range, on_column.range);
    QCOMPARE(access(*model).hidden_rows(), std::vector<int> {4});
    QCOMPARE(access(*model).hidden_cols(), std::vector<int> {1});
}

QTEST_MAIN(TestSort)
#include "tst_sort.moc"
