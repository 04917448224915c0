#include "mainwindow.h"

#include <QtWidgets/QLabel>

#include "tableview.h"

// The status bar's description of the active table. The mode label is
// filled here; the other labels stay empty until they are built.

void MainWindow::updateStatusBar()
{
    if (!current_table_view || !mode_label)
        return;
    // A table opened read-only, by choice or because its file cannot be
    // written, drops what is typed into it: the label says why.
    mode_label->setText(current_table_view->isReadOnly() ? QStringLiteral("Read-Only") : QStringLiteral("Editable"));
    mode_label->adjustSize();
}
