#pragma once

#include <functional>

#include <QtCore/QVariant>

#include "rangevector.h"

// Filling the write store of ranges whose previous store holds the cells'
// current values, as the table operations do before they hand the ranges to
// a SetModelDataCommand. Every function keeps the cells that a range
// excludes at their old values, so that a write leaves them as they were.
// Plain functions on values; any thread.
namespace RangeStores {

// Every covered cell takes the value.
void fillFirstStore(Range& range, QVariant const& value);

// Every covered cell takes map(its old value), computed once per cell from
// the previous store.
void mapFirstStore(Range& range, std::function<QVariant(QVariant const&)> const& map);

// After the write store was set cell by cell: the excluded cells of a block
// get their old values back (the lines' writes skip theirs by themselves).
void keepExcludedCells(Range& range);

// The ranges without their values: where they are, their main-cell marks and
// exclusions. For a selection to restore, which needs nothing more.
RangeVector placesOf(RangeVector const& ranges);

} // namespace RangeStores
