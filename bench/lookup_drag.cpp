// Times the column lookup's value step while the mouse drags over whole
// columns of a large table: each extension of the drag writes the selected
// columns into the step's editor and highlights them. Loads a make-csv file,
// poses the wizard's value step on it, then extends a selection of whole
// columns from the second column to the last, one column per extension.
// Prints one line:
//   rows=… extensions=… max_ms=… mean_ms=… with_selection_max_ms=… editor=…
// max_ms and mean_ms: the window's handling of one extension (what the
// drag's signal runs); with_selection_max_ms adds setting the selection.
// usage: lookup_drag FILE

#include <algorithm>
#include <cstdio>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "../tests/common/modeltestaccess.h"
#include "../tests/common/windowtestaccess.h"
#include "benchwindow.h"
#include "launcher.h"
#include "mainwindow.h"
#include "paneview.h"
#include "tabbar.h"
#include "tabledelegate.h"
#include "tablemodel.h"
#include "tableview.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: lookup_drag FILE\n");
        return 2;
    }
    // Never the user's own application-data folder.
    QTemporaryDir home;
    Bench::usePrivateHome(home);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Gridlark"));

    auto* view = new TableView;
    view->setModel(new TableModel(true));
    view->setItemDelegate(new TableDelegate);
    view->loadCSV(QString::fromLocal8Bit(argv[1]), false);
    TableModel* model = view->getModel();

    MainWindow window;
    view->setupContextMenus(window.commands);
    access(window).current_pane_view()->addTable(view);
    access(window).current_tab_bar()->addTable(view);
    window.setActiveTable(view);
    window.resize(1200, 800);
    window.show();
    QApplication::processEvents();

    // Steps 1 and 2 answered: the value step is open on the table.
    window.commandColumnLookup();
    emit access(window).launcher()->launcherResponseSignal(QStringLiteral("(Current file)"));
    emit access(window).launcher()->launcherResponseSignal(QStringLiteral("0"));

    int const rows = model->rowCountModel();
    int const cols = model->columnCountModel();
    access(*model).pendingAnchorCorner() = Range(0, 1, RangeIndexType::MODEL);
    qint64 slowest_ns = 0;
    qint64 slowest_with_selection_ns = 0;
    qint64 total_ns = 0;
    int extensions = 0;
    for (int last = 1; last < cols; ++last) {
        QElapsedTimer with_selection;
        with_selection.start();
        RangeVector selection;
        Range main_cell(0, 1, RangeIndexType::MODEL);
        main_cell.has_main_cell = true;
        selection.push_back(main_cell);
        for (int col = 1; col <= last; ++col)
            selection.emplace_back(col, RangeType::COLUMN, RangeIndexType::MODEL);
        model->setSelection(selection, false);
        access(*model).pendingMovingCorner() = Range(rows - 1, last, RangeIndexType::MODEL);
        QElapsedTimer one;
        one.start();
        window.onSelectionExpanding(view);
        qint64 const elapsed = one.nsecsElapsed();
        slowest_ns = std::max(slowest_ns, elapsed);
        slowest_with_selection_ns = std::max(slowest_with_selection_ns, with_selection.nsecsElapsed());
        total_ns += elapsed;
        ++extensions;
    }
    QString const editor = access(window).launcher() ? access(window).launcher()->getPromptEditor()->text() : QString();
    std::printf("rows=%d extensions=%d max_ms=%.3f mean_ms=%.3f with_selection_max_ms=%.3f editor=%s\n", rows,
                extensions, double(slowest_ns) / 1e6, extensions ? double(total_ns) / 1e6 / extensions : 0.0,
                double(slowest_with_selection_ns) / 1e6, qPrintable(editor));
    return 0;
}
