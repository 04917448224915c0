#include "mainwindow.h"

#include <QtGui/QAction>

#include "command.h"
#include "tabledelegate.h"
#include "tablemodel.h"
#include "tableview.h"

void MainWindow::addContext(Context context, bool set_context)
{
    addContextGlobal(window_context, context);
    if (set_context)
        setContext();
}

void MainWindow::removeContext(Context context, bool set_context)
{
    removeContextGlobal(window_context, context);
    if (set_context)
        setContext();
}

void MainWindow::setContext()
{
}

void MainWindow::setActiveTable(TableView* table_view)
{
    Q_UNUSED(table_view);
}

void MainWindow::onTabIndexChanged(TableView* table_view)
{
    setActiveTable(table_view);
}

void MainWindow::onSideBarItemActivated(TableView* table_view)
{
    setActiveTable(table_view);
}

void MainWindow::onSelectionExpanding(AbstractTableView* view)
{
    if (auto* table_view = qobject_cast<TableView*>(view))
        lookupHighlightSelection(table_view);
}

bool MainWindow::deselectAllButTheMainCell()
{
    return true;
}

void MainWindow::onNumOpenFoldersChanged(int num_open_folders)
{
    if (num_open_folders > 0)
        addContext(Context::FOLDERS);
    else
        removeContext(Context::FOLDERS);
}
