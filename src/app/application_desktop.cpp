#include "application.h"

#include <QtGui/QDesktopServices>
#include <QtWidgets/QMessageBox>

#include "aboutwidget.h"
#include "mainwindow.h"
#include "msgbox.h"
#include "terminallauncher.h"

// A terminal or the file manager on a file's folder, and the About window.

void Application::openTerminalToFilesDirectory(QString path)
{
    switch (TerminalLauncher::openTerminal(path)) {
    case TerminalLauncher::Outcome::Started:
        return;
    case TerminalLauncher::Outcome::FolderNotFound:
        QMessageBox::warning(focused_main_window, QStringLiteral("Open Terminal"),
                             QStringLiteral("The file's directory could not be found."));
        return;
    case TerminalLauncher::Outcome::NoTerminal:
        QMessageBox::warning(focused_main_window, QStringLiteral("Open Terminal"),
                             QStringLiteral("Gridlark couldn't find a terminal application to open."));
        return;
    }
}

void Application::showFileInFileSystem(QString filepath)
{
    // A folder that is gone, or a desktop that cannot show it, is not
    // reported.
    if (std::optional<QUrl> const url = TerminalLauncher::containingFolderUrl(filepath))
        QDesktopServices::openUrl(*url);
}

void Application::aboutWindow(Settings settings)
{
    MainWindow* window = focused_main_window;
    if (!window)
        return;
    // A new window each time; earlier ones stay hidden children of the main
    // window.
    auto* about = new AboutWidget(std::move(settings), window);
    about->setupContents();
    about->move(MsgBox::centredPosition(
        QRect(window->mainWinX(), window->mainWinY(), window->width(), window->height()), about->size()));
    about->show();
}
