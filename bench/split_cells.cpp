// Loads a delimited file into a table model (not timed), then splits the
// notes (column 8, words separated by spaces) of 100,000 rows into new rows
// with one SplitCellsVerticallyCommand on an undo stack, undoes and redoes
// it, and prints one line of figures:
//   rows=… split_cells=… new_rows=… build_s=… redo_s=… undo_s=… redo_again_s=… peak_rss_mb=…
// usage: split_cells FILE   (a make-csv file)

#include <cstdio>

#include <QtCore/QElapsedTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QUndoStack>

#include "benchmodel.h"
#include "benchutil.h"
#include "splitcellscommands.h"
#include "tablemodel.h"

using Bench::secondsSince;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TableModel model(true);
    if (!Bench::loadArgumentFile(model, argc, argv))
        return 2;
    int const rows_before = model.rowCountRaw();
    constexpr int split_cells = 100000;
    RangeVector cells;
    cells.reserve(split_cells);
    for (int row = 1; row <= split_cells && row < model.rowCountModel(); ++row)
        cells.emplace_back(row, 8, RangeIndexType::MODEL);
    cells.front().has_main_cell = true;

    QElapsedTimer timer;
    timer.start();
    auto* command = new SplitCellsVerticallyCommand(&model, cells, QStringLiteral(" "), true);
    double const build_s = secondsSince(timer);
    QUndoStack stack;
    timer.start();
    stack.push(command);
    double const redo_s = secondsSince(timer);
    int const new_rows = model.rowCountRaw() - rows_before;
    timer.start();
    stack.undo();
    double const undo_s = secondsSince(timer);
    if (model.rowCountRaw() != rows_before) {
        std::fprintf(stderr, "undo left %d rows\n", model.rowCountRaw() - rows_before);
        return 1;
    }
    timer.start();
    stack.redo();
    double const redo_again_s = secondsSince(timer);

    std::printf("rows=%d split_cells=%d new_rows=%d build_s=%.3f redo_s=%.3f undo_s=%.3f redo_again_s=%.3f "
                "peak_rss_mb=%.0f\n",
                rows_before, int(cells.size()), new_rows, build_s, redo_s, undo_s, redo_again_s, Bench::peakRssMb());
    return 0;
}
