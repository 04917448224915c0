#pragma once

#include <algorithm>
#include <string>
#include <string_view>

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

} // namespace AnalysisColumns
