#pragma once

#include <QtWidgets/QWidget>

// The find/replace bar.
// The application style sheet selects it by its class name. GUI thread only.
class FindReplaceWidget : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;
};
