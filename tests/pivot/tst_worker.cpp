/*
 * Drives a pivot table's worker object over small CSV tables and checks what its signals hand
 * back, run by direct call or on a thread of its own. load() writes and reads a table, and run()
 * builds a worker, sends one request, waits for it to end and gathers the finished signal into a
 * PivotRun. The cancel flag and its mutex are shared by the test, the loaded models and the
 * worker, so a hook can cancel in the middle of a run. Expected results are either literals or a
 * second calculation made through the table's own cell reads and compared without tolerance. The
 * memory tests force a refusal and then repeat the same request with room enough.
 */
#include <atomic>
#include <cmath>
#include <memory>
#include <random>

#include <QtCore/QMetaObject>
#include <QtCore/QMutex>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "addresslimit.h"
#include "memoryguard.h"
#include "numbertext.h"
#include "offthreadsignals.h"
#include "pivottablewidgetworker.h"
#include "pivottestutil.h"
#include "statistics.h"
#include "tablemodel.h"
#include "testutil.h"
#include "threadhandoff.h"

namespace {

using Key = std::vector<QString>;

// What one request handed back, taken over from the signal.
struct PivotRun {
    // Counted rather than flagged, so that a run which reports its end twice differs from one that
    // reports it once.
    int finished = 0;
    bool completed = false;
    bool out_of_memory = false;
    // The signal carries plain pointers; whoever receives it owns the models, so they are put into
    // owning pointers at once. Either may stay null: a run without header columns has no header
    // set, and a null source gives neither model.
    std::unique_ptr<TableModel> relevant;
    std::unique_ptr<TableModel> header_set;
    PivotResultMap map;
    Configuration config;
    QList<float> progress;
    // These four are noted inside the slot, at the moment of the handover, so they show where the
    // models lived when the signal was emitted and not after some later move. The storage inside a
    // model answers thread() for itself and is therefore noted apart from its model.
    QThread* relevant_thread = nullptr;
    QThread* header_set_thread = nullptr;
    QThread* relevant_storage_thread = nullptr;
    QThread* header_set_storage_thread = nullptr;
    // The signals of the open table's model and storage that a threaded run
    // emitted off their thread, and how many of theirs were seen at all.
    QStringList off_thread;
    int source_emitted = 0;
};

// The call's parentheses keep the commas of a list such as {1, 2, 4} inside one macro argument; a
// bare braced list in QCOMPARE would be split at them.
std::vector<int> cols(std::initializer_list<int> list)
{
    return std::vector<int>(list);
}

// The lists are column positions in the source model. The matching positions in the reduced model
// (left_relevant_cols and its siblings) are left unset, and the worker fills them in.
Configuration config(std::vector<int> left, std::vector<int> top, std::vector<int> data)
{
    Configuration c;
    c.left_cols = std::move(left);
    c.top_cols = std::move(top);
    c.data_cols = std::move(data);
    return c;
}

// The texts of a model's rows, cells joined by "|".
QStringList rowsOf(TableModel& model)
{
    QStringList lines;
    // Counting starts at row 0, so header rows are among the lines and expected lists begin with
    // them.
    for (int r = 0; r < model.rowCountModel(); ++r) {
        QStringList cells;
        for (int c = 0; c < model.columnCountModel(); ++c)
            cells << model.tableData.getValueModel(r, c).toString();
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

// The tolerance is relative, but never tighter than for a value of 1: about 0.0031 is allowed at
// 623.25, and 0.000005 at 0. A NaN on either side makes the comparison false, so callers that
// expect NaN have to test for it separately.
bool near(double actual, double expected)
{
    return std::abs(actual - expected) < 5e-6 * std::max(1.0, std::abs(expected));
}

// Header cells that group in surprising ways: case, blanks, texts the sort
// holds equivalent, cells that join alike ("ab","c" and "a","bc"), a key
// far longer than the display cut, characters beyond one UTF-16 unit, spaces
// kept at either end, and bytes that are no UTF-8 (read as a replacement
// character, like the character itself).
QList<QByteArray> const worker_key_cells = {"a",
                                            "A",
                                            "",
                                            "a7",
                                            "a07",
                                            "1",
                                            "1.0",
                                            "ab",
                                            "c",
                                            "bc",
                                            QByteArray(5000, 'k'),
                                            "Z\xC3\xBCrich",
                                            "x\xFF",
                                            "x\xFE",
                                            "x\xEF\xBF\xBD",
                                            "\xF0\x9F\x98\x80",
                                            "\xEF\xBD\x9E",
                                            " a",
                                            "a "};

// Data cells: numbers in the forms the flexible reader takes, with spaces and
// no-break spaces about them or between groups, currency signs, texts that
// are no number, and digits past the display cut or just within it (1.000…x
// is a number only as shown, cut short before its x).
QList<QByteArray> const worker_data_cells = {"5",
                                             "-2.5",
                                             "",
                                             "abc",
                                             "1,234.5",
                                             "$12",
                                             " 7 ",
                                             "\t8",
                                             "12 \xE2\x82\xAC",
                                             "1 234,5",
                                             QByteArray("1\xC2\xA0") + "234",
                                             "3\xC2\xA0",
                                             QByteArray("\xC2\xA0") + "4",
                                             QByteArray("\xE2\x82\xAC") + "5",
                                             QByteArray("\xC2\xA3") + "6",
                                             "1e3",
                                             "1.2.3",
                                             "0x10",
                                             "-",
                                             ".",
                                             QByteArray("\xFF") + "5",
                                             QByteArray("\xE2\x80\x83") + "9",
                                             QByteArray(5000, '7'),
                                             QByteArray(4090, '1'),
                                             "1." + QByteArray(4200, '0') + "x",
                                             "0.1",
                                             "0.2",
                                             "0.3"};

// Quotes a cell the RFC 4180 way, doubling inner quotes, so that commas and spaces in a cell reach
// the model as part of it: 1,234.5 is written as "1,234.5" and a blank as a pair of quotes. The
// cell is taken by value because replace() edits it in place.
QByteArray workerQuoted(QByteArray cell)
{
    cell.replace("\"", "\"\"");
    return "\"" + cell + "\"";
}

// The stored bytes of a model's rows, cells joined by "|".
QList<QByteArray> workerRowBytes(TableModel& model)
{
    // Bytes are compared instead of decoded text because different bytes can decode alike: x
    // followed by FF and x followed by FE both read as x and a replacement character, and a text
    // comparison would not show which one was kept.
    QList<QByteArray> lines;
    for (int r = 0; r < model.rowCountModel(); ++r) {
        QByteArray line;
        for (int c = 0; c < model.columnCountModel(); ++c) {
            std::vector<char> const bytes = model.tableData.getValueRawCharVec(r, c, false);
            // The length is passed along, since a vector of chars has no terminating zero and the
            // cell may be empty.
            line += (c > 0 ? "|" : "") + QByteArray(bytes.data(), qsizetype(bytes.size()));
        }
        lines << line;
    }
    return lines;
}

// The result map the table's own reads give, one cell at a time: group keys
// from the stored texts, numbers from the displayed texts.
PivotResultMap workerReferenceMap(TableModel& relevant, int header_cols, int data_cols)
{
    // For each key, the number of its rows and one list of numbers per data column. The two are
    // kept apart because a row counts even when its cell is no number.
    std::map<std::vector<QString>, std::pair<int, std::vector<std::vector<double>>>> groups;
    // Header rows are skipped; the lower bound of 0 keeps a negative header count from becoming a
    // row index.
    for (int row = std::max(relevant.numVisibleHeaderRows, 0); row < relevant.rowCountModel(); ++row) {
        std::vector<QString> key;
        for (int c = 0; c < header_cols; ++c)
            key.push_back(relevant.tableData.getValueRaw(row, c).toString());
        auto& group = groups[key];
        ++group.first;
        // Changes something only on the first row of a group. It is done before the cells are
        // read, so a group without a single number still gets one empty list per data column.
        group.second.resize(std::size_t(data_cols));
        for (int k = 0; k < data_cols; ++k) {
            // The reduced model holds the header columns first and the data columns after them, so
            // with two header columns data column k = 1 is read from column 3.
            QString const shown = relevant.data(relevant.index(row, header_cols + k), Qt::DisplayRole).toString();
            // NaN stands for a text that is no number; such a cell is left out of the list and so
            // out of sum, mean, median and variance.
            double const number = Utilities::convertStringToDoubleFlexible(shown, true);
            if (!std::isnan(number))
                group.second[std::size_t(k)].push_back(number);
        }
    }
    PivotResultMap map;
    for (auto& [key, group] : groups) {
        // One entry per data column, in their order. Without data columns the list is empty but
        // the group is still put into the map, as the worker is expected to do.
        std::vector<StatParams> measures;
        for (std::vector<double>& numbers : group.second) {
            StatParams p;
            // The count is that of rows: for the cells 5, 1, 3 and blank it is 4, while the mean
            // divides the sum of 9 by the 3 numbers.
            p.count = group.first;
            // With no numbers the other fields keep the defaults of StatParams, and the worker's
            // result is then compared with those defaults.
            if (!numbers.empty()) {
                p.sum = Utilities::computeSum(numbers);
                p.mean = p.sum / double(numbers.size());
                p.variance = Utilities::computeVariance(numbers, p.mean);
                p.stdDev = std::sqrt(p.variance);
                // The median is read from the sorted list. Sorting waits until sum and variance
                // are done, because the rounding of a floating-point sum can depend on the order:
                // (0.1 + 0.2) + 0.3 and (0.3 + 0.2) + 0.1 differ in the last digit, and the maps
                // are compared exactly.
                std::sort(numbers.begin(), numbers.end());
                p.median = Utilities::computePercentile(numbers, 50);
            }
            measures.push_back(p);
        }
        map.emplace(key, std::move(measures));
    }
    return map;
}

// NaN is unequal to itself, so two NaNs are accepted as the same result explicitly. Other values
// must match exactly, without the tolerance that near() grants.
bool workerSameDouble(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// Where two result maps differ first, empty when they agree exactly.
QString workerMapDifference(PivotResultMap const& actual, PivotResultMap const& expected)
{
    // With equal sizes settled first, the loop below can advance both iterators together and test
    // only one of them against its end.
    if (actual.size() != expected.size())
        return QStringLiteral("%1 groups, expected %2").arg(actual.size()).arg(expected.size());
    // Both maps have the same type and so the same key order; walking them in step finds a missing
    // or an extra key at the first place where the keys part.
    auto e = expected.begin();
    for (auto a = actual.begin(); a != actual.end(); ++a, ++e) {
        // The joined text serves only the message and is cut to 40 characters because one of the
        // key cells is 5000 long. The keys themselves are compared as lists, so ("ab","c") is not
        // mistaken for ("a","bc").
        QString const key =
            QStringList(QList<QString>(e->first.begin(), e->first.end())).join(QLatin1Char('|')).left(40);
        if (a->first != e->first)
            return QStringLiteral("key %1 in place of %2")
                .arg(QStringList(QList<QString>(a->first.begin(), a->first.end())).join(QLatin1Char('|')).left(40),
                     key);
        if (a->second.size() != e->second.size())
            return QStringLiteral("%1: %2 measures").arg(key).arg(a->second.size());
        for (std::size_t k = 0; k < a->second.size(); ++k) {
            StatParams const& x = a->second[k];
            StatParams const& y = e->second[k];
            if (x.count != y.count || !workerSameDouble(x.sum, y.sum) || !workerSameDouble(x.mean, y.mean)
                || !workerSameDouble(x.median, y.median) || !workerSameDouble(x.variance, y.variance)
                || !workerSameDouble(x.stdDev, y.stdDev))
                return QStringLiteral("%1, column %2: count %3 sum %4 mean %5 median %6, expected %7 %8 %9 %10")
                    .arg(key)
                    .arg(k)
                    .arg(x.count)
                    .arg(x.sum)
                    .arg(x.mean)
                    .arg(x.median)
                    .arg(y.count)
                    .arg(y.sum)
                    .arg(y.mean)
                    .arg(y.median);
        }
    }
    return QString();
}

} // namespace

// Qt Test runs init() before and cleanup() after each test function, and for data-driven tests
// around each data row. A row thus starts with an empty directory, a cleared cancel flag and a new
// mutex, whatever the row before it did.
class TestWorker : public QObject {
    Q_OBJECT

private slots:
    void init();
    // Takes back the pretended amount of free memory. A failed check returns from the test at
    // once, past any reset further down, and the figure would otherwise carry over into the tests
    // that follow.
    void cleanup() { MemoryGuard::setAvailableBytesForTesting(-1); }

    void measuresOfOneGroup_data();
    void measuresOfOneGroup();
    void numbersAreReadFromDisplayedText();
    void noHeaderColumnsGiveOneGroup();
    void noDataColumnsGiveEmptyLists();
    void headerRowsOnlyGiveEmptyMap();
    void keysSortCaseSensitively();
    void relevantModelHoldsLeftTopDataInOrder();
    void givenPositionsAreKept();
    void headerSetHoldsDistinctCombinations();
    void resultMatchesCellByCellReads_data();
    void resultMatchesCellByCellReads();
    void cancelDuringScan_data();
    void cancelDuringScan();
    void cancelDuringStatistics();
    void progressNeverFallsAndSkipsEmptyStage();
    void resultModelsWorkOnGuiThread();
    void nullModelFinishesOnce();
    void columnScanSortsColumns_data();
    void columnScanSortsColumns();
    void outOfMemoryEndsTheRun_data();
    void outOfMemoryEndsTheRun();

private:
    // The caller owns the model. A null result means that the file could not be written.
    std::unique_ptr<TableModel> load(QByteArray const& csv, int header_rows = 1);
    // Sends one computation to a new worker and returns after the worker is gone. prepare receives
    // the worker before it moves to a thread, which is the time to set its hooks.
    PivotRun run(TableModel* model, Configuration const& config, bool threaded,
                 std::function<void(PivotTableWidgetWorker&)> prepare = {});

    // Replaced by each init(), which removes the earlier directory along with its files.
    std::unique_ptr<QTemporaryDir> dir;
    // Shared with the models and the worker, and copied into the hooks. Since it may be read on
    // one thread while another sets it, hooks touch it only under the mutex below.
    std::shared_ptr<bool> cancel;
    std::shared_ptr<QMutex> mutex;
    // Numbers the CSV files, so that two tables loaded in one test do not overwrite each other.
    int files = 0;
};

void TestWorker::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    // A new flag for each row; one left set by a cancel test would end the next run early.
    cancel = std::make_shared<bool>(false);
    mutex = std::make_shared<QMutex>();
}

std::unique_ptr<TableModel> TestWorker::load(QByteArray const& csv, int header_rows)
{
    const QString path = dir->filePath(QStringLiteral("t%1.csv").arg(++files));
    // QVERIFY cannot be used here, as it returns without a value from the enclosing function.
    // Callers check the pointer instead.
    if (!TestUtil::writeFile(path, csv))
        return nullptr;
    auto model = std::make_unique<TableModel>(true);
    model->loadCSV(path, false, false, QStringLiteral(","), QStringLiteral(","), EncodingType::UTF_8,
                   ParsingStandard::RFC_4180);
    model->setNumberOfHeaderRows(header_rows);
    // The model gets the same flag and mutex that run() passes to the worker, so both see one
    // cancel.
    model->setCancelPointers(cancel, mutex);
    return model;
}

PivotRun TestWorker::run(TableModel* model, Configuration const& config, bool threaded,
                         std::function<void(PivotTableWidgetWorker&)> prepare)
{
    PivotRun result;
    // Created without a parent, because Qt refuses to move an object that has one to another
    // thread. It is therefore deleted by hand further down.
    auto* worker = new PivotTableWidgetWorker(cancel, mutex);
    if (prepare)
        prepare(*worker);
    QThread thread;
    std::unique_ptr<OffThreadSignals> model_watch;
    std::unique_ptr<OffThreadSignals> table_watch;
    if (threaded) {
        worker->moveToThread(&thread);
        thread.start();
        // The watches are in place before the request is queued, so that signals from the start of
        // the run are seen as well. A null model leaves nothing to watch.
        if (model) {
            model_watch = std::make_unique<OffThreadSignals>(model);
            table_watch = std::make_unique<OffThreadSignals>(&model->tableData);
        }
    }
    // Direct, so the slot runs on the emitting thread and the list keeps the order of emission. It
    // needs no lock, as this thread reads the list only after the worker's thread has ended.
    connect(
        worker, &Worker::updateProgressSignal, this, [&result](float p) { result.progress << p; },
        Qt::DirectConnection);
    // Set on the worker's thread as the result is taken there.
    std::atomic<bool> done {false};
    connect(
        worker, &PivotTableWidgetWorker::finishedSignal, this,
        [&result, &done, worker](bool completed, TableModel* relevant, TableModel* header_set, PivotResultMap map,
                                 Configuration config) {
            // Runs on the worker's thread in a threaded run. The captured locals outlive it
            // because the function waits for the thread and deletes the worker before they go out
            // of scope.
            ++result.finished;
            result.completed = completed;
            result.out_of_memory = worker->lastRunRanOutOfMemory();
            // Ownership is taken here; the plain pointers stay valid for the thread lookups that
            // follow, each of which allows for a null model.
            result.relevant.reset(relevant);
            result.header_set.reset(header_set);
            result.relevant_thread = relevant ? relevant->thread() : nullptr;
            result.header_set_thread = header_set ? header_set->thread() : nullptr;
            result.relevant_storage_thread = relevant ? relevant->tableData.thread() : nullptr;
            result.header_set_storage_thread = header_set ? header_set->tableData.thread() : nullptr;
            result.map = std::move(map);
            result.config = std::move(config);
            // Set last: the atomic store makes the fields written above it visible to the thread
            // that reads the flag as true.
            done = true;
        },
        Qt::DirectConnection);
    if (threaded) {
        // Pairs with acquire() below. The worker is released before the call is queued and
        // acquired again after wait(), and in between this thread does not touch the worker's
        // data.
        ThreadHandoff::release(worker);
        // sourceOf() is evaluated here, on the model's own thread, while the arguments are
        // gathered; what crosses to the worker is its result. A queued call stores copies of its
        // arguments, which is why their types must be known to Qt's meta-object system.
        QMetaObject::invokeMethod(worker, "computePivotTableData", Qt::QueuedConnection,
                                  Q_ARG(PivotSource, PivotTableWidgetWorker::sourceOf(model)),
                                  Q_ARG(Configuration, config));
        // A worker that never ends shows as no finished signal in the result.
        static_cast<void>(QTest::qWaitFor([&done] { return done.load(); }, 20000));
        // The wait above keeps this thread's event loop turning, so calls queued to it are still
        // answered during the run. quit() lets the slot that is running finish, and after wait()
        // the result can be read without a lock.
        thread.quit();
        thread.wait();
        ThreadHandoff::acquire(worker);
    } else {
        // A direct call: the finished slot has run by the time this returns, so there is nothing
        // to wait for.
        worker->computePivotTableData(PivotTableWidgetWorker::sourceOf(model), config);
    }
    // Deleting it from this thread is allowed because the thread it was moved to has ended.
    delete worker;
    // A second finishedSignal would have been counted by now.
    QCoreApplication::processEvents();
    // Read after the thread has ended and pending events are handled, so the lists are complete.
    if (model_watch) {
        result.off_thread = model_watch->offThread() + table_watch->offThread();
        result.source_emitted = model_watch->emitted() + table_watch->emitted();
    }
    return result;
}

void TestWorker::measuresOfOneGroup_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<bool>("threaded");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("sum");
    QTest::addColumn<double>("mean");
    QTest::addColumn<double>("median");
    QTest::addColumn<double>("variance");
    QTest::addColumn<double>("std_dev");
    // Marks the figures that must not be a number; the test checks them with isnan, as comparing
    // with NaN would fail.
    double const nan = std::nan("");
    for (bool threaded : {false, true}) {
        char const* how = threaded ? " (thread)" : "";
        // The blank counts as a row but not as a number: mean, median and
        // variance all describe 5, 1 and 3.
        QTest::addRow("5 1 3 blank%s", how)
            << QStringList({"5", "1", "3", ""}) << threaded << 4 << 9.0 << 3.0 << 3.0 << 2.6666667 << 1.6329932;
        // The variance divides by the number of values, not by one less: the squared distances
        // from 5 are 9, 1, 1 and 9, and 20 / 4 gives 5. The median of an even number of values is
        // the middle of the inner two, (4 + 6) / 2.
        QTest::addRow("2 4 6 8%s", how) << QStringList({"2", "4", "6", "8"}) << threaded << 4 << 20.0 << 5.0 << 5.0
                                        << 5.0 << 2.2360680;
        // Two rows make a count of 2, but without a number the other figures are NaN and not 0.
        QTest::addRow("no number%s", how)
            << QStringList({"abc", ""}) << threaded << 2 << nan << nan << nan << nan << nan;
    }
}

void TestWorker::measuresOfOneGroup()
{
    QFETCH(QStringList, cells);
    QFETCH(bool, threaded);
    QFETCH(int, count);
    QFETCH(double, sum);
    QFETCH(double, mean);
    QFETCH(double, median);
    QFETCH(double, variance);
    QFETCH(double, std_dev);
    // All rows share the key x, so they fall into one group. The cells are written unquoted and
    // must therefore hold no comma.
    QByteArray csv = "g,v\n";
    for (QString const& cell : cells)
        csv += "x," + cell.toUtf8() + "\n";
    auto model = load(csv);
    QVERIFY(model);
    const PivotRun r = run(model.get(), config({0}, {}, {1}), threaded);
    QCOMPARE(r.finished, 1);
    // The open table was not touched from the worker's thread.
    QVERIFY2(r.off_thread.isEmpty(), qPrintable(r.off_thread.join(QLatin1Char(' '))));
    QVERIFY(r.completed);
    QCOMPARE(r.map.size(), std::size_t(1));
    // A key is a list with one text per header column, here a single one.
    auto const found = r.map.find(Key {QStringLiteral("x")});
    QVERIFY(found != r.map.end());
    QCOMPARE(found->second.size(), std::size_t(1));
    StatParams const& p = found->second.front();
    QCOMPARE(p.count, count);
    const std::pair<double, double> pairs[] = {
        {p.sum, sum}, {p.mean, mean}, {p.median, median}, {p.variance, variance}, {p.stdDev, std_dev}};
    // NaN expectations take a branch of their own, since near() is false for them.
    for (auto const& [actual, expected] : pairs) {
        if (std::isnan(expected))
            QVERIFY2(std::isnan(actual), qPrintable(QString::number(actual)));
        else
            QVERIFY2(near(actual, expected), qPrintable(QStringLiteral("%1 != %2").arg(actual).arg(expected)));
    }
}

void TestWorker::numbersAreReadFromDisplayedText()
{
    // The quotes keep the comma of 1,234.5 from ending the cell. It and $12 are read as numbers,
    // abc and the blank are not: four rows, a sum of 1246.5, and 1246.5 / 2 = 623.25 as both mean
    // and median.
    auto model = load("g,v\nx,\"1,234.5\"\nx,$12\nx,abc\nx,\n");
    QVERIFY(model);
    const PivotRun r = run(model.get(), config({0}, {}, {1}), false);
    QCOMPARE(r.finished, 1);
    StatParams const& p = r.map.at(Key {QStringLiteral("x")}).front();
    QCOMPARE(p.count, 4);
    QVERIFY(near(p.sum, 1246.5));
    QVERIFY(near(p.mean, 623.25));
    QVERIFY(near(p.median, 623.25));
}

void TestWorker::noHeaderColumnsGiveOneGroup()
{
    auto model = load("a,b\nx,1\ny,2\nz,4\n");
    QVERIFY(model);
    // Without left and top columns all rows share the empty key: one group of three rows with 1 +
    // 2 + 4 = 7, and no header set, as there is nothing to list in it.
    const PivotRun r = run(model.get(), config({}, {}, {1}), false);
    QCOMPARE(r.finished, 1);
    QVERIFY(r.completed);
    QVERIFY(!r.header_set);
    QCOMPARE(r.map.size(), std::size_t(1));
    QCOMPARE(r.map.begin()->first, Key());
    QCOMPARE(r.map.begin()->second.front().count, 3);
    QCOMPARE(r.map.begin()->second.front().sum, 7.0);
}

void TestWorker::noDataColumnsGiveEmptyLists()
{
    auto model = load("a,b\nx,1\ny,2\nx,4\n");
    QVERIFY(model);
    // The groups come from the key column alone. Both keys must be in the map with an empty list
    // of measures, and the header set is built just as with data columns.
    const PivotRun r = run(model.get(), config({0}, {}, {}), false);
    QCOMPARE(r.finished, 1);
    QVERIFY(r.completed);
    QCOMPARE(r.map.size(), std::size_t(2));
    for (auto const& [key, measures] : r.map)
        QVERIFY(measures.empty());
    QVERIFY(r.header_set);
    QCOMPARE(rowsOf(*r.header_set), QStringList({"a", "x", "y"}));
}

void TestWorker::headerRowsOnlyGiveEmptyMap()
{
    // Both rows are header rows, so there is no row to group. The run still counts as completed,
    // and the header set keeps its two header rows.
    auto model = load("a,b\nc,d\n", 2);
    QVERIFY(model);
    const PivotRun r = run(model.get(), config({0}, {}, {1}), false);
    QCOMPARE(r.finished, 1);
    QVERIFY(r.completed);
    QVERIFY(r.map.empty());
    QVERIFY(r.header_set);
    QCOMPARE(rowsOf(*r.header_set), QStringList({"a", "c"}));
    QCOMPARE(r.header_set->numVisibleHeaderRows, 2);
}

void TestWorker::keysSortCaseSensitively()
{
    auto model = load("k,v\na,1\nA,2\n,3\na,4\n");
    QVERIFY(model);
    const PivotRun r = run(model.get(), config({0}, {}, {1}), false);
    QCOMPARE(r.finished, 1);
    std::vector<Key> keys;
    for (auto const& [key, measures] : r.map)
        keys.push_back(key);
    // Blank sorts first and A before a, by character code (65 and 97). A grouping that ignored
    // case would give two groups in place of three. The blank cell equals QString(), since Qt
    // holds a null and an empty string equal.
    const std::vector<Key> expected {{QString()}, {QStringLiteral("A")}, {QStringLiteral("a")}};
    QCOMPARE(keys, expected);
    QCOMPARE(r.map.at(Key {QStringLiteral("a")}).front().sum, 5.0);
    QCOMPARE(r.map.at(Key {QString()}).front().count, 1);
}

void TestWorker::relevantModelHoldsLeftTopDataInOrder()
{
    auto model = load("c0,c1,c2,c3\n1,a,x,p\n2,b,y,q\n");
    QVERIFY(model);
    // The top columns are given as 3 before 1 to show that the order of the request is kept and
    // not the order in the table.
    const PivotRun r = run(model.get(), config({2}, {3, 1}, {0}), false);
    QCOMPARE(r.finished, 1);
    QVERIFY(r.relevant);
    QCOMPARE(rowsOf(*r.relevant), QStringList({"c2|c3|c1|c0", "x|p|a|1", "y|q|b|2"}));
    // Positions in the reduced model run on from left to top to data: one left column takes 0, two
    // top columns take 1 and 2, and the data column takes 3. The lists of source positions come
    // back unchanged beside them.
    QCOMPARE(r.config.left_relevant_cols, cols({0}));
    QCOMPARE(r.config.top_relevant_cols, cols({1, 2}));
    QCOMPARE(r.config.data_relevant_cols, cols({3}));
    QCOMPARE(r.config.left_cols, cols({2}));
    QVERIFY(r.map.count(Key {QStringLiteral("x"), QStringLiteral("p"), QStringLiteral("a")}));
}

void TestWorker::givenPositionsAreKept()
{
    auto model = load("c0,c1,c2\n1,a,x\n");
    QVERIFY(model);
    // The request arrives with the reduced positions already filled in, and the whole
    // configuration must come back equal to it. show_median is set so that the comparison covers a
    // field beside the column lists.
    Configuration c = config({1}, {2}, {0});
    c.left_relevant_cols = {0};
    c.top_relevant_cols = {1};
    c.data_relevant_cols = {2};
    c.show_median = true;
    const PivotRun r = run(model.get(), c, false);
    QCOMPARE(r.finished, 1);
    QCOMPARE(r.config, c);
}

void TestWorker::headerSetHoldsDistinctCombinations()
{
    auto model = load("l,t,v\nb,x,1\na,y,2\nb,x,3\na,x,4\n");
    QVERIFY(model);
    const PivotRun r = run(model.get(), config({0}, {1}, {2}), false);
    QCOMPARE(r.finished, 1);
    QVERIFY(r.header_set);
    // The pair b, x occurs twice and is listed once, with its two rows summed to 1 + 3 = 4. The
    // combinations are sorted, although b comes first in the table.
    QCOMPARE(rowsOf(*r.header_set), QStringList({"l|t", "a|x", "a|y", "b|x"}));
    QCOMPARE(r.map.size(), std::size_t(3));
    QCOMPARE(r.map.at(Key {QStringLiteral("b"), QStringLiteral("x")}).front().sum, 4.0);
}

void TestWorker::resultMatchesCellByCellReads_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<Configuration>("lists");
    // Every key cell and every data cell at least once, keys repeated.
    QByteArray every = "l,t,v,w\n";
    // 28 data cells against 19 key cells give 56 rows. Column v walks the data list twice, l goes
    // through the key list almost three times, and t holds each key for two rows (i / 2 runs to
    // 27), so left and top keys meet in changing pairs.
    for (qsizetype i = 0; i < std::max(worker_key_cells.size(), worker_data_cells.size()) * 2; ++i) {
        every += workerQuoted(worker_key_cells[i % worker_key_cells.size()]) + ","
            + workerQuoted(worker_key_cells[(i / 2) % worker_key_cells.size()]) + ","
            + workerQuoted(worker_data_cells[i % worker_data_cells.size()]) + ","
            + workerQuoted(worker_data_cells[(i * 7) % worker_data_cells.size()]) + "\n";
    }
    // The same rows under four layouts: left and top, the two swapped, both on the left without
    // data, and no header columns at all, where the 56 rows form one group.
    QTest::newRow("every cell, left and top") << every << config({0}, {1}, {2, 3});
    QTest::newRow("every cell, top then left") << every << config({1}, {0}, {3});
    QTest::newRow("every cell, no data") << every << config({0, 1}, {}, {});
    QTest::newRow("every cell, no header") << every << config({}, {}, {2, 3});
    // Texts whose order is the order of their UTF-8 bytes, and texts where
    // it is not: a character from U+E000 on sorts after a surrogate pair in
    // UTF-16, before it in UTF-8.
    std::pair<char const*, QList<QByteArray>> const alphabets[] = {
        {"texts in byte order", {"Z\xC3\xBCrich", "Zurich", "\xC3\xA9", "e", "\xE4\xB8\xAD", ""}},
        {"texts from U+E000 on", {"\xEF\xBD\x9E", "\xF0\x9F\x98\x80", "a", "\xEE\x80\x80", "\xED\x9F\xBF"}},
    };
    // U+FF5E and U+1F600 show the difference: in UTF-16 the first is FF5E and the second begins
    // with the surrogate D83D, so the emoji sorts first, while in UTF-8 they begin with EF and F0
    // and it sorts last.
    for (auto const& [name, alphabet] : alphabets) {
        QByteArray csv = "l,t,v,w\n";
        // Remainder and quotient by the alphabet's size yield each pair of texts exactly once: 36
        // rows for six texts and 25 for five. With one row per group, the order of the keys is
        // what these cases put to the test.
        for (qsizetype i = 0; i < alphabet.size() * alphabet.size(); ++i) {
            csv += workerQuoted(alphabet[i % alphabet.size()]) + "," + workerQuoted(alphabet[i / alphabet.size()]) + ","
                + QByteArray::number(i) + ",x\n";
        }
        QTest::newRow(name) << csv << config({0}, {1}, {2, 3});
    }
    // The seeds are fixed so that a failing table can be produced again.
    for (unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 random(seed);
        // Draws one of the first cells of a list and quotes it. The bound must be at least 1 and
        // no larger than the list, as it serves as divisor and as index limit.
        auto const pick = [&random](QList<QByteArray> const& cells, qsizetype among) {
            return workerQuoted(cells[qsizetype(random() % std::size_t(among))]);
        };
        // The left column draws from the first 10, 14 or 18 key cells for seeds 1, 2 and 3. The
        // 5000-character key is the eleventh, so it can appear from seed 2 on.
        QByteArray csv = "l,t,v,w\n";
        // Few keys, so that groups repeat; the long key and the odd bytes
        // come up too.
        for (int row = 0; row < 300; ++row)
            csv += pick(worker_key_cells, 6 + qsizetype(seed) * 4) + "," + pick(worker_key_cells, 5) + ","
                + pick(worker_data_cells, worker_data_cells.size()) + "," + pick(worker_data_cells, 8) + "\n";
        QTest::addRow("random %u", seed) << csv << config({0}, {1}, {2, 3});
    }
}

void TestWorker::resultMatchesCellByCellReads()
{
    QFETCH(QByteArray, csv);
    QFETCH(Configuration, lists);
    auto model = load(csv);
    QVERIFY(model);
    const PivotRun r = run(model.get(), lists, false);
    QCOMPARE(r.finished, 1);
    QVERIFY(r.completed);
    QVERIFY(r.relevant);
    int const header_cols = int(lists.left_cols.size() + lists.top_cols.size());
    // The reference is computed from the reduced model that the worker itself handed over. This
    // checks grouping and statistics; that the right columns were copied is left to
    // relevantModelHoldsLeftTopDataInOrder.
    QString const difference =
        workerMapDifference(r.map, workerReferenceMap(*r.relevant, header_cols, int(lists.data_cols.size())));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    // The distinct combinations, as the table's own copy and duplicate
    // removal find them among all rows.
    if (header_cols == 0) {
        QVERIFY(!r.header_set);
        return;
    }
    QVERIFY(r.header_set);
    // The header columns come first in the reduced model, so their positions are simply 0, 1 and
    // so on.
    std::vector<int> header_positions(std::size_t(header_cols), 0);
    for (int c = 0; c < header_cols; ++c)
        header_positions[std::size_t(c)] = c;
    std::unique_ptr<TableModel> expected(r.relevant->getModelWithColModelSubset(header_positions));
    // This removal also sorts the rows, as resultModelsWorkOnGuiThread shows, so the worker's
    // header set has to agree in order as well as in content.
    expected->removeDuplicateRows({});
    QCOMPARE(workerRowBytes(*r.header_set), workerRowBytes(*expected));
    QCOMPARE(r.header_set->numVisibleHeaderRows, expected->numVisibleHeaderRows);
}

void TestWorker::cancelDuringScan_data()
{
    QTest::addColumn<bool>("threaded");
    QTest::newRow("direct") << false;
    QTest::newRow("thread") << true;
}

void TestWorker::cancelDuringScan()
{
    QFETCH(bool, threaded);
    auto model = load("g,v\na,1\nb,2\nc,3\nd,4\n");
    QVERIFY(model);
    std::shared_ptr<bool> flag = cancel;
    std::shared_ptr<QMutex> lock = mutex;
    int scanned_after_cancel = 0;
    const PivotRun r = run(model.get(), config({0}, {}, {1}), threaded, [&](PivotTableWidgetWorker& worker) {
        // A true return asks the worker for a progress report, the point at which it looks at the
        // cancel flag. The hook sets the flag at row 2 and forces that report, so a call for row 3
        // would find the flag set and be counted.
        worker.rowScannedHook = [flag, lock, &scanned_after_cancel](int rows) {
            // The mutex guards the flag against the worker's thread. QMutex is not recursive, so
            // the worker must not hold it while calling the hook, or the call would block for
            // good.
            QMutexLocker locker(lock.get());
            if (*flag)
                ++scanned_after_cancel;
            if (rows == 2)
                *flag = true;
            return rows == 2;
        };
    });
    QCOMPARE(r.finished, 1);
    QVERIFY(!r.completed);
    QVERIFY(r.map.empty());
    // The open table was not touched from the worker's thread.
    QVERIFY2(r.off_thread.isEmpty(), qPrintable(r.off_thread.join(QLatin1Char(' '))));
    QVERIFY(!r.header_set);
    QVERIFY(r.relevant);
    // The header and all four data rows: the copy of the columns was finished before the scan
    // began, and it is handed over even though the run was cancelled.
    QCOMPARE(r.relevant->rowCountModel(), 5);
    // The cancel was seen at the report that the hook forced.
    QCOMPARE(scanned_after_cancel, 0);
}

void TestWorker::cancelDuringStatistics()
{
    auto model = load("g,v\na,1\nb,2\nc,3\nd,4\n");
    QVERIFY(model);
    std::shared_ptr<bool> flag = cancel;
    std::shared_ptr<QMutex> lock = mutex;
    const PivotRun r = run(model.get(), config({0}, {}, {1}), false, [&](PivotTableWidgetWorker& worker) {
        // Cancels once the second of four groups has its figures, and asks for a report so that
        // the flag is looked at right there. The groups done so far stay in the map, whereas a
        // cancel during the scan leaves it empty.
        worker.groupDoneHook = [flag, lock](int done) {
            if (done != 2)
                return false;
            QMutexLocker locker(lock.get());
            *flag = true;
            return true;
        };
    });
    QCOMPARE(r.finished, 1);
    QVERIFY(!r.completed);
    QCOMPARE(r.map.size(), std::size_t(2));
    // Each key has a single row, so a count of 1 shows that the groups handed over were fully
    // computed.
    for (auto const& [key, measures] : r.map)
        QCOMPARE(measures.front().count, 1);
    QVERIFY(!r.header_set);
    QVERIFY(r.relevant);
}

void TestWorker::progressNeverFallsAndSkipsEmptyStage()
{
    QByteArray csv = "g,t,v\n";
    // The remainders by 7 and by 3 combine to 21 groups over 200 rows, enough for many reports in
    // both stages.
    for (int i = 0; i < 200; ++i)
        csv += QByteArray::number(i % 7) + "," + QByteArray::number(i % 3) + "," + QByteArray::number(i) + "\n";
    auto model = load(csv);
    QVERIFY(model);
    const PivotRun r = run(model.get(), config({0}, {1}, {2}), true, [](PivotTableWidgetWorker& worker) {
        // The hooks ask for reports at rows 20, 40 and on to 200, and after each group, so that
        // the number of reports does not hang on how fast the machine is.
        worker.rowScannedHook = [](int rows) { return rows % 20 == 0; };
        worker.groupDoneHook = [](int) { return true; };
    });
    QCOMPARE(r.finished, 1);
    // The open table was not touched from the worker's thread.
    QVERIFY2(r.off_thread.isEmpty(), qPrintable(r.off_thread.join(QLatin1Char(' '))));
    QVERIFY(r.completed);
    // Reports of the scan and of the statistics at the least.
    QVERIFY2(r.progress.size() >= 10, qPrintable(QString::number(r.progress.size())));
    bool scanned = false;
    bool computed = false;
    for (int i = 0; i < r.progress.size(); ++i) {
        float const p = r.progress[i];
        QVERIFY2(p >= 0.0f && p <= 1.0f, qPrintable(QString::number(p)));
        if (i > 0)
            QVERIFY2(p >= r.progress[i - 1], qPrintable(QStringLiteral("%1 after %2").arg(p).arg(r.progress[i - 1])));
        // The range between 0.05 and 0.30 belongs to the stage this run has no work for, so no
        // report may fall inside it.
        QVERIFY2(p <= 0.05f || p >= 0.30f, qPrintable(QString::number(p)));
        // The scan reports from 0.30 up to 0.70 and the statistics from there up to 0.90. At least
        // one report of each must be seen, or the checks above could pass on start and end values
        // alone.
        scanned = scanned || (p >= 0.30f && p < 0.70f);
        computed = computed || (p >= 0.70f && p < 0.90f);
    }
    QVERIFY(scanned);
    QVERIFY(computed);
}

void TestWorker::resultModelsWorkOnGuiThread()
{
    auto model = load("l,t,v\nb,x,1\na,y,2\nb,x,3\n");
    QVERIFY(model);
    PivotRun r = run(model.get(), config({0}, {1}, {2}), true);
    QCOMPARE(r.finished, 1);
    // The open table was not touched from the worker's thread.
    QVERIFY2(r.off_thread.isEmpty(), qPrintable(r.off_thread.join(QLatin1Char(' '))));
    QVERIFY(r.completed);
    // An object can be moved only from the thread it lives on, so the worker has to pass its
    // models to this thread before it emits the signal; afterwards this thread could not fetch
    // them.
    QCOMPARE(r.relevant_thread, QThread::currentThread());
    QCOMPARE(r.header_set_thread, QThread::currentThread());
    QCOMPARE(r.relevant_storage_thread, QThread::currentThread());
    QCOMPARE(r.header_set_storage_thread, QThread::currentThread());
    // Their own jobs answer through queued calls to them: on the GUI thread
    // now.
    const std::vector<int> edges = r.relevant->getEdgeIndexesOfSortedColumns({0}, true);
    // One row has a and two have b. In sorted order below the header, the groups start at rows 1
    // and 2, and 4 is the row count that closes the last group.
    QCOMPARE(edges, cols({1, 2, 4}));
    // The storage's own threaded sort answers to the storage's thread.
    std::vector<int> order;
    r.relevant->tableData.getSortIndexes(order, 0, Axis::VERTICAL, SortType::ASCENDING, 1, true);
    // One index for each row of the model, the header included.
    QCOMPARE(order.size(), std::size_t(4));
    QCOMPARE(rowsOf(*r.header_set), QStringList({"l|t", "a|y", "b|x"}));
    std::unique_ptr<TableModel> copy(r.header_set->getModelWithColModelSubset({1}));
    // Picking a column keeps the rows as they are: y stands before x because the header set is
    // ordered by l first. The duplicate removal afterwards puts x first.
    QCOMPARE(rowsOf(*copy), QStringList({"t", "y", "x"}));
    copy->removeDuplicateRows({});
    QCOMPARE(rowsOf(*copy), QStringList({"t", "x", "y"}));
}

void TestWorker::nullModelFinishesOnce()
{
    // A missing table ends the run as not completed, but still with one signal. The reduced
    // positions are worked out even so: one left column puts the data column at 1.
    const PivotRun r = run(nullptr, config({0}, {}, {1}), false);
    QCOMPARE(r.finished, 1);
    QVERIFY(!r.completed);
    QVERIFY(!r.relevant);
    QVERIFY(!r.header_set);
    QCOMPARE(r.config.data_relevant_cols, cols({1}));
}

void TestWorker::columnScanSortsColumns_data()
{
    QTest::addColumn<bool>("threaded");
    QTest::newRow("direct") << false;
    QTest::newRow("thread") << true;
}

void TestWorker::columnScanSortsColumns()
{
    QFETCH(bool, threaded);
    // Below the header: numbers with a blank, a text, numbers in display
    // forms, and nothing at all.
    auto model = load("n,t,f,e\n12,a,\"1,234.5\",\n,b,$3,\n-3.5,3, 7 ,\n");
    // Column n is numeric despite its blank and f despite its separators and currency sign. One
    // text makes t a non-number column, and e, with nothing but blanks, counts as one too.
    QVERIFY(model);
    auto* worker = new PivotTableWidgetWorker(cancel, mutex);
    QThread thread;
    std::unique_ptr<OffThreadSignals> model_watch;
    std::unique_ptr<OffThreadSignals> table_watch;
    if (threaded) {
        worker->moveToThread(&thread);
        thread.start();
        model_watch = std::make_unique<OffThreadSignals>(model.get());
        table_watch = std::make_unique<OffThreadSignals>(&model->tableData);
    }
    // Taken on this thread, queued from the worker's.
    QList<QList<QVariant>> answers;
    // With the default connection type the slot is queued to this thread when the worker emits
    // from its own, and called at once in the direct case. The list is thus used by one thread
    // only.
    connect(worker, &PivotTableWidgetWorker::columnsScannedSignal, this,
            [&answers](bool completed, std::vector<int> numbers, std::vector<int> others, quint64 generation) {
                answers.append({completed, QVariant::fromValue(numbers), QVariant::fromValue(others),
                                QVariant::fromValue(generation)});
            });
    // Deliberately out of order: the two answer lists follow the order of the request, which is
    // why the others come back as 3, 1 and not as 1, 3.
    std::vector<int> const columns {3, 0, 1, 2};
    if (threaded) {
        ThreadHandoff::release(worker);
        QMetaObject::invokeMethod(worker, "scanColumns", Qt::QueuedConnection,
                                  Q_ARG(PivotSource, PivotTableWidgetWorker::sourceOf(model.get())),
                                  Q_ARG(std::vector<int>, columns), Q_ARG(quint64, 7));
        // Processes events while it waits, without which the queued answer would not be delivered.
        QTRY_VERIFY_WITH_TIMEOUT(!answers.isEmpty(), 20000);
        thread.quit();
        thread.wait();
        ThreadHandoff::acquire(worker);
    } else {
        worker->scanColumns(PivotTableWidgetWorker::sourceOf(model.get()), columns, 7);
    }
    delete worker;
    QCOMPARE(answers.size(), 1);
    QList<QVariant> const answer = answers.first();
    QVERIFY(answer.at(0).toBool());
    QCOMPARE(answer.at(1).value<std::vector<int>>(), cols({0, 2}));
    QCOMPARE(answer.at(2).value<std::vector<int>>(), cols({3, 1}));
    // The number passed with the request comes back unchanged, so a receiver can tell which
    // request an answer belongs to.
    QCOMPARE(answer.at(3).value<quint64>(), quint64(7));
    // The same answers as the model's own test gives.
    for (int c : {0, 2})
        QVERIFY(model->isColumnAllNumbers(c));
    if (model_watch) {
        QStringList const off = model_watch->offThread() + table_watch->offThread();
        QVERIFY2(off.isEmpty(), qPrintable(off.join(QLatin1Char(' '))));
    }
}

void TestWorker::outOfMemoryEndsTheRun_data()
{
    QTest::addColumn<bool>("scan");
    QTest::addColumn<bool>("weighed");
    QTest::newRow("computation, refused by the system") << false << false;
    QTest::newRow("column scan, refused by the system") << true << false;
    QTest::newRow("computation, refused by its weighing") << false << true;
}

void TestWorker::outOfMemoryEndsTheRun()
{
    // Refused by the system, the key cell of the first data row is larger
    // than the memory the process may still map: neither the copy of the
    // columns nor the text that the column scan reads can be made. Refused by
    // its weighing, the computation over a table of 30,000 rows would hold
    // more than the memory the program can be given. The run
    // ends on the worker's thread, not completed, with nothing handed over,
    // and the process goes on: with a short cell in its place, or with the
    // memory the computation needs, the same request completes.
    QFETCH(bool, scan);
    QFETCH(bool, weighed);
    // Only the rows refused by the system need the limit; the weighed one runs on pretended
    // figures and is not skipped.
    if (!weighed && !AddressSpaceLimit::supported())
        QSKIP("The sanitizers cannot run under an address-space limit.");
    // 64 MiB, the amount by which the process may still grow once the limit is set.
    constexpr std::int64_t headroom = std::int64_t(64) << 20;
    constexpr int keys = 50;
    std::unique_ptr<TableModel> model;
    if (weighed) {
        QByteArray csv = "k,v\n";
        // 30,000 rows over 50 keys, 600 rows each: the copy of the columns is large while the
        // result stays small.
        for (int row = 0; row < 30000; ++row)
            csv += "key-" + QByteArray::number(row % keys) + "," + QByteArray::number(row) + "\n";
        model = load(csv);
        QVERIFY(model);
    } else {
        model = load("k,v\nx,1\nb,2\n");
        QVERIFY(model);
        // One and a half times the headroom is 96 Mi characters, one byte each in UTF-8. The cell
        // is stored before the limit is set, so the table itself fits and only a further copy of
        // the cell does not.
        QVERIFY(model->tableData.setValueModel(1, 0, QString(qsizetype(headroom * 3 / 2), QLatin1Char('k'))));
    }

    // One form for both kinds of request, so the checks at the end are shared. groups holds the
    // number of keys for a computation and the number of sorted columns for a scan.
    struct Outcome {
        int finished = 0;
        bool completed = false;
        bool out_of_memory = false;
        bool handed = false;
        int groups = 0;
        QStringList off_thread;
    };
    // Builds a new worker for each call but uses the same table, cancel flag and mutex, so the
    // second call shows whether a refused run left them usable.
    auto runOnce = [&] {
        Outcome outcome;
        if (!scan) {
            PivotRun result = run(model.get(), config(cols({0}), cols({}), cols({1})), true);
            outcome.finished = result.finished;
            outcome.completed = result.completed;
            outcome.out_of_memory = result.out_of_memory;
            // Only whether a model arrived is noted; the models themselves are freed with the
            // local result.
            outcome.handed = result.relevant || result.header_set;
            outcome.groups = int(result.map.size());
            outcome.off_thread = result.off_thread;
            return outcome;
        }
        auto* worker = new PivotTableWidgetWorker(cancel, mutex);
        QThread thread;
        worker->moveToThread(&thread);
        thread.start();
        OffThreadSignals model_watch(model.get());
        OffThreadSignals table_watch(&model->tableData);
        // Queued to this thread, unlike the direct connection in run(), so outcome needs no
        // atomic: the slot and the wait below both run here. Qt lets a slot take fewer arguments
        // than the signal has, and the request's number is left out.
        connect(worker, &PivotTableWidgetWorker::columnsScannedSignal, this,
                [&outcome, worker](bool completed, std::vector<int> numbers, std::vector<int> others) {
                    ++outcome.finished;
                    outcome.completed = completed;
                    outcome.out_of_memory = worker->lastRunRanOutOfMemory();
                    outcome.groups = int(numbers.size() + others.size());
                });
        ThreadHandoff::release(worker);
        QMetaObject::invokeMethod(worker, "scanColumns", Qt::QueuedConnection,
                                  Q_ARG(PivotSource, PivotTableWidgetWorker::sourceOf(model.get())),
                                  Q_ARG(std::vector<int>, cols({0, 1})), Q_ARG(quint64, 1));
        static_cast<void>(QTest::qWaitFor([&outcome] { return outcome.finished > 0; }, 20000));
        thread.quit();
        thread.wait();
        ThreadHandoff::acquire(worker);
        delete worker;
        QCoreApplication::processEvents();
        outcome.off_thread = model_watch.offThread() + table_watch.offThread();
        return outcome;
    };

    Outcome refused;
    if (weighed) {
        // Room for the duplicate removal of a few dozen combinations, whose
        // sort weighs itself, but not for a copy of 30,000 rows.
        MemoryGuard::setAvailableBytesForTesting(PivotTestUtil::roomForStep(std::int64_t(512) << 10));
        // 512 KiB is the size of step for which room is pretended.
        refused = runOnce();
        MemoryGuard::setAvailableBytesForTesting(-1);
    } else {
        // The weighing is told there is room, so that the system's refusal
        // is what ends the run.
        MemoryGuard::setAvailableBytesForTesting(std::int64_t(1) << 40);
        // The limit spans the run alone. It is lifted before the checks, which need memory of
        // their own for their messages.
        AddressSpaceLimit limit(headroom);
        QVERIFY(limit.active());
        refused = runOnce();
        limit.lift();
        MemoryGuard::setAvailableBytesForTesting(-1);
    }
    QCOMPARE(refused.finished, 1);
    QVERIFY(!refused.completed);
    QVERIFY(refused.out_of_memory);
    QVERIFY(!refused.handed);
    // Neither keys nor sorted columns: a refused run hands over empty results and not a part of
    // them.
    QCOMPARE(refused.groups, 0);
    QVERIFY2(refused.off_thread.isEmpty(), qPrintable(refused.off_thread.join(QLatin1Char(' '))));

    if (weighed)
        MemoryGuard::setAvailableBytesForTesting(std::int64_t(128) << 20);
    else
        QVERIFY(model->tableData.setValueModel(1, 0, QStringLiteral("x")));
    // The same request on the same table, now with 128 MiB pretended or with the short cell in
    // place, so a failure here would come from what the refused run left behind.
    Outcome const done = runOnce();
    QCOMPARE(done.finished, 1);
    QVERIFY(done.completed);
    QVERIFY(!done.out_of_memory);
    // A group for each key, or the two columns sorted.
    QCOMPARE(done.groups, weighed ? keys : 2);
}

// Qt Test's main function for this class. The moc output is included after it because the class
// with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestWorker)
#include "tst_worker.moc"
