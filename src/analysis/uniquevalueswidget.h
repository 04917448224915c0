#pragma once

#include <QtWidgets/QWidget>

// The unique-values panel.
// The application style sheet selects it by its class name. GUI thread only.
class UniqueValuesWidget : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;
};
