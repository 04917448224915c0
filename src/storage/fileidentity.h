#pragma once

#include <optional>

#include <QtCore/QString>
#include <QtCore/QtGlobal>

// Which file a path named when a table read or wrote it, so that a later
// save can tell whether another program has changed or replaced it since.
//
// Size, modification time (to the nanosecond), inode and device tell most
// changes apart. A file modified within the few moments before it was taken
// can be rewritten in place with the same size and, on file systems with
// coarse times, the same time; for such a file of moderate size the bytes'
// hash is kept as well. A plain value, usable on any thread.
struct FileIdentity {
    qint64 size = -1;
    qint64 modifiedNs = 0;
    quint64 inode = 0;
    quint64 device = 0;
    bool hashed = false;
    quint64 contentHash = 0;

    // The file open on the handle, read from its start for the hash where
    // one is kept; empty when the handle cannot be examined.
    static std::optional<FileIdentity> ofHandle(int fd);
    // The file at the path (a symbolic link is followed); empty when there
    // is none.
    static std::optional<FileIdentity> ofPath(QString const& path);
    // The same without the hash: which file is there, and its size and time.
    static std::optional<FileIdentity> statOf(QString const& path);

    // Whether the file now at the path is another one than this, or has
    // other content. No file at the path is no change: nothing there could
    // be lost.
    bool differsFromFileAt(QString const& path) const;

    bool isSameFile(FileIdentity const& other) const { return inode == other.inode && device == other.device; }
};
