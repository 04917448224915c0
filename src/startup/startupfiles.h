#pragma once

#include <QtCore/QString>

// Makes the application-data folder and the user's preference files ready at
// start-up, before the first main window reads them: creates the folder,
// writes missing files, and replaces an invalid file with the defaults only
// after copying it to a backup name of its own ("<file name>.bak", then
// "<file name>.1.bak", …), so that no earlier backup is written over. Only a
// regular file of bounded size is copied, and the copy gets at most its
// owner's permissions; what is not a regular file (a link to a device, a
// named pipe) holds nothing to keep and is replaced. A file that exists but
// cannot be read, or is too large to copy, is left untouched and the program
// runs on the defaults. Whatever was repaired or skipped is described in a
// message for the user. GUI thread.
class StartupFiles {
public:
    enum class FileState {
        Valid,       // the user's own file, usable as it is
        Missing,     // absent before; a default file was written
        Replaced,    // invalid; backed up, then a default file was written
        Unreadable,  // exists but cannot be read; left untouched
        NotReplaced, // invalid, but the backup failed; left untouched
        Discarded,   // not a regular file; replaced, nothing of it kept
    };

    struct Result {
        bool folder_existed = false; // before this start
        bool first_start = false;    // the tutorial file was missing and has been written
        FileState settings = FileState::Valid;
        FileState shortcuts = FileState::Valid;
        FileState extensions = FileState::Valid;
        // For the user once the window is shown; empty when all went well.
        QString message;
    };

    StartupFiles() = delete;

    static Result prepare();

    // The n-th name a backup of `path` may take: "<path>.bak" for 0, then
    // "<path>.<n>.bak". Names 0 to kMaxBackups - 1 are tried, the first free
    // one is taken.
    static QString backupPath(QString const& path, int n);
    static constexpr int kMaxBackups = 100;
    // A larger file is not copied (preference files are a few kilobytes).
    static constexpr int kMaxBackupBytes = 4 << 20;

    // Whether a file in that state holds the user's values and so takes part
    // in the migration after a version change.
    static bool migrates(FileState state) { return state == FileState::Valid; }
};
