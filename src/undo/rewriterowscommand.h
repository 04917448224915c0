#pragma once

#include "heldrows.h"
#include "tableundocommand.h"

// Rewrites every data cell of a table whose whole model is selected (Select
// All): the changed rows are built anew when the command is made, and redo
// and undo swap them with the table's rows at their places. The command
// thus holds the changed rows of one side only, as they are stored (the
// rows as loaded are moved out, never copied), and a row the edit leaves as
// it was costs nothing; undo and redo cost a walk over the changed rows'
// places. The selection of the moment is shown again after both. Owned by
// the undo stack; GUI thread.
class RewriteRowsCommand : public TableUndoCommand {
public:
    // The command for the rewrite when the model's selection is the whole
    // table and the table can take it row by row; null otherwise (the edit
    // then goes cell by cell). Null too, with replaced set, when a load
    // replaced the table while a large table's rows were built beside the
    // window: the caller then writes nothing at all.
    static RewriteRowsCommand* forWholeTable(TableModel* model, CellRewrite const& rewrite, bool& replaced);

    ~RewriteRowsCommand() override;

    void undo() override;
    void redo() override;

private:
    RewriteRowsCommand(TableModel* model, HeldRows rows);
    // Swaps the held rows in (apply) or out, unless they are there already.
    // Held rows that a load has left without their table make the step
    // obsolete, so that the stack drops it.
    void exchange(bool apply);

    // The rows redo puts in (before the first redo and after each undo) or
    // undo puts back (after each redo).
    HeldRows held;
    // Whether the table holds the edit's rows.
    bool applied = false;
};
