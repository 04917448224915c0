#pragma once

#include <QtCore/QStringList>

#include "analysiswindowhooks.h"

class FileAnalysisWindow;
class TableView;

// The bridge between a table's view and its analysis window: the view only
// keeps the window's pointer, so making the window, wiring it to the view and
// running an analysis in it happen here. GUI thread only.
namespace TableAnalysis {

// The view's analysis window, or null when it has none.
FileAnalysisWindow* fileAnalysisWindowOf(TableView* view);

// Makes the view's analysis window once, without a parent, from the view's
// model and its settings with the theme, and connects it to the view: the
// three option signals to the view's signals of the same names and the
// unique-values tab's two filter signals to the view's filter slots. Each
// connection made is appended to `made` as "signal -> member", in order.
// Select All meant for the window reaches it too.
FileAnalysisWindow* openFileAnalysisWindow(TableView* view, QStringList* made = nullptr);

// Brings the analysis's tab to the front and fills it from the view's
// current selection, first making the window when the view has none.
void runOperation(TableView* view, AnalysisOperation operation);

} // namespace TableAnalysis
