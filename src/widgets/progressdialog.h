#pragma once

#include <QtWidgets/QProgressDialog>

// The themed progress dialog: frameless, application-modal, shown only when
// the work lasts longer than 1.5 s, centred over the window it belongs to.
// The application style sheet selects it by its class name. GUI thread only.
class ProgressDialog : public QProgressDialog {
    Q_OBJECT

public:
    // The window flags passed are replaced by a frameless dialog's.
    ProgressDialog(QString const& labelText, QString const& cancelButtonText, int minimum, int maximum,
                   QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

protected:
    void showEvent(QShowEvent* event) override;
};
