#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

class SingleInstanceApplication;

// The command line that a second start hands to the running instance: the
// sender's working folder and its arguments (item 0 the program path), as
// UTF-8 texts separated by NUL bytes, which no path or argument can hold.
// Pure value functions plus the sender's side; GUI thread for send().
struct InstanceMessage {
    QString working_directory;
    QStringList arguments;

    // The arguments part of the message; the working folder is put in front by
    // SingleInstanceApplication::sendMessage.
    static QByteArray encodeArguments(QStringList const& arguments);
    // Nothing for a malformed message: no separator after the working folder,
    // or bytes that are not UTF-8.
    static std::optional<InstanceMessage> decode(QByteArray const& message);

    // Sends this process's arguments and working folder to the primary
    // instance. Returns the exit code for main: 0 when sent, otherwise 1 after
    // the reason is written to standard error.
    static int sendCommandLine(SingleInstanceApplication& app, int timeout_ms = 100);
};
