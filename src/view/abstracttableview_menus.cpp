// The cell context menu of a grid. Its entries are the main window's own
// actions (shared through the copied command table), so a chosen entry runs
// the window's command and shows disabled where the window disabled it.

#include "abstracttableview.h"

#include <iterator>

#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtWidgets/QMenu>

#include "headerview.h"
#include "tablemodel.h"

namespace {

using Entry = Command Commands::*;

// A null entry is a separator.
constexpr Entry single_cell_entries[] = {
    &Commands::editSelectedCell,
    &Commands::appendCellContents,
    &Commands::clearCellContents,
    nullptr,
    &Commands::cutCells,
    &Commands::copyCells,
    &Commands::copyCellsToMarkdown,
    &Commands::copyCellsToHtml,
    &Commands::pasteCells,
    &Commands::pasteCellsSpecial,
    nullptr,
    &Commands::insertRowsBefore,
    &Commands::insertColumnsBefore,
    &Commands::removeRows,
    &Commands::removeColumns,
    nullptr,
    &Commands::filterSelectedColumn,
    &Commands::filterSelectedColumnsWithSelectedCellContents,
    &Commands::removeAllFilters,
    nullptr,
    &Commands::hideSelectedRows,
    &Commands::hideSelectedColumns,
    &Commands::showAllHiddenRows,
    &Commands::showAllHiddenColumns,
};

constexpr Entry multi_cell_entries[] = {
    &Commands::clearCellContents,
    &Commands::copyMainCellContentsToAllSelectedCells,
    nullptr,
    &Commands::cutCells,
    &Commands::copyCells,
    &Commands::copyCellsToMarkdown,
    &Commands::copyCellsToHtml,
    &Commands::pasteCells,
    &Commands::pasteCellsSpecial,
    nullptr,
    &Commands::moveCellContentsTo,
    &Commands::insertRowsBefore,
    &Commands::insertColumnsBefore,
    &Commands::removeRows,
    &Commands::removeColumns,
    nullptr,
    &Commands::filterSelectedColumnsWithSelectedCellContents,
    &Commands::removeAllFilters,
};

constexpr Entry header_entries[] = {
    nullptr,
    &Commands::setHeadersToSelectedCell,
    &Commands::setHeaderRowsToSelectedRow,
    &Commands::setHeaderColumnsToSelectedColumn,
    &Commands::removeAllHeaders,
    &Commands::removeHeaderRows,
    &Commands::removeHeaderColumns,
    nullptr,
    &Commands::followSelectedHyperlinks,
};

} // namespace

std::vector<Command Commands::*> AbstractTableView::cellContextMenuEntries(bool multi_selection)
{
    std::vector<Entry> entries;
    if (multi_selection)
        entries.assign(std::begin(multi_cell_entries), std::end(multi_cell_entries));
    else
        entries.assign(std::begin(single_cell_entries), std::end(single_cell_entries));
    entries.insert(entries.end(), std::begin(header_entries), std::end(header_entries));
    return entries;
}

void AbstractTableView::setupContextMenus(Commands const& new_commands)
{
    setupContextMenus(std::make_shared<const Commands>(new_commands));
}

void AbstractTableView::setupContextMenus(std::shared_ptr<const Commands> const& shared_commands)
{
    setContextMenuPolicy(Qt::CustomContextMenu);
    commands = shared_commands;
    // Connected once: the main window calls this once per grid, and a second
    // call must not open two menus per click.
    connect(this, SIGNAL(customContextMenuRequested(QPoint const&)), this, SLOT(onCustomContextMenu(QPoint const&)),
            Qt::UniqueConnection);
    horizontal_header->setupContextMenus(shared_commands);
    vertical_header->setupContextMenus(shared_commands);
}

std::unique_ptr<QMenu> AbstractTableView::prepareCellContextMenu(QPoint const& pos)
{
    const QModelIndex index = indexAt(pos);
    TableModel* table_model = tableModel();
    if (!index.isValid() || !table_model)
        return nullptr;

    // The window still reports an edit that no longer exists (its editor went
    // away without closing through the view): forget it, or the menu's
    // commands would stay disabled as if editing.
    if (table_type == TableType::MAIN && (context & Context::CELL_EDITING) != Context::NONE
        && (!edit_in_progress || ((context & Context::EDITOR_PANE) == Context::NONE && !cell_editor))) {
        edit_main_cell = Range();
        edit_in_progress = false;
        edited_cells.clear();
        emit removeContextSignal(Context::CELL_EDITING);
    }

    auto menu = std::make_unique<QMenu>(this);
    Range cell(index.row(), index.column(), RangeIndexType::MODEL);
    if (!table_model->selection.containsRange(cell)) {
        table_model->setSelection(cell);
        refreshView();
    }
    // The selection change above reaches this grid's context through the
    // window before the list is chosen.
    bool const multi_selection = (context & Context::MULTI_SELECTION) != Context::NONE;
    for (Entry entry : cellContextMenuEntries(multi_selection)) {
        if (!entry)
            menu->addSeparator();
        else if (QAction* action = commands ? ((*commands).*entry).action : nullptr)
            menu->addAction(action);
    }
    return menu;
}

void AbstractTableView::onCustomContextMenu(QPoint const& pos)
{
    // A chosen command runs inside exec and may close the table, and the
    // grid's menu with it.
    QPointer<QMenu> menu = prepareCellContextMenu(pos).release();
    if (!menu)
        return;
    menu->exec(viewport()->mapToGlobal(pos));
    delete menu.data();
}
