#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>
#include <new>
#include <optional>

#include "addresslimit.h"
#include "modeltestaccess.h"
#include "sortcommand.h"
#include "undotestutil.h"

using UndoTest::formatRanges;

namespace {

std::unique_ptr<TableModel> loadReadOnly(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return nullptr;
    file.close();
    auto model = std::make_unique<TableModel>(true);
    model->loadCSV(path, false, true, QStringLiteral(","), QStringLiteral(","), EncodingType::UTF_8,
                   ParsingStandard::RFC_4180);
    return model;
}

} // namespace

class TestSortCommand : public QObject {
    Q_OBJECT

private slots:
    void descendingRowSortWithHeaderRow();
    void columnSortCarriesHiddenColumnsAndExceptions();
    void editedLinesStayShown_data();
    void editedLinesStayShown();
    void sortFromRecord();
    void orderOnTheWorkerThread();
    void cancelledOrderMakesNoStep();
    void editsAndSortsWaitForAnOrderBeingComputed();
    void readOnlyUndoShowsTheEarlierSort();
    void savesAfterEachEdit();
    void linesMoveBackWhenTheirFiltersRunOutOfMemory_data();
    void linesMoveBackWhenTheirFiltersRunOutOfMemory();
};

// Rows sorted descending by column 1 with the header row kept first. Hidden
// rows and the row filter follow their rows; the column filter keeps its
// column and its exceptions (rows) follow their rows; the row filter's
// exceptions (columns) stay. Undo brings everything back, the header arrows
// included; the selection never changes.
void TestSortCommand::descendingRowSortWithHeaderRow()
{
    auto model = UndoTest::make({"h|n|k", "a|2|x", "b|1|y", "c|3|x", "d|2|z"});
    FilterData on_column = UndoTest::filter(RangeType::COLUMN, 2, QStringLiteral("x|y"));
    on_column.violation_list = {4};
    FilterData on_row = UndoTest::filter(RangeType::ROW, 3, QStringLiteral("#."));
    on_row.violation_list = {2};
    model->setAndApplyFilterAndHiddenArraysList({on_column, on_row}, {2}, {});
    model->row_sort_data = {SortType::ASCENDING, Axis::VERTICAL, 0};
    model->col_sort_data = {SortType::DESCENDING, Axis::HORIZONTAL, 3};
    UndoTest::select(*model, QStringLiteral("c2.1* c0.0"));
    const QString selection = formatRanges(model->selection);

    const QStringList after = UndoTest::roundTrip(
        *model, new SortCommand(model.get(), model->selection, true, Axis::VERTICAL, SortType::DESCENDING));
    QCOMPARE(after.mid(0, 5), QStringList({"h|n|k", "c|3|x", "a|2|x", "d|2|z", "b|1|y"}));
    QCOMPARE(model->row_sort_data, (SortData {SortType::DESCENDING, Axis::VERTICAL, 1}));
    QCOMPARE(model->col_sort_data, (SortData {SortType::DESCENDING, Axis::HORIZONTAL, 1}));
    QCOMPARE(access(*model).hidden_rows(), std::vector<int> {4});
    QVERIFY(after.contains(QStringLiteral("filters k2='x|y' except[3]; r1='#.' except[2]")));
    QVERIFY(after.contains(QStringLiteral("concealed rows 4")));
    QCOMPARE(formatRanges(model->selection), selection);

    QUndoStack stack;
    UndoTest::push(stack, new SortCommand(model.get(), model->selection, true, Axis::VERTICAL, SortType::ASCENDING));
    stack.undo();
    QCOMPARE(model->row_sort_data, (SortData {SortType::DESCENDING, Axis::VERTICAL, 1}));
}

// A column sort moves the hidden columns with their columns, as a row sort
// moves hidden rows. The column filter moves with its column and keeps its
// exceptions (rows); the row filter's exceptions (columns) follow.
void TestSortCommand::columnSortCarriesHiddenColumnsAndExceptions()
{
    auto model = UndoTest::make({"k|3|1|2", "a|b|c|d", "e|f|g|h"});
    access(*model).numHeaderCols() = 1;
    FilterData on_column = UndoTest::filter(RangeType::COLUMN, 2, QStringLiteral("#."));
    on_column.violation_list = {1};
    FilterData on_row = UndoTest::filter(RangeType::ROW, 1, QStringLiteral("#[a-c]"));
    on_row.violation_list = {3};
    model->setAndApplyFilterAndHiddenArraysList({on_column, on_row}, {}, {1});
    QCOMPARE(model->columnCountModel(), 3);
    UndoTest::select(*model, QStringLiteral("c0.0*"));

    const QStringList after = UndoTest::roundTrip(
        *model, new SortCommand(model.get(), model->selection, true, Axis::HORIZONTAL, SortType::ASCENDING));
    QCOMPARE(after.mid(0, 3), QStringList({"k|1|2|3", "a|c|d|b", "e|g|h|f"}));
    QCOMPARE(access(*model).hidden_cols(), std::vector<int> {3});
    QVERIFY(after.contains(QStringLiteral("filters k1='#.' except[1]; r1='#[a-c]' except[2]")));
    // Column "b" is still the hidden one, and "d" still shown as an exception.
    QVERIFY(after.contains(QStringLiteral("concealed cols 3")));
    QCOMPARE(model->col_sort_data, (SortData {SortType::ASCENDING, Axis::HORIZONTAL, 0}));
}

// A line edited since the filters were applied, so that it fails them now,
// stays shown through the sort and its undo, which conceal what was
// concealed and no more: the steps below on the stack find their cells
// where they left them.
void TestSortCommand::editedLinesStayShown_data()
{
    QTest::addColumn<bool>("rows");
    QTest::newRow("rows") << true;
    QTest::newRow("columns") << false;
}

void TestSortCommand::editedLinesStayShown()
{
    QFETCH(bool, rows);
    auto model =
        rows ? UndoTest::make({"h|k", "a|3", "b|1", "a|2", "a|4"}) : UndoTest::make({"h|a|b|a|a", "k|3|1|2|4"});
    model->setAndApplyFilterList(
        {UndoTest::filter(rows ? RangeType::COLUMN : RangeType::ROW, 0, QStringLiteral("a|h"))});
    // Raw line 2 fails; raw line 3 (shown as line 2) is made to fail.
    model->setData(rows ? model->index(2, 0) : model->index(0, 2), QStringLiteral("z"));
    if (!rows)
        access(*model).numHeaderCols() = 1;
    UndoTest::select(*model, QStringLiteral("c1.1*"));
    std::vector<int> shown_before;
    for (int i = 0; i < (rows ? model->rowCountModel() : model->columnCountModel()); ++i)
        shown_before.push_back(rows ? model->index(i, 1).data().toInt() : model->index(1, i).data().toInt());

    QUndoStack stack;
    const QStringList before = UndoTest::snapshot(*model);
    UndoTest::push(stack,
                   new SortCommand(model.get(), model->selection, true, rows ? Axis::VERTICAL : Axis::HORIZONTAL,
                                   SortType::ASCENDING));
    // Sorted by the keys 3, 1, 2, 4: the lines keyed 1 (filtered out) and 2
    // (edited) land at raw lines 1 and 2; only the first is concealed.
    std::vector<int> concealed;
    if (rows)
        model->tableData.getConcealedRowsRaw(concealed, false);
    else
        model->tableData.getConcealedColsRaw(concealed, false);
    QCOMPARE(concealed, std::vector<int> {1});
    stack.undo();
    const QStringList undone = UndoTest::snapshot(*model);
    // The cells, sizes and concealed lines are as before; the filters may
    // keep the edited line as an exception.
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (!before[i].startsWith(QStringLiteral("filters ")))
            QCOMPARE(undone[i], before[i]);
    }
    std::vector<int> shown_after;
    for (int i = 0; i < (rows ? model->rowCountModel() : model->columnCountModel()); ++i)
        shown_after.push_back(rows ? model->index(i, 1).data().toInt() : model->index(1, i).data().toInt());
    QCOMPARE(shown_after, shown_before);
}

void TestSortCommand::sortFromRecord()
{
    auto model = UndoTest::make({"h|n", "b|2", "a|10", "c|1"});
    UndoTest::select(*model, QStringLiteral("c3.0*"));
    const QStringList after =
        UndoTest::roundTrip(*model, new SortCommand(model.get(), SortData {SortType::ASCENDING, Axis::VERTICAL, 1}));
    QCOMPARE(after.mid(0, 4), QStringList({"h|n", "c|1", "b|2", "a|10"}));
    QVERIFY(after.contains(QStringLiteral("selection c3.0*")));
}

// The order of a large table is computed by the storage's sort worker while
// the constructor waits; storage's progress reaches the model meanwhile.
void TestSortCommand::orderOnTheWorkerThread()
{
    auto model = UndoTest::make({"h|k", "x|3", "y|1", "z|2"});
    UndoTest::select(*model, QStringLiteral("c1.1*"));
    QSignalSpy requests(&model->tableData, &TableData::getSortIndexesSignal);
    QSignalSpy progress(model.get(), &TableModel::updateProgressSignal);

    // A small table is ordered where the command is built.
    delete new SortCommand(model.get(), model->selection, true, Axis::VERTICAL, SortType::ASCENDING);
    QCOMPARE(requests.count(), 0);

    connect(&model->tableData, &TableData::getSortIndexesSignal, this,
            [&] { emit model->tableData.updateProgressSignal(0.5f); });
    auto* command = new SortCommand(model.get(), model->selection, true, Axis::VERTICAL, SortType::ASCENDING, nullptr,
                                    SortCommand::OrderThread::Worker);
    QCOMPARE(requests.count(), 1);
    QCOMPARE(progress.count(), 1);
    QCOMPARE(progress.at(0).at(0).toFloat(), 0.5f);
    QVERIFY(command->pushFlag);
    const QStringList after = UndoTest::roundTrip(*model, command);
    QCOMPARE(after.mid(0, 4), QStringList({"h|k", "y|1", "z|2", "x|3"}));
}

void TestSortCommand::cancelledOrderMakesNoStep()
{
    auto model = UndoTest::make({"h|k", "x|3", "y|1", "z|2"});
    auto flag = std::make_shared<bool>(true);
    auto mutex = std::make_shared<QMutex>();
    model->setCancelPointers(flag, mutex);
    const QStringList before = UndoTest::snapshot(*model);

    // A cancel left over from an earlier job does not stop this one.
    auto* command = new SortCommand(model.get(), model->selection, true, Axis::VERTICAL, SortType::ASCENDING, nullptr,
                                    SortCommand::OrderThread::Worker);
    QVERIFY(command->pushFlag);
    delete command;

    // The user cancels while the worker sorts.
    connect(&model->tableData, &TableData::getSortIndexesSignal, this, [&] {
        QMutexLocker lock(mutex.get());
        *flag = true;
    });
    QUndoStack stack;
    QVERIFY(!UndoTest::push(stack,
                            new SortCommand(model.get(), SortData {SortType::DESCENDING, Axis::VERTICAL, 1}, nullptr,
                                            SortCommand::OrderThread::Worker)));
    QCOMPARE(stack.count(), 0);
    QCOMPARE(UndoTest::snapshot(*model), before);
}

// While the worker computes an order the GUI thread handles events: an edit
// or a second sort from one of them would change the table the order
// describes. Both are refused, and the first sort's result is sound.
void TestSortCommand::editsAndSortsWaitForAnOrderBeingComputed()
{
    auto model = UndoTest::make({"h|k", "x|3", "y|1", "z|2"});
    QUndoStack stack;
    bool inner_pushed = true;
    bool inner_edit = true;
    int requests = 0;
    connect(&model->tableData, &TableData::getSortIndexesSignal, this, [&] {
        if (++requests > 1)
            return;
        QVERIFY(model->isWorkerJobRunning());
        inner_edit = model->setData(model->index(1, 0), QStringLiteral("edited"));
        inner_pushed = UndoTest::push(stack,
                                      new SortCommand(model.get(), SortData {SortType::DESCENDING, Axis::VERTICAL, 0},
                                                      nullptr, SortCommand::OrderThread::Caller));
    });
    QVERIFY(UndoTest::push(stack,
                           new SortCommand(model.get(), SortData {SortType::ASCENDING, Axis::VERTICAL, 1}, nullptr,
                                           SortCommand::OrderThread::Worker)));
    QCOMPARE(requests, 1);
    QVERIFY(!inner_edit);
    QVERIFY(!inner_pushed);
    QVERIFY(!model->isWorkerJobRunning());
    QCOMPARE(stack.count(), 1);
    QCOMPARE(UndoTest::rawCells(*model).mid(0, 4), QStringList({"h|k", "y|1", "z|2", "x|3"}));

    // Once it is over, both run.
    QVERIFY(model->setData(model->index(1, 0), QStringLiteral("edited")));
    QVERIFY(UndoTest::push(stack,
                           new SortCommand(model.get(), SortData {SortType::DESCENDING, Axis::VERTICAL, 0}, nullptr,
                                           SortCommand::OrderThread::Caller)));
    QCOMPARE(UndoTest::rawCells(*model).mid(0, 4), QStringList({"h|k", "z|2", "x|3", "edited|1"}));
}

// A read-only table shows a sort as a view order. Undoing a second sort shows
// the first sort's order again, not the file's.
void TestSortCommand::readOnlyUndoShowsTheEarlierSort()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto model = loadReadOnly(dir.filePath(QStringLiteral("r.csv")), "h,n,k\na,2,z\nb,3,x\nc,1,y\n");
    QVERIFY(model);
    QVERIFY(model->tableData.isReadOnly());
    model->setAndApplyHiddenRowsList({2});
    const QStringList original = UndoTest::snapshot(*model);

    QUndoStack stack;
    UndoTest::push(stack, new SortCommand(model.get(), SortData {SortType::ASCENDING, Axis::VERTICAL, 1}));
    const QStringList first = UndoTest::snapshot(*model);
    QCOMPARE(first.mid(0, 4), QStringList({"h|n|k", "c|1|y", "a|2|z", "b|3|x"}));
    QCOMPARE(access(*model).hidden_rows(), std::vector<int> {3});

    UndoTest::push(stack, new SortCommand(model.get(), SortData {SortType::ASCENDING, Axis::VERTICAL, 2}));
    const QStringList second = UndoTest::snapshot(*model);
    QCOMPARE(second.mid(0, 4), QStringList({"h|n|k", "b|3|x", "c|1|y", "a|2|z"}));
    QCOMPARE(access(*model).hidden_rows(), std::vector<int> {1});

    stack.undo();
    QCOMPARE(UndoTest::snapshot(*model), first);
    stack.undo();
    QCOMPARE(UndoTest::snapshot(*model), original);
    stack.redo();
    stack.redo();
    QCOMPARE(UndoTest::snapshot(*model), second);
}

void TestSortCommand::savesAfterEachEdit()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("t.csv"));
    const QByteArray bytes = "h,k\nb,1\na,2\n";
    auto model = UndoTest::loadFile(path, bytes);
    QVERIFY(model);
    model->setSaveAfterEachEdit(true);

    QUndoStack stack;
    UndoTest::push(stack, new SortCommand(model.get(), SortData {SortType::ASCENDING, Axis::VERTICAL, 0}));
    QCOMPARE(UndoTest::readFile(path), QByteArray("h,k\na,2\nb,1\n"));
    stack.undo();
    QCOMPARE(UndoTest::readFile(path), bytes);
}

void TestSortCommand::linesMoveBackWhenTheirFiltersRunOutOfMemory_data()
{
    QTest::addColumn<bool>("undo");
    QTest::newRow("redo") << false;
    QTest::newRow("undo") << true;
}

// The rows of a sort move, then the filter is applied to them again, which
// reads the filtered column: the text of its cell of 36 MiB (72 MiB at
// once) fits neither in the 8 MiB the process may still map nor in a heap
// that a thread keeps (64 MiB at most). The step moves the rows back, applies the filter to them
// again and only then reports that it ran out of memory; the limit is lifted
// when the rows have moved back, so that the filter can read the column
// again. The table, its filter and the stack are as they were. An undo
// conceals again the rows the sort found concealed, without reading the
// column: it goes through under the limit, back to the table before the
// sort.
void TestSortCommand::linesMoveBackWhenTheirFiltersRunOutOfMemory()
{
    QFETCH(bool, undo);
    if (!AddressSpaceLimit::supported())
        QSKIP("The sanitizers cannot run under an address-space limit.");
    auto model = UndoTest::make({"k|t", "3|a", "1|x", "2|y"});
    QVERIFY(model->tableData.setValueModel(2, 1, QString(qsizetype(36) << 20, QLatin1Char('x'))));
    model->setAndApplyFilterList({UndoTest::filter(RangeType::COLUMN, 1, QStringLiteral("x|y"))});
    QUndoStack stack;
    // The shown cells' first bytes and lengths (the large text itself stays
    // out of the comparisons), the concealed rows, the filters and the marks.
    auto shape = [&model] {
        QStringList lines = ModelTest::cellLengths(*model);
        lines << QStringLiteral("concealed rows ") + UndoTest::formatList(ModelTest::concealedRows(*model));
        for (FilterData const& filter : model->filter_list)
            lines << UndoTest::formatFilter(filter);
        lines << QStringLiteral("sort row %1 col %2")
                     .arg(UndoTest::formatSort(model->row_sort_data), UndoTest::formatSort(model->col_sort_data));
        return lines;
    };
    const QStringList unsorted = shape();
    if (undo)
        QVERIFY(UndoTest::push(stack, new SortCommand(model.get(), SortData {SortType::ASCENDING, Axis::VERTICAL, 0})));
    const QStringList before = shape();
    int const index = stack.index();

    std::unique_ptr<SortCommand> command;
    if (!undo) {
        command = std::make_unique<SortCommand>(model.get(), SortData {SortType::ASCENDING, Axis::VERTICAL, 0});
        QVERIFY(command->pushFlag);
    }
    std::optional<AddressSpaceLimit> limit;
    int moves = 0;
    QObject context;
    connect(model.get(), &TableModel::refreshHeadersSignal, &context, [&] {
        if (++moves == 2 && limit)
            limit->lift();
    });
    bool refused = false;
    limit.emplace(std::int64_t(8) << 20);
    QVERIFY(limit->active());
    try {
        if (undo) {
            stack.undo();
        } else {
            stack.push(command.get());
            command.release();
        }
    } catch (std::bad_alloc const&) {
        refused = true;
    }
    limit.reset();
    if (undo) {
        QVERIFY(!refused);
        QCOMPARE(shape(), unsorted);
        QCOMPARE(stack.index(), index - 1);
        return;
    }
    QVERIFY(refused);
    QCOMPARE(shape(), before);
    QCOMPARE(stack.index(), index);
    QVERIFY(moves >= 2);
}

QTEST_MAIN(TestSortCommand)
#include "tst_sortcommand.moc"
