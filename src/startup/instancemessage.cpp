/*
 * Packs a command line into NUL-separated UTF-8 for the primary instance, and splits such a
 * payload, folder first, back into its parts.
 */
#include "instancemessage.h"

#include <QtCore/QDir>
#include <QtCore/QStringDecoder>

#include <cstdio>

#include "singleinstanceapplication.h"

QByteArray InstanceMessage::encodeArguments(QStringList const& arguments)
{
    return arguments.join(QChar(u'\0')).toUtf8();
}

std::optional<InstanceMessage> InstanceMessage::decode(QByteArray const& message)
{
    qsizetype const separator = message.indexOf('\0');
    if (separator < 0)
        return std::nullopt;

    // Stateless makes a character cut off at the end an error instead of input held for a next
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString const text = decoder.decode(message);
    if (decoder.hasError())
        return std::nullopt;

    InstanceMessage decoded;
    // Searched again because byte and character positions differ: after "/é" the NUL is byte 3 but
    // character 2.
    qsizetype const split = text.indexOf(QChar(u'\0'));
    decoded.working_directory = text.left(split);
    // Split keeps empty parts: an empty argument stays an argument.
    decoded.arguments = text.mid(split + 1).split(QChar(u'\0'));
    return decoded;
}

int InstanceMessage::sendCommandLine(SingleInstanceApplication& app, int timeout_ms)
{
    // Connecting may outlast timeout_ms: the channel waits for the longer of it and its own
    // connect timeout.
    if (app.sendMessage(encodeArguments(QCoreApplication::arguments()), QDir::currentPath(), timeout_ms))
        return 0;
    std::fprintf(stderr, "%s: could not pass the command line to the running instance: %s\n",
                 qPrintable(QCoreApplication::applicationName()), qPrintable(app.sendErrorString()));
    return 1;
}
