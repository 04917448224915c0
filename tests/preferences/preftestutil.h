#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QStringList>

#include "appdata.h"
#include "preferencetable.h"
#include "testutil.h"

// Helpers of the preference-file tests. Every test runs in Qt's test-mode
// application-data folder under the temporary HOME.
namespace PrefTest {

// Switches to the test folder and makes sure it exists and is empty.
inline bool useTestAppData()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName(QStringLiteral("Gridlark"));
    QString const location = Utilities::getAppDataLocation();
    if (!location.startsWith(QDir::homePath()))
        return false;
    QDir(location).removeRecursively();
    return QDir().mkpath(location);
}

inline bool writeFile(QString const& path, QByteArray const& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

inline QByteArray readFile(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The cells of a row from the given column on, joined by "|"; trailing empty
// cells left out.
inline QString rowText(PreferenceTable const& table, int row, int first_column = 0)
{
    QStringList cells;
    for (int c = first_column; c < table.columnCount(); ++c)
        cells << table.text(row, c);
    while (!cells.isEmpty() && cells.last().isEmpty())
        cells.removeLast();
    return cells.join(u'|');
}

} // namespace PrefTest
