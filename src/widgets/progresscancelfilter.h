#pragma once

#include <functional>

#include <QtCore/QObject>
#include <QtCore/QPointer>

class QProgressDialog;

// Lets the user stop a wait whose input is held (UserInputHold): Escape,
// wherever it is pressed, and a click on the Cancel button of the wait's
// progress dialog call cancel; the dialog's other mouse input goes nowhere,
// as the hold would have it. Installed on the application while it lives:
// made after the hold, it sees these events before the hold does. The
// dialog may come later (setDialog) or never. GUI thread only.
class ProgressCancelFilter : public QObject {
public:
    explicit ProgressCancelFilter(std::function<void()> cancel, QProgressDialog* dialog = nullptr);
    ~ProgressCancelFilter() override;
    ProgressCancelFilter(ProgressCancelFilter const&) = delete;
    ProgressCancelFilter& operator=(ProgressCancelFilter const&) = delete;

    void setDialog(QProgressDialog* dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_cancel;
    QPointer<QProgressDialog> m_dialog;
};
