#pragma once

#include <QtWidgets/QPushButton>

// The button in the top-left corner of a file's table view.
// The application style sheet selects it by its class name. GUI thread only.
class TLCornerButton : public QPushButton {
    Q_OBJECT

public:
    using QPushButton::QPushButton;
};
