#pragma once

#include <QtCore/QString>

#include "rangevector.h"

class CellLines;
class TableModel;
class TableView;

// A join of many cells as a rewrite of the stored rows (see
// tableview_shifts.cpp), built beside the window (stoppable there) from the
// cells' stored texts: the rows swap on undo and redo. Joins each run of a
// row (by_rows) or all selected cells of a column into its first cell.
// False when the join goes cell by cell (few cells, or a table not stored
// row by row as the model shows it); true when it was pushed, or stopped
// (nothing changed). With select, redo selects the joined cells and undo
// `ordered`; without, the step leaves the selection as it is. Throws
// std::bad_alloc when the system has not the memory, before anything is
// built. With move_left (by rows), the rest of each row closes up over the
// cells joined into their run's first: one step. GUI thread.
bool joinByRewrite(TableView& view, TableModel& model, QString const& separator, bool by_rows, bool select,
                   RangeVector const& ordered, bool move_left = false);

// The cells a join by rows of groups' runs leaves selected: each run's first
// cell, as a block over the rows one after the other with the same runs (a
// cell range for a row of its own), the marked cell marked. The same ranges
// whichever way the join goes, as a later step reads a block past the data
// apart from cell ranges there.
RangeVector joinedCellsByRows(CellLines const& groups);
