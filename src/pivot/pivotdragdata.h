#pragma once

#include <optional>

#include <QtCore/QByteArray>
#include <QtCore/QString>

// The drag data of the pivot column lists: the dragged entry's row in its
// list as ASCII decimal digits, nothing else. Any thread.
namespace PivotDragData {

inline const QString mime_type = QStringLiteral("application/column-list-data");

inline QByteArray payload(int row)
{
    return QByteArray::number(row, 10);
}

// The row a payload names, when it is nothing but decimal digits of an int.
inline std::optional<int> rowOf(QByteArray const& payload)
{
    if (payload.isEmpty() || payload.size() > 10)
        return std::nullopt;
    for (char c : payload) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    bool ok = false;
    int const row = payload.toInt(&ok, 10);
    return ok ? std::optional<int>(row) : std::nullopt;
}

} // namespace PivotDragData
