#pragma once

#include <QtWidgets/QDialog>

class QLineEdit;

// Asks for the URL of a document to import. Made for one question; the
// caller reads urlEdit()'s text once the dialog is accepted. GUI thread only.
class OpenUrlDialog : public QDialog {
    Q_OBJECT

public:
    explicit OpenUrlDialog(QWidget* parent = nullptr);

    QLineEdit* urlEdit() const { return m_urlEdit; }

protected:
    // Centres the dialog on its parent or, without one, on the active window.
    void showEvent(QShowEvent* event) override;

private:
    void setup();

    QLineEdit* m_urlEdit = nullptr;
};
