#pragma once

#include "mainwindow.h"

// The window state that the prompt helpers in the window's own source files
// (free functions beside the prompt chains) read and set: the active pane,
// table and model, the launcher on screen and the selection count a prompt
// shows. GUI thread only, like the window.
struct MainWindowPromptState {
    static PaneView*& paneView(MainWindow& window) { return window.current_pane_view; }
    static TableView*& tableView(MainWindow& window) { return window.current_table_view; }
    static TableModel*& tableModel(MainWindow& window) { return window.current_table_model; }
    static QPointer<Launcher>& launcher(MainWindow& window) { return window.launcher; }
    static int& numSelectedCells(MainWindow& window) { return window.prompt_num_selected_cells; }
};
