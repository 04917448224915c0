#pragma once

#include "analysiswindowhooks.h"

class FileAnalysisWindow;
class TableView;

// The main window's way to a table's analysis window, which the view makes,
// wires and fills (TableView::openFileAnalysisWindow and the openers). GUI
// thread only.
namespace TableAnalysis {

// The view's analysis window, or null when it has none.
FileAnalysisWindow* fileAnalysisWindowOf(TableView* view);

// Has the view make its analysis window when it has none; the window.
FileAnalysisWindow* openFileAnalysisWindow(TableView* view);

// The view's opener of the analysis: its tab to the front, filled from the
// view's current selection, the window made first when the view has none.
void runOperation(TableView* view, AnalysisOperation operation);

} // namespace TableAnalysis
