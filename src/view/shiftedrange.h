#pragma once

#include "range.h"

// The place of a range moved by (d_row, d_col), without its values: the
// start, a set end and the cut-out cells move with it; an open end (to the
// end of the table) and the main-cell offsets stay as they are. Used for the
// outline and the target of a cell drag. Pure; any thread.
Range shiftedRange(Range const& range, int d_row, int d_col);
