#pragma once

#include <QtWidgets/QPushButton>

// A toggle button of the main window's status bar.
// The application style sheet selects it by its class name. GUI thread only.
class SideButton : public QPushButton {
    Q_OBJECT

public:
    using QPushButton::QPushButton;
};
