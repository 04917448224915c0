#pragma once

#include <QtWidgets/QWidget>

// One row of an earlier answer above the launcher.
// The application style sheet selects it by its class name. GUI thread only.
class PrevOptionWidget : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;
};
