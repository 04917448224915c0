#pragma once

#include <vector>

#include "filterdata.h"
#include "sortdata.h"

// What a table showed just before it reloads after an outside change: its
// scroll position, and (when the window keeps them) its sorts and filters.
// Applied once, to the table of that path, when its reload ends. A plain
// value kept by the main window per file path.
struct RetainedTableState {
    bool has_sort_and_filters = false;
    SortData row_sort;
    SortData col_sort;
    std::vector<FilterData> filters;
    int vertical_scroll = 0;
    int horizontal_scroll = 0;
};
