#pragma once

#include <QtWidgets/QScrollArea>

// The list of find-all results.
// The application style sheet selects it by its class name. GUI thread only.
class FindResultsWidget : public QScrollArea {
    Q_OBJECT

public:
    using QScrollArea::QScrollArea;
};
