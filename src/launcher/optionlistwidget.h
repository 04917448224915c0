#pragma once

#include <QtWidgets/QScrollArea>

// The launcher's list of options.
// The application style sheet selects it by its class name. GUI thread only.
class OptionListWidget : public QScrollArea {
    Q_OBJECT

public:
    using QScrollArea::QScrollArea;
};
