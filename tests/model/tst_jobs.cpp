#include <atomic>
#include <memory>
#include <new>
#include <optional>
#include <thread>

#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QMetaObject>
#include <QtCore/QReadWriteLock>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "addresslimit.h"
#include "exitduringwait.h"
#include "filledmodel.h"
#include "heldrows.h"
#include "keywindow.h"
#include "memoryguard.h"
#include "modeltestaccess.h"
#include "modeltestutil.h"
#include "numbertext.h"
#include "offthreadsignals.h"
#include "tablemodel.h"
#include "tablemodelworker.h"
#include "threadhandoff.h"

namespace {

// A table with one header row "h0|h1|…" above the given data rows.
std::unique_ptr<TableModel> withHeader(QStringList const& data_rows)
{
    QStringList lines = data_rows;
    int const width = data_rows.isEmpty() ? 1 : int(data_rows.first().count(QLatin1Char('|'))) + 1;
    QStringList header;
    for (int c = 0; c < width; ++c)
        header << QStringLiteral("h%1").arg(c);
    lines.prepend(header.join(QLatin1Char('|')));
    return FilledModel::make(lines);
}

QString sumMeanText(double sum, double mean)
{
    return QStringLiteral("Sum: %1      Mean: %2")
        .arg(Utilities::convertNumberToString(sum, true), Utilities::convertNumberToString(mean, true));
}

// Records, from inside each job, whether it ran on the model's worker thread
// while the table lock kept every writer out.
struct LockProbe {
    std::atomic<int> calls {0};
    std::atomic<bool> off_gui_thread {true};
    std::atomic<bool> writers_shut_out {true};

    void install(TableModel& model)
    {
        QThread* gui = QThread::currentThread();
        TableModelWorker* worker = model.getWorker();
        TableData* table = &model.tableData;
        worker->onTableLocked = [this, gui, worker, table] {
            ++calls;
            if (QThread::currentThread() == gui || QThread::currentThread() != worker->thread())
                off_gui_thread = false;
            if (table->tableLock().tryLockForWrite()) {
                writers_shut_out = false;
                table->tableLock().unlock();
            }
        };
    }
};

FilterData columnFilter(int raw_col, QString const& text)
{
    FilterData filter;
    filter.range = Range(raw_col, RangeType::COLUMN, RangeIndexType::RAW);
    filter.filter_string = text;
    filter.convertFilterStrToRegexList();
    return filter;
}

// The texts of a model column, top to bottom.
QStringList modelColumn(TableModel const& model, int col)
{
    QStringList texts;
    for (int r = 0; r < model.rowCountModel(); ++r)
        texts << model.tableData.getValueModel(r, col).toString();
    return texts;
}

using ModelTest::concealedRows;

// Opens the comma-separated file at path read-only in model, with the top
// left cell selected.
void loadReadOnlyAtTopLeft(TableModel& model, QString const& path)
{
    model.loadCSV(path, false, true, QStringLiteral(","), QStringLiteral(","), EncodingType::UTF_8,
                  ParsingStandard::RFC_4180);
    Range top_left(0, 0, RangeIndexType::MODEL);
    model.setSelection(top_left);
}

// A find of "needle".
FindReplaceQuery needleQuery()
{
    FindReplaceQuery needle;
    needle.mode = FindReplaceQuery::FIND_QUERY;
    needle.find_text = QStringLiteral("needle");
    return needle;
}

enum class Job { AllNumbers, ColumnSubset, EdgeIndexes, DuplicateRemoval, Statistics };

} // namespace

class TestJobs : public QObject {
    Q_OBJECT

private slots:
    void allNumbers_data();
    void allNumbers();
    void edgeIndexes_data();
    void edgeIndexes();
    void edgeIndexesEndAtModelRowCount();
    void removeDuplicateRows_data();
    void removeDuplicateRows();
    void equivalentTextsAreNotDuplicates_data();
    void equivalentTextsAreNotDuplicates();
    void hiddenRowsSurviveDuplicateRemoval();
    void cancelledSortRemovesNothing();
    void columnSubset();
    void guiThreadCannotChangeTableDuringJob();
    void nothingPaintedWhileRowsMove();
    void sumMean_data();
    void sumMean();
    void sumMeanInOtherEncodings_data();
    void sumMeanInOtherEncodings();
    void sumMeanReadsOnlyStoredCells_data();
    void sumMeanReadsOnlyStoredCells();
    void statusBarStats();
    void statusBarStatsInBackground();
    void olderSumNeverFollowsANewerSelection_data();
    void olderSumNeverFollowsANewerSelection();
    void modelGoneStopsTheStatistics();
    void removeExtraneousRows_data();
    void removeExtraneousRows();
    void removeExtraneousColsOnReadOnlyTable();
    void offThreadEmissionIsCaught();
    void signalsStayOnGuiThread_data();
    void signalsStayOnGuiThread();
    void edgeJobCarriesConcealment_data();
    void edgeJobCarriesConcealment();
    void sortMarkChangesAfterTheWait();
    void nestedJobsTakeTheirOwnResults();
    void edgeJobRefusedWhileAnotherJobWaits();
    void inputWaitsForTheJob_data();
    void inputWaitsForTheJob();
    void inputWaitsInEveryWindowButTheWaitsOwn();
    void readOnlyFindRunsOnTheWorker();
    void edgeJobOutOfMemoryMovesNothing();
    void readOnlyFindOutOfMemoryComesBack();
    void exitDuringTheWaitReturnsAfterTheJob();
    void writesPassTheStatistics_data();
    void writesPassTheStatistics();
};

void TestJobs::allNumbers_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<int>("hidden_raw_row");
    QTest::addColumn<bool>("expected");
    QTest::newRow("numbers and a gap") << QStringList {"12", "", "-3.5"} << -1 << true;
    QTest::newRow("trimmed and grouped") << QStringList {" 7 ", "1,234.5"} << -1 << true;
    QTest::newRow("one text") << QStringList {"12", "", "-3.5", "abc"} << -1 << false;
    QTest::newRow("only empty cells") << QStringList {"", "", ""} << -1 << false;
    QTest::newRow("no data rows") << QStringList {} << -1 << false;
    // Only the rows shown count: the hidden text is not looked at.
    QTest::newRow("text in a hidden row") << QStringList {"1", "abc", "2"} << 2 << true;
}

void TestJobs::allNumbers()
{
    QFETCH(QStringList, cells);
    QFETCH(int, hidden_raw_row);
    QFETCH(bool, expected);
    QStringList rows;
    for (QString const& cell : cells)
        rows << QStringLiteral("x|") + cell;
    auto model = withHeader(rows.isEmpty() ? QStringList() : rows);
    if (cells.isEmpty())
        model = FilledModel::make({QStringLiteral("h0|h1")});
    if (hidden_raw_row >= 0)
        model->setAndApplyHiddenRowsList({hidden_raw_row});
    LockProbe probe;
    probe.install(*model);

    QCOMPARE(model->isColumnAllNumbers(1), expected);
    QCOMPARE(probe.calls.load(), 1);
    QVERIFY(probe.off_gui_thread);
    QVERIFY(probe.writers_shut_out);
    QVERIFY(!model->isWorkerJobRunning());
}

void TestJobs::edgeIndexes_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<int>>("cols");
    QTest::addColumn<bool>("include_end");
    QTest::addColumn<QList<int>>("expected");
    QTest::addColumn<QStringList>("sorted_col0");
    const QStringList sorted {"a", "a", "b", "c", "c"};
    QTest::newRow("sorted keys") << QStringList {"a|1", "a|2", "b|3", "c|4", "c|5"} << QList<int> {0} << false
                                 << QList<int> {1, 3, 4} << sorted;
    QTest::newRow("with the end") << QStringList {"a|1", "a|2", "b|3", "c|4", "c|5"} << QList<int> {0} << true
                                  << QList<int> {1, 3, 4, 6} << sorted;
    QTest::newRow("unsorted keys are sorted first")
        << QStringList {"c|1", "a|2", "b|3", "a|4", "c|5"} << QList<int> {0} << false << QList<int> {1, 3, 4} << sorted;
    // The first listed column is the primary key; the edges of both columns
    // are merged.
    QTest::newRow("two keys") << QStringList {"b|2", "a|2", "b|1", "a|2"} << QList<int> {0, 1} << true
                              << QList<int> {1, 3, 4, 5} << QStringList {"a", "a", "b", "b"};
}

void TestJobs::edgeIndexes()
{
    QFETCH(QStringList, rows);
    QFETCH(QList<int>, cols);
    QFETCH(bool, include_end);
    QFETCH(QList<int>, expected);
    QFETCH(QStringList, sorted_col0);
    auto model = withHeader(rows);
    LockProbe probe;
    probe.install(*model);

    const std::vector<int> edges =
        model->getEdgeIndexesOfSortedColumns(std::vector<int>(cols.begin(), cols.end()), include_end);
    QCOMPARE(QList<int>(edges.begin(), edges.end()), expected);
    QCOMPARE(probe.calls.load(), 1);
    QVERIFY(probe.off_gui_thread);
    QVERIFY(probe.writers_shut_out);
    QStringList col0;
    for (int r = 1; r < model->rowCountModel(); ++r)
        col0 << model->tableData.getValueModel(r, 0).toString();
    QCOMPARE(col0, sorted_col0);
    // The row sort mark records the last sort: the primary key.
    QCOMPARE(model->row_sort_data.index, cols.first());
    QCOMPARE(model->row_sort_data.type, SortType::ASCENDING);
}

void TestJobs::edgeIndexesEndAtModelRowCount()
{
    // Seven stored rows, two of them hidden: the last group must end at the
    // fifth model row, not run on over two rows that are not shown.
    auto model = withHeader({"a|1", "b|2", "x|3", "b|4", "y|5", "c|6"});
    model->setAndApplyHiddenRowsList({3, 5});
    QCOMPARE(model->rowCountModel(), 5);
    QCOMPARE(model->rowCountRaw(), 7);
    const std::vector<int> edges = model->getEdgeIndexesOfSortedColumn(0, true);
    // The hidden rows stay hidden after the sort.
    QStringList shown;
    for (int r = 1; r < model->rowCountModel(); ++r)
        shown << model->tableData.getValueModel(r, 0).toString();
    QCOMPARE(shown, QStringList({"a", "b", "b", "c"}));
    QCOMPARE(edges, std::vector<int>({1, 2, 4, 5}));
}

void TestJobs::removeDuplicateRows_data()
{
    QTest::addColumn<QList<int>>("cols");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("both keys") << QList<int> {0, 1} << QStringList {"h0|h1", "x|1", "x|3", "y|2"};
    QTest::newRow("first key") << QList<int> {0} << QStringList {"h0|h1", "x|1", "y|2"};
    QTest::newRow("every column") << QList<int> {} << QStringList {"h0|h1", "x|1", "x|3", "y|2"};
}

void TestJobs::removeDuplicateRows()
{
    QFETCH(QList<int>, cols);
    QFETCH(QStringList, expected);
    auto model = withHeader({"x|1", "y|2", "x|1", "x|3"});
    model->removeDuplicateRows(std::vector<int>(cols.begin(), cols.end()));
    QCOMPARE(FilledModel::rawCells(*model), expected);
}

void TestJobs::equivalentTextsAreNotDuplicates_data()
{
    // The cell ordering holds these texts equal; the comparison of
    // neighbours does not, so equal texts must end up next to each other.
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<int>>("cols");
    QTest::addColumn<QList<int>>("edges");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("a7 a07 a7") << QStringList {"a7", "a07", "a7"} << QList<int> {0} << QList<int> {1, 2, 4}
                               << QStringList {"h0", "a07", "a7"};
    QTest::newRow("1 1.0 1") << QStringList {"1", "1.0", "1"} << QList<int> {0} << QList<int> {1, 3, 4}
                             << QStringList {"h0", "1", "1.0"};
    QTest::newRow("two keys") << QStringList {"a7|x", "a07|x", "a7|x", "a07|y"} << QList<int> {0, 1}
                              << QList<int> {1, 2, 3, 5} << QStringList {"h0|h1", "a07|x", "a07|y", "a7|x"};
}

void TestJobs::equivalentTextsAreNotDuplicates()
{
    QFETCH(QStringList, rows);
    QFETCH(QList<int>, cols);
    QFETCH(QList<int>, edges);
    QFETCH(QStringList, expected);
    const std::vector<int> keys(cols.begin(), cols.end());
    auto sorted = withHeader(rows);
    const std::vector<int> found = sorted->getEdgeIndexesOfSortedColumns(keys, true);
    QCOMPARE(QList<int>(found.begin(), found.end()), edges);
    auto model = withHeader(rows);
    model->removeDuplicateRows(keys);
    QCOMPARE(FilledModel::rawCells(*model), expected);
}

void TestJobs::hiddenRowsSurviveDuplicateRemoval()
{
    // Raw row 3 repeats raw row 1 but is hidden: only shown rows are removed,
    // and the hidden one is still hidden on its row afterwards.
    auto model = withHeader({"x|1", "y|2", "x|1", "x|1", "a|0"});
    model->setAndApplyHiddenRowsList({3});
    model->removeDuplicateRows({0, 1});
    QCOMPARE(FilledModel::rawCells(*model).size(), 5);
    QStringList shown;
    for (int r = 0; r < model->rowCountModel(); ++r)
        shown << model->tableData.getValueModel(r, 0).toString() + model->tableData.getValueModel(r, 1).toString();
    QCOMPARE(shown, QStringList({"h0h1", "a0", "x1", "y2"}));
    QCOMPARE(access(*model).hidden_rows().size(), std::size_t(1));
    int const hidden = access(*model).hidden_rows().front();
    QVERIFY(model->tableData.isRowConcealed(hidden, false));
    QCOMPARE(model->tableData.getValueRaw(hidden, 0).toString() + model->tableData.getValueRaw(hidden, 1).toString(),
             QStringLiteral("x1"));
}

void TestJobs::cancelledSortRemovesNothing()
{
    auto model = withHeader({"x|1", "y|2", "x|1", "x|3"});
    const QStringList before = FilledModel::rawCells(*model);
    auto flag = std::make_shared<bool>(true);
    model->setCancelPointers(flag, std::make_shared<QMutex>());
    model->removeDuplicateRows({0, 1});
    QCOMPARE(FilledModel::rawCells(*model), before);
    QVERIFY(model->getEdgeIndexesOfSortedColumn(0, true).empty());
}

void TestJobs::columnSubset()
{
    auto model = withHeader({"a|1|p", "b|2|q", "c|3|r"});
    model->setAndApplyHiddenRowsList({2});
    LockProbe probe;
    probe.install(*model);

    std::unique_ptr<TableModel> subset(model->getModelWithColModelSubset({2, 0}));
    QVERIFY(subset);
    QVERIFY(access(*model).colSubsetDone());
    QCOMPARE(probe.calls.load(), 1);
    QVERIFY(probe.off_gui_thread);
    QVERIFY(probe.writers_shut_out);
    QCOMPARE(subset->numVisibleHeaderRows, 1);
    QCOMPARE(subset->rowCountModel(), 3);
    QCOMPARE(subset->columnCountModel(), 2);
    QCOMPARE(FilledModel::rawCells(*subset), QStringList({"h2|h0", "p|a", "r|c"}));
    // The source is untouched and accepts edits again.
    QCOMPARE(FilledModel::rawCells(*model), QStringList({"h0|h1|h2", "a|1|p", "b|2|q", "c|3|r"}));
    QVERIFY(model->setData(model->index(1, 1), QStringLiteral("9")));
}

void TestJobs::guiThreadCannotChangeTableDuringJob()
{
    auto model = withHeader({"1", "2", "3"});
    const QStringList before = FilledModel::rawCells(*model);
    bool running = false;
    bool cell_refused = false;
    bool insert_refused = false;
    bool remove_refused = false;
    // Runs on this thread inside the job's wait, as any user input would.
    QMetaObject::invokeMethod(
        model.get(),
        [&] {
            running = model->isWorkerJobRunning();
            cell_refused = !model->setData(model->index(1, 0), QStringLiteral("abc"));
            insert_refused = !model->insertRows(1, 1);
            remove_refused = !model->removeRows(1, 1);
            Range cell(2, 0, RangeIndexType::MODEL);
            cell.value = QStringLiteral("abc");
            model->populateModel(cell, false, Range(), true);
        },
        Qt::QueuedConnection);
    QVERIFY(model->isColumnAllNumbers(0));
    QVERIFY(running);
    QVERIFY(cell_refused);
    QVERIFY(insert_refused);
    QVERIFY(remove_refused);
    QCOMPARE(FilledModel::rawCells(*model), before);
    QVERIFY(!model->isWorkerJobRunning());
    QVERIFY(model->setData(model->index(1, 0), QStringLiteral("abc")));
    QVERIFY(!model->isColumnAllNumbers(0));
}

void TestJobs::nothingPaintedWhileRowsMove()
{
    auto model = withHeader({"c|1", "a|2", "b|3"});
    QVariant shown_during;
    QMetaObject::invokeMethod(
        model.get(), [&] { shown_during = model->data(model->index(1, 0), Qt::DisplayRole); }, Qt::QueuedConnection);
    QSignalSpy refreshed(model.get(), &QAbstractItemModel::dataChanged);
    model->getEdgeIndexesOfSortedColumn(0, false);
    QVERIFY(!shown_during.isValid());
    // Afterwards the view is told to paint again, and reads the sorted rows.
    QVERIFY(refreshed.count() >= 1);
    QCOMPARE(model->data(model->index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("a"));
}

void TestJobs::sumMean_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<double>("sum");
    QTest::addColumn<int>("count");
    const QStringList table {"1|2", "abc|", "4|x"};
    QTest::newRow("cells with text and a gap")
        << QStringList {"1", "2", "abc", ""} << QStringLiteral("k0.0") << 3.0 << 2;
    QTest::newRow("no number") << QStringList {"abc", ""} << QStringLiteral("k0.0") << 0.0 << 0;
    // Overlapping ranges count each cell once.
    QTest::newRow("overlap") << table << QStringLiteral("t0.0 r0.0 c2.0 k1.0") << 7.0 << 3;
    // A cell cut out of a block is not selected.
    QTest::newRow("excluded cell") << table << QStringLiteral("t0.0/x0.1") << 5.0 << 2;
    QTest::newRow("excluded row") << table << QStringLiteral("t0.0/r2") << 3.0 << 2;
    // Ranges reaching past the stored cells read only those.
    QTest::newRow("far cell") << table << QStringLiteral("c0.1 c500.500") << 2.0 << 1;
    QTest::newRow("negative numbers") << QStringList {"-1.5", "-2.5"} << QStringLiteral("k0.0") << -4.0 << 2;
}

void TestJobs::sumMean()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, selection);
    QFETCH(double, sum);
    QFETCH(int, count);
    auto model = FilledModel::make(lines);
    RangeVector ranges = ModelTest::parseRanges(selection);
    // The main cell belongs to the selection: the first range's first cell.
    Range main_cell(ranges.front().row, ranges.front().col, RangeIndexType::MODEL);
    model->setSelection(main_cell, ranges);
    const QString expected = count == 0 ? QStringLiteral("Sum: -      Mean: -") : sumMeanText(sum, sum / count);
    QCOMPARE(model->getSelectionSumMeanStr(), expected);
}

void TestJobs::sumMeanInOtherEncodings_data()
{
    QTest::addColumn<EncodingType>("encoding");
    QTest::newRow("UTF-16LE") << EncodingType::UTF_16LE;
    QTest::newRow("UTF-32BE") << EncodingType::UTF_32BE;
    QTest::newRow("ISO 8859-1") << EncodingType::ISO_8859_1;
}

void TestJobs::sumMeanInOtherEncodings()
{
    QFETCH(EncodingType, encoding);
    auto model = FilledModel::make({"1.5", QStringLiteral("caf\u00e9"), "-4", "", "2"});
    QVERIFY(model->setEncoding(encoding));
    Range column(0, RangeType::COLUMN, RangeIndexType::MODEL);
    column.main_cell_index = 0;
    model->setSelection(column);
    QCOMPARE(model->getSelectionSumMeanStr(), sumMeanText(-0.5, -0.5 / 3.0));
}

void TestJobs::sumMeanReadsOnlyStoredCells_data()
{
    QTest::addColumn<bool>("transposed");
    QTest::addColumn<bool>("concealed");
    QTest::addColumn<double>("sum");
    QTest::addColumn<int>("count");
    QTest::newRow("as stored") << false << false << 15.0 << 4;
    QTest::newRow("a column and a row concealed") << false << true << 11.0 << 3;
    QTest::newRow("transposed") << true << false << 15.0 << 4;
    QTest::newRow("transposed, a column and a row concealed") << true << true << 11.0 << 3;
}

// A table 100,000 lines long and wide that stores a few cells, all of it
// selected: the sum reads what the table stores, and the empty stretches
// of ten billion cells cost nothing. (The read asks whether it is
// superseded every 65,536 cells it visits; here it gives up at the 21st
// ask, a millionth of the way through a read of every cell.)
void TestJobs::sumMeanReadsOnlyStoredCells()
{
    QFETCH(bool, transposed);
    QFETCH(bool, concealed);
    QFETCH(double, sum);
    QFETCH(int, count);
    constexpr int last = 99'999;
    TableData table;
    QVERIFY(table.setValueRaw(0, 0, QStringLiteral("1"), true));
    QVERIFY(table.setValueRaw(0, 9, QStringLiteral("2"), true));
    QVERIFY(table.setValueRaw(last, 0, QStringLiteral("4"), true));
    QVERIFY(table.setValueRaw(3, last, QStringLiteral("8"), true));
    QVERIFY(table.setValueRaw(5, 7, QStringLiteral("a word"), true));
    if (concealed) {
        // The raw line and column of the 4, and a line beside the 8.
        table.concealRawRows({2, last}, true);
        table.concealRawCols({4}, true);
    }
    if (transposed)
        table.toggleTranspose();
    int const rows = table.numModelRows(false);
    int const cols = table.numModelCols(false);
    int const storedRows = concealed ? last - 1 : last + 1;
    int const storedCols = concealed ? last : last + 1;
    QCOMPARE(rows, transposed ? storedCols : storedRows);
    QCOMPARE(cols, transposed ? storedRows : storedCols);
    TableModelWorker::StatsSelection selection;
    selection.rects.push_back({0, rows - 1, 0, cols - 1, -1});

    int asked = 0;
    QString const answer = TableModelWorker::selectionSumMeanText(table, selection, [&asked] { return ++asked > 20; });
    QCOMPARE(answer, sumMeanText(sum, sum / count));
}

void TestJobs::statusBarStats()
{
    auto model = FilledModel::make({"1", "2", "abc", ""});
    Range column(0, RangeType::COLUMN, RangeIndexType::MODEL);
    column.main_cell_index = 0;
    model->setSelection(column);
    QSignalSpy stats(model.get(), &TableModel::updateStatsLabelSignal);
    model->updateStatusBarStats();
    QCOMPARE(stats.count(), 1);
    QCOMPARE(stats.at(0).at(0).toString(), sumMeanText(3.0, 1.5));

    access(*model).readOnly() = true;
    model->updateStatusBarStats();
    QCOMPARE(stats.count(), 1);
}

void TestJobs::statusBarStatsInBackground()
{
    auto model = FilledModel::make({"1", "2", "abc", "10"});
    QSignalSpy stats(model.get(), &TableModel::updateStatsLabelSignal);
    Range first(0, 0, RangeIndexType::MODEL);
    model->setSelection(first);
    model->updateStatusBarStatsInBackground();
    // A newer request replaces the first before its result can be shown.
    Range column(0, RangeType::COLUMN, RangeIndexType::MODEL);
    column.main_cell_index = 0;
    model->setSelection(column);
    model->updateStatusBarStatsInBackground();
    QVERIFY(stats.wait(5000));
    // Let every earlier result arrive: the worker's queue, then ours.
    QMetaObject::invokeMethod(
        model->getWorker(), [] {}, Qt::BlockingQueuedConnection);
    QCoreApplication::processEvents();
    QCOMPARE(stats.count(), 1);
    QCOMPARE(stats.at(0).at(0).toString(), sumMeanText(13.0, 13.0 / 3.0));
    // The job ran over the cells; the model itself never left this thread.
    QCOMPARE(model->thread(), QThread::currentThread());
    QVERIFY(model->getWorker()->thread() != QThread::currentThread());

    access(*model).readOnly() = true;
    model->updateStatusBarStatsInBackground();
    QMetaObject::invokeMethod(
        model->getWorker(), [] {}, Qt::BlockingQueuedConnection);
    QCoreApplication::processEvents();
    QCOMPARE(stats.count(), 1);
}

// A large selection's sum runs on the worker while the user selects again:
// whatever the new selection's sum goes (on this thread for a few cells, on
// the worker for many), the old result never reaches the status bar, early or
// late, and the new one does.
void TestJobs::olderSumNeverFollowsANewerSelection_data()
{
    QTest::addColumn<bool>("newer_in_background");
    QTest::newRow("one cell, summed at once") << false;
    QTest::newRow("another column, summed beside") << true;
}

void TestJobs::olderSumNeverFollowsANewerSelection()
{
    QFETCH(bool, newer_in_background);
    auto model = FilledModel::make({"1|100", "2|200", "abc|300", "10|400"});
    QSignalSpy stats(model.get(), &TableModel::updateStatsLabelSignal);
    Range column(0, RangeType::COLUMN, RangeIndexType::MODEL);
    column.main_cell_index = 0;
    model->setSelection(column);
    // The first sum is held on the worker until the newer selection has been
    // asked for.
    // The hook stays set until every job has ended: clearing it while the
    // first one runs it would destroy it under the worker.
    QSemaphore started;
    QSemaphore go_on;
    std::atomic<bool> held {false};
    model->getWorker()->onTableLocked = [&] {
        if (held.exchange(true))
            return;
        started.release();
        go_on.tryAcquire(1, 10000);
    };
    model->updateStatusBarStatsInBackground();
    QVERIFY(started.tryAcquire(1, 10000));

    QString expected;
    if (newer_in_background) {
        Range other(1, RangeType::COLUMN, RangeIndexType::MODEL);
        other.main_cell_index = 0;
        model->setSelection(other);
        model->updateStatusBarStatsInBackground();
        expected = sumMeanText(1000.0, 250.0);
    } else {
        Range cell(1, 1, RangeIndexType::MODEL);
        model->setSelection(cell);
        model->updateStatusBarStats();
        expected = sumMeanText(200.0, 200.0);
    }
    go_on.release();
    // Every result sent arrives: the worker's queue, then ours.
    QMetaObject::invokeMethod(
        model->getWorker(), [] {}, Qt::BlockingQueuedConnection);
    QMetaObject::invokeMethod(
        model->getWorker(), [] {}, Qt::BlockingQueuedConnection);
    QCoreApplication::processEvents();
    // The jobs have ended (the worker hands the table back as each ends).
    ThreadHandoff::acquire(model->getWorker());
    model->getWorker()->onTableLocked = nullptr;
    QCOMPARE(stats.count(), 1);
    QCOMPARE(stats.at(0).at(0).toString(), expected);
}

void TestJobs::modelGoneStopsTheStatistics()
{
    // The sum of a large selection may take many seconds: a model that goes
    // meanwhile (its tab closed) stops it rather than wait for its answer.
    auto model = FilledModel::make({"1", "2", "3"});
    Range column(0, RangeType::COLUMN, RangeIndexType::MODEL);
    column.main_cell_index = 0;
    model->setSelection(column);
    TableModel const* const gone = model.get();
    std::atomic<bool> answered {false};
    connect(
        model->getWorker(), &TableModelWorker::selectionStatsFinishedSignal, this, [&answered] { answered = true; },
        Qt::DirectConnection);
    QSemaphore started;
    // The generation that the request below gets.
    quint64 const requested = model->statsGeneration() + 1;
    // Holds the job until the model's destruction has begun (or, when that
    // does not stop it, for ten seconds).
    model->getWorker()->onTableLocked = [&] {
        started.release();
        QDeadlineTimer const guard(10000);
        while (gone->statsGeneration() == requested && !guard.hasExpired())
            QThread::msleep(1);
    };
    model->updateStatusBarStatsInBackground();
    QCOMPARE(model->statsGeneration(), requested);
    QVERIFY(started.tryAcquire(1, 10000));
    model.reset();
    QVERIFY(!answered);
}

void TestJobs::removeExtraneousRows_data()
{
    QTest::addColumn<int>("main_row");
    QTest::addColumn<int>("hidden_row");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<int>("displayed");
    QTest::addColumn<int>("pulled_to");
    // 50 stored rows, 2 buffer rows, a minimum of 30: the last data row is 49.
    QTest::newRow("main cell pulled up") << 200 << -1 << true << 52 << 49;
    QTest::newRow("main cell stays") << 3 << -1 << false << 52 << 49;
    // One concealed row lets the selection reach one row further in the
    // model's own counting of the selection.
    QTest::newRow("with a concealed row") << 200 << 10 << true << 51 << 49;
}

void TestJobs::removeExtraneousRows()
{
    QFETCH(int, main_row);
    QFETCH(int, hidden_row);
    QFETCH(bool, changed);
    QFETCH(int, displayed);
    QFETCH(int, pulled_to);
    TableModel model(false);
    for (int r = 0; r < 50; ++r)
        model.tableData.setValueRaw(r, 0, QString::number(r), false);
    model.setNumBufferRows(2);
    model.setMinNumTableRows(30);
    if (hidden_row >= 0)
        model.setAndApplyHiddenRowsList({hidden_row});

    Range main_cell(main_row, 1, RangeIndexType::MODEL);
    RangeVector ranges {main_cell, Range(200, 0, RangeIndexType::MODEL),
                        Range(120, RangeType::ROW, RangeIndexType::MODEL)};
    model.setSelection(main_cell, ranges);
    // The display grows to hold the selection, as after an edit down there.
    model.enforceTableSize();
    QVERIFY(model.rowCount() > 200);

    QSignalSpy selection_changed(&model, &TableModel::selectionChangedSignal);
    bool moved = !changed;
    model.removeExtraneousRows(moved);
    QCOMPARE(moved, changed);
    QCOMPARE(model.rowCount(), displayed);
    QVERIFY(selection_changed.count() >= 1);
    for (Range const& r : model.selection)
        QVERIFY2(r.row <= pulled_to, qPrintable(QString::number(r.row)));
    QCOMPARE(model.mainCell.row, std::min(main_row, pulled_to));
    QVERIFY(model.isCellSelected(pulled_to, 0));
}

void TestJobs::removeExtraneousColsOnReadOnlyTable()
{
    // A read-only table shows exactly its data: 3 columns.
    TableModel model(false);
    for (int c = 0; c < 3; ++c)
        model.tableData.setValueRaw(0, c, QString::number(c), false);
    model.enforceTableSize();
    Range main_cell(0, 2, RangeIndexType::MODEL);
    model.setSelection(main_cell);
    access(model).readOnly() = true;
    model.tableData.removeColsRaw(1, 2, false);

    bool changed = false;
    model.removeExtraneousCols(changed);
    QVERIFY(changed);
    QCOMPARE(model.columnCount(), 1);
    QCOMPARE(model.mainCell.col, 0);
    QCOMPARE(model.selection.size(), std::size_t(1));
}

void TestJobs::offThreadEmissionIsCaught()
{
    // The watch of the tests below sees a signal sent from another thread.
    auto model = withHeader({"a|1"});
    OffThreadSignals watch(model.get());
    QVERIFY(watch.watchedSignals() > 50);
    std::unique_ptr<QThread> other(QThread::create([&model] { emit model->refreshHeadersSignal(); }));
    other->start();
    QVERIFY(other->wait(5000));
    emit model->refreshHeadersSignal();
    QCOMPARE(watch.offThread(), QStringList({"refreshHeadersSignal()"}));
    QCOMPARE(watch.emitted(), 2);
}

void TestJobs::signalsStayOnGuiThread_data()
{
    QTest::addColumn<Job>("job");
    QTest::addColumn<bool>("with_lists");
    QTest::newRow("all numbers") << Job::AllNumbers << false;
    QTest::newRow("column subset") << Job::ColumnSubset << true;
    QTest::newRow("edge indexes") << Job::EdgeIndexes << false;
    QTest::newRow("edge indexes, hidden rows and a filter") << Job::EdgeIndexes << true;
    QTest::newRow("duplicate removal") << Job::DuplicateRemoval << false;
    QTest::newRow("duplicate removal, hidden rows and a filter") << Job::DuplicateRemoval << true;
    QTest::newRow("statistics") << Job::Statistics << false;
}

void TestJobs::signalsStayOnGuiThread()
{
    QFETCH(Job, job);
    QFETCH(bool, with_lists);
    auto model = withHeader({"c|3", "a|1", "b|2", "a|1", "c|40", "b|2"});
    if (with_lists)
        model->setAndApplyFilterAndHiddenArraysList({columnFilter(1, QStringLiteral("<10"))}, {3}, {});
    OffThreadSignals watch(model.get());
    std::unique_ptr<TableModel> subset;

    switch (job) {
    case Job::AllNumbers:
        QVERIFY(model->isColumnAllNumbers(1));
        break;
    case Job::ColumnSubset:
        subset.reset(model->getModelWithColModelSubset({1, 0}));
        QCOMPARE(subset->rowCountModel(), model->rowCountModel());
        break;
    case Job::EdgeIndexes:
        QVERIFY(!model->getEdgeIndexesOfSortedColumns({0, 1}, true).empty());
        break;
    case Job::DuplicateRemoval:
        model->removeDuplicateRows({0, 1});
        QCOMPARE(modelColumn(*model, 0),
                 with_lists ? QStringList({"h0", "a", "b", "c"}) : QStringList({"h0", "a", "b", "c", "c"}));
        break;
    case Job::Statistics: {
        Range column(1, RangeType::COLUMN, RangeIndexType::MODEL);
        column.main_cell_index = 0;
        model->setSelection(column);
        QSignalSpy stats(model.get(), &TableModel::updateStatsLabelSignal);
        model->updateStatusBarStatsInBackground();
        QVERIFY(stats.wait(5000));
        break;
    }
    }
    QVERIFY2(watch.offThread().isEmpty(), qPrintable(watch.offThread().join(QLatin1Char(' '))));
    // The job's end was announced, here.
    QVERIFY(watch.emitted() > 0);
}

void TestJobs::edgeJobCarriesConcealment_data()
{
    QTest::addColumn<bool>("read_only");
    QTest::addColumn<bool>("transposed");
    QTest::newRow("editable") << false << false;
    QTest::newRow("editable, transposed") << false << true;
    QTest::newRow("read-only") << true << false;
    QTest::newRow("read-only, transposed") << true << true;
}

void TestJobs::edgeJobCarriesConcealment()
{
    QFETCH(bool, read_only);
    QFETCH(bool, transposed);
    // The table as shown; raw row 2 (b|5) is hidden, and the filter on
    // column 1 conceals raw row 4 (c|9).
    QList<QStringList> const shown {{"k", "v"}, {"d", "1"}, {"b", "5"}, {"a", "2"}, {"c", "9"}, {"a", "7"}};
    QStringList lines;
    if (transposed) {
        for (int c = 0; c < 2; ++c) {
            QStringList line;
            for (QStringList const& row : shown)
                line << row[c];
            lines << line.join(QLatin1Char(','));
        }
    } else {
        for (QStringList const& row : shown)
            lines << row.join(QLatin1Char(','));
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto model = std::make_unique<TableModel>(read_only);
    if (read_only) {
        const QString path = dir.filePath(QStringLiteral("t.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(lines.join(QLatin1Char('\n')).toUtf8() + "\n");
        file.close();
        model->loadCSV(path, false, true, QStringLiteral(","), QStringLiteral(","), EncodingType::UTF_8,
                       ParsingStandard::RFC_4180);
        QVERIFY(model->tableData.isReadOnly());
    } else {
        for (int r = 0; r < lines.size(); ++r) {
            const QStringList cells = lines[r].split(QLatin1Char(','));
            for (int c = 0; c < cells.size(); ++c)
                model->tableData.setValueRaw(r, c, cells[c], false);
        }
        model->enforceTableSize();
    }
    if (transposed)
        model->toggleTranspose();
    model->setAndApplyFilterAndHiddenArraysList({columnFilter(1, QStringLiteral("<8"))}, {2}, {});
    QCOMPARE(modelColumn(*model, 0), QStringList({"k", "d", "a", "a"}));

    const std::vector<int> edges = model->getEdgeIndexesOfSortedColumn(0, true);
    // Sorted: k, a|2, a|7, b|5, c|9, d|1. The hidden and the filtered row
    // moved with their texts, and the edges count only the rows shown.
    QCOMPARE(edges, std::vector<int>({1, 3, 4}));
    QCOMPARE(modelColumn(*model, 0), QStringList({"k", "a", "a", "d"}));
    QCOMPARE(modelColumn(*model, 1), QStringList({"v", "2", "7", "1"}));
    QCOMPARE(access(*model).hidden_rows(), std::vector<int>({3}));
    QCOMPARE(access(*model).filtered_rows(), std::vector<int>({4}));
    QCOMPARE(concealedRows(*model), std::vector<int>({3, 4}));
    QCOMPARE(model->tableData.getValueRaw(3, 0).toString(), QStringLiteral("b"));
    QCOMPARE(model->row_sort_data.index, 0);
}

void TestJobs::sortMarkChangesAfterTheWait()
{
    auto model = withHeader({"c|1", "a|2", "b|3"});
    const QString before = model->headerData(1, Qt::Horizontal).toString();
    QString during;
    QSemaphore sorted;
    QSemaphore read;
    // Holds the job, after its sorts, until the headers were read here.
    model->getWorker()->onTableLocked = [&] {
        sorted.release();
        QVERIFY(read.tryAcquire(1, 10000));
    };
    QTimer reader;
    reader.setInterval(0);
    connect(&reader, &QTimer::timeout, model.get(), [&] {
        if (!during.isNull() || !sorted.tryAcquire())
            return;
        // The view asks for headers while the job runs.
        during = model->headerData(1, Qt::Horizontal).toString();
        for (int c = 0; c < model->columnCount(); ++c)
            model->headerData(c, Qt::Horizontal);
        read.release();
    });
    reader.start();
    QCOMPARE(model->getEdgeIndexesOfSortedColumn(1, false), std::vector<int>({1, 2, 3}));
    reader.stop();
    // The mark is the GUI thread's: it changes once the wait is over.
    QCOMPARE(during, before);
    const QString after = model->headerData(1, Qt::Horizontal).toString();
    QCOMPARE(after, before + QLatin1Char(' ') + QChar(0x2191));
}

void TestJobs::nestedJobsTakeTheirOwnResults()
{
    // Column 1 holds numbers, column 0 texts.
    auto model = withHeader({"a|1", "b|2"});
    QSemaphore nested_sent;
    bool first = true;
    model->getWorker()->onTableLocked = [&] {
        if (first) {
            first = false;
            QVERIFY(nested_sent.tryAcquire(1, 10000));
        }
    };
    bool inner = true;
    // An event handled during the outer wait starts a job of the same kind.
    QMetaObject::invokeMethod(
        model.get(),
        [&] {
            nested_sent.release();
            inner = model->isColumnAllNumbers(0);
        },
        Qt::QueuedConnection);
    bool const outer = model->isColumnAllNumbers(1);
    QVERIFY(outer);
    QVERIFY(!inner);
    QVERIFY(!model->isWorkerJobRunning());
}

void TestJobs::edgeJobRefusedWhileAnotherJobWaits()
{
    auto model = withHeader({"c|1", "a|2", "b|3"});
    const QStringList before = FilledModel::rawCells(*model);
    std::vector<int> edges {-1};
    QMetaObject::invokeMethod(
        model.get(), [&] { edges = model->getEdgeIndexesOfSortedColumn(0, true); }, Qt::QueuedConnection);
    QVERIFY(model->isColumnAllNumbers(1));
    QVERIFY(edges.empty());
    QCOMPARE(FilledModel::rawCells(*model), before);
    QCOMPARE(model->row_sort_data.type, SortType::NONE);
    // Afterwards it runs.
    QCOMPARE(model->getEdgeIndexesOfSortedColumn(0, true), std::vector<int>({1, 2, 3, 4}));
}

void TestJobs::inputWaitsForTheJob_data()
{
    QTest::addColumn<Job>("job");
    QTest::addColumn<bool>("storage_sort");
    QTest::newRow("all numbers") << Job::AllNumbers << false;
    QTest::newRow("column subset") << Job::ColumnSubset << false;
    QTest::newRow("edge indexes") << Job::EdgeIndexes << false;
    // The storage's own threaded sort waits the same way.
    QTest::newRow("storage sort") << Job::AllNumbers << true;
}

void TestJobs::inputWaitsForTheJob()
{
    QFETCH(Job, job);
    QFETCH(bool, storage_sort);
    auto model = withHeader({"c|3", "a|1", "b|2"});
    KeyWindow window;
    window.resize(100, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QList<int> keys_during {-1};
    int presses_during = -1;
    std::atomic<bool> typed {false};
    // Typed while the job runs: refused by the model, the keys would be lost.
    QMetaObject::invokeMethod(
        model.get(),
        [&] {
            QTest::keyClick(&window, Qt::Key_A);
            QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(10, 10));
            QTest::keyClick(&window, Qt::Key_B);
            QCoreApplication::processEvents();
            keys_during = window.keys;
            presses_during = window.presses;
            typed.store(true);
        },
        Qt::QueuedConnection);
    std::unique_ptr<TableModel> subset;
    std::vector<int> order;
    if (storage_sort) {
        // The storage's sort skips its wait when the worker has finished
        // first: the table stays locked until the keys were typed, so that
        // they are typed during the wait.
        QSemaphore locked;
        std::thread holder([&] {
            QWriteLocker const lock(&model->tableData.tableLock());
            locked.release();
            QDeadlineTimer const deadline(30000);
            while (!typed.load() && !deadline.hasExpired())
                QThread::msleep(1);
        });
        locked.acquire();
        model->tableData.getSortIndexes(order, 0, Axis::VERTICAL, SortType::ASCENDING, 1, true);
        holder.join();
        QCOMPARE(order, std::vector<int>({0, 3, 1, 2}));
    } else if (job == Job::AllNumbers) {
        QVERIFY(model->isColumnAllNumbers(1));
    } else if (job == Job::ColumnSubset) {
        subset.reset(model->getModelWithColModelSubset({1}));
        QCOMPARE(subset->rowCountModel(), 4);
    } else {
        QCOMPARE(model->getEdgeIndexesOfSortedColumn(0, false), std::vector<int>({1, 2, 3}));
    }
    QCOMPARE(keys_during, QList<int>());
    QCOMPARE(presses_during, 0);
    // Handed on afterwards, in order.
    QTRY_COMPARE(window.keys, (QList<int> {Qt::Key_A, Qt::Key_B}));
    QCOMPARE(window.presses, 1);
}

// A window-modal window stands over one window while a job waits in
// another: the keys of both are held, and only a modal window that came up
// during the wait (its progress dialog, a question it asks) takes its keys
// at once.
void TestJobs::inputWaitsInEveryWindowButTheWaitsOwn()
{
    auto model = withHeader({"c|3", "a|1", "b|2"});
    KeyWindow first;
    KeyWindow second;
    KeyWindow over_first;
    KeyWindow own;
    for (KeyWindow* window : {&first, &second}) {
        window->resize(100, 100);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    over_first.setTransientParent(&first);
    over_first.setModality(Qt::WindowModal);
    over_first.resize(50, 50);
    over_first.show();
    QVERIFY(QTest::qWaitForWindowExposed(&over_first));
    own.setModality(Qt::ApplicationModal);
    own.resize(50, 50);

    QList<int> second_during {-1};
    QList<int> over_first_during {-1};
    QList<int> own_during {-1};
    QMetaObject::invokeMethod(
        model.get(),
        [&] {
            QTest::keyClick(&second, Qt::Key_A);
            QTest::keyClick(&over_first, Qt::Key_B);
            QCoreApplication::processEvents();
            second_during = second.keys;
            over_first_during = over_first.keys;
            own.show();
            QTest::keyClick(&own, Qt::Key_C);
            own_during = own.keys;
            own.hide();
        },
        Qt::QueuedConnection);
    QVERIFY(model->isColumnAllNumbers(1));
    QCOMPARE(second_during, QList<int>());
    QCOMPARE(over_first_during, QList<int>());
    QCOMPARE(own_during, QList<int> {Qt::Key_C});
    QTRY_COMPARE(second.keys, QList<int> {Qt::Key_A});
    QTRY_COMPARE(over_first.keys, QList<int> {Qt::Key_B});
    QCOMPARE(own.keys, QList<int> {Qt::Key_C});
    QCOMPARE(first.keys, QList<int>());
}

void TestJobs::readOnlyFindRunsOnTheWorker()
{
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("ro.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    for (int row = 0; row < 3000; ++row)
        file.write(QByteArray::number(row) + ",text\n");
    file.write("needle,text\n");
    file.close();
    TableModel model(false);
    loadReadOnlyAtTopLeft(model, path);
    QVERIFY(model.tableData.isReadOnly());
    OffThreadSignals watch(&model);
    QSignalSpy started(&model, &TableModel::findJobStartedSignal);
    QSignalSpy ended(&model, &TableModel::findJobEndedSignal);
    FindReplaceQuery const needle = needleQuery();

    Range const match = model.findNextMatch(needle, true);
    QCOMPARE(match.row, 3000);
    QCOMPARE(match.col, 0);
    QVERIFY(model.lastFindCompleted());
    QCOMPARE(model.findAll(needle).size(), std::size_t(1));
    QCOMPARE(model.findPrevMatchMatch(needle, true).row, 3000);
    QCOMPARE(started.count(), 3);
    QCOMPARE(ended.count(), 3);
    QCOMPARE(watch.offThread(), QStringList());

    // Stopped as it starts (as Escape stops it): nothing found, and the
    // model tells that the search did not end.
    connect(&model, &TableModel::findJobStartedSignal, &model, [&model] { model.cancelFind(); });
    QVERIFY(!model.findNextMatch(needle, true).isValid());
    QVERIFY(!model.lastFindCompleted());
    QVERIFY(model.findAll(needle).empty());
    QCOMPARE(ended.count(), 5);
}

void TestJobs::edgeJobOutOfMemoryMovesNothing()
{
    // The sort of the duplicate removal weighs its keys on the worker and
    // finds no room: the job ends as not completed, says why, and no row
    // has moved or gone; the worker takes the next job.
    auto model = withHeader({"x|1", "y|2", "x|1", "x|3"});
    const QStringList before = FilledModel::rawCells(*model);
    MemoryGuard::setAvailableBytesForTesting(0);
    model->removeDuplicateRows({0, 1});
    QVERIFY(model->getEdgeIndexesOfSortedColumn(0, true).empty());
    MemoryGuard::setAvailableBytesForTesting(-1);
    QVERIFY(model->getWorker()->lastJobRanOutOfMemory());
    QCOMPARE(FilledModel::rawCells(*model), before);
    QCOMPARE(model->row_sort_data.type, SortType::NONE);

    model->removeDuplicateRows({0, 1});
    QVERIFY(!model->getWorker()->lastJobRanOutOfMemory());
    QCOMPARE(FilledModel::rawCells(*model), QStringList({"h0|h1", "x|1", "x|3", "y|2"}));
}

void TestJobs::readOnlyFindOutOfMemoryComesBack()
{
    // A search of a read-only table that the system refuses memory on the
    // worker (a cell far larger than the headroom below, read and decoded to
    // be matched) comes back to the caller as std::bad_alloc, with nothing
    // found and the search marked as not ended, instead of ending the process
    // on the worker's thread; the next search finds.
    if (!AddressSpaceLimit::supported())
        QSKIP("the sanitizers cannot run under an address-space limit");
    constexpr std::int64_t headroom = std::int64_t(64) << 20;
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("large.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("a,b\n");
    file.write(QByteArray(int(headroom + (32 << 20)), 'x'));
    file.write(",b\nneedle,b\n");
    file.close();
    TableModel model(false);
    loadReadOnlyAtTopLeft(model, path);
    QVERIFY(model.tableData.isReadOnly());
    QSignalSpy ended(&model, &TableModel::findJobEndedSignal);
    FindReplaceQuery const needle = needleQuery();

    bool thrown = false;
    {
        std::optional<AddressSpaceLimit> limit(std::in_place, headroom);
        QVERIFY(limit->active());
        try {
            model.findNextMatch(needle, true);
        } catch (std::bad_alloc const&) {
            thrown = true;
        }
    }
    QVERIFY(thrown);
    QCOMPARE(ended.count(), 1);
    QVERIFY(!model.lastFindCompleted());

    QCOMPARE(model.findNextMatch(needle, true).row, 2);
    QVERIFY(model.lastFindCompleted());
}

void TestJobs::exitDuringTheWaitReturnsAfterTheJob()
{
    auto model = withHeader({"x|1", "x|2"});
    QSemaphore exit_asked;
    // The job goes on after the exit: the wait must not leave before its
    // answer is in, nor spin.
    model->getWorker()->onTableLocked = [&] {
        exit_asked.acquire();
        QThread::msleep(50);
    };
    {
        ExitDuringWait const watchdog("the wait for a worker job");
        QTimer::singleShot(0, [&] {
            QCoreApplication::exit(0);
            exit_asked.release();
        });
        QVERIFY(model->isColumnAllNumbers(1));
    }
    QVERIFY(!model->isWorkerJobRunning());
    model->getWorker()->onTableLocked = nullptr;
    QVERIFY(!model->isColumnAllNumbers(0));
}

void TestJobs::writesPassTheStatistics_data()
{
    QTest::addColumn<bool>("every_cell");
    QTest::newRow("one cell") << false;
    QTest::newRow("every cell") << true;
}

// The statistics of a large selection read for long on the worker; a write
// on this thread meanwhile goes in at once instead of after the whole read,
// and the read, started over, answers for the table as the write left it.
void TestJobs::writesPassTheStatistics()
{
    QFETCH(bool, every_cell);
    constexpr int rows = 600000;
    constexpr int cols = 8;
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("ones.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QByteArray const line = QByteArray("1,").repeated(cols - 1) + "1\n";
    for (int row = 0; row < rows; ++row)
        file.write(line);
    file.close();
    TableModel model(false);
    model.loadCSV(path, false, false, QStringLiteral(","), QStringLiteral(","), EncodingType::UTF_8,
                  ParsingStandard::RFC_4180);
    TableData& table = model.tableData;
    QCOMPARE(table.numModelRows(false), rows);
    HeldRows emptied;
    if (every_cell)
        QVERIFY(table.rewriteModelCells(CellRewrite {}, nullptr, emptied) == RewriteOutcome::Built);
    Range block(RangeType::TABLE, RangeIndexType::MODEL);
    block.row = 0;
    block.col = 0;
    block.end_row = rows - 1;
    block.end_col = cols - 1;
    RangeVector const selection {block};

    // The read asks this every 65536 cells, with the table's lock held.
    std::atomic<int> asked {0};
    QSemaphore reading;
    auto const superseded = [&] {
        if (asked.fetch_add(1) == 0)
            reading.release();
        return false;
    };
    QString answer;
    // Joined, not waited for: the sanitizer sees the answer handed over.
    std::thread reader([&] { answer = TableModelWorker::selectionSumMeanText(table, selection, superseded); });
    reading.acquire();
    QElapsedTimer waited;
    waited.start();
    bool written = true;
    if (every_cell)
        table.exchangeHeldRows(emptied);
    else
        written = table.setValueModel(0, 0, QStringLiteral("1001"));
    qint64 const waited_ms = waited.elapsed();
    int const asked_by_then = asked.load();
    reader.join();
    QVERIFY(written);

    int const asks_per_read = rows * cols / 65536;
    QVERIFY2(asked_by_then < asks_per_read / 2,
             qPrintable(QStringLiteral("the write waited %1 ms, for %2 of the read's %3 steps")
                            .arg(waited_ms)
                            .arg(asked_by_then)
                            .arg(asks_per_read)));
    double const sum = double(rows) * cols + 1000.0;
    QCOMPARE(answer,
             every_cell ? QStringLiteral("Sum: -      Mean: -") : sumMeanText(sum, sum / (double(rows) * cols)));
}

QTEST_MAIN(TestJobs)
#include "tst_jobs.moc"
