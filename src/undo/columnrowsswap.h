#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "columnrows.h"
#include "heldrows.h"

class TableModel;

// The stored rows that a change of whole columns makes, built beside the
// window before the change is first made (TableData::buildColumnRows), which
// the change's redo and undo then swap with the table's instead of
// rebuilding every row: the rows of one side are held here while the other
// side's are in the table. Small tables, and tables whose columns are not
// stored across their rows, go on rebuilding the rows in place (nothing is
// held). Held by value by the column insert, duplicate, removal and move
// commands; GUI thread.
class ColumnRowsSwap {
public:
    ColumnRowsSwap() = default;
    ColumnRowsSwap(ColumnRowsSwap const&) = delete;
    ColumnRowsSwap& operator=(ColumnRowsSwap const&) = delete;
    ~ColumnRowsSwap();

    // Whether a change of whole columns of model builds its rows first:
    // from TableData::kOffThreadRows stored rows on (lowered by tests), on a
    // table stored row by row as the model shows it.
    static bool worthBuilding(TableModel const& model);
    static void setRowsFrom(int rows);
    // What the step holds for each stored row beyond the new row's block:
    // its place in the held list (grown by doubling), measured on 40,000
    // rows whose columns were all removed.
    static constexpr std::int64_t kHeldRowBytes = 24;

    // Builds the rows of plan for the table as it stands, beside the window
    // (stoppable through stop there; none kept when stopped or refused).
    RewriteOutcome build(TableModel& model, ColumnRowPlan const& plan, std::atomic<bool>* stop);
    // Adds to rows, made for the table as it stands with an insert of
    // addedCols columns (plan) already in (TableData::rewriteModelCells over
    // the rows it writes, reading the cells from the new columns on where
    // they move from), the row plan makes at every other place: rows then
    // hold the whole table after the insert and what it writes, for the
    // insert to swap in (hold). Reads under the table's read lock, from any
    // thread. Unsupported, rows as they were, where the table is not stored
    // row by row as the model shows it or rows keeps any row in part or
    // grows the table; Stopped once stop is set and OutOfMemory when the
    // system refuses the memory (rows then to be dropped).
    static RewriteOutcome completeRows(TableModel const& model, ColumnRowPlan const& plan, int addedCols,
                                       HeldRows& rows, std::atomic<bool> const* stop);
    // Holds rows, built for the table as it stands (as build or
    // completeRows builds them), for the next run.
    void hold(HeldRows rows);
    // Whether rows are held for the next run.
    bool ready() const { return isReady; }
    // Runs change, a change of whole columns of model, with the held rows
    // offered to it. Rows it does not take are dropped, and the change is
    // left to rebuild the rows from then on (ready() false).
    void run(TableModel& model, std::function<void()> const& change);

private:
    void drop();

    HeldRows held;
    bool isReady = false;
};
