// Times the window's context apply, which walks every command's action on
// each change, and the switch between two tables, which batches its bit
// changes into one apply. Prints one line:
//   commands=… set_context_us=… set_context_max_us=… set_active_table_us=…
// set_context: after a warm-up, the mean of 2,000 applies that toggle a bit (so every action
// that depends on it flips), and the slowest of them. set_active_table: the
// mean of 500 switches between two filled tables, offscreen.
// usage: window_context

#include <algorithm>
#include <cstdio>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include "benchwindow.h"
#include "mainwindow.h"
#include "paneview.h"
#include "tabbar.h"
#include "tabledelegate.h"
#include "tablemodel.h"
#include "tableview.h"

namespace {

TableView* addTable(MainWindow& window)
{
    auto* model = new TableModel(true);
    for (int row = 0; row < 50; ++row) {
        for (int col = 0; col < 10; ++col)
            model->tableData.setValueRaw(row, col, QStringLiteral("r%1c%2").arg(row).arg(col), false);
    }
    model->enforceTableSize();
    return Bench::addTableToWindow(window, model);
}

} // namespace

int main(int argc, char** argv)
{
    // Never the user's own application-data folder.
    QTemporaryDir home;
    Bench::usePrivateHome(home);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Gridlark"));

    MainWindow window;
    TableView* first = addTable(window);
    TableView* second = addTable(window);
    window.setActiveTable(first);

    // The first applies create lazily built state of the actions and styles.
    for (int i = 0; i < 10; ++i)
        window.addContext(i % 2 == 0 ? Context::MULTI_SELECTION : Context::FOLDERS);
    window.removeContext(Context::FOLDERS);

    constexpr int applies = 2000;
    qint64 slowest_ns = 0;
    QElapsedTimer total;
    total.start();
    for (int i = 0; i < applies; ++i) {
        QElapsedTimer one;
        one.start();
        if (i % 2 == 0)
            window.addContext(Context::MULTI_SELECTION);
        else
            window.removeContext(Context::MULTI_SELECTION);
        slowest_ns = std::max(slowest_ns, one.nsecsElapsed());
    }
    double const set_context_us = double(total.nsecsElapsed()) / 1e3 / applies;

    constexpr int switches = 500;
    total.restart();
    for (int i = 0; i < switches; ++i)
        window.setActiveTable(i % 2 == 0 ? second : first);
    double const switch_us = double(total.nsecsElapsed()) / 1e3 / switches;

    std::printf("commands=%zu set_context_us=%.1f set_context_max_us=%.1f set_active_table_us=%.1f\n",
                window.commands.command_list.size(), set_context_us, double(slowest_ns) / 1e3, switch_us);
    return 0;
}
