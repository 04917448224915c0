#pragma once

#include <cstdint>
#include <memory>

#include <QtCore/QMutex>
#include <QtCore/QTemporaryDir>

#include "configuration.h"
#include "memoryguard.h"
#include "pivottablewidgetworker.h"
#include "tablemodel.h"
#include "testutil.h"

// Shared by the pivot tests: tables loaded from CSV text, and the worker's
// result for a configuration, computed on the calling thread.
namespace PivotTestUtil {

// Twelve rows of two text and two number columns. North's only Plum row has
// no number in amount; South/Apple never occurs.
inline QByteArray const twelve_rows = "region,product,amount,qty\n"
                                      "East,Apple,10,1\n"
                                      "East,Apple,20,2\n"
                                      "East,Pear,5,3\n"
                                      "West,Apple,7,4\n"
                                      "West,Pear,1,5\n"
                                      "West,Pear,3,6\n"
                                      "North,Apple,100,7\n"
                                      "North,Plum,x,8\n"
                                      "East,Plum,2,9\n"
                                      "West,Plum,4,10\n"
                                      "South,Pear,1234567,11\n"
                                      "South,Pear,,12\n";

// The model of a table of CSV text with one header row, sharing the cancel
// pair; null when the file cannot be written.
inline std::unique_ptr<TableModel> loadTable(QTemporaryDir& dir, QByteArray const& csv,
                                             std::shared_ptr<bool> cancel = nullptr,
                                             std::shared_ptr<QMutex> mutex = nullptr)
{
    static int files = 0;
    QString const path = dir.filePath(QStringLiteral("pivot%1.csv").arg(++files));
    if (!TestUtil::writeFile(path, csv))
        return nullptr;
    auto model = std::make_unique<TableModel>(true);
    model->loadCSV(path, false, false, QStringLiteral(","), QStringLiteral(","), EncodingType::UTF_8,
                   ParsingStandard::RFC_4180);
    model->setNumberOfHeaderRows(1);
    if (cancel && mutex)
        model->setCancelPointers(cancel, mutex);
    return model;
}

struct Result {
    bool completed = false;
    std::unique_ptr<TableModel> relevant;
    std::unique_ptr<TableModel> header_set;
    PivotResultMap map;
    Configuration config;
};

inline Configuration lists(std::vector<int> left, std::vector<int> top, std::vector<int> data)
{
    Configuration config;
    config.left_cols = std::move(left);
    config.top_cols = std::move(top);
    config.data_cols = std::move(data);
    return config;
}

// The worker's result for the configuration's lists, its flags kept.
inline Result compute(TableModel& model, Configuration config)
{
    Result result;
    PivotTableWidgetWorker worker(nullptr, nullptr);
    QObject::connect(&worker, &PivotTableWidgetWorker::finishedSignal,
                     [&result](bool completed, TableModel* relevant, TableModel* header_set, PivotResultMap map,
                               Configuration computed) {
                         result.completed = completed;
                         result.relevant.reset(relevant);
                         result.header_set.reset(header_set);
                         result.map = std::move(map);
                         result.config = std::move(computed);
                     });
    worker.computePivotTableData(PivotTableWidgetWorker::sourceOf(&model), config);
    result.config.show_sum = config.show_sum;
    result.config.show_mean = config.show_mean;
    result.config.show_median = config.show_median;
    result.config.show_count = config.show_count;
    result.config.show_variance = config.show_variance;
    result.config.show_std_dev = config.show_std_dev;
    return result;
}

// The least memory the program may be said to have (as
// MemoryGuard::setAvailableBytesForTesting sets it) in which a step that
// holds `bytes` fits as MemoryGuard weighs it: steps that would hold more
// are refused by their weighing.
inline std::int64_t roomForStep(std::int64_t bytes)
{
    std::int64_t available = bytes;
    while (!MemoryGuard::fits(bytes, available))
        available += 4096;
    return available;
}

} // namespace PivotTestUtil
