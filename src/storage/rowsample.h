#pragma once

#include <vector>

#include <QtCore/QtGlobal>

class QString;

// About how many rows a delimited file holds, told from a few hundred KiB of
// it: its head, whose line ends are counted as they are, and windows spread
// evenly over the rest, each begun at a line start and standing for the part
// of the file around it. A file whose head is unlike the rest (long lines
// first, then short ones, or the other way round) is judged by the rest as
// well. A file small enough is read whole and counted. Quoted line breaks
// count as rows, so a file that has them is rather overestimated. Made and
// read by one thread; any thread may make one.
class RowSample {
public:
    // The bytes read at one place, from offset on.
    struct Window {
        qint64 offset = 0;
        qint64 bytes = 0;
    };

    // Samples the file at path; one that cannot be read, or is empty, holds
    // no rows.
    static RowSample of(QString const& path);

    qint64 fileSize() const { return m_fileSize; }
    // About how many rows the file holds (a line without its line end
    // counted too).
    qint64 rows() const { return m_rows; }
    // Where the file was read, head first, in file order.
    std::vector<Window> const& windows() const { return m_windows; }

    // The head read whole, and the windows of the rest: together a few
    // hundred KiB whatever the file's size.
    static constexpr qint64 kHeadBytes = 64 * 1024;
    static constexpr int kWindowCount = 16;
    static constexpr qint64 kWindowBytes = 16 * 1024;

private:
    qint64 m_fileSize = 0;
    qint64 m_rows = 0;
    std::vector<Window> m_windows;
};
