#pragma once

#include <QtCore/QDir>
#include <QtCore/QString>

// Helpers shared by the test programs.
namespace TestUtil {

// The path of a fixture file in the data folder beside the test's source.
inline QString dataPath(const QString& name)
{
    return QDir(qEnvironmentVariable("GRIDLARK_TEST_DATA")).filePath(name);
}

} // namespace TestUtil
