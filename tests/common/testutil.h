#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QString>

// Helpers shared by the test programs.
namespace TestUtil {

// The path of a fixture file in the data folder beside the test's source.
inline QString dataPath(QString const& name)
{
    return QDir(qEnvironmentVariable("GRIDLARK_TEST_DATA")).filePath(name);
}

// Writes the bytes as the whole file; false when it cannot be written.
inline bool writeFile(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(bytes) == bytes.size();
}

// The whole file; empty when it cannot be read.
inline QByteArray readFile(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace TestUtil
