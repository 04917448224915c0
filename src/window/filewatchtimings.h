#pragma once

// The waits of the main window's handling of files changed by other
// programs, in milliseconds. A plain value owned by the window; tests shorten
// them.
struct FileWatchTimings {
    // From a change notification to its handling, and between retries while
    // the moment is not right.
    int handling_delay_ms = 750;
    // After the window's own save or reload of a file, its notifications
    // wait this long.
    int internal_change_cooldown_ms = 3000;
    // After a save ends, the saved files are watched and recorded again.
    int saved_list_reset_delay_ms = 1000;
};
