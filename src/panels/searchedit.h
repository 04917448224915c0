#pragma once

#include <QtWidgets/QLineEdit>

// The search field of the settings and shortcuts pages.
// The application style sheet selects it by its class name. GUI thread only.
class SearchEdit : public QLineEdit {
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;
};
