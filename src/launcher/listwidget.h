#pragma once

#include <QtWidgets/QWidget>

// Holds the option rows inside the launcher's option list.
// The application style sheet selects it by its class name. GUI thread only.
class ListWidget : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;
};
