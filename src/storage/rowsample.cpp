#include "rowsample.h"

#include <algorithm>
#include <array>

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>

namespace {

// What ends a line, in the order the sample looks for them: the file is
// taken to end its lines with the first one found anywhere in what was read
// (a CR LF file counts its LFs).
constexpr std::array<char, 3> line_ends {'\n', '\r', '\x1e'};

struct SampledRead {
    qint64 offset = 0;
    QByteArray bytes;
};

} // namespace

RowSample RowSample::of(QString const& path)
{
    RowSample sample;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return sample;
    qint64 const size = file.size();
    sample.m_fileSize = size;
    if (size <= 0)
        return sample;

    auto readAt = [&file](qint64 offset, qint64 bytes) {
        SampledRead read;
        read.offset = offset;
        if (file.seek(offset))
            read.bytes = file.read(bytes);
        return read;
    };

    bool const whole = size <= kHeadBytes + kWindowCount * kWindowBytes;
    std::vector<SampledRead> reads;
    reads.push_back(readAt(0, whole ? size : kHeadBytes));
    // Each window stands for an equal part of the rest and is read from the
    // middle of that part, with the byte before it, which tells whether the
    // window begins a line.
    qint64 const rest = size - kHeadBytes;
    if (!whole) {
        for (int k = 0; k < kWindowCount; ++k) {
            qint64 const from = kHeadBytes + rest * k / kWindowCount;
            qint64 const to = kHeadBytes + rest * (k + 1) / kWindowCount;
            reads.push_back(readAt(from + (to - from - kWindowBytes) / 2 - 1, kWindowBytes + 1));
        }
    }
    for (SampledRead const& read : reads)
        sample.m_windows.push_back({read.offset, qint64(read.bytes.size())});

    char end = 0;
    for (char candidate : line_ends) {
        if (std::any_of(reads.begin(), reads.end(),
                        [candidate](SampledRead const& r) { return r.bytes.contains(candidate); })) {
            end = candidate;
            break;
        }
    }
    QByteArray const& head = reads.front().bytes;
    qint64 const headEnds = end ? head.count(end) : 0;
    if (whole) {
        // Counted as the loader numbers them: a last line without its line
        // end is a row too.
        bool const open = head.isEmpty() || head.back() != end;
        sample.m_rows = headEnds + (open ? 1 : 0);
        return sample;
    }

    double rows = double(headEnds);
    for (std::size_t k = 1; k < reads.size(); ++k) {
        QByteArray const& bytes = reads[k].bytes;
        double const stands = double(rest * qint64(k) / kWindowCount - rest * qint64(k - 1) / kWindowCount);
        if (!end || bytes.size() < 2)
            continue;
        // The whole lines of the window: from the first line start in it to
        // its last line end.
        qsizetype const start = bytes.front() == end ? 1 : bytes.indexOf(end, 1) + 1;
        qsizetype const last = bytes.lastIndexOf(end);
        qint64 const lines = start > 0 && last >= start ? bytes.mid(start, last + 1 - start).count(end) : 0;
        if (lines > 0) {
            rows += stands * double(lines) / double(last + 1 - start);
        } else {
            // Part of one long line or two: its line ends per byte read.
            qint64 const ends = bytes.mid(1).count(end);
            rows += stands * double(ends) / double(bytes.size() - 1);
        }
    }
    sample.m_rows = qint64(rows) + 1;
    return sample;
}
