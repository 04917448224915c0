// Loads a make-csv file into a table model (not timed) and times the
// analysis panels on it, then prints one line of figures:
//   rows=… loaded_rss_mb=… stats_all_s=… stats_all_hold_s=… stats_col_s=… stats_extra_mb=… columns_all_s=…
//   unique_city_s=… unique_uuid_s=… unique_uuid_hold_s=… unique_extra_mb=… pivot_page_s=… pivot_tables=…
//   pivot_command_s=… pivot_ids_s=… pivot_ids_refused=… peak_rss_mb=…
// stats_all_s is the statistics of every column, stats_col_s those of the
// decimal amounts (column 5) alone; stats_all_hold_s is the longest the
// event loop went without turning during stats_all_s; stats_extra_mb is the highest resident
// size while they ran (the load's own peak set aside) minus loaded_rss_mb:
// what the analyses needed beyond the loaded table. columns_all_s is the
// column analysis of every column; unique_city_s and unique_uuid_s are the
// unique values of the city column (column 7, a few values) and of the uuid
// column (column 1, every value distinct), each with its grid filled, and
// unique_uuid_hold_s the longest the event loop went without turning then;
// unique_extra_mb is the highest resident size during the uuid count minus
// loaded_rss_mb. pivot_page_s is the pivot page from the controls' change
// to the tables placed: Left city, Top status, Data amount and quantity, all
// six measures (pivot_tables of them, 12); pivot_command_s is the table's
// pivot command on the city, amount and quantity columns (their scan for
// numbers, the computation and the one table). pivot_ids_s is a pivot of
// the id column (Left) by the uuid column (Top), every row a group on both
// axes, which the page refuses to show (pivot_ids_refused=1). peak_rss_mb
// is the whole process's peak, the load's included.
// usage: analysis FILE   (a make-csv file)

#include <cstdio>

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtWidgets/QApplication>

#include "benchmodel.h"
#include "benchutil.h"
#include "columnanalysiswidget.h"
#include "holdwatch.h"
#include "pivottablecontrolswidget.h"
#include "pivottablewidget.h"
#include "settings.h"
#include "statisticswidget.h"
#include "tablemodel.h"
#include "uniquevalueswidget.h"

namespace {

// Runs the event loop until the page has computed and built its tables.
void waitForPivotPage(PivotTableWidget& page)
{
    QEventLoop loop;
    do {
        loop.processEvents(QEventLoop::WaitForMoreEvents, 10);
    } while (page.isBusy());
    loop.processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TableModel model(true);
    if (!Bench::loadArgumentFile(model, argc, argv))
        return 2;
    double const loaded_mb = Bench::currentRssMb();
    Bench::resetPeakRss();

    StatisticsWidget statistics(&model, Settings());
    Bench::HoldWatch hold;
    QElapsedTimer timer;
    hold.start();
    timer.start();
    statistics.populateTableWithStats(StatisticsWidget::ALL_COLUMNS);
    double const all_s = Bench::secondsSince(timer);
    double const all_hold_s = hold.stop();

    timer.restart();
    statistics.populateTableWithStats(std::vector<int> {5});
    double const column_s = Bench::secondsSince(timer);

    double const stats_peak_mb = Bench::peakRssSinceResetMb();

    ColumnAnalysisWidget columns(&model, Settings());
    timer.restart();
    columns.populateTableWithAnalysis(ColumnAnalysisWidget::ALL_COLUMNS);
    double const columns_s = Bench::secondsSince(timer);

    UniqueValuesWidget unique(&model, Settings());
    timer.restart();
    unique.populateTableWithValues(7);
    double const city_s = Bench::secondsSince(timer);

    Bench::resetPeakRss();
    hold.start();
    timer.restart();
    unique.populateTableWithValues(1);
    double const uuid_s = Bench::secondsSince(timer);
    double const uuid_hold_s = hold.stop();
    double const unique_peak_mb = Bench::peakRssSinceResetMb();

    PivotTableWidget pivot(&model, Settings());
    Configuration config;
    config.left_cols = {7};
    config.top_cols = {9};
    config.data_cols = {5, 6};
    config.show_sum = config.show_mean = config.show_median = true;
    config.show_count = config.show_variance = config.show_std_dev = true;
    pivot.getControls()->setConfiguration(config);
    timer.restart();
    pivot.refreshBasedOnControls();
    waitForPivotPage(pivot);
    double const pivot_s = Bench::secondsSince(timer);
    int tables = 0;
    for (auto const& row : pivot.getTables())
        tables += int(row.size());

    RangeVector selection;
    for (int column : {7, 5, 6})
        selection.emplace_back(1, column, RangeIndexType::MODEL);
    selection.front().has_main_cell = true;
    model.setSelection(selection, true);
    PivotTableWidget command(&model, Settings());
    timer.restart();
    command.populateTablesWithValues();
    waitForPivotPage(command);
    double const command_s = Bench::secondsSince(timer);

    // Every row its own group on both axes: a grid of 10^12 cells, refused.
    PivotTableWidget ids(&model, Settings());
    Configuration by_ids;
    by_ids.left_cols = {0};
    by_ids.top_cols = {1};
    by_ids.data_cols = {5};
    by_ids.show_sum = true;
    ids.getControls()->setConfiguration(by_ids);
    timer.restart();
    ids.refreshBasedOnControls();
    waitForPivotPage(ids);
    double const ids_s = Bench::secondsSince(timer);
    bool const ids_refused =
        ids.getTables().empty() && ids.getEmptyText() == QStringLiteral("The pivot table is too large to show.");

    std::printf(
        "rows=%d loaded_rss_mb=%.1f stats_all_s=%.3f stats_all_hold_s=%.3f stats_col_s=%.3f stats_extra_mb=%.1f "
        "columns_all_s=%.3f unique_city_s=%.3f unique_uuid_s=%.3f unique_uuid_hold_s=%.3f unique_extra_mb=%.1f "
        "pivot_page_s=%.3f pivot_tables=%d pivot_command_s=%.3f pivot_ids_s=%.3f pivot_ids_refused=%d "
        "peak_rss_mb=%.1f\n",
        model.rowCountModel(), loaded_mb, all_s, all_hold_s, column_s, stats_peak_mb - loaded_mb, columns_s, city_s,
        uuid_s, uuid_hold_s, unique_peak_mb - loaded_mb, pivot_s, tables, command_s, ids_s, int(ids_refused),
        Bench::peakRssMb());
    return 0;
}
