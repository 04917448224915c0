#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>

#include "rowsample.h"

// A file whose sample tells far fewer rows than it holds: 32 MiB of lines of
// 999 bytes, with a run of a million empty lines written over them between
// two of the places its sample reads. An editable load that the sample tells
// to fit in a room sized for it grows past that room as it reads.
namespace MissedRunFile {

inline constexpr qint64 kRunLines = 1 << 20;

// Writes the file at path; the number of long lines written, negative when
// it cannot.
inline qint64 write(QString const& path)
{
    constexpr qint64 mb = 1 << 20;
    QByteArray const line = QByteArray(999, 'x') + '\n';
    qint64 lines = 0;
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return -1;
        QByteArray const block = line.repeated(mb / line.size());
        for (qint64 written = 0; written < 32 * mb; written += block.size()) {
            if (file.write(block) != block.size())
                return -1;
            lines += mb / line.size();
        }
    }
    RowSample const sparse = RowSample::of(path);
    qint64 at = -1;
    auto const& windows = sparse.windows();
    for (std::size_t k = 0; k + 1 < windows.size() && at < 0; ++k) {
        qint64 const from = windows[k].offset + windows[k].bytes + 4096;
        if (from + kRunLines + 4096 <= windows[k + 1].offset)
            at = from;
    }
    if (at <= 0)
        return -1;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite) || !file.seek(at)
            || file.write(QByteArray(kRunLines, '\n')) != kRunLines)
            return -1;
    }
    RowSample const missed = RowSample::of(path);
    if (missed.fileSize() != sparse.fileSize() || missed.rows() >= 2 * lines)
        return -1;
    return lines;
}

} // namespace MissedRunFile
