// Loads a delimited file into a table model (not timed), then pushes, undoes
// and redoes two edits on an undo stack and prints one line of figures:
//   rows=… paste_cells=… paste_build_s=… paste_redo_s=… paste_undo_s=… paste_redo2_s=… paste_stack_mb=…
//   insert_col_build_s=… insert_col_redo_s=… insert_col_undo_s=… insert_col_redo2_s=… insert_col_stack_mb=…
//   peak_rss_mb=…
// The paste writes a block of 10,000 rows by 10 columns (100,000 cells) at
// row 100; the insert puts one empty column before column 3 of every row.
// The stack figures are the growth of the resident memory from before the
// command was built until after its first redo: what it keeps for undo plus
// what the table grew by.
// usage: undo_commands FILE   (a make-csv file; 1,000,000 rows for the
// standard figures)
//        undo_commands --growth FILE_N FILE_4N   (make-csv files of n and 4n
// rows; 25,000 and 100,000 for the standard figures)
// With --growth, the row inserts and duplicates that the main window's
// commands make with the whole table selected (one row before and after
// each row, three before each, one and three copies after each) are pushed,
// undone and redone on each file (the least of three runs), and one line
// per step gives the time of the four (build, push, undo, redo) on both
// files and their ratio:
//   growth op=… rows=… s=… big_rows=… big_s=… ratio=…
// A step whose time follows its rows stays near 4; one that grows with
// their square near 16.

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include <QtCore/QElapsedTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QUndoStack>

#include "benchmodel.h"
#include "benchutil.h"
#include "duplicaterowscommand.h"
#include "insertcolscommand.h"
#include "insertrowscommand.h"
#include "pastecommand.h"
#include "tablemodel.h"

namespace {

using Bench::currentRssMb;
using Bench::peakRssMb;

double seconds(QElapsedTimer const& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

struct Figures {
    double build = 0;
    double redo = 0;
    double undo = 0;
    double redo2 = 0;
    double stack_mb = 0;
};

template <typename Build> Figures run(QUndoStack& stack, Build build)
{
    Figures figures;
    double const rss_before = currentRssMb();
    QElapsedTimer timer;
    timer.start();
    auto* command = build();
    figures.build = seconds(timer);
    timer.start();
    stack.push(command);
    figures.redo = seconds(timer);
    figures.stack_mb = currentRssMb() - rss_before;
    timer.start();
    stack.undo();
    figures.undo = seconds(timer);
    timer.start();
    stack.redo();
    figures.redo2 = seconds(timer);
    return figures;
}

// The whole table, as Ctrl+A selects it.
RangeVector wholeTable()
{
    Range table(RangeType::TABLE, RangeIndexType::MODEL);
    table.row = 0;
    table.col = 0;
    table.has_main_cell = true;
    table.main_cell_row = 0;
    table.main_cell_col = 0;
    return RangeVector {table};
}

struct RowStep {
    char const* name;
    bool duplicate;
    int count;
    bool before;
};

int measureGrowth(QString const& small, QString const& large)
{
    const RowStep steps[] = {{"insert-rows-before-all", false, 1, true},
                             {"insert-rows-after-all", false, 1, false},
                             {"insert-rows-3-all", false, 3, true},
                             {"duplicate-rows-all", true, 1, false},
                             {"duplicate-rows-3-all", true, 3, false}};
    for (RowStep const& step : steps) {
        int rows[2] = {0, 0};
        double total[2] = {0, 0};
        QString const paths[2] = {small, large};
        for (int k = 0; k < 2; ++k) {
            TableModel model(true);
            Bench::loadStandardCsv(model, paths[k]);
            rows[k] = model.rowCountModel();
            // The least of three runs, each from the table as loaded: a busy
            // machine only ever adds to a run's time.
            total[k] = -1;
            for (int round = 0; round < 3; ++round) {
                RangeVector cells = wholeTable();
                model.setSelection(cells, true);
                QUndoStack stack;
                const Figures figures = run(stack, [&]() -> QUndoCommand* {
                    if (step.duplicate)
                        return new DuplicateRowsCommand(&model, model.selection, step.count, step.before, true);
                    return new InsertRowsCommand(&model, model.selection, step.count, step.before, true);
                });
                stack.undo();
                double const seconds = figures.build + figures.redo + figures.undo + figures.redo2;
                total[k] = total[k] < 0 ? seconds : std::min(total[k], seconds);
            }
        }
        std::printf("growth op=%s rows=%d s=%.3f big_rows=%d big_s=%.3f ratio=%.2f\n", step.name, rows[0], total[0],
                    rows[1], total[1], total[0] > 0 ? total[1] / total[0] : 0.0);
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--growth") == 0)
        return measureGrowth(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc < 2) {
        std::fprintf(stderr, "usage: undo_commands FILE\n");
        return 2;
    }
    TableModel model(true);
    Bench::loadStandardCsv(model, QString::fromLocal8Bit(argv[1]));
    int const rows = model.rowCountRaw();
    QUndoStack stack;

    constexpr int paste_rows = 10000;
    constexpr int paste_cols = 10;
    RangeVector pasted;
    pasted.reserve(paste_rows * paste_cols);
    for (int row = 0; row < paste_rows; ++row) {
        for (int col = 0; col < paste_cols; ++col) {
            Range& cell = pasted.emplace_back(row, col, RangeIndexType::MODEL);
            cell.value = QStringLiteral("p%1").arg(row * paste_cols + col);
        }
    }
    Range main_cell(100, 0, RangeIndexType::MODEL);
    model.setSelection(main_cell);
    const Figures paste = run(stack, [&] { return new PasteCommand(&model, model.selection, pasted, true); });

    RangeVector column {Range(0, 3, RangeIndexType::MODEL)};
    const Figures insert = run(stack, [&] { return new InsertColsCommand(&model, column, 1, true, true); });

    std::printf("rows=%d paste_cells=%d paste_build_s=%.3f paste_redo_s=%.3f paste_undo_s=%.3f paste_redo2_s=%.3f "
                "paste_stack_mb=%.1f "
                "insert_col_build_s=%.3f insert_col_redo_s=%.3f insert_col_undo_s=%.3f insert_col_redo2_s=%.3f "
                "insert_col_stack_mb=%.1f "
                "peak_rss_mb=%.1f\n",
                rows, paste_rows * paste_cols, paste.build, paste.redo, paste.undo, paste.redo2, paste.stack_mb,
                insert.build, insert.redo, insert.undo, insert.redo2, insert.stack_mb, peakRssMb());
    return 0;
}
