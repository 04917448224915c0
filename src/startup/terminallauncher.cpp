/*
 * Finds an installed terminal emulator and starts it in a folder, or builds the URL that shows a
 * folder in the file manager. openTerminal reduces the path to a folder with folderOf, then walks
 * the list from candidates until one program starts. Nothing is kept between calls.
 */
#include "terminallauncher.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>

namespace TerminalLauncher {

QList<Candidate> candidates(QString const& folder)
{
    // One list element holds option and folder together, so a folder name with spaces needs no
    // quoting.
    QString const joined = QStringLiteral("--working-directory=%1").arg(folder);
    return {
        {QStringLiteral("gnome-terminal"), {joined}},
        {QStringLiteral("kgx"), {joined}},
        {QStringLiteral("ptyxis"), {joined}},
        {QStringLiteral("konsole"), {QStringLiteral("--workdir"), folder}},
        {QStringLiteral("xfce4-terminal"), {joined}},
        {QStringLiteral("mate-terminal"), {joined}},
        {QStringLiteral("lxterminal"), {joined}},
        {QStringLiteral("terminator"), {joined}},
        {QStringLiteral("tilix"), {joined}},
        {QStringLiteral("qterminal"), {QStringLiteral("--workdir"), folder}},
        {QStringLiteral("kitty"), {QStringLiteral("--directory"), folder}},
        {QStringLiteral("alacritty"), {QStringLiteral("--working-directory"), folder}},
        {QStringLiteral("wezterm"), {QStringLiteral("start"), QStringLiteral("--cwd"), folder}},
        // These know no folder argument; the working folder does it.
        {QStringLiteral("xdg-terminal-exec"), {}},
        {QStringLiteral("x-terminal-emulator"), {}},
        {QStringLiteral("xterm"), {}},
    };
}

QString folderOf(QString const& path)
{
    if (path.isEmpty())
        return {};
    QFileInfo const info(path);
    // A file need not exist: a path that is not a directory gives its parent, and a relative one
    // is resolved against the current directory.
    return info.isDir() ? info.absoluteFilePath() : info.absolutePath();
}

Outcome openTerminal(QString const& path)
{
    QString const folder = folderOf(path);
    if (folder.isEmpty() || !QDir(folder).exists())
        return Outcome::FolderNotFound;
    QString const working_folder = QDir(folder).absolutePath();

    for (Candidate const& candidate : candidates(working_folder)) {
        QString const program = QStandardPaths::findExecutable(candidate.program);
        if (program.isEmpty())
            continue;
        // A program that is found but does not start is passed over like a missing one. The
        // working folder is set for each candidate, because the last entries have no argument that
        // names it.
        if (QProcess::startDetached(program, candidate.arguments, working_folder))
            return Outcome::Started;
    }
    return Outcome::NoTerminal;
}

std::optional<QUrl> containingFolderUrl(QString const& filepath)
{
    // Cleaned, so that a path starting with "//" stays a local path and
    // never becomes a host name.
    QString const folder = QDir::cleanPath(QFileInfo(filepath).absolutePath());
    if (!QFile::exists(folder))
        return std::nullopt;
    return QUrl::fromLocalFile(folder);
}

} // namespace TerminalLauncher
