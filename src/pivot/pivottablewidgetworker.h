#pragma once

#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QtCore/QMetaType>
#include <QtCore/QMutex>
#include <QtCore/QString>

#include "configuration.h"
#include "tablemodel.h"
#include "worker.h"

class TableData;

// The measures of one group in one data column. The doubles stay NaN when the
// group holds no number in that column; count is the group's row count.
struct StatParams {
    double sum = std::nan("");
    double mean = std::nan("");
    double median = std::nan("");
    qint32 count = 0;
    double variance = std::nan("");
    double stdDev = std::nan("");
};

// Group key (the stored texts of the left, then top header columns of a row)
// to one StatParams per data column, ordered by QString's case-sensitive <.
using PivotResultMap = std::map<std::vector<QString>, std::vector<StatParams>>;

Q_DECLARE_METATYPE(PivotResultMap)

// The open table as the worker sees it: its storage, which the worker reads
// only while it holds the table's lock, and the header rows the table shows,
// taken on the GUI thread when the request is made. Nothing of the table's
// model crosses to the worker.
struct PivotSource {
    TableData const* table = nullptr;
    int header_rows = 0;
};

Q_DECLARE_METATYPE(PivotSource)

// The result tables the worker has sent and the page has not yet taken. They
// cross as pointers with a queued signal; a page that goes before the signal
// arrives frees what is left here. Shared by the worker and the page.
class PivotHandedTables {
public:
    void add(TableModel* table);
    // Takes table out of the list: the caller owns it now.
    void take(TableModel* table);
    // Frees every table not taken.
    void deleteAll();

private:
    QMutex mutex;
    std::vector<TableModel*> tables;
};

// Computes the numbers behind the pivot tables: copies the configured columns
// out of the open table, groups the data rows by their header values in one
// pass and works out sum, mean, median, count, variance and standard deviation
// of every group and data column; it also sorts the columns of a selection
// into number columns and others for the table's pivot command. The pivot
// page owns it and moves it to a thread of its own; the slots run there. They
// read the open table only through its storage under the table's lock, never
// through its model, and everything they hand back crosses by value with
// their end signals. Nothing a slot throws leaves it (on its thread that
// would end the process): a run that the system refuses memory ends as not
// completed, what it built freed and nothing handed over, and
// lastRunRanOutOfMemory says so.
class PivotTableWidgetWorker : public Worker {
    Q_OBJECT

public:
    PivotTableWidgetWorker(std::shared_ptr<bool> cancel_flag, std::shared_ptr<QMutex> cancel_mutex,
                           QObject* parent = nullptr);
    ~PivotTableWidgetWorker() override;

    // Test seams, called on the worker's thread: after each scanned data row
    // (with the number of rows scanned) and after each finished group (with
    // the number of groups done). A true answer makes the worker report
    // progress, and so look at the cancel flag, at once.
    std::function<bool(int)> rowScannedHook;
    std::function<bool(int)> groupDoneHook;

    // The source of a request for the model's table; GUI thread.
    static PivotSource sourceOf(TableModel const* model);

    std::shared_ptr<PivotHandedTables> const& handedTables() const { return handed; }

    // Whether the last computation or column scan stopped because the system
    // refused it memory; read by the page once the run's end signal has come.
    bool lastRunRanOutOfMemory() const { return m_outOfMemory.load(); }

public slots:
    void computePivotTableData(PivotSource source, Configuration config);
    // Sorts the model columns into those whose every non-empty cell below the
    // header rows is a number, with one at least, and the others, in order.
    // Stops, not completed, once the operation is canceled.
    void scanColumns(PivotSource source, std::vector<int> columns, quint64 generation);
    // Reports progress like the base, except that a report that would lie
    // below the last one of this computation is dropped: relayed reports of
    // a model job can arrive after the job, queued, once a later stage runs.
    bool updateProgress(float fraction);

signals:
    void finishedSignal(bool completed, TableModel* relevant_model, TableModel* header_set_model,
                        PivotResultMap headers_values_map, Configuration config);
    void columnsScannedSignal(bool completed, std::vector<int> numbers, std::vector<int> others, quint64 generation);

private:
    void finish(bool completed, TableModel* relevant_model, TableModel* header_set_model, PivotResultMap map,
                Configuration const& config);
    // The computation and the scan themselves, which may throw
    // std::bad_alloc; the computation's tables are the caller's, made or not.
    bool computeInto(PivotSource const& source, Configuration const& config,
                     std::unique_ptr<TableModel>& relevant_model, std::unique_ptr<TableModel>& header_set_model,
                     PivotResultMap& result);
    void sortColumnsByKind(PivotSource const& source, std::vector<int> const& columns, std::vector<int>& numbers,
                           std::vector<int>& others, bool& completed);

    float last_reported = 0.0f;
    std::shared_ptr<PivotHandedTables> handed = std::make_shared<PivotHandedTables>();
    std::atomic<bool> m_outOfMemory {false};
};
