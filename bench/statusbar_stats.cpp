// Loads a delimited file into a table model and times what the status bar
// and a delimiter-only save ask of it, printing one line of figures:
//   load_s=… column_size_ms=… column_count_ms=… column_stats_s=…
//   drag_requests=… drag_results=… drag_last_s=… gui_longest_request_ms=…
//   unquotable_count_s=… line_break_cells=… delimiter_cells=…
// column_size / column_count: a whole column's selection size and cell
// count (from its range). column_stats: the sum and mean of the whole column
// on the model's worker, from the request to the result on this thread.
// drag: 50 requests in a row as a drag over growing blocks sends them; only
// the newest may come back, and no request may hold this thread up.
// unquotable_count: the check before a delimiter-only save over every stored
// cell.
// usage: statusbar_stats FILE

#include <algorithm>
#include <cstdio>

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>

#include "benchmodel.h"
#include "benchutil.h"
#include "tablemodel.h"

namespace {

double msSince(QElapsedTimer const& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Waits on this thread's event loop until the model announces a result or
// the time is up; true when one came.
bool waitForStats(TableModel& model, int timeout_ms)
{
    QEventLoop loop;
    bool arrived = false;
    auto const connection = QObject::connect(&model, &TableModel::updateStatsLabelSignal, &loop, [&] {
        arrived = true;
        loop.quit();
    });
    QTimer::singleShot(timeout_ms, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    return arrived;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TableModel model(true);
    QElapsedTimer timer;
    timer.start();
    if (!Bench::loadArgumentFile(model, argc, argv))
        return 2;
    double const load_s = msSince(timer) / 1000.0;
    if (model.rowCountModel() < 1000) {
        std::fprintf(stderr, "need a file of at least 1,000 rows\n");
        return 1;
    }

    Range column(5, RangeType::COLUMN, RangeIndexType::MODEL);
    column.main_cell_index = 0;
    model.setSelection(column);
    timer.restart();
    const RangeSize size = model.getSelectionSize();
    double const column_size_ms = msSince(timer);
    timer.restart();
    int const count = model.numSelectedCells();
    double const column_count_ms = msSince(timer);
    if (size.num_cols != 1 || count < model.rowCountModel() - 1) {
        std::fprintf(stderr, "column selection size or count is wrong (%d)\n", count);
        return 1;
    }

    timer.restart();
    model.updateStatusBarStatsInBackground();
    if (!waitForStats(model, 30000)) {
        std::fprintf(stderr, "no statistics within 30 s\n");
        return 1;
    }
    double const column_stats_s = msSince(timer) / 1000.0;

    // A drag: each step selects a taller block of two columns and asks again.
    int results = 0;
    auto const counter = QObject::connect(&model, &TableModel::updateStatsLabelSignal, &model, [&] { ++results; });
    int const requests = 50;
    double longest_request_ms = 0.0;
    QElapsedTimer drag_timer;
    drag_timer.start();
    for (int step = 1; step <= requests; ++step) {
        Range block(RangeType::TABLE, RangeIndexType::MODEL);
        block.row = 0;
        block.col = 5;
        block.end_row = model.rowCountModel() * step / requests - 1;
        block.end_col = 6;
        block.main_cell_row = 0;
        block.main_cell_col = 0;
        model.setSelection(block);
        timer.restart();
        model.updateStatusBarStatsInBackground();
        longest_request_ms = std::max(longest_request_ms, msSince(timer));
        QCoreApplication::processEvents();
    }
    while (results == 0 && drag_timer.elapsed() < 30000)
        waitForStats(model, 1000);
    double const drag_last_s = msSince(drag_timer) / 1000.0;
    // Anything older that still came back would come now.
    waitForStats(model, 500);
    QObject::disconnect(counter);

    timer.restart();
    const TableModel::UnquotableCellCount unquotable = model.countUnquotableCells(false, QStringLiteral(","));
    double const unquotable_s = msSince(timer) / 1000.0;

    std::printf("load_s=%.3f rows=%d column_size_ms=%.3f column_count_ms=%.3f column_stats_s=%.3f "
                "drag_requests=%d drag_results=%d drag_last_s=%.3f gui_longest_request_ms=%.3f "
                "unquotable_count_s=%.3f line_break_cells=%d delimiter_cells=%d peak_rss_mb=%.0f\n",
                load_s, model.rowCountModel(), column_size_ms, column_count_ms, column_stats_s, requests, results,
                drag_last_s, longest_request_ms, unquotable_s, unquotable.line_breaks, unquotable.delimiters,
                Bench::peakRssMb());
    return results == 1 ? 0 : 1;
}
