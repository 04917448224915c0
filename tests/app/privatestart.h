#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "loopbacknetwork.h"

// Before a test program starts the application: its runtime and data folders
// inside `root` (the runtime folder private to the user, as the single-instance
// channel wants it), the program's own name, so that its INI file lies with
// the others, and network requests kept on this machine. False when `root`
// could not be made.
inline bool preparePrivateStart(QTemporaryDir const& root)
{
    if (!root.isValid())
        return false;
    QString const runtime = root.filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath(QStringLiteral("data"))));
    QCoreApplication::setApplicationName(QStringLiteral("Gridlark"));
    // The start's update check and report must not leave the machine.
    LoopbackNetwork::install();
    return true;
}
