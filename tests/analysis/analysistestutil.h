#pragma once

#include <cstdint>
#include <memory>

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include "memoryguard.h"
#include "tablemodel.h"
#include "testutil.h"

// A CSV text of a header line followed by `count` copies of one row.
inline QByteArray repeatedRows(QByteArray const& header, QByteArray const& row, int count)
{
    QByteArray csv = header + "\n";
    for (int i = 0; i < count; ++i)
        csv += row + "\n";
    return csv;
}

// A real table model of the CSV text, written as file number `number` into
// the folder and loaded as the program loads a comma-separated UTF-8 file;
// null when the file cannot be written.
inline std::unique_ptr<TableModel> loadTableFixture(QTemporaryDir const& dir, int number, QByteArray const& csv)
{
    const QString path = dir.filePath(QStringLiteral("table%1.csv").arg(number));
    if (!TestUtil::writeFile(path, csv))
        return nullptr;
    auto model = std::make_unique<TableModel>(true);
    model->loadCSV(path, false, false, QStringLiteral(","), QStringLiteral(","), EncodingType::UTF_8,
                   ParsingStandard::RFC_4180);
    return model;
}

// The least memory the program may be said to have (as
// MemoryGuard::setAvailableBytesForTesting sets it) in which a step that
// holds `bytes` fits as MemoryGuard weighs it: steps that would hold more
// are refused by their weighing.
inline std::int64_t roomForStep(std::int64_t bytes)
{
    std::int64_t available = bytes;
    while (!MemoryGuard::fits(bytes, available))
        available += 4096;
    return available;
}
