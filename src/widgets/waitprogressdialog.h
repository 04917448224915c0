#pragma once

#include <memory>

#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include "waitprogress.h"

class ProgressCancelFilter;
class ProgressDialog;

// Shows the long steps that the GUI thread waits for (WaitProgress) in the
// themed progress dialog, over the active window, once a step has lasted
// kShowDelayMs. The dialog is not modal: what the user types or clicks
// meanwhile is held for the table and handed on after the step, not taken
// by the dialog. A step that can be stopped is stopped by Escape, pressed
// anywhere, and by the dialog's Cancel button, which only such a step's
// dialog has. Installed once for the program (install); GUI thread only.
class WaitProgressDialog : public QObject, public WaitProgress::Display {
public:
    static constexpr int kShowDelayMs = 500;
    static constexpr int kRefreshMs = 100;

    // Makes the program's display, unless there is one.
    static void install();
    // How many times a dialog has been shown so far.
    static int timesShown();

    void begin() override;
    void end() override;

private:
    WaitProgressDialog();
    ~WaitProgressDialog() override;
    void refresh();
    // Offers the user a way to stop the innermost step while it can be
    // stopped, and none once it cannot.
    void offerStop();

    QTimer m_timer;
    QElapsedTimer m_since;
    QPointer<ProgressDialog> m_dialog;
    std::unique_ptr<ProgressCancelFilter> m_cancelFilter;
    int m_shown = 0;
};
