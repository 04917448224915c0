#pragma once

#include <QtWidgets/QWidget>

// One rendered pivot table.
// The application style sheet selects it by its class name. GUI thread only.
class PivotTable : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;
};
