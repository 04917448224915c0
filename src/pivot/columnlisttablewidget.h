#pragma once

#include <QtWidgets/QTableWidget>

// A drag-and-drop column list of the pivot controls.
// The application style sheet selects it by its class name. GUI thread only.
class ColumnListTableWidget : public QTableWidget {
    Q_OBJECT

public:
    using QTableWidget::QTableWidget;
};
