// Command slots that move the main cell and the selection, grow or shrink the
// selection by keyboard steps, select whole lines, duplicates or the inverse,
// and scroll without touching the selection. Each follows the pattern of
// mainwindow_commandslots.cpp; none ends an open cell edit itself.

#include "mainwindow.h"

#include "tablemodel.h"
#include "tableview.h"

namespace {

// The wheel's steps; a full-screen scroll uses 90 % of the viewport instead.
constexpr int kScrollStepRows = 75;
constexpr int kScrollStepCols = 250;

// The selection edge in a direction. Whole columns (rows) and whole-table
// ranges do not push the bottom (right) edge to the table's end.
int selectionEdge(TableModel* model, Direction direction)
{
    switch (direction) {
    case Direction::UP:
        return model->findTopOccupiedRow();
    case Direction::DOWN:
        return model->findBottomOccupiedRow(true);
    case Direction::LEFT:
        return model->findLeftmostOccupiedCol();
    case Direction::RIGHT:
        return model->findRightmostOccupiedCol(true);
    }
    // Reached for a value that is none of the four directions; it gives the function a result on
    // every path.
    return 0;
}

// Lets selectStep find the edge that moved when a step shrank the selection: a step down that
// shrinks it pulls in the top edge, so UP is the edge to show.
Direction oppositeDirection(Direction direction)
{
    switch (direction) {
    case Direction::UP:
        return Direction::DOWN;
    case Direction::DOWN:
        return Direction::UP;
    case Direction::LEFT:
        return Direction::RIGHT;
    case Direction::RIGHT:
        return Direction::LEFT;
    }
    return direction;
}

bool isVertical(Direction direction)
{
    return direction == Direction::UP || direction == Direction::DOWN;
}

} // namespace

// ---- Selection steps --------------------------------------------------------------------
// Up and left test the table's edge after the step, so that a step which
// undoes the opposite one still shrinks the selection at row (column) 0;
// down and right test before it, against the last displayed line.

bool MainWindow::selectStep(QString filepath, Direction direction, bool by_block)
{
    // The table is looked up here rather than through runTableCommand, because the answer depends
    // on the step: false stands for no table, a refused step or an edge already reached, true for
    // a step after which the selection's edge was shown.
    TableView* table = commandTable(filepath);
    if (!table || !table->getModel())
        return false;
    TableModel* model = table->getModel();
    bool const vertical = isVertical(direction);
    // Taken from the main cell before the step and along its axis: the row counts for up and down,
    // the column for left and right. The model gets it in all four directions.
    bool const at_start = vertical ? model->mainCell.row == 0 : model->mainCell.col == 0;
    // A step that would make more ranges than fit is refused with the
    // memory message, the selection as it was.
    auto step = [&](bool* shrank) {
        // The answer of runUnlessOutOfMemory is the answer of step, so the code after it must stop
        // on false; scrolling after a refused step would suggest a change that did not happen.
        return table->runUnlessOutOfMemory(QStringLiteral("select these cells"), [&] {
            if (vertical)
                model->selectUpOrDown(direction, at_start, by_block, shrank);
            else
                model->selectLeftOrRight(direction, at_start, by_block, shrank);
        });
    };
    // The line is a row or a column depending on the axis. The refresh follows the scroll, so that
    // the changed selection is drawn also when the edge was already in view and nothing had to
    // scroll.
    auto show = [&](int line) {
        if (vertical)
            table->scrollToRow(line, true, true);
        else
            table->scrollToCol(line, true, true);
        table->refreshView();
    };

    // A block step has no edge test and asks for no shrink report, hence the nullptr. It shows the
    // edge in the direction of the step and returns true even when the selection had already
    // reached the end of the table.
    if (by_block) {
        if (!step(nullptr))
            return false;
        show(selectionEdge(model, direction));
        return true;
    }

    bool shrank = false;
    if (direction == Direction::DOWN || direction == Direction::RIGHT) {
        // rowCount and columnCount count the displayed lines, so buffer lines after the data can
        // be selected too. With 100 displayed rows last_shown is 99; with none it is -1.
        int const last_shown = (vertical ? model->rowCount() : model->columnCount()) - 1;
        if (selectionEdge(model, direction) >= last_shown)
            return false;
        if (!step(&shrank))
            return false;
    } else {
        // Must be read before the step, which can change the edge.
        int const edge_before = selectionEdge(model, direction);
        if (!step(&shrank))
            return false;
        // With the main cell in row 0 and rows 0 to 3 selected, a step up leaves rows 0 to 2:
        // edge_before is 0 but shrank is true, so the method goes on and shows row 2. With row 0
        // alone selected nothing shrinks, and it returns false without scrolling.
        if (edge_before <= 0 && !shrank)
            return false;
    }
    // A shrinking step shows the edge that moved back, a growing one the
    // edge that moved out.
    show(selectionEdge(model, shrank ? oppositeDirection(direction) : direction));
    return true;
}

bool MainWindow::commandSelectUp(QString filepath)
{
    return selectStep(filepath, Direction::UP, false);
}

bool MainWindow::commandSelectDown(QString filepath)
{
    return selectStep(filepath, Direction::DOWN, false);
}

bool MainWindow::commandSelectLeft(QString filepath)
{
    return selectStep(filepath, Direction::LEFT, false);
}

bool MainWindow::commandSelectRight(QString filepath)
{
    return selectStep(filepath, Direction::RIGHT, false);
}

bool MainWindow::commandSelectUpByABlock(QString filepath)
{
    // True takes the block branch of selectStep, so the four block slots return false for a
    // missing table or a refused step, but not for an edge already reached.
    return selectStep(filepath, Direction::UP, true);
}

bool MainWindow::commandSelectDownByABlock(QString filepath)
{
    return selectStep(filepath, Direction::DOWN, true);
}

bool MainWindow::commandSelectLeftByABlock(QString filepath)
{
    return selectStep(filepath, Direction::LEFT, true);
}

bool MainWindow::commandSelectRightByABlock(QString filepath)
{
    return selectStep(filepath, Direction::RIGHT, true);
}

// ---- Moving the main cell and the selection ---------------------------------------------

bool MainWindow::commandMoveSelectionUp(QString filepath)
{
    // The arguments are a row offset and then a column offset: -1, 0 goes one row up, and 0, 1
    // goes one column right.
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->moveSelectionRelative(-1, 0); });
}

bool MainWindow::commandMoveSelectionDown(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->moveSelectionRelative(1, 0); });
}

bool MainWindow::commandMoveSelectionLeft(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->moveSelectionRelative(0, -1); });
}

bool MainWindow::commandMoveSelectionRight(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->moveSelectionRelative(0, 1); });
}

// A read-only table has no blocks of filled cells worth stopping at going up
// or down: the move goes to the first or last displayed row.
bool MainWindow::moveSelectionByBlock(QString filepath, Direction direction)
{
    // The lambda captures this for window_context, which is state of the window and not of the
    // table passed in, so the read-only test follows the window's context.
    return runTableCommand(filepath, OpenEdit::KEEP, [this, direction](TableView* table) {
        // Context values are combined as bit flags, so the READ_ONLY bit is singled out and
        // compared with NONE; a plain equality would fail as soon as another flag, such as
        // FILE_BACKED, is set as well. Left and right fail the first test and move by blocks in a
        // read-only table too.
        if (isVertical(direction) && (window_context & Context::READ_ONLY) != Context::NONE)
            table->moveSelectionToEndOfTable(direction);
        else
            table->moveSelectionByBlock(direction);
        table->scrollToMainCell(true, false);
    });
}

bool MainWindow::commandMoveSelectionUpByABlock(QString filepath)
{
    return moveSelectionByBlock(filepath, Direction::UP);
}

bool MainWindow::commandMoveSelectionDownByABlock(QString filepath)
{
    return moveSelectionByBlock(filepath, Direction::DOWN);
}

bool MainWindow::commandMoveSelectionLeftByABlock(QString filepath)
{
    return moveSelectionByBlock(filepath, Direction::LEFT);
}

bool MainWindow::commandMoveSelectionRightByABlock(QString filepath)
{
    return moveSelectionByBlock(filepath, Direction::RIGHT);
}

// ---- Going to a place -----------------------------------------------------------------

bool MainWindow::commandGoUpOneScreen(QString filepath)
{
    // This moves the selection by a screen, whereas commandScrollUpOneScreen moves the view alone
    // and leaves the selection where it is.
    return runTableCommand(filepath, OpenEdit::KEEP,
                           [](TableView* table) { table->moveSelectionOneScreen(Direction::UP); });
}

bool MainWindow::commandGoDownOneScreen(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP,
                           [](TableView* table) { table->moveSelectionOneScreen(Direction::DOWN); });
}

bool MainWindow::commandGoLeftOneScreen(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP,
                           [](TableView* table) { table->moveSelectionOneScreen(Direction::LEFT); });
}

bool MainWindow::commandGoRightOneScreen(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP,
                           [](TableView* table) { table->moveSelectionOneScreen(Direction::RIGHT); });
}

bool MainWindow::commandGoToTop(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->goToTop(); });
}

bool MainWindow::commandGoToBottom(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->goToBottom(); });
}

bool MainWindow::commandGoToFarLeft(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->goToFarLeft(); });
}

bool MainWindow::commandGoToFarRight(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->goToFarRight(); });
}

bool MainWindow::commandGoToCell(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) { onGoToCellPrompt(); });
}

// ---- Scrolling only -------------------------------------------------------------------
// The last model line, not the buffer lines after it; a table without model
// rows (columns) asks for line -1, which the view takes as the start.

bool MainWindow::commandScrollToTop(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->scrollToRow(0, true, false); });
}

bool MainWindow::commandScrollToBottom(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) {
        // The last index is one less than the count: 10 model rows scroll to row 9, even if
        // displayed buffer rows follow it.
        table->scrollToRow(table->getModel()->rowCountModel() - 1, true, false);
    });
}

bool MainWindow::commandScrollToFarLeft(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->scrollToCol(0, true, false); });
}

bool MainWindow::commandScrollToFarRight(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) {
        table->scrollToCol(table->getModel()->columnCountModel() - 1, true, false);
    });
}

bool MainWindow::scrollOneScreen(QString filepath, Direction direction)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [direction](TableView* table) {
        // Both step sizes are passed whatever the direction, and scroll picks by its axis. True
        // asks for the full-screen scroll, whose distance comes from the viewport and not from
        // these two numbers.
        table->scroll(direction, true, kScrollStepRows, kScrollStepCols);
    });
}

bool MainWindow::commandScrollUpOneScreen(QString filepath)
{
    return scrollOneScreen(filepath, Direction::UP);
}

bool MainWindow::commandScrollDownOneScreen(QString filepath)
{
    return scrollOneScreen(filepath, Direction::DOWN);
}

bool MainWindow::commandScrollLeftOneScreen(QString filepath)
{
    return scrollOneScreen(filepath, Direction::LEFT);
}

bool MainWindow::commandScrollRightOneScreen(QString filepath)
{
    return scrollOneScreen(filepath, Direction::RIGHT);
}

// ---- Selecting whole lines, edges, duplicates and the inverse ---------------------------

bool MainWindow::commandSelectEntireRows(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->selectEntireRows(); });
}

bool MainWindow::commandSelectEntireColumns(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->selectEntireCols(); });
}

bool MainWindow::commandSelectEntireRowsHeaderExcluded(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->selectEntireRowsHeaderExcluded(); });
}

bool MainWindow::commandSelectEntireColumnsHeaderExcluded(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->selectEntireColsHeaderExcluded(); });
}

bool MainWindow::commandSelectEntireTable(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->selectEntireTable(); });
}

bool MainWindow::commandSelectUpToTopOfColumnHeaderExcluded(QString filepath)
{
    // The upward and leftward slots leave the headers out; the downward and rightward ones need no
    // such variant, since header rows and columns lie at the start of the table.
    return runTableCommand(filepath, OpenEdit::KEEP,
                           [](TableView* table) { table->selectUpToTopOfColumnHeaderExcluded(); });
}

bool MainWindow::commandSelectDownToBottomOfColumn(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->selectDownToBottomOfColumn(); });
}

bool MainWindow::commandSelectLeftToStartOfRowHeaderExcluded(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP,
                           [](TableView* table) { table->selectLeftToStartOfRowHeaderExcluded(); });
}

bool MainWindow::commandSelectRightToEndOfRow(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->selectRightToEndOfRow(); });
}

bool MainWindow::commandInvertSelectionByRowsHeaderExcluded(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) {
        // True inverts by rows, false in the next slot by columns. The view is redrawn when
        // invertSelection answers true, but the answer goes no further: the lambda returns
        // nothing, so the slot's bool does not show that an inversion was refused.
        if (table->invertSelection(true))
            table->refreshView();
    });
}

bool MainWindow::commandInvertSelectionByColumnsHeaderExcluded(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) {
        if (table->invertSelection(false))
            table->refreshView();
    });
}

bool MainWindow::commandSelectDuplicateRows(QString filepath)
{
    // The flag works as in removeDuplicateRows: false compares rows across all columns, true in
    // the next slot looks at the selected columns alone.
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->selectDuplicateRows(false); });
}

bool MainWindow::commandSelectDuplicateRowsBasedOnSelectedColumnsOnly(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->selectDuplicateRows(true); });
}

bool MainWindow::commandSelectDuplicateColumns(QString filepath)
{
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->selectDuplicateCols(false); });
}

bool MainWindow::commandSelectDuplicateColumnsBasedOnSelectedRowsOnly(QString filepath)
{
    // With true the selected rows decide, so two columns that differ in other rows still count as
    // duplicates; with false they would not.
    return runTableCommand(filepath, OpenEdit::KEEP, [](TableView* table) { table->selectDuplicateCols(true); });
}

bool MainWindow::commandSelectFromMainCellTo(QString filepath)
{
    // The main cell is the fixed end of the new selection and the prompt supplies the other. A
    // dismissed prompt does not show in the returned bool.
    return runTableCommand(filepath, OpenEdit::KEEP, [this](TableView*) { onSelectFromMainCellToPrompt(); });
}
