#pragma once

#include <QtCore/QPoint>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// What a command line asks of the focused main window: folders to open in the
// side bar, files to open, and a size and position. Built by a pure walk over
// the arguments; the application then opens the folders, resizes and moves
// the window, opens the files with one call and activates the window.
// A plain value; any thread.
struct CommandLineRequest {
    // False when the command line holds nothing but the program path: then
    // nothing at all is done, not even activating the window.
    bool applies = false;
    QStringList folders; // absolute, in argument order
    QStringList files;   // absolute, in argument order
    int width = 0;       // taken only when >= 1
    int height = 0;
    int x = -1; // taken only when >= 0
    int y = -1;

    // Walks arguments from item 1 on (item 0 is the program path). "-w", "-h",
    // "-x" and "-y" take the next item as a decimal value, 0 when it is none
    // or out of range; such an option as the last item ends the walk. Every
    // other item is a path, relative ones taken against working_directory:
    // a folder, or else a file (also one that is missing or no regular file,
    // which opening reports); empty items are dropped.
    static CommandLineRequest fromArguments(QStringList const& arguments, QString const& working_directory);

    // The window's new size or position, the missing part taken from current;
    // nothing when neither part was given.
    std::optional<QSize> newSize(QSize current) const;
    std::optional<QPoint> newPosition(QPoint current) const;
};
