#include "singleinstanceapplication.h"

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "instancechannel.h"

SingleInstanceApplication::SingleInstanceApplication(int& argc, char** argv, bool allow_secondary, Options options,
                                                     int timeout_ms)
    : QApplication(argc, argv)
{
    Q_UNUSED(options); // per-user is the only mode: the socket lives in the user's runtime folder
    // The application name is still the executable's file name here, so test
    // programs and the real program never meet on one socket.
    channel = new InstanceChannel(InstanceChannel::serverPathFor(applicationName()), timeout_ms, this);
    if (channel->becomePrimary()) {
        if (!channel->isListening())
            std::fprintf(stderr, "%s: later starts cannot reach this instance: %s\n", qPrintable(applicationName()),
                         qPrintable(channel->errorString()));
        connect(channel, &InstanceChannel::receivedMessage, this, &SingleInstanceApplication::receivedMessage);
    } else if (!allow_secondary) {
        // Leave before anything else is built; exit() would run destructors
        // of a half-made application.
        std::fflush(nullptr);
        ::_exit(EXIT_SUCCESS);
    }
}

SingleInstanceApplication::~SingleInstanceApplication() = default;

bool SingleInstanceApplication::isPrimary() const
{
    return channel->isPrimary();
}

bool SingleInstanceApplication::isSecondary() const
{
    return !channel->isPrimary();
}

bool SingleInstanceApplication::sendMessage(QByteArray const& message, QString const& working_directory, int timeout_ms)
{
    QByteArray payload = working_directory.toUtf8();
    payload.append('\0');
    payload.append(message);
    return channel->sendMessage(payload, timeout_ms);
}

QString SingleInstanceApplication::sendErrorString() const
{
    return channel->errorString();
}

QString SingleInstanceApplication::channelProblem() const
{
    return channel->isPrimary() && !channel->isListening() ? channel->errorString() : QString();
}
