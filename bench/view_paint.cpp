// Shows a large delimited file in a table view (offscreen) and times what a
// user feels first, printing one line of figures:
//   rows=… load_s=… first_paint_ms=… set_model_ms=… page_down_mean_ms=…
//   page_down_median_ms=… page_down_max_ms=… scrolled_px=… drag_select_ms=…
//   drag_selection_mb=… cell_ranges_mb=… model_mb=… view_mb=… view_over_model=…
//   freeze_ms=… frozen_mb=…
// first_paint: the view takes the loaded model and paints its first screen
// (section setup included); set_model is the part of it spent in setModel,
// where the headers of the grid and of its strips size their sections.
// page_down: "Scroll Down One Screen" and the repaint it causes, 100 times. drag_select: a 1,000 x 1,000 drag, its
// moving corner passing over the block in steps with a repaint each, ending in the grid's own mouse release.
// drag_selection_mb: resident growth across that release, which holds the rectangle as one block range; cell_ranges_mb:
// for comparison, the list of one cell range per cell for a full 1,000 x 1,000 rectangle (the file may have fewer
// columns), before any copy the selection setters would make of it. model_mb and view_mb: resident growth of the load
// and of the view on top of it (before the cell-range comparison). freeze_ms and frozen_mb: freezing header rows and
// columns, which gives the model to the three header strips, with the repaint, and the resident growth it causes.
// usage: view_paint FILE

#include <algorithm>
#include <cstdio>
#include <vector>

#include <QtCore/QElapsedTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include "../tests/common/modeltestaccess.h"
#include "benchmodel.h"
#include "benchutil.h"
#include "tablemodel.h"
#include "tableview.h"

namespace {

double msSince(QElapsedTimer const& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Lays out whatever is pending and paints the view now.
void paintNow(TableView& view)
{
    QCoreApplication::processEvents();
    view.repaint();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: view_paint FILE\n");
        return 2;
    }

    double const rss_start = Bench::currentRssMb();
    auto* model = new TableModel(true);
    access(*model).numBufferRows() = 1;
    access(*model).numBufferCols() = 1;
    QElapsedTimer timer;
    timer.start();
    Bench::loadStandardCsv(*model, QString::fromLocal8Bit(argv[1]));
    double const load_s = msSince(timer) / 1000.0;
    int const rows = model->rowCountModel();
    if (rows < 2000 || model->columnCountModel() < 2) {
        std::fprintf(stderr, "need a file of at least 2,000 rows\n");
        return 1;
    }
    double const rss_model = Bench::currentRssMb();

    TableView view;
    view.resize(1280, 800);
    view.show();
    paintNow(view);
    timer.restart();
    view.setModel(model);
    double const set_model_ms = msSince(timer);
    view.enforceTableSize();
    paintNow(view);
    double const first_paint_ms = msSince(timer);

    constexpr int pages = 100;
    std::vector<double> page_ms;
    for (int i = 0; i < pages; ++i) {
        timer.restart();
        view.scroll(Direction::DOWN, true);
        paintNow(view);
        page_ms.push_back(msSince(timer));
    }
    double page_sum = 0;
    for (double ms : page_ms)
        page_sum += ms;
    std::sort(page_ms.begin(), page_ms.end());
    int const scrolled_to = view.verticalScrollBar()->value();

    // The drag runs over the model's selection corners, as the mouse move
    // handler drives them, and ends in the grid's own release handler.
    constexpr int side = 1000;
    constexpr int drag_steps = 50;
    int const top = std::min(100, rows - side);
    int const cols = std::min(side, model->columnCountModel());
    timer.restart();
    model->setPendingSelectionCorner(Range(top, 0, RangeIndexType::MODEL), true);
    for (int step = 1; step <= drag_steps; ++step) {
        int const row = top + (side - 1) * step / drag_steps;
        int const col = (cols - 1) * step / drag_steps;
        model->setPendingSelectionCorner(Range(row, col, RangeIndexType::MODEL), false);
        paintNow(view);
    }
    double const rss_before_release = Bench::currentRssMb();
    const QPointF inside(10, 10);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, view.viewport()->mapToGlobal(inside), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &release);
    paintNow(view);
    double const drag_ms = msSince(timer);
    double const rss_view = Bench::currentRssMb();
    double const drag_selection_mb = rss_view - rss_before_release;
    if (model->numSelectedCells() != side * cols) {
        std::fprintf(stderr, "the drag selected %d cells, not %d\n", model->numSelectedCells(), side * cols);
        return 1;
    }

    double cell_ranges_mb = 0;
    {
        RangeVector cells;
        cells.reserve(std::size_t(side) * std::size_t(side));
        for (int row = top; row < top + side; ++row) {
            for (int col = 0; col < side; ++col) {
                Range& cell = cells.emplace_back(row, col, RangeIndexType::MODEL);
                cell.has_main_cell = row == top && col == 0;
            }
        }
        cell_ranges_mb = Bench::currentRssMb() - rss_view;
    }
    // Last, so that it disturbs none of the figures above: freezing header
    // rows and columns gives the model to the three strips, whose headers
    // then hold a section per row and column.
    double const rss_unfrozen = Bench::currentRssMb();
    timer.restart();
    view.setFreezeHeaderRows(true, false);
    view.setFreezeHeaderColumns(true, false);
    paintNow(view);
    double const freeze_ms = msSince(timer);
    double const frozen_mb = Bench::currentRssMb() - rss_unfrozen;
    double const model_mb = rss_model - rss_start;
    double const view_mb = rss_view - rss_model;
    std::printf(
        "rows=%d load_s=%.2f first_paint_ms=%.1f set_model_ms=%.1f page_down_mean_ms=%.2f "
        "page_down_median_ms=%.2f page_down_max_ms=%.2f scrolled_px=%d drag_select_ms=%.1f "
        "drag_selection_mb=%.1f cell_ranges_mb=%.1f model_mb=%.1f view_mb=%.1f view_over_model=%.3f freeze_ms=%.1f "
        "frozen_mb=%.1f\n",
        rows, load_s, first_paint_ms, set_model_ms, page_sum / pages, page_ms[pages / 2], page_ms.back(), scrolled_to,
        drag_ms, drag_selection_mb, cell_ranges_mb, model_mb, view_mb, model_mb > 0 ? view_mb / model_mb : 0.0,
        freeze_ms, frozen_mb);
    return 0;
}
