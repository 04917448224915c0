#include <cmath>
#include <memory>

#include <QtCore/QMetaObject>
#include <QtCore/QMutex>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "pivottablewidgetworker.h"
#include "tablemodel.h"
#include "testutil.h"

namespace {

using Key = std::vector<QString>;

// What one request handed back, taken over from the signal.
struct PivotRun {
    int finished = 0;
    bool completed = false;
    std::unique_ptr<TableModel> relevant;
    std::unique_ptr<TableModel> header_set;
    PivotResultMap map;
    Configuration config;
    QList<float> progress;
    QThread* relevant_thread = nullptr;
    QThread* header_set_thread = nullptr;
    QThread* relevant_storage_thread = nullptr;
    QThread* header_set_storage_thread = nullptr;
};

std::vector<int> cols(std::initializer_list<int> list)
{
    return std::vector<int>(list);
}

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
    for (int r = 0; r < model.rowCountModel(); ++r) {
        QStringList cells;
        for (int c = 0; c < model.columnCountModel(); ++c)
            cells << model.tableData.getValueModel(r, c).toString();
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

bool near(double actual, double expected)
{
    return std::abs(actual - expected) < 5e-6 * std::max(1.0, std::abs(expected));
}

} // namespace

class TestWorker : public QObject {
    Q_OBJECT

private slots:
    void init();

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
    void cancelDuringScan_data();
    void cancelDuringScan();
    void cancelDuringStatistics();
    void progressNeverFallsAndSkipsEmptyStage();
    void resultModelsWorkOnGuiThread();
    void nullModelFinishesOnce();

private:
    std::unique_ptr<TableModel> load(QByteArray const& csv, int header_rows = 1);
    PivotRun run(TableModel* model, Configuration const& config, bool threaded,
                 std::function<void(PivotTableWidgetWorker&)> prepare = {});

    std::unique_ptr<QTemporaryDir> dir;
    std::shared_ptr<bool> cancel;
    std::shared_ptr<QMutex> mutex;
    int files = 0;
};

void TestWorker::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    cancel = std::make_shared<bool>(false);
    mutex = std::make_shared<QMutex>();
}

std::unique_ptr<TableModel> TestWorker::load(QByteArray const& csv, int header_rows)
{
    const QString path = dir->filePath(QStringLiteral("t%1.csv").arg(++files));
    if (!TestUtil::writeFile(path, csv))
        return nullptr;
    auto model = std::make_unique<TableModel>(true);
    model->loadCSV(path, false, false, QStringLiteral(","), QStringLiteral(","), EncodingType::UTF_8,
                   ParsingStandard::RFC_4180);
    model->setNumberOfHeaderRows(header_rows);
    model->setCancelPointers(cancel, mutex);
    return model;
}

PivotRun TestWorker::run(TableModel* model, Configuration const& config, bool threaded,
                         std::function<void(PivotTableWidgetWorker&)> prepare)
{
    PivotRun result;
    auto* worker = new PivotTableWidgetWorker(cancel, mutex);
    if (prepare)
        prepare(*worker);
    QThread thread;
    if (threaded) {
        worker->moveToThread(&thread);
        thread.start();
    }
    connect(
        worker, &Worker::updateProgressSignal, this, [&result](float p) { result.progress << p; },
        Qt::DirectConnection);
    QSignalSpy spy(worker, &PivotTableWidgetWorker::finishedSignal);
    connect(
        worker, &PivotTableWidgetWorker::finishedSignal, this,
        [&result](bool completed, TableModel* relevant, TableModel* header_set, PivotResultMap map,
                  Configuration config) {
            ++result.finished;
            result.completed = completed;
            result.relevant.reset(relevant);
            result.header_set.reset(header_set);
            result.relevant_thread = relevant ? relevant->thread() : nullptr;
            result.header_set_thread = header_set ? header_set->thread() : nullptr;
            result.relevant_storage_thread = relevant ? relevant->tableData.thread() : nullptr;
            result.header_set_storage_thread = header_set ? header_set->tableData.thread() : nullptr;
            result.map = std::move(map);
            result.config = std::move(config);
        },
        Qt::DirectConnection);
    if (threaded) {
        QMetaObject::invokeMethod(worker, "computePivotTableData", Qt::QueuedConnection, Q_ARG(TableModel*, model),
                                  Q_ARG(Configuration, config));
        spy.wait(20000);
        thread.quit();
        thread.wait();
    } else {
        worker->computePivotTableData(model, config);
    }
    delete worker;
    // A second finishedSignal would have been counted by now.
    QCoreApplication::processEvents();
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
    double const nan = std::nan("");
    for (bool threaded : {false, true}) {
        char const* how = threaded ? " (thread)" : "";
        // The blank counts as a row but not as a number: mean, median and
        // variance all describe 5, 1 and 3.
        QTest::addRow("5 1 3 blank%s", how)
            << QStringList({"5", "1", "3", ""}) << threaded << 4 << 9.0 << 3.0 << 3.0 << 2.6666667 << 1.6329932;
        QTest::addRow("2 4 6 8%s", how) << QStringList({"2", "4", "6", "8"}) << threaded << 4 << 20.0 << 5.0 << 5.0
                                        << 5.0 << 2.2360680;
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
    QByteArray csv = "g,v\n";
    for (QString const& cell : cells)
        csv += "x," + cell.toUtf8() + "\n";
    auto model = load(csv);
    QVERIFY(model);
    const PivotRun r = run(model.get(), config({0}, {}, {1}), threaded);
    QCOMPARE(r.finished, 1);
    QVERIFY(r.completed);
    QCOMPARE(r.map.size(), std::size_t(1));
    auto const found = r.map.find(Key {QStringLiteral("x")});
    QVERIFY(found != r.map.end());
    QCOMPARE(found->second.size(), std::size_t(1));
    StatParams const& p = found->second.front();
    QCOMPARE(p.count, count);
    const std::pair<double, double> pairs[] = {
        {p.sum, sum}, {p.mean, mean}, {p.median, median}, {p.variance, variance}, {p.stdDev, std_dev}};
    for (auto const& [actual, expected] : pairs) {
        if (std::isnan(expected))
            QVERIFY2(std::isnan(actual), qPrintable(QString::number(actual)));
        else
            QVERIFY2(near(actual, expected), qPrintable(QStringLiteral("%1 != %2").arg(actual).arg(expected)));
    }
}

void TestWorker::numbersAreReadFromDisplayedText()
{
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
    const std::vector<Key> expected {{QString()}, {QStringLiteral("A")}, {QStringLiteral("a")}};
    QCOMPARE(keys, expected);
    QCOMPARE(r.map.at(Key {QStringLiteral("a")}).front().sum, 5.0);
    QCOMPARE(r.map.at(Key {QString()}).front().count, 1);
}

void TestWorker::relevantModelHoldsLeftTopDataInOrder()
{
    auto model = load("c0,c1,c2,c3\n1,a,x,p\n2,b,y,q\n");
    QVERIFY(model);
    const PivotRun r = run(model.get(), config({2}, {3, 1}, {0}), false);
    QCOMPARE(r.finished, 1);
    QVERIFY(r.relevant);
    QCOMPARE(rowsOf(*r.relevant), QStringList({"c2|c3|c1|c0", "x|p|a|1", "y|q|b|2"}));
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
    QCOMPARE(rowsOf(*r.header_set), QStringList({"l|t", "a|x", "a|y", "b|x"}));
    QCOMPARE(r.map.size(), std::size_t(3));
    QCOMPARE(r.map.at(Key {QStringLiteral("b"), QStringLiteral("x")}).front().sum, 4.0);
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
        worker.rowScannedHook = [flag, lock, &scanned_after_cancel](int rows) {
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
    QVERIFY(!r.header_set);
    QVERIFY(r.relevant);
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
    for (auto const& [key, measures] : r.map)
        QCOMPARE(measures.front().count, 1);
    QVERIFY(!r.header_set);
    QVERIFY(r.relevant);
}

void TestWorker::progressNeverFallsAndSkipsEmptyStage()
{
    QByteArray csv = "g,t,v\n";
    for (int i = 0; i < 200; ++i)
        csv += QByteArray::number(i % 7) + "," + QByteArray::number(i % 3) + "," + QByteArray::number(i) + "\n";
    auto model = load(csv);
    QVERIFY(model);
    const PivotRun r = run(model.get(), config({0}, {1}, {2}), true, [](PivotTableWidgetWorker& worker) {
        worker.rowScannedHook = [](int rows) { return rows % 20 == 0; };
        worker.groupDoneHook = [](int) { return true; };
    });
    QCOMPARE(r.finished, 1);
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
        QVERIFY2(p <= 0.05f || p >= 0.30f, qPrintable(QString::number(p)));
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
    QVERIFY(r.completed);
    QCOMPARE(r.relevant_thread, QThread::currentThread());
    QCOMPARE(r.header_set_thread, QThread::currentThread());
    QCOMPARE(r.relevant_storage_thread, QThread::currentThread());
    QCOMPARE(r.header_set_storage_thread, QThread::currentThread());
    // Their own jobs answer through queued calls to them: on the GUI thread
    // now.
    const std::vector<int> edges = r.relevant->getEdgeIndexesOfSortedColumns({0}, true);
    QCOMPARE(edges, cols({1, 2, 4}));
    // The storage's own threaded sort answers to the storage's thread.
    std::vector<int> order;
    r.relevant->tableData.getSortIndexes(order, 0, Axis::VERTICAL, SortType::ASCENDING, 1, true);
    QCOMPARE(order.size(), std::size_t(4));
    QCOMPARE(rowsOf(*r.header_set), QStringList({"l|t", "a|y", "b|x"}));
    std::unique_ptr<TableModel> copy(r.header_set->getModelWithColModelSubset({1}));
    QCOMPARE(rowsOf(*copy), QStringList({"t", "y", "x"}));
    copy->removeDuplicateRows({});
    QCOMPARE(rowsOf(*copy), QStringList({"t", "x", "y"}));
}

void TestWorker::nullModelFinishesOnce()
{
    const PivotRun r = run(nullptr, config({0}, {}, {1}), false);
    QCOMPARE(r.finished, 1);
    QVERIFY(!r.completed);
    QVERIFY(!r.relevant);
    QVERIFY(!r.header_set);
    QCOMPARE(r.config.data_relevant_cols, cols({1}));
}

QTEST_MAIN(TestWorker)
#include "tst_worker.moc"
