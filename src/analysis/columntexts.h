#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include <QtCore/QReadLocker>

#include "tabledata.h"

namespace AnalysisColumns {

// Calls visit(std::string_view) with the UTF-8 bytes of every cell of the
// model column from model row firstRow to the last model row, in row order,
// under one read lock of the table and without a text or a QVariant per cell.
// The bytes are valid only during the call. A column outside the table reads
// as empty cells. The visitor must not call the table's own operations: they
// would take the lock again.
template <typename Visit>
void forEachCellUtf8(TableData const& table, int column, int firstRow, Visit&& visit)
{
    QReadLocker lock(&table.tableLock());
    int const rows = table.numModelRowsLocked();
    bool const inside = column >= 0 && column < table.numModelColsLocked();
    std::string scratch;
    for (int row = std::max(firstRow, 0); row < rows; ++row)
        visit(inside ? table.getValueModelUtf8Locked(row, column, scratch) : std::string_view());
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
