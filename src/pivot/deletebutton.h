#pragma once

#include <QtWidgets/QPushButton>

// The delete button of a row of a pivot column list.
// The application style sheet selects it by its class name. GUI thread only.
class DeleteButton : public QPushButton {
    Q_OBJECT

public:
    using QPushButton::QPushButton;
};
