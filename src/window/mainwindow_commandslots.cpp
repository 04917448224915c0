#include "mainwindow.h"

#include "paneview.h"
#include "tablemodel.h"
#include "tableview.h"

// Command slots: the one place where a triggered command becomes work.
//
// Every row of the command table names a slot of MainWindow; Commands
// connects each action's triggered() to the slot's form without arguments,
// by name, so a table command is declared with `QString filepath =
// QString()` and returns bool. A table command slot is written as:
//
//     bool MainWindow::commandCloseFile(QString filepath)
//     {
//         TableView* table = commandTable(filepath);
//         if (!table)
//             return false;       // no table: nothing shown, nothing changed
//         return closeFile(table); // one call: an operation, a prompt, ...
//     }
//
// and a slot whose whole work is one call on its table as
//
//     return runTableCommand(filepath, OpenEdit::COMMIT, [](TableView* table) { table->upperCase(); });
//
// commandTable finds the table (the open table of a given path, else the
// current pane's table), rewrites filepath to the table's own file path and,
// with OpenEdit::COMMIT, first ends an open cell edit as an undo step of its
// own, so that the command acts on the committed text and the two undo
// separately. Only the commands that must see the typed text commit it; the
// others leave an open editor to the operation they call. A slot that poses a
// prompt returns right after posing it: the chain works on the window's
// active table later. Slots test no context bits: the actions are enabled by
// them already.

TableView* MainWindow::commandTable(QString& filepath, OpenEdit open_edit) const
{
    TableView* table = nullptr;
    if (filepath.isEmpty())
        table = current_pane_view ? current_pane_view->activeTable() : nullptr;
    else
        table = getTableView(filepath);
    if (!table)
        return nullptr;
    filepath = filepathOfTable(table);
    if (open_edit == OpenEdit::COMMIT)
        table->stopEditing(true);
    return table;
}

bool MainWindow::runTableCommand(QString filepath, OpenEdit open_edit, std::function<void(TableView*)> const& call)
{
    TableView* table = commandTable(filepath, open_edit);
    if (!table)
        return false;
    call(table);
    return true;
}

// ---- Editing, undo and redo ----------------------------------------------------------

bool MainWindow::commandEditSelectedCell(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->editMainCellAppend(); });
}

bool MainWindow::commandUndo(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->undo(); });
}

bool MainWindow::commandRedo(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->redo(); });
}

// ---- Commands that act on the committed text of an open edit ----------------

bool MainWindow::commandStopEditing(QString filepath)
{
    // Committing the edit is the whole command.
    return commandTable(filepath, OpenEdit::COMMIT) != nullptr;
}

bool MainWindow::commandUpperCase(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::COMMIT, [](TableView* table) { table->upperCase(); });
}

bool MainWindow::commandLowerCase(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::COMMIT, [](TableView* table) { table->lowerCase(); });
}

bool MainWindow::commandTitleCase(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::COMMIT, [](TableView* table) { table->titleCase(); });
}

bool MainWindow::commandUpperCamelCase(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::COMMIT, [](TableView* table) { table->upperCamelCase(); });
}

bool MainWindow::commandLowerCamelCase(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::COMMIT, [](TableView* table) { table->lowerCamelCase(); });
}

bool MainWindow::commandUpperSnakeCase(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::COMMIT, [](TableView* table) { table->upperSnakeCase(); });
}

bool MainWindow::commandLowerSnakeCase(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::COMMIT, [](TableView* table) { table->lowerSnakeCase(); });
}

bool MainWindow::commandConvertToAcronym(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::COMMIT, [](TableView* table) { table->convertToAcronym(); });
}

bool MainWindow::commandMoveRowsUp(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::COMMIT, [](TableView* table) { table->moveRowContentsRelative(-1); });
}

bool MainWindow::commandMoveRowsDown(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::COMMIT, [](TableView* table) { table->moveRowContentsRelative(1); });
}

bool MainWindow::commandMoveColumnsLeft(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::COMMIT, [](TableView* table) { table->moveColContentsRelative(-1); });
}

bool MainWindow::commandMoveColumnsRight(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::COMMIT, [](TableView* table) { table->moveColContentsRelative(1); });
}

bool MainWindow::commandDuplicateRows(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::COMMIT, [](TableView* table) { table->duplicateRows(false, 1); });
}

bool MainWindow::commandDuplicateColumns(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::COMMIT, [](TableView* table) { table->duplicateColumns(false, 1); });
}

bool MainWindow::commandDuplicateSelectedCellContentsUp(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::COMMIT,
                           [](TableView* table) { table->duplicateCellContentsRelative(Direction::UP); });
}

bool MainWindow::commandDuplicateSelectedCellContentsDown(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::COMMIT,
                           [](TableView* table) { table->duplicateCellContentsRelative(Direction::DOWN); });
}

bool MainWindow::commandDuplicateSelectedCellContentsLeft(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::COMMIT,
                           [](TableView* table) { table->duplicateCellContentsRelative(Direction::LEFT); });
}

bool MainWindow::commandDuplicateSelectedCellContentsRight(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::COMMIT,
                           [](TableView* table) { table->duplicateCellContentsRelative(Direction::RIGHT); });
}

// The rows (columns) removed are those selected when the command came: the
// selection is copied before the edit is committed, which may move it.
bool MainWindow::commandRemoveRows(QString filepath)
{
    TableView* table = commandTable(filepath);
    if (!table || !table->getModel())
        return false;
    const RangeVector selection = table->getModel()->selection;
    table->stopEditing(true);
    table->removeRows(1, selection);
    return true;
}

bool MainWindow::commandRemoveColumns(QString filepath)
{
    TableView* table = commandTable(filepath);
    if (!table || !table->getModel())
        return false;
    const RangeVector selection = table->getModel()->selection;
    table->stopEditing(true);
    table->removeCols(1, selection);
    return true;
}
