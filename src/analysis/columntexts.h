#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <QtCore/QReadLocker>

#include "tabledata.h"

namespace AnalysisColumns {

// Calls visit(std::string_view bytes, bool lasting) with the UTF-8 bytes of
// every cell of the model column from model row firstRow to the last model
// row, in row order, without a text or a QVariant per cell. The caller holds
// the table's lock (tableLock(), for reading at least). lasting says that the
// bytes are a view into the table's storage, valid until the lock is
// released; otherwise they are valid only during the call. A column outside
// the table reads as empty cells. The visitor must not call the table's own
// operations: they would take the lock again.
template <typename Visit> void forEachCellUtf8Locked(TableData const& table, int column, int firstRow, Visit&& visit)
{
    int const rows = table.numModelRowsLocked();
    bool const inside = column >= 0 && column < table.numModelColsLocked();
    std::string scratch;
    for (int row = std::max(firstRow, 0); row < rows; ++row) {
        if (!inside) {
            visit(std::string_view(), false);
            continue;
        }
        std::string_view const bytes = table.getValueModelUtf8Locked(row, column, scratch);
        visit(bytes, bytes.data() != scratch.data());
    }
}

// The same under a read lock of its own; the bytes are valid only during
// the call: visit(std::string_view bytes).
template <typename Visit> void forEachCellUtf8(TableData const& table, int column, int firstRow, Visit&& visit)
{
    QReadLocker lock(&table.tableLock());
    forEachCellUtf8Locked(table, column, firstRow, [&](std::string_view bytes, bool) { visit(bytes); });
}

// The length of the cell's text in UTF-16 code units, as QString::size gives
// it for the decoded text.
inline int utf16Length(std::string_view bytes)
{
    for (char const c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return int(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())).size());
    }
    return int(bytes.size());
}

// What the allocator takes for a request of `bytes`: its 8-byte header, the
// whole rounded up to 16 bytes, 32 at the least (glibc's blocks). The
// estimates of the analyses count their many small blocks with it.
constexpr std::int64_t heapBlockBytes(std::int64_t bytes)
{
    return std::max<std::int64_t>((bytes + 8 + 15) / 16 * 16, 32);
}

// What a QString of `units` UTF-16 code units holds on the heap: its block,
// with the 16-byte header and the terminating zero. An empty text holds none.
constexpr std::int64_t textBytes(std::int64_t units)
{
    return units > 0 ? heapBlockBytes(16 + 2 * (units + 1)) : 0;
}

// The UTF-8 bytes of the cells of the model columns from model row firstRow
// to the last, for an estimate of what copies of them take: every cell is
// read when there are at most mostCells, otherwise about mostCells of them,
// in evenly spaced rows, and their bytes are scaled to the whole columns. The
// caller holds the table's lock, as for forEachCellUtf8Locked.
inline std::int64_t cellBytesLocked(TableData const& table, std::vector<int> const& columns, int firstRow,
                                    std::int64_t mostCells)
{
    std::int64_t const rows = std::max(table.numModelRowsLocked() - std::max(firstRow, 0), 0);
    if (rows == 0 || columns.empty())
        return 0;
    // Rows read per column, and the distance between them.
    std::int64_t const read = std::clamp<std::int64_t>(mostCells / std::int64_t(columns.size()), 1, rows);
    double const step = double(rows) / double(read);
    std::string scratch;
    std::int64_t bytes = 0;
    for (int const column : columns) {
        // A column outside the table reads as empty cells.
        if (column < 0 || column >= table.numModelColsLocked())
            continue;
        for (std::int64_t i = 0; i < read; ++i) {
            int const row = std::max(firstRow, 0) + int(double(i) * step);
            bytes += std::int64_t(table.getValueModelUtf8Locked(row, column, scratch).size());
        }
    }
    if (read == rows)
        return bytes;
    return std::int64_t(double(bytes) * double(rows) / double(read));
}

} // namespace AnalysisColumns
