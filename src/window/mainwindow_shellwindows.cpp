#include "mainwindow.h"

#include <algorithm>

#include "appdata.h"
#include "changelogwindow.h"
#include "tutorialfile.h"
#include "tutorialwindow.h"

// The application shell's own windows that a main window opens over itself:
// the changelog and the tutorial.

void MainWindow::showChangelog()
{
    // Not tracked: each request makes a new window, which its parent deletes.
    auto* changelog = new ChangelogWindow(settings, this);
    changelog->setFixedSize(600, 600);
    changelog->move(mainWinX() + (width() - changelog->width()) / 2, mainWinY() + (height() - changelog->height()) / 2);
    changelog->show();
    changelog->activateWindow();
}

void MainWindow::showTutorial(bool show, bool window_only)
{
    if (show) {
        // A tutorial window shown earlier stays open, but only the newest
        // one is followed: closing an older one must not close the file.
        if (tutorial_window)
            disconnect(tutorial_window, &QObject::destroyed, this, &MainWindow::onTutorialWindowClosed);
        tutorial_window = new TutorialWindow(settings, this);
        connect(tutorial_window, &TutorialWindow::restoreFileSignal, this, &MainWindow::onTutorialFileRestored);
        connect(tutorial_window, &QObject::destroyed, this, &MainWindow::onTutorialWindowClosed);
        tutorial_window->resize(600, 600);
        tutorial_window->move(std::max(mainWinX() + 400, mainWinX() + (width() - tutorial_window->width()) - 20),
                              mainWinY() + 40);
        tutorial_window->show();
        if (!window_only)
            openFile(Utilities::getTutorialFilepath());
        return;
    }

    if (tutorial_window) {
        // Cut off first, so that closing it does not come back here to close
        // the file a second time. Blocking its signals alone is not enough:
        // destroyed() is sent even by an object whose signals are blocked.
        TutorialWindow* closing = tutorial_window;
        tutorial_window = nullptr;
        disconnect(closing, &QObject::destroyed, this, &MainWindow::onTutorialWindowClosed);
        closing->blockSignals(true);
        closing->close();
    }
    if (!window_only)
        closeFile(Utilities::getTutorialFilepath());
}

void MainWindow::onTutorialFileRestored()
{
    makeTutorialFile();
}

void MainWindow::onTutorialWindowClosed()
{
    // Only the followed window is connected here. It is being destroyed, so
    // the guarded pointer is empty already and nothing may close it again:
    // only the example file is left to close.
    tutorial_window = nullptr;
    closeFile(Utilities::getTutorialFilepath());
}
