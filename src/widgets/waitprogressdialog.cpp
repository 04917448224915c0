/*
 * Shows a running wait as a progress dialog and lets the user stop it if the wait allows.
 * install() registers one display with WaitProgress; begin() starts a clock and a timer, whose
 * ticks run refresh() to create the dialog once the delay has passed and then copy the wait's
 * label and proportion into it. end() takes everything down, and a tick that finds the wait over
 * calls it too.
 */
#include "waitprogressdialog.h"

#include <algorithm>
#include <cmath>

#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include "progresscancelfilter.h"
#include "progressdialog.h"

namespace {

WaitProgressDialog* installedDisplay = nullptr;

} // namespace

void WaitProgressDialog::install()
{
    // The cast fails without an application or with one that has no widget support.
    if (WaitProgress::hasDisplay() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    installedDisplay = new WaitProgressDialog;
    installedDisplay->m_timer.setInterval(kRefreshMs);
    QObject::connect(&installedDisplay->m_timer, &QTimer::timeout, installedDisplay, &WaitProgressDialog::refresh);
    WaitProgress::setDisplay(installedDisplay);
}

WaitProgressDialog::WaitProgressDialog() = default;

WaitProgressDialog::~WaitProgressDialog() = default;

int WaitProgressDialog::timesShown()
{
    return installedDisplay ? installedDisplay->m_shown : 0;
}

void WaitProgressDialog::begin()
{
    m_since.start();
    m_timer.start();
    // Lets Escape stop the wait even before the dialog is up.
    offerStop();
}

void WaitProgressDialog::end()
{
    m_timer.stop();
    m_cancelFilter.reset();
    if (ProgressDialog* dialog = m_dialog) {
        // Cleared first, so a refresh() or end() reached from within close() finds no dialog.
        m_dialog = nullptr;
        dialog->close();
        dialog->deleteLater();
    }
}

void WaitProgressDialog::refresh()
{
    if (!WaitProgress::isActive()) {
        end();
        return;
    }
    if (!m_dialog) {
        if (m_since.elapsed() < kShowDelayMs)
            return;
        auto* dialog = new ProgressDialog(WaitProgress::label(), QString(), 0, 100, QApplication::activeWindow());
        // Replaces the application modality set by the constructor; it must come before show() to
        // take effect.
        dialog->setWindowModality(Qt::NonModal);
        if (!WaitProgress::isStoppable())
            dialog->setCancelButton(nullptr);
        // Otherwise the dialog would reset and hide itself at 100 while the wait may still be
        // running.
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
        dialog->setMinimumDuration(0);
        dialog->setAttribute(Qt::WA_ShowWithoutActivating);
        m_dialog = dialog;
        if (m_cancelFilter)
            m_cancelFilter->setDialog(dialog);
        dialog->show();
        ++m_shown;
    }
    offerStop();
    if (m_dialog->labelText() != WaitProgress::label())
        m_dialog->setLabelText(WaitProgress::label());
    float const proportion = WaitProgress::proportion();
    if (proportion < 0) {
        // Nothing counted yet: a busy bar.
        if (m_dialog->maximum() != 0)
            m_dialog->setRange(0, 0);
    } else {
        if (m_dialog->maximum() != 100)
            m_dialog->setRange(0, 100);
        // A proportion of 0.256 shows as 26, and 1.2 is held to 100.
        m_dialog->setValue(int(std::lround(std::clamp(proportion, 0.0f, 1.0f) * 100.0f)));
    }
}

// Runs on every tick, since a wait may become stoppable or cease to be so; it acts only on a
// difference. A filter made before the dialog gets null here and learns of the dialog from
// refresh().
void WaitProgressDialog::offerStop()
{
    bool const stoppable = WaitProgress::isStoppable();
    if (stoppable && !m_cancelFilter)
        m_cancelFilter = std::make_unique<ProgressCancelFilter>([] { WaitProgress::stop(); }, m_dialog.data());
    else if (!stoppable)
        m_cancelFilter.reset();
    if (!m_dialog)
        return;
    QString const cancel = QStringLiteral("Cancel");
    auto const* button = m_dialog->findChild<QPushButton*>();
    if (stoppable && (!button || button->text() != cancel))
        m_dialog->setCancelButtonText(cancel);
    else if (!stoppable && button)
        m_dialog->setCancelButton(nullptr);
}
