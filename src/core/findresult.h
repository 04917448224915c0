#pragma once

#include <vector>

#include <QtCore/QMetaType>

#include "range.h"

// One listed cell of a find all or replace all: the raw cell, carrying the
// cell's text as value (for replace all the replaced text as value and the
// old text as prev_value), and the offsets in UTF-16 code units at which the
// matches start in that text. A plain value; any thread.
struct FindResult {
    Range range;
    std::vector<int> positions;
};

Q_DECLARE_METATYPE(FindResult)
