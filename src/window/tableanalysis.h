#pragma once

#include <cstdint>

#include "analysiswindowhooks.h"

class QString;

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

// What the operation weighs before it reads anything, for the view's table
// as it stands (for an analysis that weighs itself as it reads, about the
// least it will weigh).
std::int64_t firstFigure(TableView* view, AnalysisOperation operation);
// The operation's words in the memory message.
QString action(AnalysisOperation operation);

} // namespace TableAnalysis
