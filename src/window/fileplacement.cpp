/*
 * Compares paths by the file they lead to and puts files in place by rename. copyIntoPlace writes
 * the whole copy under a temporary dot name first and then moves it to the target, through
 * renameReplacing when an existing file may be replaced and through QFile::rename when it may not.
 * Failures come back as text, and an empty string means success.
 */
#include "fileplacement.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>

namespace FilePlacement {

QString comparablePath(QString const& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool isSameFile(QString const& a, QString const& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QString canonical_a = QFileInfo(a).canonicalFilePath();
    // Missing files have an empty canonical path, so without the first test two different missing
    // files would count as the same.
    return !canonical_a.isEmpty() && canonical_a == QFileInfo(b).canonicalFilePath();
}

QString renameReplacing(QString const& from, QString const& to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return QString();
    return QString::fromLocal8Bit(std::strerror(errno));
}

QString copyIntoPlace(QString const& source, QString const& target, bool replace)
{
    const QFileInfo target_info(target);
    const QDir folder(target_info.absolutePath());
    if (!folder.exists())
        return QStringLiteral("The folder doesn't exist.");
    QString temporary;
    do {
        // With the target data.csv and the random number 0x1f this gives .data.csv.0000001f.part.
        // Staying in the target's own folder keeps the rename within one file system.
        temporary = folder.filePath(QStringLiteral(".%1.%2.part")
                                        .arg(target_info.fileName())
                                        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
    } while (QFileInfo::exists(temporary));

    QFile file(source);
    if (!file.copy(temporary)) {
        QString const reason = file.errorString();
        QFile::remove(temporary);
        return reason.isEmpty() ? QStringLiteral("The file could not be copied.") : reason;
    }
    QString reason;
    if (replace) {
        reason = renameReplacing(temporary, target);
    } else {
        // A plain rename refuses a file that appeared at the target since.
        QFile placed(temporary);
        if (!placed.rename(target))
            reason =
                placed.errorString().isEmpty() ? QStringLiteral("A file already exists there.") : placed.errorString();
    }
    if (!reason.isEmpty())
        QFile::remove(temporary);
    return reason;
}

} // namespace FilePlacement
