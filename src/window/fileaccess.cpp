/*
 * Answers whether a path can be read or written by trying it and turning a failure into a sentence
 * for the user; an empty string means no problem. readProblem sorts out missing paths and special
 * files with stat before it opens anything, while writeProblem goes straight to a trial open.
 */
#include "fileaccess.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <QtCore/QFile>

namespace FileAccess {

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QString readProblem(QString const& filepath)
{
    if (filepath.isEmpty())
        return QStringLiteral("No file was named.");
    // stat follows a symbolic link, so a link to a file is that file.
    struct stat info { };
    if (::stat(QFile::encodeName(filepath).constData(), &info) != 0) {
        // ENOTDIR arises when a parent in the path is a plain file, as in "a.csv/b.csv", so
        // nothing can exist there either.
        if (errno == ENOENT || errno == ENOTDIR)
            return QStringLiteral("The file does not exist.");
        return QStringLiteral("The file cannot be read: %1.").arg(systemReason(errno));
    }
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("It is a folder, not a file.");
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("It is a named pipe, not a regular file.");
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return QStringLiteral("It is a device, not a regular file.");
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("It is not a regular file.");

    QFile file(filepath);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("The file cannot be read: %1.").arg(file.errorString());
    return {};
}

QString writeProblem(QString const& filepath)
{
    QFile file(filepath);
    // ExistingOnly keeps the trial from creating a missing file.
    if (!file.open(QIODevice::Append | QIODevice::ExistingOnly))
        return QStringLiteral("The file cannot be written: %1.").arg(file.errorString());
    return {};
}

} // namespace FileAccess
