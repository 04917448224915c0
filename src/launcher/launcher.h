#pragma once

#include <QtWidgets/QWidget>

// The command launcher laid over the table.
// The application style sheet selects it by its class name. GUI thread only.
class Launcher : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;
};
