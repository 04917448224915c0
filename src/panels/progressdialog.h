#pragma once

#include <QtWidgets/QProgressDialog>

// The themed progress dialog.
// The application style sheet selects it by its class name. GUI thread only.
class ProgressDialog : public QProgressDialog {
    Q_OBJECT

public:
    using QProgressDialog::QProgressDialog;
};
