/*
 * Swaps the label, bar and cancel button of a QProgressDialog for styled ones, which the dialog
 * then owns, and on each show centres itself on its host window if it has one.
 */
#include "progressdialog.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

ProgressDialog::ProgressDialog(QString const& labelText, QString const& cancelButtonText, int minimum, int maximum,
                               QWidget* parent, Qt::WindowFlags flags)
    : QProgressDialog(labelText, cancelButtonText, minimum, maximum, parent, flags)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);
    setMinimumDuration(1500);

    auto* label = new QLabel(labelText);
    // A fixed size: the label is not scaled with the screen.
    QFont label_font = label->font();
    label_font.setPointSize(11);
    label->setFont(label_font);
    setLabel(label);

    auto* bar = new QProgressBar;
    // The dialog reads its range from its bar, and a fresh bar would bring 0 to 100.
    bar->setRange(minimum, maximum);
    bar->setTextVisible(false);
    setBar(bar);

    // Made even for a null text, where QProgressDialog by itself would have no button.
    auto* cancel = new QPushButton(cancelButtonText);
    cancel->setFlat(true);
    setCancelButton(cancel);
}

void ProgressDialog::showEvent(QShowEvent* event)
{
    QProgressDialog::showEvent(event);
    QWidget* host = parentWidget() ? parentWidget() : QApplication::activeWindow();
    if (!host)
        return;
    if (host->window() && host->window() != this)
        host = host->window();
    if (host == this)
        return;
    // An 800 x 600 host at (100, 100) has its centre at (499, 399), so a 300 x 100 dialog goes to
    // (349, 349).
    QPoint const centre = host->mapToGlobal(host->rect().center());
    move(centre - QPoint(width() / 2, height() / 2));
}
