#pragma once

#include <QtWidgets/QWidget>

// The window that imports documents as tables.
// The application style sheet selects it by its class name. GUI thread only.
class ImportWindow : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;
};
