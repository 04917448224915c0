#pragma once

#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include "waitprogress.h"

class ProgressDialog;

// Shows the long steps that the GUI thread waits for (WaitProgress) in the
// themed progress dialog, over the active window, once a step has lasted
// kShowDelayMs. The dialog has no Cancel and is not modal: what the user
// types or clicks meanwhile is held for the table and handed on after the
// step, not taken by the dialog. Installed once for the program (install);
// GUI thread only.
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
    WaitProgressDialog() = default;
    void refresh();

    QTimer m_timer;
    QElapsedTimer m_since;
    QPointer<ProgressDialog> m_dialog;
    int m_shown = 0;
};
