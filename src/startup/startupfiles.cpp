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

StartupFiles::FileState prepareFile(QString const& path, bool (*valid)(), void (*make_default)(),
                                    QStringList& notes)
{
    using State = StartupFiles::FileState;
    QString const name = QFileInfo(path).fileName();
    if (!QFileInfo::exists(path)) {
        make_default();
        return State::Missing;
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

    QString const backup = path + QStringLiteral(".bak");
    QFile::remove(backup);
    if (!QFile::copy(path, backup)) {
        notes << tr("\"%1\" is not a valid preference file, and it could not be copied to \"%2\". "
                    "It was left as it is, and the defaults are used for now.")
                     .arg(name, QDir::toNativeSeparators(backup));
        return State::NotReplaced;
    }
    QFile::remove(path);
    make_default();
    notes << tr("\"%1\" was not a valid preference file and has been replaced with the defaults. "
                "Your earlier file was kept as \"%2\".")
                 .arg(name, QDir::toNativeSeparators(backup));
    return State::Replaced;
}

} // namespace

StartupFiles::Result StartupFiles::prepare()
{
    Result result;
    QString const folder = Utilities::getAppDataLocation();
    Utilities::handleAppDataInRedundantFolders();
    result.folder_existed = QFileInfo(folder).isDir();
    QDir().mkpath(folder);

    QStringList notes;
    result.settings = prepareFile(Utilities::getSettingsFilepath(), &PreferenceFiles::testSettingsFileValidity,
                                  [] { PreferenceFiles::makeSettingsFile(); }, notes);
    result.shortcuts = prepareFile(Utilities::getShortcutsFilepath(), &PreferenceFiles::testShortcutsFileValidity,
                                   [] { PreferenceFiles::makeShortcutsFile(); }, notes);
    result.extensions =
        prepareFile(Utilities::getExtensionsFilepath(), &PreferenceFiles::testExtensionsFileValidity,
                    &PreferenceFiles::makeExtensionsFile, notes);

    if (!QFileInfo::exists(Utilities::getTutorialFilepath())) {
        makeTutorialFile();
        result.first_start = true;
    }
    result.message = notes.join(QStringLiteral("\n\n"));
    return result;
}
