#include "mainwindow.h"

#include <algorithm>

#include <QtCore/QFileSystemWatcher>
#include <QtGui/QUndoStack>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedLayout>

#include "appdata.h"
#include "msgbox.h"
#include "paneview.h"
#include "tablemodel.h"
#include "tableview.h"

// Closing tables and the window. A window always keeps one table: closing
// the last one leaves a new empty table in its place.

// ---- Closing one table ----------------------------------------------------------------

bool MainWindow::closeFile(TableView* table_view)
{
    if (!table_view)
        return false;
    // Text still in the cell editor or the editor pane becomes an edit of
    // the table first, so that the question below covers it.
    table_view->commitEditInProgress();

    // The tutorial's window goes with its example file, whatever the user
    // answers below.
    const QString filepath = filepathOfTable(table_view);
    if (!filepath.isEmpty() && filepath == Utilities::getTutorialFilepath())
        showTutorial(false, true);

    if (table_view->getUndoStack()->isClean())
        return closeFileNoSave(table_view);
    // Every edit already reached the file. A table without a file saves
    // nothing after an edit, so its edits exist only here: ask about those.
    bool const saved_after_each_edit =
        table_view->isSaveAfterEachEdit() && !table_view->hasAutoSaveFailed() && !filepath.isEmpty();
    if (saved_after_each_edit || table_view->isReadOnly())
        return closeFileNoSave(table_view);

    if (table_view != current_table_view)
        setActiveTable(table_view);

    switch (MsgBox::askToSaveChanges(this, settings.getTheme(), table_view->getModel()->getTableName())) {
    case MsgBox::SaveChangesAnswer::SAVE: {
        bool const saved = filepath.isEmpty() ? saveFileAs(table_view, false) : saveFile(table_view);
        if (!saved)
            return false;
        return closeFileNoSave(table_view);
    }
    case MsgBox::SaveChangesAnswer::DONT_SAVE:
        return closeFileNoSave(table_view);
    case MsgBox::SaveChangesAnswer::CANCEL:
        break;
    }
    // "&Cancel", Escape or the box closed.
    return false;
}

bool MainWindow::closeFile(QString filepath)
{
    TableView* table = getTableView(filepath);
    if (!table)
        return false;
    return closeFile(table);
}

bool MainWindow::closeFileNoSave(TableView* table)
{
    if (!table || !current_pane_view)
        return false;

    const QString filepath = filepathOfTable(table);
    if (!filepath.isEmpty() && file_watcher->files().contains(filepath))
        file_watcher->removePath(filepath);
    clearWatchedFileState(filepath);

    int const num_tables = current_pane_view->getNumTables();
    bool const is_active = table == current_table_view;

    if (num_tables < 2) {
        // The last table of the window: a new empty one takes its place.
        // (Also for a last table that is not the active one, which would
        // otherwise leave the pane empty.)
        current_pane_view->removeTable(table);
        removeTableFromSideBar(table);
        delete table;
        if (is_active) {
            current_table_view = nullptr;
            current_table_model = nullptr;
            current_table_delegate = nullptr;
        }
        commandNewFile();
        return true;
    }

    if (is_active) {
        int const index = current_pane_view->getTableIndex(table);
        current_pane_view->removeTable(table);
        removeTableFromSideBar(table);
        // The table that stood before it, or the new first table.
        int const next_index = std::min(std::max(index - 1, 0), num_tables - 2);
        auto* next_table = qobject_cast<TableView*>(current_pane_view->table_stack->widget(next_index));
        setActiveTable(next_table);
        delete table;
        return true;
    }

    current_pane_view->removeTable(table);
    removeTableFromSideBar(table);
    delete table;
    return true;
}

// ---- Closing the window ---------------------------------------------------------------

bool MainWindow::closeAllTables()
{
    // Each close makes another table active, or leaves a new empty one; the
    // count is taken before the first.
    int const num_tables = current_pane_view ? current_pane_view->getNumTables() : 0;
    for (int i = 0; i < num_tables; ++i) {
        if (!closeFile(current_table_view))
            return false;
    }
    return true;
}

bool MainWindow::close()
{
    if (!closeAllTables())
        return false;
    // The close event runs the loop again; it finds only the new empty table.
    return QMainWindow::close();
}
