// The protocol every prompt chain follows: posing a step's launcher in the
// current pane, recording answered steps above the next launcher, telling the
// user why an answer was refused, and ending the prompt.

#include "mainwindow.h"

#include <QtWidgets/QLabel>

#include "launcher.h"
#include "msgbox.h"
#include "paneview.h"
#include "prevoptionwidget.h"
#include "tableview.h"

Launcher* MainWindow::makePromptLauncher(QString const& title)
{
    auto* new_launcher = new Launcher(settings);
    new_launcher->setQueryTitle(title);
    return new_launcher;
}

void MainWindow::posePromptLauncher(Launcher* new_launcher, char const* answer_slot)
{
    posePromptLauncher(new_launcher, this, answer_slot);
}

void MainWindow::posePromptLauncher(Launcher* new_launcher, QObject* receiver, char const* answer_slot)
{
    connect(new_launcher, SIGNAL(launcherResponseSignal(QString)), receiver, answer_slot);
    placePromptLauncher(new_launcher);
}

void MainWindow::placePromptLauncher(Launcher* new_launcher)
{
    // Another prompt takes the place of a column-lookup step: selections no
    // longer answer anything.
    lookupForgetSteps();
    current_pane_view->launcher_wants_selection = false;
    // The launcher posed before is the pane's to close.
    launcher = new_launcher;
    current_pane_view->setLauncher(new_launcher);
}

bool MainWindow::poseTypedStep(QString const& title, QString const& description, char const* answer_slot)
{
    Launcher* step = makePromptLauncher(title);
    if (!description.isEmpty())
        step->setQueryDescription(description);
    step->adjustHeight(0);
    posePromptLauncher(step, answer_slot);
    return true;
}

bool MainWindow::poseOptionStep(QString const& title, QList<QString> const& texts, char const* answer_slot)
{
    Launcher* step = makePromptLauncher(title);
    std::vector<OptionData> options;
    options.reserve(std::size_t(texts.size()));
    for (QString const& text : texts)
        options.emplace_back(text);
    step->setOptions(std::move(options));
    step->adjustHeight(0);
    posePromptLauncher(step, answer_slot);
    return true;
}

void MainWindow::recordPromptStep(Launcher* answering_launcher, QString const& answer, char const* builder)
{
    recordPromptStep(answering_launcher, answer, this, builder);
}

void MainWindow::recordPromptStep(Launcher* answering_launcher, QString const& answer, QObject* receiver,
                                  char const* builder)
{
    // The answering launcher is already closing, but its deletion waits for
    // the event loop: its title is still there to read.
    Launcher const* answered = answering_launcher ? answering_launcher : launcher.data();
    QString const title = answered ? answered->getTitleLabel()->text() : QString();
    auto* row = new PrevOptionWidget(title, answer);
    connect(row, SIGNAL(expandThisSignal()), receiver, builder);
    current_pane_view->addPrevOption(row);
}

bool MainWindow::closeLauncher()
{
    // A column-lookup step ends with its launcher: later selections write
    // nothing.
    lookupForgetSteps();
    if (current_pane_view) {
        current_pane_view->clearPrevOptionList();
        current_pane_view->closeLauncher();
    }
    if (current_table_view) {
        current_table_view->clearHighlightedRange();
        current_table_view->clearRowLineHighlightIndexes();
        current_table_view->clearColLineHighlightIndexes();
        current_table_view->returnToInitialScrollBarLocations();
    }
    return true;
}

void MainWindow::onLauncherDestroyed()
{
    launcher = nullptr;
}
