#pragma once

#include <vector>

#include "filterdata.h"
#include "rowlengths.h"
#include "tableundocommand.h"

// Sorts the rows by a key column or the columns by a key row; header lines
// keep their places. The order is computed once, when the command is built;
// redo applies it and records the sort for the header arrows, undo puts the
// lines back and restores the arrows from before. Hidden lines and filters
// follow the lines they name. The selection stays as it is. Saves after the
// edit when the table does.
//
// Owned by the undo stack; built and run on the GUI thread. A large table's
// order is computed on the storage's sort worker thread while the
// constructor waits in a local event loop, reporting progress through the
// model; a cancel there leaves the push flag clear. Its rows move there too,
// in redo and undo. A load that replaces the table during one of these
// waits (or since the order was computed) leaves the table as the load made
// it: the order is not pushed, or the step goes from the stack.
//
// A sort that runs out of memory throws std::bad_alloc, from the constructor
// (no order: the system refused it memory, or the order would not fit) or
// from undo and redo (the lines could not move, or what follows them could
// not, and they moved back), with the table, its marks and its lists as they
// were, for the caller to tell the user; the stack, whose push, undo and
// redo throw before they move, stays as it was.
class SortCommand : public TableUndoCommand {
public:
    // Where the constructor computes the order.
    enum class OrderThread {
        BySize, // on the worker from workerThreadLines lines along the sorted axis
        Caller,
        Worker,
    };
    static constexpr int workerThreadLines = 50000;

    // The key is the model's main cell: its raw column for a row sort
    // (Axis::VERTICAL), its raw row for a column sort.
    SortCommand(TableModel* model, RangeVector cells, bool select, Axis axis, SortType sort_type,
                QUndoCommand* parent = nullptr, OrderThread thread = OrderThread::BySize);
    // The sort a record describes: type, axis and raw key index.
    SortCommand(TableModel* model, SortData sort_data, QUndoCommand* parent = nullptr,
                OrderThread thread = OrderThread::BySize);
    ~SortCommand() override;

    void undo() override;
    void redo() override;

    void populateFilterLists();

private:
    void computeOrder(OrderThread thread);
    bool sortsRows() const;
    // Whether a load has replaced the table the order was made for; such a
    // step is marked obsolete, so that the stack drops it.
    bool tableReplaced();
    // A large table's rows move on the storage's worker thread, as its order
    // was computed there, while undo and redo wait in a local event loop.
    bool movesRowsOnWorker() const;
    // After a sort or unsort of the model: throws std::bad_alloc when its
    // lines did not move for want of memory.
    void throwIfOutOfMemory() const;
    // Redo (forward) or undo: moveLines moves the lines and throws when they
    // could not move (false: a load replaced the table); followLines then
    // brings the filters, hidden lines, marks and sizes along. A step whose
    // following runs out of memory moves the lines back before it throws.
    bool moveLines(bool forward);
    // The sort or unsort of moveLines itself.
    void reorder(bool forward, bool earlier_order);
    void followLines(bool forward);
    void step(bool forward);

    // Storage's form: for an editable table the raw position each raw line
    // takes, for a read-only one the file line shown at each position.
    std::vector<int> sortIndexes;
    // The rows the last redo padded, moving a filled cell past their end,
    // with the counts of cells undo gives them back.
    RowLengths rowLengths;
    SortData sortData;
    std::vector<FilterData> filtersBefore;
    std::vector<FilterData> filtersAfter;
    // What the filters concealed before the sort: undo conceals these lines
    // again rather than filtering anew, as an edit made since the filters
    // were applied would conceal other lines then, and the steps undone
    // after this one find the lines they were made on. Empty without filters.
    std::vector<int> filteredRowsBefore;
    std::vector<int> filteredColsBefore;
    // A read-only table's order before the sort when it was not the file's.
    std::vector<int> shownBefore;
    // The table's load when the order was computed (loadGeneration).
    quint64 tableGeneration = 0;
};
