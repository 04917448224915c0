// The file-analysis container: a tool window that shows, one at a time, the
// analysis window of each table that has one, following the active table.

#include "mainwindow.h"

#include <QtWidgets/QStackedWidget>

#include "fileanalysiswindow.h"
#include "paneview.h"
#include "tableanalysis.h"
#include "tableview.h"

void MainWindow::openFileAnalysisWindow()
{
    // A hook replaces the whole opening: no container is made here, and the option values below
    // are not handed over.
    if (analysis_window_hooks.open_window) {
        analysis_window_hooks.open_window();
        return;
    }
    // Made at the first opening and reused until it is closed; onFileAnalysisWindowClosed resets
    // the pointer, so the next opening builds a new one.
    if (!file_analysis_stack) {
        file_analysis_stack = new QStackedWidget(this);
        // Without this attribute closing would only hide the container, destroyed would not be
        // emitted, and the tables would keep their analysis windows.
        file_analysis_stack->setAttribute(Qt::WA_DeleteOnClose);
        file_analysis_stack->setWindowFlags(Qt::Tool);
        file_analysis_stack->resize(800, 600);
        // Uses the size set just above: a main window at x 100 and 1400 wide gives 100 + (1400 -
        // 800) / 2 = 400.
        file_analysis_stack->move(mainWinX() + (width() - file_analysis_stack->width()) / 2,
                                  mainWinY() + (height() - file_analysis_stack->height()) / 2);
        connect(file_analysis_stack, &QObject::destroyed, this, &MainWindow::onFileAnalysisWindowClosed);
    }
    // The page is chosen before show, so the container appears with the current table's analysis.
    setCurrentFileAnalysisWindow();
    file_analysis_stack->show();
    file_analysis_stack->activateWindow();
    file_analysis_stack->raise();

    TableView* table = current_pane_view ? current_pane_view->activeTable() : nullptr;
    if (FileAnalysisWindow* window = TableAnalysis::fileAnalysisWindowOf(table)) {
        // setCurrentAnalysisWindowOption reaches only the current table's window, so another
        // table's window can hold older values. Handing over all three at each opening brings it
        // up to date. The last argument is the refresh switch, off here.
        window->setUseThousandsSeparators(use_thousands_separators, false, false);
        window->setHideColsWithNoData(hide_cols_with_no_data, false, false);
        window->setExcludeEmptyCells(exclude_empty_cells, false, false);
    }
}

void MainWindow::setCurrentFileAnalysisWindow()
{
    // With no container open, switching tables must not create an analysis window.
    if (!file_analysis_stack)
        return;
    TableView* table = current_pane_view ? current_pane_view->activeTable() : nullptr;
    FileAnalysisWindow* window = TableAnalysis::openFileAnalysisWindow(table);
    if (!window)
        return;
    // indexOf gives -1 for a widget that is not yet a page, so each window is added once. Adding
    // it makes the container its parent, which deletes it on closing.
    if (file_analysis_stack->indexOf(window) < 0)
        file_analysis_stack->addWidget(window);
    file_analysis_stack->setCurrentWidget(window);
    // The tab index belongs to the main window, not to the table, so a switch of tables keeps the
    // same kind of analysis in view.
    window->openTab(FileAnalysisWindow::TabType(analysis_tab_index));
    file_analysis_stack->setWindowTitle(QStringLiteral("File Analysis - %1").arg(table->getModel()->getTableName()));
    file_analysis_stack->resize(1125, 650);
}

void MainWindow::onFileAnalysisWindowClosed()
{
    // The container is already being destroyed here. The pointer is cleared so that the null tests
    // in the other methods do not let a dead object through.
    file_analysis_stack = nullptr;
    for (TableView* table : getAllTableViews()) {
        // The pointer is guarded: a window the container has deleted
        // already reads as null.
        delete table->getFileAnalysisWindow();
        // With no window recorded, the table's next analysis counts as its first again in
        // runAnalysis.
        table->setFileAnalysisWindow(nullptr);
    }
}

void MainWindow::updateFileAnalysisWindow(TableView* table)
{
    if (table)
        table->updateFileAnalysisWindow();
}

void MainWindow::setCurrentAnalysisWindowOption(AnalysisOption option, bool value, bool refresh)
{
    TableView* table = current_pane_view ? current_pane_view->activeTable() : nullptr;
    FileAnalysisWindow* window = TableAnalysis::fileAnalysisWindowOf(table);
    // A table without an analysis window is skipped; openFileAnalysisWindow hands over the main
    // window's stored options later.
    if (!window)
        return;
    switch (option) {
    case AnalysisOption::USE_THOUSANDS_SEPARATORS:
        window->setUseThousandsSeparators(value, false, refresh);
        break;
    case AnalysisOption::HIDE_COLS_WITH_NO_DATA:
        window->setHideColsWithNoData(value, false, refresh);
        break;
    case AnalysisOption::EXCLUDE_EMPTY_CELLS:
        window->setExcludeEmptyCells(value, false, refresh);
        break;
    }
}
