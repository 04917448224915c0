#include "pivottablewidgetworker.h"

#include <algorithm>
#include <unordered_map>

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QThread>

#include "numbertext.h"
#include "statistics.h"
#include "tablemodel.h"

namespace {

// Golden-ratio combine of the strings' hashes, seeded with the key length.
struct PivotKeyHash {
    std::size_t operator()(std::vector<QString> const& key) const noexcept
    {
        quint64 seed = quint64(key.size());
        for (QString const& text : key)
            seed ^= quint64(qHash(text, 0)) + 0x9e3779b9ULL + (seed << 6) + (seed >> 2);
        return std::size_t(seed);
    }
};

// What the scan gathers for one group: its rows, and per data column the
// numbers its cells hold, in row order.
struct PivotGroup {
    int count = 0;
    std::vector<std::vector<double>> values;
};

using PivotGroupTable = std::unordered_map<std::vector<QString>, PivotGroup, PivotKeyHash>;

std::vector<int> pivotCountFrom(int start, std::size_t n)
{
    std::vector<int> positions(n);
    for (std::size_t i = 0; i < n; ++i)
        positions[i] = start + int(i);
    return positions;
}

// The measures of one group's numbers in one data column. The mean and the
// variance both divide by the numbers found, so that they describe the same
// data set; the group's rows, blanks and texts included, are only its count.
StatParams pivotMeasures(std::vector<double>& numbers, int rows)
{
    StatParams params;
    params.count = rows;
    if (numbers.empty())
        return params;
    params.sum = Utilities::computeSum(numbers);
    params.mean = params.sum / double(numbers.size());
    params.variance = Utilities::computeVariance(numbers, params.mean);
    params.stdDev = std::sqrt(params.variance);
    std::sort(numbers.begin(), numbers.end());
    params.median = Utilities::computePercentile(numbers, 50);
    return params;
}

} // namespace

PivotTableWidgetWorker::PivotTableWidgetWorker(std::shared_ptr<bool> cancel_flag, std::shared_ptr<QMutex> cancel_mutex,
                                               QObject* parent)
    : Worker(std::move(cancel_flag), std::move(cancel_mutex), parent)
{
    qRegisterMetaType<Configuration>("Configuration");
    qRegisterMetaType<PivotResultMap>("PivotResultMap");
    qRegisterMetaType<TableModel*>("TableModel*");
}

PivotTableWidgetWorker::~PivotTableWidgetWorker() = default;

bool PivotTableWidgetWorker::updateProgress(float fraction)
{
    ProgressBoundaries const& p = progress_boundaries;
    float const proportion = (float(p.current_min) + float(p.current_max - p.current_min) * fraction) / 100.0f;
    if (proportion < last_reported)
        return !isCanceled();
    if (!Worker::updateProgress(fraction))
        return false;
    last_reported = proportion;
    return true;
}

void PivotTableWidgetWorker::finish(bool completed, TableModel* relevant_model, TableModel* header_set_model,
                                    PivotResultMap const& map, Configuration const& config)
{
    stopListeningToAll();
    // The models were made on this thread, and each runs its jobs through
    // queued calls to its own slots: they must live on the thread that will
    // use them, the GUI thread, before they change hands.
    QThread* gui = QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr;
    if (gui) {
        for (TableModel* handed : {relevant_model, header_set_model}) {
            if (!handed || handed->thread() != QThread::currentThread())
                continue;
            handed->moveToThread(gui);
            // The storage is a member, not a child, so it does not move with
            // the model; its sorts wait for answers queued to its thread.
            handed->tableData.moveToThread(gui);
        }
    }
    emit finishedSignal(completed, relevant_model, header_set_model, map, config);
}

void PivotTableWidgetWorker::computePivotTableData(TableModel* model, Configuration config)
{
    last_reported = 0.0f;
    progress_boundaries = ProgressBoundaries();
    progress_boundaries.boundaries = {5, 30, 70, 90, 95};
    progress_boundaries.index = -1;

    // Step 2 first: the lists are filled even when there is nothing to read.
    const std::size_t num_left = config.left_cols.size();
    const std::size_t num_top = config.top_cols.size();
    const std::size_t num_data = config.data_cols.size();
    if (config.left_relevant_cols.empty()) {
        config.left_relevant_cols = pivotCountFrom(0, num_left);
        config.top_relevant_cols = pivotCountFrom(int(num_left), num_top);
        config.data_relevant_cols = pivotCountFrom(int(num_left + num_top), num_data);
    }
    PivotResultMap result;
    if (!model) {
        finish(false, nullptr, nullptr, result, config);
        return;
    }

    listenToProgressUpdates(true, model);
    progress_boundaries.incrementIndex();
    initiateProgressUpdate();

    std::vector<int> subset_cols;
    subset_cols.reserve(num_left + num_top + num_data);
    subset_cols.insert(subset_cols.end(), config.left_cols.begin(), config.left_cols.end());
    subset_cols.insert(subset_cols.end(), config.top_cols.begin(), config.top_cols.end());
    subset_cols.insert(subset_cols.end(), config.data_cols.begin(), config.data_cols.end());
    int const num_header_cols = int(num_left + num_top);

    TableModel* relevant_model = model->getModelWithColModelSubset(subset_cols);
    listenToProgressUpdates(false, model);
    listenToProgressUpdates(true, relevant_model);
    if (isCanceled()) {
        finish(false, relevant_model, nullptr, result, config);
        return;
    }

    // The empty stage between the copy and the scan.
    progress_boundaries.incrementIndex();
    progress_boundaries.incrementIndex();

    // One pass over the rows. The key is built in a reused buffer and looked
    // up before it is copied, so a row of a known group allocates no key.
    int const first_row = std::max(relevant_model->numVisibleHeaderRows, 0);
    int const rows = relevant_model->rowCountModel();
    TableData const& table = relevant_model->tableData;
    PivotGroupTable groups;
    std::vector<QString> key(static_cast<std::size_t>(num_header_cols));
    float const scanned_rows = float(std::max(rows - first_row, 1));
    for (int row = first_row; row < rows; ++row) {
        bool const forced = rowScannedHook && rowScannedHook(row - first_row);
        if (forced || readyForUpdate()) {
            if (!updateProgress(float(row - first_row) / scanned_rows)) {
                finish(false, relevant_model, nullptr, result, config);
                return;
            }
        }
        for (int col = 0; col < num_header_cols; ++col)
            key[std::size_t(col)] = table.getValueRaw(row, col).toString();
        auto found = groups.find(key);
        if (found == groups.end()) {
            found = groups.emplace(key, PivotGroup()).first;
            found->second.values.resize(num_data);
        }
        PivotGroup& group = found->second;
        ++group.count;
        for (std::size_t k = 0; k < num_data; ++k) {
            const QModelIndex index = relevant_model->index(row, num_header_cols + int(k));
            double const number =
                Utilities::convertStringToDoubleFlexible(relevant_model->data(index, Qt::DisplayRole).toString(), true);
            if (!std::isnan(number))
                group.values[k].push_back(number);
        }
    }
    if (rowScannedHook)
        rowScannedHook(rows - first_row);
    if (isCanceled()) {
        finish(false, relevant_model, nullptr, result, config);
        return;
    }

    progress_boundaries.incrementIndex();
    float const num_groups = float(std::max<std::size_t>(groups.size(), 1));
    int done = 0;
    // Each group leaves the table as it is done: its key moves into the
    // result instead of being copied, and its numbers are freed at once.
    while (!groups.empty()) {
        bool const forced = groupDoneHook && groupDoneHook(done);
        if (forced || readyForUpdate()) {
            if (!updateProgress(float(done) / num_groups)) {
                finish(false, relevant_model, nullptr, result, config);
                return;
            }
        }
        auto node = groups.extract(groups.begin());
        PivotGroup& group = node.mapped();
        std::vector<StatParams> measures;
        measures.reserve(num_data);
        for (std::size_t k = 0; k < num_data; ++k)
            measures.push_back(pivotMeasures(group.values[k], group.count));
        result.emplace(std::move(node.key()), std::move(measures));
        ++done;
    }
    if (isCanceled()) {
        finish(false, relevant_model, nullptr, result, config);
        return;
    }

    progress_boundaries.incrementIndex();
    TableModel* header_set_model = nullptr;
    if (num_header_cols > 0) {
        std::vector<int> header_cols = config.left_relevant_cols;
        header_cols.insert(header_cols.end(), config.top_relevant_cols.begin(), config.top_relevant_cols.end());
        header_set_model = relevant_model->getModelWithColModelSubset(header_cols);
        listenToProgressUpdates(false, relevant_model);
        listenToProgressUpdates(true, header_set_model);
        if (isCanceled()) {
            finish(false, relevant_model, header_set_model, result, config);
            return;
        }
        progress_boundaries.incrementIndex();
        header_set_model->removeDuplicateRows({});
    }
    finish(true, relevant_model, header_set_model, result, config);
}
