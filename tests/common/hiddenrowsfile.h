#pragma once

#include <algorithm>

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>

#include "rowsample.h"

// A file whose row sample misses most of its rows: lines of 999 bytes, with a
// run of empty lines laid between two of the places that RowSample reads. The
// weighing before a load takes it for a file of few rows; the load meets the
// rest as it reads, and stops once they cannot fit. Test code only.
namespace HiddenRowsFile {

// Writes it at path: longBytes of long lines (rounded up to whole lines),
// denseBytes of which are then overwritten with line ends. The number of
// rows it holds, or -1 when it could not be written or the run would fall
// on a sampled place.
inline qint64 write(QString const& path, qint64 longBytes, qint64 denseBytes)
{
    QByteArray const line = QByteArray(999, 'x') + '\n';
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return -1;
        QByteArray const block = line.repeated(1024);
        qint64 written = 0;
        while (written < longBytes) {
            if (file.write(block) != block.size())
                return -1;
            written += block.size();
        }
    }
    RowSample const sample = RowSample::of(path);
    auto const& windows = sample.windows();
    qint64 at = -1;
    for (std::size_t k = 0; k + 1 < windows.size() && at < 0; ++k) {
        qint64 const from = windows[k].offset + windows[k].bytes + 4096;
        if (from + denseBytes + 4096 <= windows[k + 1].offset)
            at = from;
    }
    if (at < 0)
        return -1;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(at))
        return -1;
    if (file.write(QByteArray(denseBytes, '\n')) != denseBytes)
        return -1;
    // Counted back rather than worked out: the run begins and ends inside
    // long lines.
    if (!file.seek(0))
        return -1;
    qint64 rows = 0;
    while (!file.atEnd()) {
        QByteArray const bytes = file.read(1 << 20);
        if (bytes.isEmpty())
            return -1;
        rows += bytes.count('\n');
    }
    return rows;
}

// Writes at path a file of `bytes` bytes (even) of one-byte lines, "a", but
// for the places that RowSample reads in a file of that size, which hold
// lines of 999 bytes: the sample takes it for a file of about bytes / 1000
// rows, and it holds nearly bytes / 2. The number of rows, or -1.
inline qint64 writeLongWhereSampled(QString const& path, qint64 bytes)
{
    if (bytes % 2 != 0 || bytes <= RowSample::kHeadBytes + RowSample::kWindowCount * RowSample::kWindowBytes)
        return -1;
    QByteArray text = QByteArray("a\n").repeated(bytes / 2);
    // The sampled places and a line around them, from an even offset to an
    // even offset so that the short lines outside stay whole: each filled
    // with long lines, the last one ending just before the short lines go on.
    auto fill = [&text](qint64 from, qint64 to) {
        from = std::max<qint64>(0, (from - 1000) / 2 * 2);
        to = std::min<qint64>(text.size(), (to + 1000) / 2 * 2);
        for (qint64 i = from; i < to; ++i)
            text[i] = (to - 1 - i) % 1000 == 0 ? '\n' : 'x';
    };
    fill(0, RowSample::kHeadBytes);
    qint64 const rest = bytes - RowSample::kHeadBytes;
    for (int k = 0; k < RowSample::kWindowCount; ++k) {
        qint64 const from = RowSample::kHeadBytes + rest * k / RowSample::kWindowCount;
        qint64 const to = RowSample::kHeadBytes + rest * (k + 1) / RowSample::kWindowCount;
        qint64 const at = from + (to - from - RowSample::kWindowBytes) / 2 - 1;
        fill(at, at + RowSample::kWindowBytes + 1);
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        return -1;
    return text.count('\n');
}

} // namespace HiddenRowsFile
