#pragma once

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include "filetype.h"

// The window that imports documents as tables.
// The application style sheet selects it by its class name. GUI thread only.
class ImportWindow : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    // The kind of document at a path, told by its suffix ("json", "xml", in
    // any letter case); NONE for every other file.
    static FileType getFileType(QString const& path);
};
