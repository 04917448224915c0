#pragma once

#include <vector>

// A stored row's cell count as it was before a change of whole stored
// columns that its undo does not give back by itself. A row may hold fewer
// cells than the table has columns, and a file saved without trailing
// delimiters keeps each row's own count in UTF-16: a removal of columns past
// a short row's end, whose undo puts the columns back with empty cells up to
// them, or a move, sort or copy of columns that carries a cell past the end
// of a row (padding it), whose undo moves the cell back and leaves the row
// padded, would save the row with more cells than it had. The change lists
// only those rows, in the order it met them; the undo cuts each back to its
// count (EditableDataContainer::restoreRowLengths). A rectangular table lists
// none. A plain value kept by an undo step.
struct RowLength {
    int row = 0;
    int length = 0;
};

using RowLengths = std::vector<RowLength>;
