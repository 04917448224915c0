#pragma once

#include <QtWidgets/QLineEdit>

// The search field of the settings and shortcuts pages: its font at scaled
// 14 pt, and Escape (without any modifier) clears it. The application style
// sheet selects it by its class name and gives it its search icon. GUI
// thread only.
class SearchEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit SearchEdit(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
