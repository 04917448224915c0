#pragma once

#include <QtCore/QString>
#include <QtWidgets/QFileDialog>

class QWidget;

// The one way the program asks the user for files. Wraps QFileDialog's static
// functions, never switching the desktop's own dialog off whatever options the
// caller passes. GUI thread only.
class FileDialogHelper {
public:
    // The chosen existing file, or an empty text when the user cancels.
    static QString getOpenFileName(QWidget* parent, QString const& caption, QString const& dir,
                                   QString const& filter, QString* selectedFilter,
                                   QFileDialog::Options options = QFileDialog::Options());
};
