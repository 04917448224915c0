// Loads a delimited file into a table model, then removes 100,000 scattered
// rows (every tenth row) with one RemoveRowsCommand on an undo stack, undoes
// and redoes it, and prints
//   load_s=… build_s=… redo_s=… undo_s=… redo2_s=… stack_mb=… rows=… peak_rss_mb=…
// stack_mb is the growth of the resident memory from before the command was
// built until after its first redo: the removed rows it keeps for undo, less
// what the table gave back.
// usage: undo_remove FILE

#include <sys/resource.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtGui/QUndoStack>

#include "benchmodel.h"
#include "benchutil.h"
#include "removecommands.h"
#include "tablemodel.h"

namespace {

using Bench::currentRssMb;
using Bench::peakRssMb;

double seconds(QElapsedTimer& timer)
{
    double const s = double(timer.nsecsElapsed()) / 1e9;
    timer.restart();
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TableModel model(true);
    QElapsedTimer timer;
    timer.start();
    if (!Bench::loadArgumentFile(model, argc, argv))
        return 2;
    double const load_s = seconds(timer);
    if (model.rowCountRaw() < 2) {
        std::fprintf(stderr, "could not load %s\n", argv[1]);
        return 1;
    }

    std::vector<int> rows;
    for (int r = 1; r < model.rowCountRaw() && rows.size() < 100000; r += 10)
        rows.push_back(r);
    double const rss_before = currentRssMb();
    timer.restart();
    auto* command = new RemoveRowsCommand(&model, model.selection, rows, false);
    double const build_s = seconds(timer);
    QUndoStack stack;
    stack.push(command);
    double const redo_s = seconds(timer);
    double const stack_mb = currentRssMb() - rss_before;
    timer.restart();
    stack.undo();
    double const undo_s = seconds(timer);
    stack.redo();
    double const redo2_s = seconds(timer);

    std::printf("load_s=%.2f build_s=%.2f redo_s=%.2f undo_s=%.2f redo2_s=%.2f stack_mb=%.1f rows=%d "
                "peak_rss_mb=%.0f\n",
                load_s, build_s, redo_s, undo_s, redo2_s, stack_mb, model.rowCountRaw(), peakRssMb());
    return 0;
}
