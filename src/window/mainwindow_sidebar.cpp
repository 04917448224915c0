#include "mainwindow.h"

#include "sidebar.h"

// ---- The side bar's lists ----
// The side bar keeps its rows in step with the tables and folders the window
// hands it; it emits nothing while it does.

void MainWindow::addTableToSideBar(TableView* table_view)
{
    side_bar->addTable(table_view);
}

void MainWindow::removeTableFromSideBar(TableView* table)
{
    side_bar->removeTable(table);
}

void MainWindow::renameTableInSideBar(TableView* table)
{
    side_bar->renameTable(table);
}

bool MainWindow::openFolderInSideBar(QString folderpath)
{
    return side_bar->openFolder(folderpath, -1, FolderFileInfo());
}
