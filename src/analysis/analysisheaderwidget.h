#pragma once

#include <QtWidgets/QTableWidget>

// A row or column header of a pivot table.
// The application style sheet selects it by its class name. GUI thread only.
class AnalysisHeaderWidget : public QTableWidget {
    Q_OBJECT

public:
    using QTableWidget::QTableWidget;
};
