#pragma once

#include <functional>

class TableView;

// The analyses that open in the file-analysis window, one per command.
enum class AnalysisOperation {
    STATISTICS_SELECTED_COLUMNS,
    STATISTICS_ALL_COLUMNS,
    STATISTICS_SELECTED_CELLS,
    STATISTICS_SELECTED_CELLS_BY_COLUMN,
    COLUMN_ANALYSIS_SELECTED_COLUMNS,
    COLUMN_ANALYSIS_ALL_COLUMNS,
    UNIQUE_VALUES_SELECTED_COLUMN,
    PIVOT_TABLE,
};

// How the main window opens (or raises) its file-analysis window and has a
// table's analysis shown there. The window is built elsewhere; until it is
// plugged in here both do nothing. Tests plug in recorders. Owned by the main
// window; GUI thread only.
struct AnalysisWindowHooks {
    std::function<void()> open_window;
    std::function<void(TableView*, AnalysisOperation)> run_operation;
};
