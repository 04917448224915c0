#pragma once

#include <QtWidgets/QScrollArea>

// The side bar of open files and folders.
// The application style sheet selects it by its class name. GUI thread only.
class SideBar : public QScrollArea {
    Q_OBJECT

public:
    using QScrollArea::QScrollArea;
};
