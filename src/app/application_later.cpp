#include "application.h"

// Later topics: the update check and its notices, the start-up report, the
// terminal and file manager, and the About window. Until they are built these
// requests do nothing; in particular nothing is sent anywhere.

void Application::checkForUpdates(bool startup, QString ignore_version)
{
    Q_UNUSED(startup);
    Q_UNUSED(ignore_version);
}

void Application::startupData()
{
}

void Application::openTerminalToFilesDirectory(QString path)
{
    Q_UNUSED(path);
}

void Application::showFileInFileSystem(QString filepath)
{
    Q_UNUSED(filepath);
}

void Application::aboutWindow(Settings settings)
{
    Q_UNUSED(settings);
}
