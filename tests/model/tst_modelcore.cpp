/*
 * Exercises TableModel through Qt Test: how many rows and columns it displays, how inserts,
 * removals, moves and writes reach storage and which signals they send, plus header rows, auto-fit
 * requests and progress. Each test builds its own model, so no state passes from one test to the
 * next. Two numberings recur: raw rows count the stored rows, concealed ones included, while model
 * rows count only what is displayed. Tests often change tableData directly, which leaves the view
 * behind until enforceTableSize() or a similar call brings it up to date. Signal spies are created
 * after the setup, so they count only what the tested step emits.
 */
#include <memory>

#include <QtCore/QTemporaryDir>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "modeltestaccess.h"
#include "modeltestutil.h"
#include "tablemodel.h"

using ModelTest::column0;
using ModelTest::fill;

// Qt Test runs the private slots in the order declared here. A slot ending in _data is not a test
// of its own: it fills the table whose rows are fed one by one to the slot of the same name
// through QFETCH.
class TestModelCore : public QObject {
    Q_OBJECT

private slots:
    void newModel();
    void itemModelTesterOnLoadedModel();
    void destroyedDuringThreadedLoad();

    void displayedSize_data();
    void displayedSize();
    void displayedSizeFollowsSelection();
    void displayedSizeChangeKeepsLineOrder_data();
    void displayedSizeChangeKeepsLineOrder();
    void readOnlyMainCellClamped_data();
    void readOnlyMainCellClamped();
    void emptyReadOnlyTableKeepsMainCell();

    void emptyInsertAndRemoveDoNothing();
    void viewOnlyInsertLeavesStorage();
    void insertRowsRawClearsViewOnlyFlag();
    void insertRowsRawBeforeConcealedRow();

    void headerRows_data();
    void headerRows();
    void headerRowsFollowConcealment();

    void setHeaderDataOnlyAnnouncesChanges();
    void setDataSignals();
    void setDataRaw();

    void moveRowAbsolute_data();
    void moveRowAbsolute();
    void moveRowBeyondDisplay();
    void removeRowListLastFirst();
    void clearTable();

    void autoFitWhatRangesTouch_data();
    void autoFitWhatRangesTouch();

    void updateProgress();
    void initiateProgressUpdate();
};

namespace {

// A model holding `rows` x `cols` filled cells, with the display enforced.
std::unique_ptr<TableModel> makeModel(int rows, int cols)
{
    // Filling alone does not settle the displayed size, so it is enforced before the model is
    // handed out. Tests count on there being no spare rows by default:
    // viewOnlyInsertLeavesStorage() starts from 5 rows and expects exactly 8 after inserting 3.
    auto model = std::make_unique<TableModel>(false);
    fill(*model, rows, cols);
    model->enforceTableSize();
    return model;
}

} // namespace

void TestModelCore::newModel()
{
    TableModel model(true);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);
    // One header row is set from the start, even while the table has no rows at all.
    QCOMPARE(access(model).numHeaderRows(), 1);
    QCOMPARE(model.numVisibleHeaderRows, 1);
    QVERIFY(!model.index(0, 0).isValid());
    QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
    QVERIFY(!model.dataRaw(QModelIndex()).isValid());

    fill(model, 2, 2);
    model.enforceTableSize();
    const QModelIndex cell = model.index(1, 1);
    QVERIFY(cell.isValid());
    // A table is flat. Qt's model contract wants a valid parent to report no children, otherwise
    // views would treat the cells as tree nodes.
    QCOMPARE(model.rowCount(cell), 0);
    QCOMPARE(model.columnCount(cell), 0);
    // The comparison is exact, so adding another flag such as Qt::ItemIsSelectable fails here.
    QCOMPARE(model.flags(cell), Qt::ItemIsEditable | Qt::ItemIsEnabled);
    QCOMPARE(model.dataRaw(cell).toString(), QStringLiteral("r1c1"));
}

void TestModelCore::itemModelTesterOnLoadedModel()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("t.csv"));
    {
        // The inner scope closes the file, and so flushes it, before the loader opens the same
        // path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (int r = 0; r < 12; ++r)
            file.write(QStringLiteral("a%1,b%1,c%1\n").arg(r).toUtf8());
    }

    TableModel model(true);
    // Attached before the load, so the tester also checks the signals that the load itself sends.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Written straight into the fields, while the table is still empty; the load then has to take
    // them into account: 12 + 2 rows and 3 + 1 columns.
    access(model).numBufferRows() = 2;
    access(model).numBufferCols() = 1;
    QSignalSpy loaded(&model, &TableModel::loadFinishedSignal);
    // The second argument selects threaded loading. With false the load is over when the call
    // returns, which is why the signal can be counted on the next line without waiting.
    model.tableData.loadCSV(path, false, TableData::DataContainerType::EDITABLE, QStringLiteral(","),
                            QStringLiteral(","), EncodingType::UTF_8, ParsingStandard::RFC_4180);
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(access(model).savedNumRows(), 12);
    QCOMPARE(access(model).savedNumCols(), 3);
    QCOMPARE(model.rowCount(), 14);
    QCOMPARE(model.columnCount(), 4);
    QCOMPARE(model.data(model.index(11, 2)).toString(), QStringLiteral("c11"));

    // Structure changes of every kind, each checked by the tester as it happens.
    QVERIFY(model.insertRows(3, 2));
    QVERIFY(model.removeRows(0, 1));
    QVERIFY(model.insertColumns(1, 1));
    QVERIFY(model.removeColumns(0, 2));
    QVERIFY(model.moveRowRelative(2, 3));
    // Row 10 goes to row 20, past the end of the table at this point, so the move has to grow the
    // table as well.
    QVERIFY(model.moveRowRelative(10, 10));
    QVERIFY(model.duplicateRow(model.rowCountModel() - 1, 1));
    QVERIFY(model.duplicateColumn(0, 1));
    QVERIFY(model.setData(model.index(0, 0), QStringLiteral("x")));
    model.tableData.concealRawRows({1, 2}, false);
    model.enforceTableSize();
    // The minimum wins over data plus buffer here: the steps above leave far fewer than 40 rows.
    model.setMinNumTableRows(40);
    model.setNumBufferCols(0);
    QCOMPARE(model.rowCount(), 40);
    // The area overruns the table on all four sides. The tester would report a dataChanged signal
    // whose corners are not valid indexes.
    model.refreshView(-5, -5, 1000, 1000);
    // Clearing displays nothing at all, in spite of the minimum of 40 rows set above.
    QVERIFY(model.clearTable());
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);
}

void TestModelCore::destroyedDuringThreadedLoad()
{
    // Large enough for the loader's progress handshake, which waits on the
    // model's progress mutex and condition.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("big.csv"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray line("12345,abcdefghij,klmnopqrst,uvwxyz0123\n");
        QByteArray block;
        for (int i = 0; i < 4096; ++i)
            block += line;
        // One line is 39 bytes, so a block is 4096 * 39 = 159744 bytes and the loop stops after
        // 171 blocks, a little above 26 MiB. Writing in blocks keeps the test quick.
        while (file.size() < 26 * 1024 * 1024)
            file.write(block);
    }
    auto model = std::make_unique<TableModel>(true);
    model->tableData.loadCSV(path, true, TableData::DataContainerType::EDITABLE, QStringLiteral(","),
                             QStringLiteral(","), EncodingType::UTF_8, ParsingStandard::RFC_4180);
    // Guards the test itself: had the load already ended, the destruction below would prove
    // nothing.
    QVERIFY(model->tableData.isLoading());
    // No check follows, since a crash or a hang in the destructor is how this test fails. The
    // temporary directory was declared before the model and therefore outlives it, so the file
    // stays in place while the loader may still be reading.
    model.reset();
}

// ---- Displayed size ------------------------------------------------------------------

void TestModelCore::displayedSize_data()
{
    QTest::addColumn<int>("dataRows");
    QTest::addColumn<int>("bufferRows");
    QTest::addColumn<int>("minimumRows");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("rows");

    // An editable table shows the larger of data plus buffer and the minimum: 10 + 5 = 15 beats 3
    // here, and 40 beats 15 in the next row. A read-only table ignores both settings.
    QTest::newRow("data and buffer") << 10 << 5 << 3 << false << 15;
    QTest::newRow("minimum above data and buffer") << 10 << 5 << 40 << false << 40;
    QTest::newRow("read-only shows its data") << 10 << 5 << 40 << true << 10;
    QTest::newRow("no buffer, no minimum") << 10 << 0 << 0 << false << 10;
    QTest::newRow("negative sizes from an old file held at 0") << 10 << -4 << -20 << false << 10;
    // Without the cap, 10 + INT_MAX would overflow an int.
    QTest::newRow("huge buffer held to the largest setting")
        << 10 << INT_MAX << 0 << false << 10 + TableModel::max_size_setting;
    // An editable table keeps one row to type into once its size has been enforced. A freshly
    // built model, as in newModel(), still reports 0.
    QTest::newRow("empty table shows one row") << 0 << 0 << 0 << false << 1;
}

void TestModelCore::displayedSize()
{
    QFETCH(int, dataRows);
    QFETCH(int, bufferRows);
    QFETCH(int, minimumRows);
    QFETCH(bool, readOnly);
    QFETCH(int, rows);

    // The first comparison comes without a call to enforceTableSize(), so the setters have to
    // update the display themselves.
    TableModel model(true);
    fill(model, dataRows, 2);
    model.setReadOnly(readOnly);
    model.setNumBufferRows(bufferRows);
    model.setMinNumTableRows(minimumRows);
    QCOMPARE(model.rowCount(), rows);

    // Unchanged size: nothing emitted.
    QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
    model.enforceTableSize();
    QCOMPARE(layout.count(), 0);
}

void TestModelCore::displayedSizeFollowsSelection()
{
    auto model = makeModel(10, 3);
    model->setNumBufferRows(2);
    model->setNumBufferCols(1);
    model->tableData.concealRawRows({0, 1}, false);

    // A selected cell beyond the data stretches the display in both directions. The row sum gives
    // 31, which is just enough to hold model row 30; the columns give 6 + 1 + 1 = 8.
    Range cell(30, 6, RangeIndexType::MODEL);
    model->setSelection(cell);
    model->enforceTableSize();
    // Selected row 30 plus the buffer, less the concealed rows.
    QCOMPARE(model->rowCount(), 30 + 1 + 2 - 2);
    QCOMPARE(model->columnCount(), 6 + 1 + 1);

    // Whole columns and blocks do not widen the row count.
    RangeVector whole = ModelTest::parseRanges("k0.1*0 t0.0");
    model->setSelection(whole, true);
    model->enforceTableSize();
    // Back to the 10 stored rows less the 2 concealed ones, plus the buffer of 2: the earlier
    // stretch to row 30 is not kept.
    QCOMPARE(model->rowCount(), 8 + 2);

    // But the main cell they hold is displayed, with no buffer after it.
    RangeVector block = ModelTest::parseRanges("t0.0*35.7");
    model->setSelection(block, true);
    model->enforceTableSize();
    QCOMPARE(model->rowCount(), 35 + 1);
    QCOMPARE(model->columnCount(), 7 + 1);
    RangeVector column = ModelTest::parseRanges("k0.1*40");
    model->setSelection(column, true);
    model->enforceTableSize();
    QCOMPARE(model->rowCount(), 40 + 1);
}

void TestModelCore::displayedSizeChangeKeepsLineOrder_data()
{
    QTest::addColumn<int>("dataRows");
    QTest::addColumn<int>("dataCols");
    QTest::addColumn<int>("bufferRows");
    QTest::addColumn<int>("bufferCols");
    QTest::addColumn<QAbstractItemModel::LayoutChangeHint>("hint");

    // The hint follows the shape of the table, not the axis that changes: a long table sends
    // HorizontalSortHint even when only columns are added. Qt's row header skips a layout change
    // with that hint, and the column header skips one with VerticalSortHint, so the longer header
    // is spared.
    QTest::newRow("rows of a long table") << 200 << 3 << 50 << 0 << QAbstractItemModel::HorizontalSortHint;
    QTest::newRow("columns of a long table") << 200 << 3 << 0 << 20 << QAbstractItemModel::HorizontalSortHint;
    QTest::newRow("both of a long table") << 200 << 3 << 50 << 20 << QAbstractItemModel::HorizontalSortHint;
    QTest::newRow("columns of a wide table") << 3 << 200 << 0 << 50 << QAbstractItemModel::VerticalSortHint;
    QTest::newRow("rows of a wide table") << 3 << 200 << 20 << 0 << QAbstractItemModel::VerticalSortHint;
}

// Lines that the display adds or drops at its ends leave every other line in
// its place: the layout change that follows says so for the longer axis,
// whose header would otherwise look at each of its sections again.
void TestModelCore::displayedSizeChangeKeepsLineOrder()
{
    QFETCH(int, dataRows);
    QFETCH(int, dataCols);
    QFETCH(int, bufferRows);
    QFETCH(int, bufferCols);
    QFETCH(QAbstractItemModel::LayoutChangeHint, hint);

    auto model = makeModel(dataRows, dataCols);
    QSignalSpy before(model.get(), &QAbstractItemModel::layoutAboutToBeChanged);
    QSignalSpy after(model.get(), &QAbstractItemModel::layoutChanged);
    // Grown, then shrunk back.
    for (int step = 0; step < 2; ++step) {
        model->setNumBufferRows(step == 0 ? bufferRows : 0);
        model->setNumBufferCols(step == 0 ? bufferCols : 0);
    }
    QCOMPARE(model->rowCount(), dataRows);
    QCOMPARE(model->columnCount(), dataCols);
    // An axis with a buffer changes twice, once growing and once shrinking. An axis left at 0 must
    // send nothing, so "both" expects 4 changes and the other cases 2.
    int const changes = (bufferRows > 0 ? 2 : 0) + (bufferCols > 0 ? 2 : 0);
    QCOMPARE(before.count(), changes);
    QCOMPARE(after.count(), changes);
    // Argument 0 of these signals is the list of parents; the hint is argument 1.
    for (QSignalSpy const* spy : {&before, &after}) {
        for (QList<QVariant> const& args : *spy)
            QCOMPARE(args.at(1).value<QAbstractItemModel::LayoutChangeHint>(), hint);
    }
}

void TestModelCore::readOnlyMainCellClamped_data()
{
    QTest::addColumn<int>("mainRow");
    QTest::addColumn<int>("expectedRow");

    // The test leaves rows 0 to 9, so main rows 12 and 10 are both pulled back to 9. Row 10 is the
    // boundary case: it equals the new row count and is already outside.
    QTest::newRow("beyond the data") << 12 << 9;
    QTest::newRow("just past the end") << 10 << 9;
    QTest::newRow("inside the data") << 5 << 5;
}

void TestModelCore::readOnlyMainCellClamped()
{
    QFETCH(int, mainRow);
    QFETCH(int, expectedRow);

    auto model = makeModel(20, 3);
    model->setReadOnly(true);
    model->enforceTableSize();
    // Three ranges, with the main cell in the last one, so that the check below can tell a kept
    // selection from a replaced one.
    RangeVector ranges = ModelTest::parseRanges("c0.0 c1.1");
    ranges.push_back(Range(mainRow, 1, RangeIndexType::MODEL));
    ranges.back().has_main_cell = true;
    model->setSelection(ranges, true);

    // Removes model rows 10 to 19 from the data alone. The model learns of it only in the
    // enforceTableSize() call that follows.
    model->tableData.removeRowsModel(10, 10, false);
    model->enforceTableSize();
    QCOMPARE(model->rowCount(), 10);
    QCOMPARE(model->mainCell.row, expectedRow);
    QCOMPARE(model->mainCell.col, 1);
    // Clamping also drops the other ranges and leaves just the main cell selected. When the main
    // cell is still inside, all three ranges survive.
    if (mainRow != expectedRow)
        QCOMPARE(ModelTest::formatRanges(model->selection), QStringLiteral("c9.1*"));
    else
        QCOMPARE(model->selection.size(), std::size_t(3));

    // Unchanged size: the main cell is not looked at.
    model->mainCell.row = 15;
    model->enforceTableSize();
    QCOMPARE(model->mainCell.row, 15);
}

void TestModelCore::emptyReadOnlyTableKeepsMainCell()
{
    auto model = makeModel(3, 3);
    model->setReadOnly(true);
    model->tableData.removeRowsModel(0, 3, false);
    model->enforceTableSize();
    // Unlike an empty editable table, which shows one row, a read-only one shows none. Clamping to
    // the last row would then give -1, so the main cell has to stay at 0.
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(model->mainCell.row, 0);
}

// ---- Insert and remove ---------------------------------------------------------------------

void TestModelCore::emptyInsertAndRemoveDoNothing()
{
    auto model = makeModel(5, 2);
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy layout(model.get(), &QAbstractItemModel::layoutChanged);
    // A zero count, a negative position and a negative count are all accepted as nothing to do:
    // the calls return true, but send no signal and leave storage alone.
    QVERIFY(model->insertRows(2, 0));
    QVERIFY(model->removeRows(-1, 3));
    QVERIFY(model->insertColumns(0, -1));
    QCOMPARE(inserted.count() + removed.count() + layout.count(), 0);
    QCOMPARE(model->rowCountRaw(), 5);
}

void TestModelCore::viewOnlyInsertLeavesStorage()
{
    auto model = makeModel(5, 2);
    // With this flag set, insertRows() changes only the displayed count, for callers whose data
    // has already changed: 8 rows shown, 5 stored. The test resets it by hand before going on.
    model->resizingViewOnly = true;
    QVERIFY(model->insertRows(5, 3));
    model->resizingViewOnly = false;
    QCOMPARE(model->rowCount(), 8);
    QCOMPARE(model->rowCountRaw(), 5);

    QSignalSpy layout(model.get(), &QAbstractItemModel::layoutChanged);
    // Only the layout signals are held back. The row still goes into storage: row 1 is blank and
    // the old row 1 is now row 2.
    model->suppressLayoutSignals = true;
    QVERIFY(model->insertRows(1, 1));
    QCOMPARE(layout.count(), 0);
    QCOMPARE(model->rowCountRaw(), 6);
    QCOMPARE(column0(*model).at(1), QString());
    QCOMPARE(column0(*model).at(2), QStringLiteral("r1c0"));
}

void TestModelCore::insertRowsRawClearsViewOnlyFlag()
{
    auto model = makeModel(5, 2);
    // The caller already inserted into storage and set the flag.
    model->tableData.insertRowsRaw(2, 2, false);
    // The flag keeps the rows from being stored twice: storage stays at 5 + 2 = 7 instead of
    // reaching 9, while the display catches up. insertRowsRaw() resets the flag itself, so the
    // next call stores again.
    model->resizingViewOnly = true;
    QVERIFY(model->insertRowsRaw(2, 2));
    QVERIFY(!model->resizingViewOnly);
    QCOMPARE(model->rowCountRaw(), 7);
    QCOMPARE(model->rowCount(), 7);

    // Without the flag it inserts into storage too.
    QVERIFY(model->insertRowsRaw(0, 1));
    QCOMPARE(model->rowCountRaw(), 8);
    QCOMPARE(model->rowCount(), 8);
    QCOMPARE(column0(*model).at(1), QStringLiteral("r0c0"));
}

void TestModelCore::insertRowsRawBeforeConcealedRow()
{
    auto model = makeModel(5, 2);
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    model->tableData.concealRawRows({2}, false);
    model->enforceTableSize();
    QCOMPARE(model->rowCount(), 4);
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    QVERIFY(model->insertRowsRaw(2, 1));
    QCOMPARE(inserted.count(), 1);
    // Argument 1 of rowsInserted is the first new model row. Raw rows 0 and 1 are displayed, so
    // raw position 2 is model row 2, and the concealed row is pushed to raw row 3.
    QCOMPARE(inserted.at(0).at(1).toInt(), 2);
    QVERIFY(model->tableData.isRowConcealed(3, false));
    // Past the stored rows the display grows at its end.
    QVERIFY(model->insertRowsRaw(50, 2));
    // Five rows are displayed by now, so the new ones are announced at model row 5, not at the raw
    // position 50.
    QCOMPARE(inserted.at(1).at(1).toInt(), 5);
}

// ---- Header rows ----------------------------------------------------------------------------

void TestModelCore::headerRows_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("boundary");
    QTest::addColumn<int>("visible");

    // The boundary is the raw row just after the last header row. With raw rows 1 to 3 concealed,
    // the two visible header rows are 0 and 4, so the boundary is 5.
    QTest::newRow("two rows across concealed ones") << 2 << 5 << 2;
    QTest::newRow("one row") << 1 << 1 << 1;
    QTest::newRow("none") << 0 << 0 << 0;
    QTest::newRow("negative") << -3 << 0 << 0;
    // The visible count is capped and the boundary still steps over the 3 concealed rows. Both may
    // lie far past the 10 rows of the table.
    QTest::newRow("huge, held to the largest setting")
        << INT_MAX << TableModel::max_size_setting + 3 << TableModel::max_size_setting;
}

void TestModelCore::headerRows()
{
    QFETCH(int, n);
    QFETCH(int, boundary);
    QFETCH(int, visible);

    auto model = makeModel(10, 2);
    model->tableData.concealRawRows({1, 2, 3}, false);
    model->setNumberOfHeaderRows(n);
    QCOMPARE(access(*model).numHeaderRows(), boundary);
    QCOMPARE(model->numVisibleHeaderRows, visible);
}

void TestModelCore::headerRowsFollowConcealment()
{
    auto model = makeModel(10, 2);
    model->setNumberOfHeaderRows(3);
    QCOMPARE(access(*model).numHeaderRows(), 3);
    // The boundary is kept as a raw position, so concealing rows lowers only the visible count:
    // rows 1 and 2 remain, and row 7 lies past the boundary and does not matter. The count is
    // stale until refreshVisibleHeaderRows() runs.
    model->tableData.concealRawRows({0, 7}, false);
    model->refreshVisibleHeaderRows();
    QCOMPARE(access(*model).numHeaderRows(), 3);
    QCOMPARE(model->numVisibleHeaderRows, 2);
    model->tableData.concealRawRows({1, 2}, false);
    model->refreshVisibleHeaderRows();
    QCOMPARE(model->numVisibleHeaderRows, 0);
}

// ---- Cell writes --------------------------------------------------------------------------

void TestModelCore::setHeaderDataOnlyAnnouncesChanges()
{
    auto model = makeModel(3, 3);
    QSignalSpy changed(model.get(), &QAbstractItemModel::headerDataChanged);
    const QVariant current = model->headerData(1, Qt::Horizontal, Qt::DisplayRole);
    // Writing the present value back is refused with false and sends no signal.
    QVERIFY(!model->setHeaderData(1, Qt::Horizontal, current, Qt::DisplayRole));
    QCOMPARE(changed.count(), 0);
    QVERIFY(model->setHeaderData(1, Qt::Horizontal, QStringLiteral("other"), Qt::DisplayRole));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(1).toInt(), 1);
}

void TestModelCore::setDataSignals()
{
    auto model = makeModel(3, 3);
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    QVERIFY(model->setData(model->index(1, 2), QStringLiteral("new")));
    // The same text again: refused, still announced.
    QVERIFY(!model->setData(model->index(1, 2), QStringLiteral("new")));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(1).at(0).toModelIndex(), model->index(1, 2));
    // Writes like setData() but sends no dataChanged, so the count stays at 2.
    QVERIFY(model->setDataDirectly(model->index(0, 0), QStringLiteral("quiet")));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(model->data(model->index(0, 0)).toString(), QStringLiteral("quiet"));
    // Outside the display there is no index and nothing is written.
    QVERIFY(!model->setData(model->index(50, 0), QStringLiteral("lost")));
    QCOMPARE(model->rowCountRaw(), 3);
}

void TestModelCore::setDataRaw()
{
    auto model = makeModel(5, 3);
    // The row of an index passed to setDataRaw() or dataRaw() is read as a raw row, even though
    // index() builds it. Concealing raw row 1 makes the two numberings differ from there on.
    model->tableData.concealRawRows({1}, false);
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);

    // A concealed cell is written but has no model position.
    QVERIFY(model->setDataRaw(model->index(1, 2), QStringLiteral("hidden")));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(model->dataRaw(model->index(1, 2)).toString(), QStringLiteral("hidden"));

    // Raw row 3 is model row 2.
    QVERIFY(model->setDataRaw(model->index(3, 1), QStringLiteral("shown")));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), model->index(2, 1));
    QCOMPARE(model->data(model->index(2, 1)).toString(), QStringLiteral("shown"));
}

// ---- Moves ----------------------------------------------------------------------------------

void TestModelCore::moveRowAbsolute_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("order");

    // The target is counted before the row is taken out: row 2 moved to 5 goes in front of the old
    // row 5 and ends up at position 4. For the same reason, moving 2 to 3 changes nothing, yet
    // still returns true.
    QTest::newRow("down lands before the row at to") << 2 << 5 << true << "0 1 3 4 2 5";
    QTest::newRow("up") << 5 << 2 << true << "0 1 5 2 3 4";
    QTest::newRow("onto the next row stays") << 2 << 3 << true << "0 1 2 3 4 5";
    QTest::newRow("negative from") << -1 << 2 << false << "0 1 2 3 4 5";
    QTest::newRow("negative to") << 1 << -2 << false << "0 1 2 3 4 5";
}

void TestModelCore::moveRowAbsolute()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, result);
    QFETCH(QString, order);

    auto model = makeModel(6, 1);
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    QCOMPARE(model->moveRowAbsolute(from, to), result);
    QStringList expected;
    for (QString const& n : order.split(QLatin1Char(' ')))
        expected << QStringLiteral("r%1c0").arg(n);
    QCOMPARE(column0(*model), expected);
    // moveRowAbsolute() sends no dataChanged even when rows did move, unlike moveRowRelative() in
    // the next test.
    QCOMPARE(changed.count(), 0);
}

void TestModelCore::moveRowBeyondDisplay()
{
    auto model = makeModel(10, 2);
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Row 8 moved by 4 belongs at row 12, so storage and display grow from 10 to 13 rows.
    QVERIFY(model->moveRowRelative(8, 4));
    // The moved row lands exactly where asked; the rows it passed moved up.
    QCOMPARE(model->tableData.getValueModel(12, 0).toString(), QStringLiteral("r8c0"));
    QCOMPARE(model->tableData.getValueModel(8, 0).toString(), QStringLiteral("r9c0"));
    QCOMPARE(model->rowCountRaw(), 13);
    QCOMPARE(model->rowCount(), 13);

    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    QVERIFY(model->moveRowRelative(3, -2));
    QCOMPARE(
        column0(*model).mid(0, 4),
        (QStringList {QStringLiteral("r0c0"), QStringLiteral("r3c0"), QStringLiteral("r1c0"), QStringLiteral("r2c0")}));
    // One signal covers the whole stretch that shifted, from the target row 1 to the origin row 3,
    // across both columns.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), model->index(1, 0));
    QCOMPARE(changed.at(0).at(1).toModelIndex(), model->index(3, 1));
}

void TestModelCore::removeRowListLastFirst()
{
    auto model = makeModel(9, 1);
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
    // Removing from the end keeps the remaining numbers right. Going forward, the old row 4 would
    // already be row 3 once row 1 was gone, and the wrong row would be removed.
    QVERIFY(model->removeRows(std::vector<int> {1, 4, 7}));
    QCOMPARE(removed.count(), 3);
    QCOMPARE(removed.at(0).at(1).toInt(), 7);
    QCOMPARE(removed.at(1).at(1).toInt(), 4);
    QCOMPARE(removed.at(2).at(1).toInt(), 1);
    QCOMPARE(column0(*model),
             (QStringList {QStringLiteral("r0c0"), QStringLiteral("r2c0"), QStringLiteral("r3c0"),
                           QStringLiteral("r5c0"), QStringLiteral("r6c0"), QStringLiteral("r8c0")}));
}

void TestModelCore::clearTable()
{
    auto model = makeModel(4, 4);
    QVERIFY(model->clearTable());
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(model->columnCount(), 0);
    // A view-only flag left set would keep later inserts out of storage.
    QVERIFY(!model->resizingViewOnly);
    QCOMPARE(model->tableData.getValueRaw(1, 1).toString(), QString());
}

// ---- Auto-fit ------------------------------------------------------------------------------------

void TestModelCore::autoFitWhatRangesTouch_data()
{
    QTest::addColumn<QString>("ranges");
    QTest::addColumn<QString>("requests");

    // A changed row may alter the width of all columns, and a changed column the height of all
    // rows. A block, or rows together with columns, therefore asks for everything, while plain
    // cells ask only for their own lines. Lists come out sorted and without repeats: "c4.1 c2.3
    // c4.1" gives rows 2,4 and columns 1,3.
    QTest::newRow("block fits everything") << "t2.2"
                                           << "rows:all cols:all";
    QTest::newRow("rows and columns fit everything") << "r2.0 k0.3"
                                                     << "rows:all cols:all";
    QTest::newRow("rows: their rows, every column") << "r5.0 r2.0 c2.4"
                                                    << "rows:2,5 cols:all";
    QTest::newRow("columns: every row, their columns") << "k0.3 c1.1"
                                                       << "rows:all cols:1,3";
    QTest::newRow("cells: their rows and columns") << "c4.1 c2.3 c4.1"
                                                   << "rows:2,4 cols:1,3";
}

void TestModelCore::autoFitWhatRangesTouch()
{
    QFETCH(QString, ranges);
    QFETCH(QString, requests);

    auto model = makeModel(8, 8);
    // The handlers run directly inside enforceAutoFitOnModel(), so the log is complete when it
    // returns. It is compared as one string, which also fixes the order: rows before columns.
    QStringList log;
    auto list = [](std::vector<int> const& v) {
        QStringList parts;
        for (int i : v)
            parts << QString::number(i);
        return parts.join(QLatin1Char(','));
    };
    // The signal is overloaded; qOverload<>() picks the variant without parameters.
    connect(model.get(), qOverload<>(&TableModel::enforceAutoFitRowHeightsAllSignal), this,
            [&] { log << QStringLiteral("rows:all"); });
    connect(model.get(), qOverload<>(&TableModel::enforceAutoFitColWidthsAllSignal), this,
            [&] { log << QStringLiteral("cols:all"); });
    connect(model.get(), &TableModel::enforceAutoFitRowHeightsSignal, this,
            [&](std::vector<int> rows) { log << QStringLiteral("rows:") + list(rows); });
    connect(model.get(), &TableModel::enforceAutoFitColWidthsSignal, this,
            [&](std::vector<int> cols) { log << QStringLiteral("cols:") + list(cols); });
    model->enforceAutoFitOnModel(ModelTest::parseRanges(ranges));
    QCOMPARE(log.join(QLatin1Char(' ')), requests);
}

// ---- Progress --------------------------------------------------------------------------------

void TestModelCore::updateProgress()
{
    TableModel model(false);
    QSignalSpy progress(&model, &TableModel::updateProgressSignal);
    model.updateProgress(0.25f);
    // The boundaries are percentages and the signal carries a fraction: a quarter of the way from
    // 50 to 100 is 62.5, sent as 0.625. The earlier call shows that the default boundaries pass
    // the value through unchanged.
    access(model).progressBoundaries().current_min = 50;
    access(model).progressBoundaries().current_max = 100;
    model.updateProgress(0.25f);
    QCOMPARE(progress.count(), 2);
    QCOMPARE(progress.at(0).at(0).toFloat(), 0.25f);
    QCOMPARE(progress.at(1).at(0).toFloat(), 0.625f);
}

void TestModelCore::initiateProgressUpdate()
{
    TableModel model(false);
    model.initiateProgressUpdate(); // no flag installed: nothing to clear

    auto flag = std::make_shared<bool>(true);
    // The flag has to be cleared without a mutex as well as with one, so both pairings are tried.
    model.setCancelPointers(flag, nullptr);
    model.initiateProgressUpdate();
    QVERIFY(!*flag);

    *flag = true;
    model.setCancelPointers(flag, std::make_shared<QMutex>());
    model.initiateProgressUpdate();
    QVERIFY(!*flag);
}

// Supplies main() with an application object and runs the slots. The moc output is included below
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestModelCore)
#include "tst_modelcore.moc"
