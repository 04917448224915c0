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

// Stand-ins for the main window's two analysis steps: opening (or raising)
// its file-analysis container, and showing a table's analysis there. Empty,
// the real window is used; tests plug in recorders. Owned by the main
// window; GUI thread only.
struct AnalysisWindowHooks {
    std::function<void()> open_window;
    std::function<void(TableView*, AnalysisOperation)> run_operation;
};
