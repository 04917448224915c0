#pragma once

#include <algorithm>
#include <atomic>
#include <functional>
#include <vector>

#include "heldrows.h"
#include "tableundocommand.h"

// Rewrites many cells at once: the changed rows are built anew when the
// command is made (beside the window for a large table), and redo and undo
// swap them with the table's rows at their places. The command thus holds
// the changed rows of one side only, as they are stored (the rows as loaded
// are moved out, never copied), and a row the edit leaves as it was costs
// nothing; undo and redo cost a walk over the changed rows' places. Texts
// written into the empty lines after the table grow it, and undo takes those
// lines away again. The selection of the moment is shown again after both,
// unless the command is told to leave the selection alone.
// Owned by the undo stack; GUI thread.
class RewriteRowsCommand : public TableUndoCommand {
public:
    // Runs build, which works out a rewrite and builds its rows
    // (TableData::rewriteModelCells) into what the caller owns, as forCells
    // builds its rows: beside the window for a large table or many cells
    // (about `cells`), where it may only read the table, and stoppable
    // there through stop when one is given. Memory that the system refuses
    // on the way ends as OutOfMemory. For a step that works out its cells
    // beside the window too, and for a command of another kind that swaps
    // the rows itself (see HeldRowsSwap).
    static RewriteOutcome runBuild(TableModel* model, std::int64_t cells, std::atomic<bool>* stop,
                                   std::function<RewriteOutcome()> const& build);
    // The command that swaps rows built for it (a cell shift's rewrite,
    // TableData::moveModelCells).
    static RewriteRowsCommand* fromRows(TableModel* model, HeldRows rows)
    {
        return new RewriteRowsCommand(model, std::move(rows));
    }

    // The command for the rewrite of the cells that bands reach (every data
    // cell of the model when null); null when outcome says the table cannot
    // take the edit row by row (the edit then goes cell by cell) or the rows
    // would need more memory than the system has free. Rows built for a
    // table that a load replaced meanwhile (a large table's rows are built
    // beside the window) go into no other: the exchange refuses them, and
    // the step, obsolete at its first redo, is dropped.
    static RewriteRowsCommand* forCells(TableModel* model, CellRewrite const& rewrite, CellBands const* bands,
                                        RewriteOutcome& outcome);

    ~RewriteRowsCommand() override;

    // Fits every row's height and column's width after redo and undo, not
    // only the selection's: for an edit that reaches cells outside the
    // selection (a pasted block is laid from the main cell).
    void fitEveryLine() { fitsEveryLine = true; }
    // Fits only the heights of the rows and the widths of the columns listed
    // (model indexes) after redo and undo: for an edit that the cell-by-cell
    // way writes as single cells, which fits their lines and no other.
    void fitListedLines(std::vector<int> rows, std::vector<int> cols)
    {
        fitsListedLines = true;
        fittedRows = std::move(rows);
        fittedCols = std::move(cols);
    }
    // The same, with every row's height (every_row) or every column's width
    // (every_col) fitted in place of the listed ones: as a write of runs of
    // cells held as whole-line places fits.
    void fitListedLines(std::vector<int> rows, std::vector<int> cols, bool every_row, bool every_col)
    {
        fitListedLines(std::move(rows), std::move(cols));
        fitsEveryRow = every_row;
        fitsEveryCol = every_col;
    }
    // Fits the lines that a write of places fits
    // (TableModel::enforceAutoFitOnModel) after redo and undo: for an edit
    // that the cell-by-cell way writes at those places. Their values are not
    // needed.
    void fitWrittenPlaces(RangeVector places)
    {
        fitsWrittenPlaces = true;
        fittedPlaces = std::move(places);
    }
    // Leaves the selection as redo and undo find it, as a write of cells
    // that selects nothing does.
    void leaveSelection() { select = false; }
    // Whether redo would change no stored cell and grow no line.
    bool changesNothing() const;
    // Shows the model lines up to last_row and last_col (-1: none) after
    // redo, before the selection is set, as the write of each cell shows
    // the lines it reaches: lines past those the table holds are only
    // shown (the rows built tell the table's own).
    void showLinesUpTo(int last_row, int last_col)
    {
        shownRow = last_row;
        shownCol = last_col;
    }

    void undo() override;
    void redo() override;

private:
    RewriteRowsCommand(TableModel* model, HeldRows rows);
    // Swaps the held rows in (apply) or out, unless they are there already.
    // Held rows that a load has left without their table make the step
    // obsolete, so that the stack drops it.
    void exchange(bool apply);
    void fitLines();
    void showLines();

    // The rows redo puts in (before the first redo and after each undo) or
    // undo puts back (after each redo).
    HeldRows held;
    // Whether the table holds the edit's rows.
    bool applied = false;
    bool fitsEveryLine = false;
    bool fitsListedLines = false;
    bool fitsEveryRow = false;
    bool fitsEveryCol = false;
    std::vector<int> fittedRows;
    std::vector<int> fittedCols;
    bool fitsWrittenPlaces = false;
    RangeVector fittedPlaces;
    int shownRow = -1;
    int shownCol = -1;
};

// Rows built by RewriteRowsCommand::buildRows, held by a command that swaps
// them with the table's on its redo and undo, in place of writing cells.
// GUI thread.
class HeldRowsSwap {
public:
    explicit HeldRowsSwap(HeldRows rows)
        : held(std::move(rows))
    {
    }
    ~HeldRowsSwap();
    HeldRowsSwap(HeldRowsSwap const&) = delete;
    HeldRowsSwap& operator=(HeldRowsSwap const&) = delete;

    // Swaps the held rows in (apply) or out, unless they are there already;
    // false when the rows belong to a table that a load replaced (the step
    // is then obsolete). Throws std::bad_alloc, having changed nothing, when
    // the system refuses the swap memory.
    bool exchange(TableModel& model, bool apply);
    // Makes the table at least raw_cols stored columns wide when the rows
    // go in, as empty columns shown past the stored ones make it.
    void atLeastColumns(int raw_cols)
    {
        held.tableColumnsNeeded = std::max(held.tableColumnsNeeded, raw_cols);
        held.columnsNeeded = std::max(held.columnsNeeded, raw_cols);
    }

private:
    HeldRows held;
    bool applied = false;
};
