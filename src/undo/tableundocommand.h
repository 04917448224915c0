#pragma once

#include <QtGui/QUndoCommand>

#include "rangevector.h"
#include "sortdata.h"

class TableModel;

// The base of every table edit on a table's undo stack. It holds the model the
// edit changes (not owned; it outlives the command), the cells the edit works
// on, the selections to show after redo and after undo (model indexes, as the
// table stood when the command was built), the sort marks to bring back on
// undo, and how many rows and columns the last redo appended.
//
// A subclass constructor clears pushFlag when it finds nothing to do: the
// pushing view then deletes the command without running it. Commands are
// built, run and destroyed on the GUI thread; none merges with another.
class TableUndoCommand : public QUndoCommand {
public:
    // Empty cells; with the select flag (always set by the first form) both
    // selections are the model's current selection.
    explicit TableUndoCommand(TableModel* model, QUndoCommand* parent = nullptr);
    TableUndoCommand(TableModel* model, bool select, QUndoCommand* parent = nullptr);
    // With the flag, both selections are the cells in model indexes.
    TableUndoCommand(TableModel* model, RangeVector cells, bool select, QUndoCommand* parent = nullptr);
    // With the flag, the redo selection is the first vector and the undo
    // selection the second, both in model indexes.
    TableUndoCommand(TableModel* model, RangeVector cells, RangeVector undo_cells, bool select,
                     QUndoCommand* parent = nullptr);
    ~TableUndoCommand() override;

    TableUndoCommand(TableUndoCommand const&) = delete;
    TableUndoCommand& operator=(TableUndoCommand const&) = delete;

    // Only the places are kept, never the values the cells carry.
    void setSelectionCells(RangeVector const& cells);
    void setSelectionCells(RangeVector const& redo_cells, RangeVector const& undo_cells);

    void retainModelRowSortData();
    void retainModelColSortData();
    // An edit invalidates the shown sort. Nothing is emitted: the view
    // repaints its headers after every step of the stack.
    void clearModelRowSortData();
    void clearModelColSortData();
    // Each writes the retained mark back and asks the headers to redraw.
    void restoreRowSortDataToModel();
    void restoreColSortDataToModel();
    bool isModelRowSortDataValid() const;
    bool isModelColSortDataValid() const;

    bool pushFlag = true;

protected:
    // The closing steps shared by most edits: redo clears the sort marks,
    // undo restores them (row mark first); both then ask for a find/replace
    // recount and save when the table saves after each edit.
    void finishRedo(bool enforce_table_size);
    void finishUndo(bool enforce_table_size);
    // Fits the display's size to the table and the selection, and keeps the
    // main cell inside it.
    void fitDisplay();
    // Lines a redo appended past the stored table (raw counts before it),
    // and their removal from the end of the stored table after the undo
    // emptied them: the filters and hidden lines of the lines from there on
    // stay where they are.
    void recordAppendedLines(int rows_before, int cols_before);
    void removeAppendedLines();
    // The end of taking back a redo or an undo that stopped part of the way
    // (the system refused it memory, or a size overflowed), once its cells
    // hold again what they held before it: the lines as they were before it
    // (rows_before and cols_before: the raw counts before the redo). A redo
    // taken back loses the lines it appended; an undo taken back keeps them,
    // or appends them again, and counts them anew, and leaves the sort marks
    // cleared as the redo did.
    void endTakeBack(bool undoing, int rows_before, int cols_before);

    TableModel* model;
    RangeVector cells;
    bool select;
    SortData retainedRowSortData;
    SortData retainedColSortData;
    int appendedRows = 0;
    int appendedCols = 0;
    RangeVector redoSelection;
    RangeVector undoSelection;

private:
    // The fields and the retained sort marks, no selection: what every public
    // constructor starts from. The int only tells it apart.
    TableUndoCommand(TableModel* model, RangeVector cells, bool select, QUndoCommand* parent, int);
};
