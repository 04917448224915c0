#include "startupfiles.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>

#include "appdata.h"
#include "preferencefiles.h"
#include "tutorialfile.h"

namespace {

QString tr(char const* text)
{
    return QCoreApplication::translate("StartupFiles", text);
}

enum class CopyOutcome { MADE, TOO_LARGE, FAILED };

// Copies the bytes of the regular file `path` (read through a link) to the
// first free backup name. Each name is created anew, so nothing that stands
// there already (a backup, a folder, a link) is written over. The copy gets
// the owner's permissions of the original, never more.
CopyOutcome copyAside(QString const& path, QString& backup)
{
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return CopyOutcome::FAILED;
    // One byte past the bound: the size a file reports may say nothing.
    QByteArray const bytes = source.read(qint64(StartupFiles::kMaxBackupBytes) + 1);
    if (bytes.size() > StartupFiles::kMaxBackupBytes)
        return CopyOutcome::TOO_LARGE;
    if (source.error() != QFileDevice::NoError)
        return CopyOutcome::FAILED;
    // The owner's bits only: the "user" bits say what this process may do,
    // which for the super-user is everything.
    QFileDevice::Permissions const kept = source.permissions() & (QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    for (int n = 0; n < StartupFiles::kMaxBackups; ++n) {
        backup = StartupFiles::backupPath(path, n);
        QFile copy(backup);
        if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            continue;
        bool written = copy.write(bytes) == bytes.size() && copy.flush();
        copy.close();
        written = written && copy.error() == QFileDevice::NoError && copy.setPermissions(kept);
        if (!written) {
            copy.remove();
            return CopyOutcome::FAILED;
        }
        return CopyOutcome::MADE;
    }
    return CopyOutcome::FAILED;
}

StartupFiles::FileState prepareFile(QString const& path, bool (*valid)(), void (*make_default)(), QStringList& notes)
{
    using State = StartupFiles::FileState;
    QString const name = QFileInfo(path).fileName();
    QFileInfo const info(path);
    if (!info.exists()) {
        make_default();
        return State::Missing;
    }
    // A device, a named pipe or a socket (or a link to one) holds no
    // preferences to keep, and reading it could block or never end.
    if (!info.isFile() && !info.isDir()) {
        if (!QFile::remove(path)) {
            notes << tr("\"%1\" is not a regular file, and it could not be replaced. The defaults are used for now.")
                         .arg(name);
            return State::NotReplaced;
        }
        make_default();
        notes << tr("\"%1\" was not a regular file and has been replaced with the defaults: nothing of it was kept.")
                     .arg(name);
        return State::Discarded;
    }
    // Only a file that could be read and found wanting is replaced: a file
    // we cannot read may still be perfectly good.
    if (QFile file(path); !file.open(QIODevice::ReadOnly)) {
        notes << tr("\"%1\" could not be read (%2). It was left as it is, and the defaults are used for now.")
                     .arg(name, file.errorString());
        return State::Unreadable;
    }
    if (valid())
        return State::Valid;

    QString backup;
    switch (copyAside(path, backup)) {
    case CopyOutcome::TOO_LARGE:
        notes << tr("\"%1\" is not a valid preference file, and it is too large (over %2 MB) to keep a copy of. "
                    "It was left as it is, and the defaults are used for now.")
                     .arg(name)
                     .arg(StartupFiles::kMaxBackupBytes >> 20);
        return State::NotReplaced;
    case CopyOutcome::FAILED:
        notes << tr("\"%1\" is not a valid preference file, and it could not be copied to \"%2\". "
                    "It was left as it is, and the defaults are used for now.")
                     .arg(name,
                          QDir::toNativeSeparators(backup.isEmpty() ? StartupFiles::backupPath(path, 0) : backup));
        return State::NotReplaced;
    case CopyOutcome::MADE:
        break;
    }
    QFile::remove(path);
    make_default();
    notes << tr("\"%1\" was not a valid preference file and has been replaced with the defaults. "
                "Your earlier file was kept as \"%2\".")
                 .arg(name, QDir::toNativeSeparators(backup));
    return State::Replaced;
}

} // namespace

QString StartupFiles::backupPath(QString const& path, int n)
{
    return n == 0 ? path + QStringLiteral(".bak") : QStringLiteral("%1.%2.bak").arg(path).arg(n);
}

StartupFiles::Result StartupFiles::prepare()
{
    Result result;
    QString const folder = Utilities::getAppDataLocation();
    Utilities::handleAppDataInRedundantFolders();
    result.folder_existed = QFileInfo(folder).isDir();
    QDir().mkpath(folder);

    QStringList notes;
    result.settings = prepareFile(
        Utilities::getSettingsFilepath(), &PreferenceFiles::testSettingsFileValidity,
        [] { PreferenceFiles::makeSettingsFile(); }, notes);
    result.shortcuts = prepareFile(
        Utilities::getShortcutsFilepath(), &PreferenceFiles::testShortcutsFileValidity,
        [] { PreferenceFiles::makeShortcutsFile(); }, notes);
    result.extensions = prepareFile(Utilities::getExtensionsFilepath(), &PreferenceFiles::testExtensionsFileValidity,
                                    &PreferenceFiles::makeExtensionsFile, notes);

    if (!QFileInfo::exists(Utilities::getTutorialFilepath())) {
        makeTutorialFile();
        result.first_start = true;
    }
    result.message = notes.join(QStringLiteral("\n\n"));
    return result;
}
