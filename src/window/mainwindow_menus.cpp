#include "mainwindow.h"

#include <QtWidgets/QMenuBar>

void MainWindow::setupMenus()
{
}
