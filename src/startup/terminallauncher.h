#pragma once

#include <optional>

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

// Hands a folder to another program of the desktop: a terminal emulator that
// starts in it, or the file manager. Stateless; GUI thread (the application
// object reports the outcome).
namespace TerminalLauncher {

// One terminal program and the arguments that make it start in a folder.
struct Candidate {
    QString program;
    QStringList arguments;
};

// The terminals tried, in order, with their arguments for folder.
QList<Candidate> candidates(QString const& folder);

// The folder of path: the path itself for a directory, else the folder that
// holds the file. Empty for an empty path.
QString folderOf(QString const& path);

enum class Outcome {
    Started,        // a terminal was started in the folder
    FolderNotFound, // the path was empty or its folder does not exist
    NoTerminal,     // no candidate was found on the PATH and started
};

// Starts the first candidate that is on the PATH and starts, detached, with
// the folder of path as its working folder. The program runs directly with
// its argument list; no shell reads the folder's name.
Outcome openTerminal(QString const& path);

// The local file URL of the folder that holds filepath (for a folder: its
// parent), or nothing when that folder does not exist.
std::optional<QUrl> containingFolderUrl(QString const& filepath);

} // namespace TerminalLauncher
