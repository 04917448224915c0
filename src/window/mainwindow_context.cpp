#include "mainwindow.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QAction>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>

#include "command.h"
#include "filemetadatawidget.h"
#include "paneview.h"
#include "sidebar.h"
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
    if (current_pane_view)
        current_pane_view->setContext(window_context);
    for (Command const& command : commands.command_list)
        command.action->setEnabled(command.matchesContext(window_context));
    // In memory only: the pane's visibility is not a user preference change.
    settings.setValue(SettingType::SHOW_EDITOR_PANE, (window_context & Context::EDITOR_PANE) != Context::NONE);
    if (file_metadata_widget)
        file_metadata_widget->setContext(window_context);
    // A change of the selection changes the context too, before it tells of
    // itself: its sum is asked for once.
    if (!current_table_view || !mode_label)
        return;
    updateFileLabels();
    updateStatsLabelOfSelection();
}

void MainWindow::setActiveTable(TableView* table_view)
{
    if (!table_view)
        return;

    if (current_table_view) {
        // The stack shows the previous table's analysis window; its page is
        // shown again for the new table.
        if (file_analysis_stack && file_analysis_stack->currentWidget()) {
            if (auto* tabs = file_analysis_stack->currentWidget()->findChild<QTabWidget*>())
                analysis_tab_index = tabs->currentIndex();
        }
        if ((window_context & Context::CELL_EDITING) != Context::NONE)
            current_table_view->stopEditing(true);
    }

    // The copy as it stood when the table was last active: the pane's switch
    // below would overwrite it.
    const Context table_copy = table_view->getContext();
    if (current_pane_view) {
        // The pane reports TABLE for the table it shows; the steps below work
        // that out themselves, and the context is applied once, at the end.
        const QSignalBlocker blocker(current_pane_view);
        current_pane_view->setActiveTable(table_view);
    }

    current_table_view = table_view;
    current_table_model = table_view->getModel();
    current_table_delegate = qobject_cast<TableDelegate*>(table_view->itemDelegate());

    // The window keeps its own bits and takes the table's from its copy.
    window_context = (window_context & global_context_mask) | (table_copy & table_context_mask);
    bool const loading = table_view->isLoading();
    if (!loading)
        addContext(Context::TABLE, false);
    bool const has_file = current_table_model && !current_table_model->tableData.getFilepath().isEmpty();
    if (has_file && !loading)
        addContext(Context::FILE_BACKED, false);
    else
        removeContext(Context::FILE_BACKED, false);
    if (table_view->isReadOnly())
        addContext(Context::READ_ONLY, false);
    else
        removeContext(Context::READ_ONLY, false);
    setContext();

    side_bar->selectItem(table_view);
    table_view->setFocus(Qt::OtherFocusReason);
    closeFindReplace();
    updateWindowTitle();
    // The pane's relays of the new table's size, selection and main cell
    // were silenced with the pane above: take them from the table itself.
    refreshTableLabels(table_view);
    updateStatusBar();

    if (file_metadata_widget && current_pane_view && current_pane_view->activeTable()) {
        file_metadata_widget->table_model = current_pane_view->activeTable()->getModel();
        file_metadata_widget->populateWithData();
    }
    if (file_analysis_stack)
        setCurrentFileAnalysisWindow();
    bumpUpFileInRecentFilepaths(current_table_model ? current_table_model->tableData.getFilepath() : QString());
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
    if (current_table_view)
        current_table_view->deselectAllButTheMainCell();
    removeContext(Context::MULTI_SELECTION);
    return true;
}

void MainWindow::onNumOpenFoldersChanged(int num_open_folders)
{
    if (num_open_folders > 0)
        addContext(Context::FOLDERS);
    else
        removeContext(Context::FOLDERS);
}
