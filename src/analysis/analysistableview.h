#pragma once

#include <QtWidgets/QTableView>

// The table of the analysis panels and of pivot tables.
// The application style sheet selects it by its class name. GUI thread only.
class AnalysisTableView : public QTableView {
    Q_OBJECT

public:
    using QTableView::QTableView;
};
