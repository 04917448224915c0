// Times opening the command launcher over a large table in a main window
// (offscreen): the palette's options are built from the registry, the
// context and the settings, and the launcher is posed in the pane. Prints
// one line:
//   rows=… options=… open_ms=… open_max_ms=… first_paint_ms=…
//   first_paint_max_ms=… list_open_ms=…
// open: one call of MainWindow::onCommandLauncher, the median and the
// slowest of 15 (after one untimed opening that pays for what is made once
// per program); first_paint: from the call to the first paint of the
// option rows; list_open: one status-bar list (the filter list), median.
// usage: command_launcher FILE (a file written by make-csv)

#include <algorithm>
#include <cstdio>
#include <vector>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include "../tests/common/windowtestaccess.h"
#include "benchmodel.h"
#include "benchutil.h"
#include "benchwindow.h"
#include "launcher.h"
#include "listwidget.h"
#include "mainwindow.h"
#include "optionlistwidget.h"
#include "paintwatch.h"
#include "tablemodel.h"
#include "tableview.h"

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

    window->onCommandLauncher();
    Bench::closeWindowLauncher(*window);

    std::vector<double> open_ms;
    std::vector<double> paint_ms;
    std::size_t options = 0;
    for (int i = 0; i < 15; ++i) {
        QElapsedTimer timer;
        timer.start();
        window->onCommandLauncher();
        open_ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        Launcher* launcher = access(*window).launcher();
        if (!launcher || !launcher->getOptionList()) {
            std::fprintf(stderr, "no launcher\n");
            return 1;
        }
        options = launcher->getOptionList()->getRows().size();
        Bench::PaintWatch watch(timer);
        launcher->getOptionList()->getListWidget()->installEventFilter(&watch);
        while (!watch.painted && timer.elapsed() < 10'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        launcher->getOptionList()->getListWidget()->removeEventFilter(&watch);
        paint_ms.push_back(watch.first_paint_ms);
        Bench::closeWindowLauncher(*window);
    }

    std::vector<double> list_ms;
    for (int i = 0; i < 15; ++i) {
        QElapsedTimer timer;
        timer.start();
        window->onFiltersOptionsPrompt();
        list_ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        Bench::closeWindowLauncher(*window);
    }

    std::printf("rows=%d options=%zu open_ms=%.2f open_max_ms=%.2f first_paint_ms=%.2f first_paint_max_ms=%.2f "
                "list_open_ms=%.2f\n",
                model->rowCountModel(), options, Bench::median(open_ms), Bench::maximum(open_ms),
                Bench::median(paint_ms), Bench::maximum(paint_ms), Bench::median(list_ms));
    delete window;
    return 0;
}
