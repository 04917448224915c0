// Command slots on a large table in a main window (offscreen), with the whole
// of column C selected, printing one line of figures:
//   rows=… join_h_us=… join_h_left_us=… join_v_us=… expand_rows_ms=…
//   select_down_ms=… select_up_ms=… select_down_block_ms=… select_entire_cols_ms=…
// join_*: one call of each join slot, which decides from the selection's
// shape whether there is anything to join (the vertical one then poses its
// prompt); expand_rows: the same answer found by expanding the selection
// into one cell per row, for comparison. select_*: one keyboard step of the
// selection slots, and selecting the entire column. Each figure is the
// median of several calls.
// usage: command_slots FILE (a file written by make-csv)

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include "../tests/common/windowtestaccess.h"
#include "benchmodel.h"
#include "benchutil.h"
#include "benchwindow.h"
#include "mainwindow.h"
#include "tablemodel.h"
#include "tableview.h"

namespace {

double medianMs(int rounds, std::function<void()> const& prepare, std::function<void()> const& call)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        call();
        times.push_back(Bench::secondsSince(timer) * 1e3);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    Bench::usePrivateHome(home);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Gridlark"));
    MainWindow* window = Bench::windowWithArgumentFile(argc, argv);
    if (!window)
        return 2;
    TableModel* model = access(*window).current_pane_view()->activeTable()->getModel();

    int const rows = model->rowCountModel();
    auto selectColumnC = [model] {
        Range column(2, RangeType::COLUMN, RangeIndexType::MODEL);
        column.has_main_cell = true;
        column.main_cell_index = 1;
        RangeVector ranges {column};
        model->setSelection(ranges, true);
    };
    constexpr int rounds = 7;
    bool answer = true;
    double const join_h =
        medianMs(rounds, selectColumnC, [&] { answer = window->commandJoinSelectedCellsHorizontally(); });
    if (answer) {
        std::fprintf(stderr, "a whole column has nothing to join horizontally\n");
        return 1;
    }
    double const join_h_left = medianMs(
        rounds, selectColumnC, [&] { answer = window->commandJoinSelectedCellsHorizontallyMoveRestOfRowLeft(); });
    double const join_v =
        medianMs(rounds, selectColumnC, [&] { answer = window->commandJoinSelectedCellsVertically(); });
    if (!answer) {
        std::fprintf(stderr, "a whole column has cells to join vertically\n");
        return 1;
    }
    double const expand_rows = medianMs(1, selectColumnC, [&] {
        std::vector<RangeVector> groups;
        model->getCellArrayByRows(groups, false, false);
    });

    double const select_down = medianMs(rounds, selectColumnC, [&] { window->commandSelectDown(); });
    double const select_up = medianMs(rounds, selectColumnC, [&] { window->commandSelectUp(); });
    double const select_down_block = medianMs(rounds, selectColumnC, [&] { window->commandSelectDownByABlock(); });
    double const select_entire_cols = medianMs(rounds, selectColumnC, [&] { window->commandSelectEntireColumns(); });

    std::printf("rows=%d join_h_us=%.2f join_h_left_us=%.2f join_v_us=%.2f expand_rows_ms=%.1f select_down_ms=%.3f "
                "select_up_ms=%.3f select_down_block_ms=%.3f select_entire_cols_ms=%.3f peak_rss_mb=%.1f\n",
                rows, join_h * 1e3, join_h_left * 1e3, join_v * 1e3, expand_rows, select_down, select_up,
                select_down_block, select_entire_cols, Bench::peakRssMb());
    delete window;
    return 0;
}
