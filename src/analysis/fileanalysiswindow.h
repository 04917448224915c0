#pragma once

#include <QtWidgets/QWidget>

// The window that holds a table's analysis panels.
// The application style sheet selects it by its class name. GUI thread only.
class FileAnalysisWindow : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;
};
