#pragma once

#include <vector>

#include <QtCore/Qt>

#include "columnrowsswap.h"
#include "filterdata.h"
#include "rowlengths.h"
#include "tableundocommand.h"

// Moves the selected whole rows or columns by an offset: each selected line
// lands offset lines further on, keeping its order, and the lines in between
// shift into the places left (a rotation of the span). Cells move, not
// values, and concealed lines keep their stored places. Refused (push flag
// clear) for an offset of 0, no cells, a move past line 0, or a range that
// spans the other axis. What the row and column commands share. GUI thread.
class MoveLinesRelativeCommand : public TableUndoCommand {
public:
    ~MoveLinesRelativeCommand() override;

    void undo() override;
    void redo() override;
    void populateFilterLists();
    // On a large table whose columns are stored across its rows, builds the
    // moved columns' stored rows beside the window, which redo and undo then
    // swap in and out; Unsupported for rows, small tables and a refused
    // move, nothing held.
    RewriteOutcome buildColumnRows(std::atomic<bool>* stop);

protected:
    MoveLinesRelativeCommand(TableModel* model, RangeVector cells, Qt::Orientation orientation, int offset, bool select,
                             QUndoCommand* parent);

    // Moves the lines of the cells by the offset, in one pass over the span.
    void moveContents(RangeVector& cells, int offset);

private:
    bool rows() const { return orientation == Qt::Vertical; }
    std::vector<int> linesOf(RangeVector& cells) const;
    void moveSelected(bool back);
    void fitLines();

    Qt::Orientation orientation;
    int offset = 0;
    // The selected model lines, ascending.
    std::vector<int> selectedLines;
    // Every line from the first to the last selected line or target.
    std::vector<int> linesToFit;
    std::vector<FilterData> filtersBefore;
    std::vector<FilterData> filtersAfter;
    // The stored rows of the other side, when built beside the window.
    ColumnRowsSwap columnRows;
    // The rows the last redo padded, moving a filled cell past their end,
    // with the counts of cells undo gives them back.
    RowLengths rowLengths;
};

class MoveRowsRelativeCommand : public MoveLinesRelativeCommand {
public:
    MoveRowsRelativeCommand(TableModel* model, RangeVector cells, int offset, bool select,
                            QUndoCommand* parent = nullptr);
    void moveContentsVertically(RangeVector& cells, int offset);
};

class MoveColsRelativeCommand : public MoveLinesRelativeCommand {
public:
    MoveColsRelativeCommand(TableModel* model, RangeVector cells, int offset, bool select,
                            QUndoCommand* parent = nullptr);
    void moveContentsHorizontally(RangeVector& cells, int offset);
};

// Gathers the selected whole rows or columns, in their order, into one block
// just above the row (left of the column) at the target, which may lie past
// the end; the table grows as needed and undo takes the growth back. Refused
// for no cells, a negative target or a range that spans the other axis.
// What the row and column commands share. GUI thread.
class MoveLinesAbsoluteCommand : public TableUndoCommand {
public:
    ~MoveLinesAbsoluteCommand() override;

    void undo() override;
    void redo() override;
    void populateFilterLists();
    // As MoveLinesRelativeCommand's.
    RewriteOutcome buildColumnRows(std::atomic<bool>* stop);

protected:
    MoveLinesAbsoluteCommand(TableModel* model, RangeVector cells, Qt::Orientation orientation, int target, bool select,
                             QUndoCommand* parent);

    // Gathers the lines of the cells just before the target line; `above`
    // receives how many of them lay before it. Orders the cells by line.
    void moveLines(RangeVector& cells, int target, int& above);

private:
    bool rows() const { return orientation == Qt::Vertical; }
    std::vector<int> linesOf(RangeVector& cells) const;
    void fitLines();
    RangeVector gatheredSelection() const;

    Qt::Orientation orientation;
    int target = 0;
    // The model line where the gathered block begins; set by every redo.
    int blockStart = 0;
    // The model lines of the cells, ascending: those gathered. The cells, as
    // given, are selected again by undo.
    std::vector<int> movedLines;
    std::vector<FilterData> filtersBefore;
    std::vector<FilterData> filtersAfter;
    // The stored rows of the other side, when built beside the window.
    ColumnRowsSwap columnRows;
    // The rows the last redo padded, moving a filled cell past their end,
    // with the counts of cells undo gives them back.
    RowLengths rowLengths;
};

class MoveRowsAbsoluteCommand : public MoveLinesAbsoluteCommand {
public:
    MoveRowsAbsoluteCommand(TableModel* model, RangeVector cells, int target, bool select,
                            QUndoCommand* parent = nullptr);
    void moveRows(RangeVector& cells, int target, int& above);
};

class MoveColsAbsoluteCommand : public MoveLinesAbsoluteCommand {
public:
    MoveColsAbsoluteCommand(TableModel* model, RangeVector cells, int target, bool select,
                            QUndoCommand* parent = nullptr);
    void moveCols(RangeVector& cells, int target, int& above);
};
