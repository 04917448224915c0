/*
 * Tests the conversion of rows, columns and whole ranges between the raw, model and user index
 * spaces. Each test starts from a fresh 10 x 10 table in which one concealed row and one concealed
 * column shift the model indexes, and different first numbers for rows and columns shift the user
 * ones. Mixing up two spaces, or rows with columns, therefore changes the result. Data tables
 * cover plain index lists and single cells, and the remaining tests cover transposing, the other
 * fields of a range, a missing index type and empty input.
 */
#include <stdexcept>

#include <QtTest/QTest>

#include "modeltestaccess.h"
#include "modeltestutil.h"
#include "tablemodel.h"

namespace {

// What a missing index, -1 in raw or model indexes, becomes in user numbers. The way back does not
// restore it: the marker converts to raw 0.
constexpr int marker = TableModel::missing_user_index;

using IntList = std::vector<int>;

} // namespace

// Lets QtTest keep the enum in its data columns and fetch it again. The macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(RangeIndexType)

// A 10 x 10 table. Rows: first user index 1, raw row 2 concealed. Columns:
// first user index 10, raw column 0 concealed.
class TestIndexSpaces : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rowLists_data();
    void rowLists();
    void colLists_data();
    void colLists();
    void transposedTableMapsRowsThroughColumns();

    void rangeCarriesEverythingElse();
    void rangeByOwnIndexType_data();
    void rangeByOwnIndexType();
    void rangeWithoutIndexType();
    void mixedVectorComesOutInOneSpace();
    void emptyInputs();

private:
    std::unique_ptr<TableModel> model;
};

// Runs before each test function and each data row, so a test may change the table, as the
// transposing one does, without affecting the next. From this setup, user row = raw row + 1 and
// user column = raw column + 10; model rows from raw row 3 on are one less than raw, and so are
// the model columns from raw column 1 on.
void TestIndexSpaces::init()
{
    model = std::make_unique<TableModel>(false);
    ModelTest::fill(*model, 10, 10);
    model->tableData.concealRawRows({2}, false);
    model->tableData.concealRawCols({0}, false);
    access(*model).firstRowIndex() = 1;
    access(*model).firstColIndex() = 10;
}

void TestIndexSpaces::cleanup()
{
    model.reset();
}

void TestIndexSpaces::rowLists_data()
{
    QTest::addColumn<RangeIndexType>("source");
    QTest::addColumn<RangeIndexType>("target");
    QTest::addColumn<IntList>("in");
    QTest::addColumn<IntList>("out");

    using T = RangeIndexType;
    QTest::newRow("raw to user, -1 to the marker") << T::RAW << T::USER << IntList {0, 5, -1} << IntList {1, 6, marker};
    QTest::newRow("user to raw, the marker to 0") << T::USER << T::RAW << IntList {1, 6, marker} << IntList {0, 5, 0};
    // Duplicates and order are kept and a concealed row keeps its place as -1, so the result can
    // be read side by side with the input.
    QTest::newRow("raw to model, concealed to -1")
        << T::RAW << T::MODEL << IntList {1, 2, 3, 1} << IntList {1, -1, 2, 1};
    QTest::newRow("model to raw") << T::MODEL << T::RAW << IntList {1, 2, -1} << IntList {1, 3, -1};
    // Goes through raw: model row 2 is raw row 3, because raw row 2 is concealed, and that is user
    // row 4.
    QTest::newRow("model to user") << T::MODEL << T::USER << IntList {1, 2, -1} << IntList {2, 4, marker};
    // User row 3 is the concealed raw row 2 and gives -1. The marker gives 0 since it first
    // becomes raw row 0, which is visible.
    QTest::newRow("user to model") << T::USER << T::MODEL << IntList {2, 3, 4, marker} << IntList {1, -1, 2, 0};
    QTest::newRow("same space copies") << T::MODEL << T::MODEL << IntList {7, -1, 7} << IntList {7, -1, 7};
    QTest::newRow("no space copies") << T::NONE << T::RAW << IntList {3} << IntList {3};
}

void TestIndexSpaces::rowLists()
{
    QFETCH(RangeIndexType, source);
    QFETCH(RangeIndexType, target);
    QFETCH(IntList, in);
    QFETCH(IntList, out);

    IntList list = in;
    // The target comes before the source in the call, the reverse of the column order in the data
    // table. Both have the same type, so swapping them would still compile.
    QCOMPARE(model->convertRowIndexType(list, target, source), out);
    QCOMPARE(list, in);
}

void TestIndexSpaces::colLists_data()
{
    QTest::addColumn<RangeIndexType>("source");
    QTest::addColumn<RangeIndexType>("target");
    QTest::addColumn<IntList>("in");
    QTest::addColumn<IntList>("out");

    using T = RangeIndexType;
    QTest::newRow("raw to user") << T::RAW << T::USER << IntList {0, -1} << IntList {10, marker};
    // Counting starts at 10, so user column 13 is raw column 3, and the marker falls back to raw
    // column 0 as it does for rows.
    QTest::newRow("user to raw") << T::USER << T::RAW << IntList {10, marker, 13} << IntList {0, 0, 3};
    QTest::newRow("raw to model") << T::RAW << T::MODEL << IntList {0, 1, 9} << IntList {-1, 0, 8};
    QTest::newRow("model to raw") << T::MODEL << T::RAW << IntList {0, 8} << IntList {1, 9};
    QTest::newRow("model to user") << T::MODEL << T::USER << IntList {0} << IntList {11};
    // User column 10 is the concealed raw column 0, hence -1, while 11 is raw column 1, the first
    // one shown.
    QTest::newRow("user to model") << T::USER << T::MODEL << IntList {10, 11} << IntList {-1, 0};
}

void TestIndexSpaces::colLists()
{
    QFETCH(RangeIndexType, source);
    QFETCH(RangeIndexType, target);
    QFETCH(IntList, in);
    QFETCH(IntList, out);

    IntList list = in;
    QCOMPARE(model->convertColIndexType(list, target, source), out);
}

void TestIndexSpaces::transposedTableMapsRowsThroughColumns()
{
    // Transposed, the concealed storage column 0 is the view's row 0.
    model->tableData.toggleTranspose();
    // Storage rows become the view's columns in turn, so the concealed storage row 2 is now a gap
    // between columns: model column 2 is raw column 3.
    QCOMPARE(model->getModelFromRawRows({0, 1, 2}), (IntList {-1, 0, 1}));
    QCOMPARE(model->getRawFromModelCols({1, 2}), (IntList {1, 3}));
}

// Follows one row range from model to raw to user and back. Indexes have to change with the space,
// while values, type and main cell data have to come through untouched.
void TestIndexSpaces::rangeCarriesEverythingElse()
{
    Range row(2, RangeType::ROW, RangeIndexType::MODEL);
    row.col = 1;
    row.end_col = 7;
    row.values = {QStringLiteral("a"), QStringLiteral("b")};
    row.prev_value = QStringLiteral("old");
    row.excluded_cols = {4, 5};
    row.has_main_cell = true;
    row.main_cell_index = 3;

    const Range raw = model->getRawFromModelRange(row);
    QCOMPARE(raw.index_type, RangeIndexType::RAW);
    QCOMPARE(raw.row, 3);
    QCOMPARE(raw.col, 2);
    QCOMPARE(raw.type, RangeType::ROW);
    // The set end converts like the start; the open end_row stays open.
    QCOMPARE(raw.end_col, 8);
    QCOMPARE(raw.end_row, INT_MAX);
    QCOMPARE(raw.values, row.values);
    QCOMPARE(raw.prev_value, row.prev_value);
    // The cut-out columns convert like the start: a search or a write in raw
    // indexes must pass over the cells the grid shows as cut out.
    QCOMPARE(raw.excluded_cols, (std::vector<int> {5, 6}));
    QVERIFY(raw.has_main_cell);
    // An unconverted number: as a model row or column, 3 would have become 4 in raw indexes.
    QCOMPARE(raw.main_cell_index, 3);

    const Range user = model->getUserRange(raw);
    QCOMPARE(user.index_type, RangeIndexType::USER);
    QCOMPARE(user.row, 4);
    QCOMPARE(user.col, 12);
    QCOMPARE(user.values, row.values);
    QCOMPARE(model->getModelRange(user).row, 2);
    QCOMPARE(model->getModelRange(user).col, 1);
    QCOMPARE(model->getModelRange(user).end_col, 7);
    // Raw columns 5 and 6 plus the first column number 10.
    QCOMPARE(user.excluded_cols, (std::vector<int> {15, 16}));
    QCOMPARE(model->getModelRange(user).excluded_cols, row.excluded_cols);

    // A block's parallel lists keep their -1 (a whole line); a cut-out cell
    // on a concealed line has no place in model indexes and is dropped.
    Range block(RangeType::TABLE, RangeIndexType::RAW);
    // Entries at the same place in both lists belong together: row 3 as a whole, column 4 as a
    // whole, cell (2, 6) on the concealed row and cell (5, 0) on the concealed column. The last
    // two go, and they must leave both lists together or the remaining pairs would no longer
    // match.
    block.excluded_rows = {3, -1, 2, 5};
    block.excluded_cols = {-1, 4, 6, 0};
    const Range shown = model->getModelRange(block);
    QCOMPARE(shown.excluded_rows, (std::vector<int> {2, -1}));
    QCOMPARE(shown.excluded_cols, (std::vector<int> {-1, 3}));
    const Range back = model->getRawRange(shown);
    QCOMPARE(back.excluded_rows, (std::vector<int> {3, -1}));
    QCOMPARE(back.excluded_cols, (std::vector<int> {-1, 4}));
}

void TestIndexSpaces::rangeByOwnIndexType_data()
{
    QTest::addColumn<RangeIndexType>("source");
    QTest::addColumn<RangeIndexType>("target");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("outRow");
    QTest::addColumn<int>("outCol");

    using T = RangeIndexType;
    QTest::newRow("raw to model") << T::RAW << T::MODEL << 3 << 1 << 2 << 0;
    // Row and column are looked up separately; both are concealed here, so both become -1.
    QTest::newRow("raw concealed to model") << T::RAW << T::MODEL << 2 << 0 << -1 << -1;
    QTest::newRow("model to raw") << T::MODEL << T::RAW << 2 << 0 << 3 << 1;
    QTest::newRow("user to raw") << T::USER << T::RAW << 4 << 11 << 3 << 1;
    QTest::newRow("user to model") << T::USER << T::MODEL << 4 << 11 << 2 << 0;
    QTest::newRow("model to user") << T::MODEL << T::USER << 2 << 0 << 4 << 11;
    // The missing row becomes the marker, while column 0 still gets its number 10: being concealed
    // matters for model indexes, not for user numbers.
    QTest::newRow("raw -1 to user") << T::RAW << T::USER << -1 << 0 << marker << 10;
    // Numbers outside the table show that nothing is looked up or clamped when source and target
    // are the same.
    QTest::newRow("unchanged in its own space") << T::USER << T::USER << -7 << -9 << -7 << -9;
}

void TestIndexSpaces::rangeByOwnIndexType()
{
    QFETCH(RangeIndexType, source);
    QFETCH(RangeIndexType, target);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(int, outRow);
    QFETCH(int, outCol);

    const Range out = model->convertRangeIndex(Range(row, col, source), target);
    QCOMPARE(out.row, outRow);
    QCOMPARE(out.col, outCol);
    // The result carries the target type even when its row and column came out as -1.
    QCOMPARE(out.index_type, target);
}

void TestIndexSpaces::rangeWithoutIndexType()
{
    // The constructor is given a type first and the field is cleared afterwards, so the range is
    // otherwise an ordinary cell.
    Range none(5, 13, RangeIndexType::MODEL);
    none.index_type = RangeIndexType::NONE;

    // The conversions treat a missing type differently: to model gives an invalid range, to raw
    // reads the numbers as user ones (5 - 1 = 4, 13 - 10 = 3), and to user throws.
    const Range model_range = model->getModelRange(none);
    QCOMPARE(model_range.type, RangeType::INVALID);
    QCOMPARE(model_range.index_type, RangeIndexType::NONE);

    // Taken as user numbers.
    const Range raw = model->getRawRange(none);
    QCOMPARE(raw.row, 4);
    QCOMPARE(raw.col, 3);
    QCOMPARE(raw.index_type, RangeIndexType::RAW);

    for (int form = 0; form < 3; ++form) {
        try {
            if (form == 0)
                model->getUserRange(none);
            else if (form == 1)
                model->convertRangeIndex(none, RangeIndexType::USER);
            else
                model->getUserRange(RangeVector {Range(0, 0, RangeIndexType::RAW), none});
            // Reached only if the call above did not throw. The third form puts a good range in
            // front of the bad one, so a single range without a type has to fail the whole vector.
            QFAIL("no exception");
        } catch (std::runtime_error const& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("range needs an index type."));
        }
    }
}

void TestIndexSpaces::mixedVectorComesOutInOneSpace()
{
    // Three spellings of one cell: raw (3, 1), model (2, 0) and user (4, 11). Each range is
    // converted by its own type, so they all end up as model (2, 0).
    RangeVector mixed {Range(3, 1, RangeIndexType::RAW), Range(2, 0, RangeIndexType::MODEL),
                       Range(4, 11, RangeIndexType::USER)};
    mixed.last_row = 42;
    const RangeVector out = model->getModelRange(mixed);
    QCOMPARE(out.size(), std::size_t(3));
    for (Range const& r : out) {
        QCOMPARE(r.index_type, RangeIndexType::MODEL);
        QCOMPARE(r.row, 2);
        QCOMPARE(r.col, 0);
    }
    // The vector's own last_row is copied as it is and not converted like the rows of its ranges.
    QCOMPARE(out.last_row, 42);
}

// An empty list or vector stays empty in lists of rows, lists of columns and vectors of ranges,
// with no placeholder entry added.
void TestIndexSpaces::emptyInputs()
{
    IntList empty;
    QVERIFY(model->getUserFromModelRows(empty).empty());
    QVERIFY(model->convertColIndexType(empty, RangeIndexType::RAW, RangeIndexType::USER).empty());
    QVERIFY(model->convertRangeIndex(RangeVector(), RangeIndexType::USER).empty());
}

QTEST_MAIN(TestIndexSpaces)
#include "tst_indexspaces.moc"
