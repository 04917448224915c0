#pragma once

#include <cstdio>

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

#include "../tests/common/windowtestaccess.h"
#include "benchmodel.h"
#include "mainwindow.h"
#include "paneview.h"
#include "tabbar.h"
#include "tabledelegate.h"
#include "tablemodel.h"
#include "tableview.h"

// For the benchmarks of the main window: a private home for its
// preference files and a table placed in a window as opening a file places it.
namespace Bench {

// Points HOME and the data and configuration folders into `home`, so that a
// benchmark never reads or writes the user's own files, and selects the
// offscreen platform unless one is set. Call before the application exists.
inline void usePrivateHome(QTemporaryDir const& home)
{
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// A view of the model, with the table delegate and context menus, made the
// window's active table; the window owns it.
inline TableView* addTableToWindow(MainWindow& window, TableModel* model)
{
    auto* view = new TableView;
    view->setModel(model);
    view->setItemDelegate(new TableDelegate);
    view->setupContextMenus(window.commands);
    access(window).current_pane_view()->addTable(view);
    access(window).current_tab_bar()->addTable(view);
    window.setActiveTable(view);
    return view;
}

// Closes the window's launcher and lets the pane delete it, so that the next
// launcher starts from nothing.
inline void closeWindowLauncher(MainWindow& window)
{
    window.closeLauncher();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A shown 1280 × 800 window whose active table holds the standard benchmark
// file named on the command line, loaded on this thread; null, after the
// usage line, when none is named.
inline MainWindow* windowWithArgumentFile(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return nullptr;
    }
    auto* window = new MainWindow;
    window->resize(1280, 800);
    auto* model = new TableModel(false);
    loadStandardCsv(*model, QString::fromLocal8Bit(argv[1]));
    addTableToWindow(*window, model);
    window->show();
    QCoreApplication::processEvents();
    return window;
}

} // namespace Bench
