#pragma once

#include <QtWidgets/QWidget>

// The widget inside the find-all list's scroll area; a class of its own only
// to give it a class name. GUI thread only.
class FindAllResultsMainWidget : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;
};
