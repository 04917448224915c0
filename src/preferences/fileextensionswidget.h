#pragma once

#include <QtWidgets/QScrollArea>

// The file-extension page of the preferences window.
// The application style sheet selects it by its class name. GUI thread only.
class FileExtensionsWidget : public QScrollArea {
    Q_OBJECT

public:
    using QScrollArea::QScrollArea;
};
