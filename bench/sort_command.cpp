// Loads a delimited file into a table model (not timed), then sorts its rows
// with a SortCommand on an undo stack, as the sort commands of the program
// do, and prints one line of figures:
//   rows=… order_s=… progress_reports=… gui_ticks=… redo_s=… undo_s=… redo_again_s=…
//   cancel_s=… cancelled=… peak_rss_mb=…
// order_s is the building of the command: its order is computed by the
// storage's sort worker (the table is large) while the GUI thread waits in
// an event loop, where a 10 ms timer keeps ticking (gui_ticks) and the
// progress reports arrive. The key is the amounts of column 5. cancel_s is a
// second sort, descending, cancelled 50 ms after it starts: the time until
// the constructor returns with nothing to push.
// usage: sort_command FILE   (a make-csv file)

#include <cstdio>
#include <memory>

#include <QtCore/QElapsedTimer>
#include <QtCore/QMutex>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QUndoStack>

#include "benchmodel.h"
#include "benchutil.h"
#include "sortcommand.h"
#include "tablemodel.h"

using Bench::secondsSince;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TableModel model(true);
    if (!Bench::loadArgumentFile(model, argc, argv))
        return 2;
    auto flag = std::make_shared<bool>(false);
    auto mutex = std::make_shared<QMutex>();
    model.setCancelPointers(flag, mutex);
    // Hidden rows for the sort to carry.
    std::vector<int> hidden;
    for (int row = 1; row < model.rowCountRaw(); row += 100)
        hidden.push_back(row);
    model.setAndApplyHiddenRowsList(hidden);
    Range key(1, 5, RangeIndexType::MODEL);
    model.setSelection(key);

    int progress_reports = 0;
    QObject::connect(&model, &TableModel::updateProgressSignal, [&] { ++progress_reports; });
    int gui_ticks = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++gui_ticks; });
    ticker.start();

    QElapsedTimer timer;
    timer.start();
    auto* command = new SortCommand(&model, model.selection, true, Axis::VERTICAL, SortType::ASCENDING);
    double const order_s = secondsSince(timer);
    ticker.stop();
    int const ticks = gui_ticks;
    int const reports = progress_reports;
    if (!command->pushFlag) {
        std::fprintf(stderr, "the sort was not computed\n");
        return 1;
    }

    QUndoStack stack;
    timer.start();
    stack.push(command);
    double const redo_s = secondsSince(timer);
    timer.start();
    stack.undo();
    double const undo_s = secondsSince(timer);
    timer.start();
    stack.redo();
    double const redo_again_s = secondsSince(timer);

    // A second sort, descending, cancelled 50 ms after it starts.
    QTimer::singleShot(50, [&] {
        QMutexLocker lock(mutex.get());
        *flag = true;
    });
    timer.start();
    auto* cancelled_command = new SortCommand(&model, model.selection, true, Axis::VERTICAL, SortType::DESCENDING);
    double const cancel_s = secondsSince(timer);
    bool const cancelled = !cancelled_command->pushFlag;
    delete cancelled_command;

    std::printf("rows=%d order_s=%.3f progress_reports=%d gui_ticks=%d redo_s=%.3f undo_s=%.3f redo_again_s=%.3f "
                "cancel_s=%.3f cancelled=%d peak_rss_mb=%.0f\n",
                model.rowCountRaw(), order_s, reports, ticks, redo_s, undo_s, redo_again_s, cancel_s, cancelled ? 1 : 0,
                Bench::peakRssMb());
    return 0;
}
