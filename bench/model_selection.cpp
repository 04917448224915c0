// Loads a delimited file into a table model and times the selection work the
// view does on it, printing one line of figures:
//   load_s=… drag_select_ms=… paint_1000_ms=… lookup_1000_us=…
//   column_select_ms=… column_size_ms=… peak_rss_mb=…
// drag_select: a 1,000 x 1,000 block selected as one cell range per cell, the
// way a mouse drag ends (normalising and sizing included). paint_1000: one
// screen of 1,000 cells inside the block asked for their background through
// data(). column_select: a whole column selected, then its size computed.
// usage: bench_model_selection FILE

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

#include <QtCore/QElapsedTimer>
#include <QtGui/QGuiApplication>

#include "../tests/common/modeltestaccess.h"
#include "benchutil.h"
#include "tablemodel.h"

namespace {

using Bench::peakRssMb;

double msSince(QElapsedTimer const& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

void loadInto(TableModel& model, char const* path)
{
    model.tableData.loadCSV(QString::fromLocal8Bit(path), false, TableData::DataContainerType::EDITABLE,
                            QStringLiteral(","), QStringLiteral(","), EncodingType::UTF_8, ParsingStandard::RFC_4180);
}

struct InvertFigures {
    double ms = 0;
    std::size_t ranges = 0;
    double grow_mb = 0;
};

// Five cells in five columns, spread down the table, as Ctrl and a click
// select them, then inverted by rows.
InvertFigures timeInvert(TableModel& model)
{
    int const rows = model.rowCountModel();
    RangeVector cells;
    for (int k = 0; k < 5; ++k)
        cells.push_back(Range(1 + (rows - 2) / 5 * k + k, 1 + k, RangeIndexType::MODEL));
    cells.back().has_main_cell = true;
    model.setSelection(cells, true);
    InvertFigures figures;
    double const before_mb = Bench::currentRssMb();
    Bench::resetPeakRss();
    QElapsedTimer timer;
    timer.start();
    model.invertSelectionByRowsHeaderExcluded();
    figures.ms = msSince(timer);
    figures.grow_mb = std::max(Bench::peakRssSinceResetMb(), Bench::currentRssMb()) - before_mb;
    figures.ranges = model.selection.size();
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_model_selection FILE\n");
        return 2;
    }

    TableModel model(true);
    access(model).numBufferRows() = 2;
    access(model).numBufferCols() = 2;
    QElapsedTimer timer;
    timer.start();
    loadInto(model, argv[1]);
    double const load_s = msSince(timer) / 1000.0;
    if (model.rowCountModel() < 1000) {
        std::fprintf(stderr, "need a file of at least 1,000 rows\n");
        return 1;
    }

    // A drag from (100, 0) to (1099, 999), in the order the view emits it.
    int const top = 100;
    int const side = 1000;
    RangeVector drag;
    drag.reserve(std::size_t(side) * side);
    for (int r = top; r < top + side; ++r) {
        for (int c = 0; c < side; ++c)
            drag.push_back(Range(r, c, RangeIndexType::MODEL));
    }
    drag.front().has_main_cell = true;
    timer.restart();
    model.setSelection(drag, true);
    model.enforceTableSize();
    double const drag_ms = msSince(timer);
    drag.clear();
    drag.shrink_to_fit();

    // One screen: 40 rows x 25 columns inside the block.
    int volatile colored = 0;
    timer.restart();
    for (int r = top + 400; r < top + 440; ++r) {
        for (int c = 500; c < 525; ++c) {
            if (model.data(model.index(r, c), Qt::BackgroundRole).isValid())
                colored = colored + 1;
        }
    }
    double const paint_ms = msSince(timer);
    int selected = 0;
    timer.restart();
    for (int r = top + 400; r < top + 440; ++r) {
        for (int c = 500; c < 525; ++c)
            selected += model.isCellSelected(r, c) ? 1 : 0;
    }
    double const lookup_us = msSince(timer) * 1000.0;
    if (selected != 1000) {
        std::fprintf(stderr, "lookup found %d of 1000 selected cells\n", selected);
        return 1;
    }

    Range column(3, RangeType::COLUMN, RangeIndexType::MODEL);
    column.main_cell_index = 0;
    timer.restart();
    model.setSelection(column);
    double const column_ms = msSince(timer);
    timer.restart();
    const RangeSize size = model.getSelectionSize();
    double const column_size_ms = msSince(timer);
    if (size.num_cols != 1) {
        std::fprintf(stderr, "column selection size is wrong\n");
        return 1;
    }

    InvertFigures const invert = timeInvert(model);
    std::printf("load_s=%.3f drag_select_ms=%.1f paint_1000_ms=%.3f lookup_1000_us=%.1f column_select_ms=%.3f "
                "column_size_ms=%.3f rows=%d invert_ms=%.1f invert_ranges=%zu invert_grow_mb=%.0f",
                load_s, drag_ms, paint_ms, lookup_us, column_ms, column_size_ms, model.rowCountModel(), invert.ms,
                invert.ranges, invert.grow_mb);
    if (argc > 2) {
        TableModel larger(true);
        access(larger).numBufferRows() = 2;
        access(larger).numBufferCols() = 2;
        loadInto(larger, argv[2]);
        InvertFigures const invert_4x = timeInvert(larger);
        std::printf(" rows_4x=%d invert_4x_ms=%.1f invert_4x_ranges=%zu invert_4x_grow_mb=%.0f invert_ratio=%.1f",
                    larger.rowCountModel(), invert_4x.ms, invert_4x.ranges, invert_4x.grow_mb,
                    invert_4x.ms / std::max(invert.ms, 1e-3));
    }
    std::printf(" peak_rss_mb=%.0f\n", peakRssMb());
    return 0;
}
