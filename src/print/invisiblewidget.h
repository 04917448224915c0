#pragma once

#include <QtWidgets/QWidget>

// A plain container, so that a row of controls can be hidden and shown as one
// widget and the application style sheet can address it by class name. GUI
// thread only.
class InvisibleWidget : public QWidget {
    Q_OBJECT

public:
    explicit InvisibleWidget(QWidget* parent = nullptr)
        : QWidget(parent)
    {
    }
};
