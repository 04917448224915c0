#pragma once

#include "axis.h"

class RangeVector;

// What some command slots decide before their one call: which prompt to
// pose, or whether there is anything to do at all. Plain functions of the
// values they are given; any thread.
namespace CommandDecisions {

// Whether some row (HORIZONTAL) or column (VERTICAL) holds two or more of the
// cells that the ranges cover in a table of the given model counts, counted
// as the model's cell expansion counts them (exclusions are not cut out).
// Decided from the ranges' extents, without expanding them.
bool hasLineWithSeveralCells(RangeVector const& ranges, int model_rows, int model_cols, Axis axis);

// Whether the Markdown and HTML copies ask about the header row: the table
// shows at least one header row and the selection's top row lies below them.
bool markupAsksForHeader(int visible_header_rows, int top_row);

} // namespace CommandDecisions
