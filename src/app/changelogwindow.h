#pragma once

#include <QtWidgets/QWidget>

// The changelog window.
// The application style sheet selects it by its class name. GUI thread only.
class ChangelogWindow : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;
};
