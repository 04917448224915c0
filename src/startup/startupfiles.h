#pragma once

#include <QtCore/QString>

// Makes the application-data folder and the user's preference files ready at
// start-up, before the first main window reads them: creates the folder,
// writes missing files, and replaces an invalid file with the defaults only
// after copying it to "<file name>.bak". A file that exists but cannot be read
// is left untouched and the program runs on the defaults. Whatever was
// repaired or skipped is described in a message for the user. GUI thread.
class StartupFiles {
public:
    enum class FileState {
        Valid,       // the user's own file, usable as it is
        Missing,     // absent before; a default file was written
        Replaced,    // invalid; backed up, then a default file was written
        Unreadable,  // exists but cannot be read; left untouched
        NotReplaced, // invalid, but the backup failed; left untouched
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

    // Whether a file in that state holds the user's values and so takes part
    // in the migration after a version change.
    static bool migrates(FileState state) { return state == FileState::Valid; }
};
