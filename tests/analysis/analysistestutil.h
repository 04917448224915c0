#pragma once

#include <QtCore/QByteArray>

// A CSV text of a header line followed by `count` copies of one row.
inline QByteArray repeatedRows(QByteArray const& header, QByteArray const& row, int count)
{
    QByteArray csv = header + "\n";
    for (int i = 0; i < count; ++i)
        csv += row + "\n";
    return csv;
}
