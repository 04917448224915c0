// Loads a make-csv file into a table model (not timed) and times the pivot
// computation worker, called on this thread as the page's thread would run
// it, for two configurations, then prints one line of figures:
//   rows=… groups=… pivot_worker_s=… pivot_worker_extra_mb=… pivot_worker_ids_s=…
//   pivot_worker_ids_extra_mb=… ids_groups=… loaded_rss_mb=… peak_rss_mb=…
// The first run groups by city (Left) and status (Top) over the amount and
// quantity columns; the second by the id column, one group per row, over the
// amount column. Each *_extra_mb is the highest resident size during that run
// (its result and models included) minus loaded_rss_mb: what the computation
// needed beyond the loaded table. peak_rss_mb is the whole process's peak,
// the load's included.
// usage: pivot_worker FILE   (a make-csv file)

#include <cstdio>

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>

#include "benchmodel.h"
#include "benchutil.h"
#include "pivottablewidgetworker.h"
#include "tablemodel.h"

namespace {

// Runs one computation and deletes what it hands back; the seconds it took.
double timeWorker(TableModel& model, Configuration const& config, std::size_t& groups, double& peak_mb)
{
    Bench::resetPeakRss();
    PivotTableWidgetWorker worker(nullptr, nullptr);
    bool completed = false;
    QObject::connect(
        &worker, &PivotTableWidgetWorker::finishedSignal,
        [&](bool done, TableModel* relevant, TableModel* header_set, PivotResultMap const& map, Configuration const&) {
            completed = done;
            groups = map.size();
            peak_mb = Bench::peakRssSinceResetMb();
            delete relevant;
            delete header_set;
        });
    QElapsedTimer timer;
    timer.start();
    worker.computePivotTableData(PivotTableWidgetWorker::sourceOf(&model), config);
    double const seconds = Bench::secondsSince(timer);
    return completed ? seconds : -1.0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TableModel model(false);
    if (!Bench::loadArgumentFile(model, argc, argv))
        return 2;
    model.setNumberOfHeaderRows(1);
    double const loaded_rss = Bench::currentRssMb();

    Configuration by_city;
    by_city.left_cols = {7};
    by_city.top_cols = {9};
    by_city.data_cols = {5, 6};
    std::size_t groups = 0;
    double city_peak = 0.0;
    double const city_s = timeWorker(model, by_city, groups, city_peak);

    Configuration by_id;
    by_id.left_cols = {0};
    by_id.data_cols = {5};
    std::size_t id_groups = 0;
    double ids_peak = 0.0;
    double const ids_s = timeWorker(model, by_id, id_groups, ids_peak);

    std::printf("rows=%d groups=%zu pivot_worker_s=%.3f pivot_worker_extra_mb=%.0f pivot_worker_ids_s=%.3f "
                "pivot_worker_ids_extra_mb=%.0f ids_groups=%zu loaded_rss_mb=%.0f peak_rss_mb=%.0f\n",
                model.rowCountRaw(), groups, city_s, city_peak - loaded_rss, ids_s, ids_peak - loaded_rss, id_groups,
                loaded_rss, Bench::peakRssMb());
    return 0;
}
