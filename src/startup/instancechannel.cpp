#include "instancechannel.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtCore/QtEndian>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr char frame_magic[4] = {'G', 'L', 'I', '1'};
constexpr qsizetype header_size = 8;
// A peer that connects but does not finish its frame is dropped after this.
constexpr int frame_deadline_ms = 5000;

// Whether the process at the other end of a local socket runs under our own
// user id. Anything unknown counts as a stranger.
bool peerIsSameUser(QLocalSocket const* socket)
{
#ifdef SO_PEERCRED
    ucred credentials {};
    socklen_t length = sizeof credentials;
    int const descriptor = static_cast<int>(socket->socketDescriptor());
    if (descriptor < 0 || getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == geteuid();
#else
    uid_t uid = 0;
    gid_t gid = 0;
    int const descriptor = static_cast<int>(socket->socketDescriptor());
    return descriptor >= 0 && getpeereid(descriptor, &uid, &gid) == 0 && uid == geteuid();
#endif
}

// An abstract name is shown with the "@" that tools such as ss print.
QString displayName(InstanceChannel::SocketAddress const& address)
{
    return address.abstract ? QLatin1Char('@') + address.name : address.name;
}

} // namespace

InstanceChannel::InstanceChannel(QString server_path, int connect_timeout_ms, QObject* parent)
    : QObject(parent)
    , server_path(std::move(server_path))
    , address(socketAddressFor(this->server_path))
    , connect_timeout_ms(connect_timeout_ms)
    , lock(this->server_path + QStringLiteral(".lock"))
{
    // The lock lives as long as the primary runs, so it must never turn stale
    // by age; a crashed holder is recognised by its process id instead.
    lock.setStaleLockTime(0);
}

InstanceChannel::~InstanceChannel()
{
    if (server)
        server->close();
}

bool InstanceChannel::isListening() const
{
    return server && server->isListening();
}

bool InstanceChannel::becomePrimary()
{
    if (primary)
        return true;
    if (server_path.isEmpty()) {
        // Nothing to coordinate through: run alone.
        error_string = tr("No runtime folder for the instance socket");
        primary = true;
        return true;
    }
    if (!lock.tryLock(0)) {
        if (lock.error() == QLockFile::LockFailedError)
            return false;
        // The lock cannot even be made (folder missing or read-only): no other
        // instance can coordinate either, so this one runs as the primary.
        error_string = tr("Cannot create the lock file %1").arg(lock.fileName());
        primary = true;
        return true;
    }
    primary = true;

    server = std::make_unique<QLocalServer>();
    if (address.abstract) {
        // An abstract name goes with the process that holds it: nothing is
        // left behind to remove. Its peers are checked one by one.
        server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
    } else {
        // Holding the lock means any socket file left here belongs to a dead
        // process.
        QLocalServer::removeServer(address.name);
        server->setSocketOptions(QLocalServer::UserAccessOption);
    }
    connect(server.get(), &QLocalServer::newConnection, this, &InstanceChannel::onNewConnection);
    if (!server->listen(address.name)) {
        error_string = tr("Cannot listen on %1: %2").arg(displayName(address), server->errorString());
        server.reset();
    }
    return true;
}

void InstanceChannel::onNewConnection()
{
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsSameUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        quint32 const instance_id = next_instance_id++;
        QTimer::singleShot(frame_deadline_ms, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this,
                [this, socket, instance_id] { readFrame(socket, instance_id); });
        // Bytes may have arrived before the connection was taken.
        if (socket->bytesAvailable() > 0)
            readFrame(socket, instance_id);
        if (socket->state() == QLocalSocket::UnconnectedState)
            socket->deleteLater();
    }
}

void InstanceChannel::readFrame(QLocalSocket* socket, quint32 instance_id)
{
    // The frame is collected in the socket's own buffer; nothing is taken out
    // until it is complete.
    qint64 const available = socket->bytesAvailable();
    if (available < header_size)
        return;
    QByteArray const header = socket->peek(header_size);
    if (!header.startsWith(QByteArrayView(frame_magic, sizeof frame_magic))) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    quint32 const length = qFromBigEndian<quint32>(header.constData() + sizeof frame_magic);
    if (length > max_message_size) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    if (available < header_size + qint64(length))
        return;
    socket->skip(header_size);
    QByteArray const payload = socket->read(length);
    // One frame per connection: whatever follows is not read.
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    socket->disconnectFromServer();
    emit receivedMessage(instance_id, payload);
}

bool InstanceChannel::sendMessage(QByteArray const& payload, int timeout_ms)
{
    if (primary) {
        error_string = tr("This is the running instance");
        return false;
    }
    if (payload.size() > max_message_size) {
        error_string = tr("The message is larger than %1 bytes").arg(max_message_size);
        return false;
    }

    QLocalSocket socket;
    if (address.abstract)
        socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    // A primary that has just taken the lock may not listen yet: retry for a
    // while before giving up.
    QDeadlineTimer const connect_deadline(std::max(connect_timeout_ms, timeout_ms));
    for (;;) {
        socket.connectToServer(address.name);
        if (socket.waitForConnected(int(std::max<qint64>(1, connect_deadline.remainingTime()))))
            break;
        if (connect_deadline.hasExpired()) {
            error_string = tr("No running instance answers on %1: %2").arg(displayName(address), socket.errorString());
            return false;
        }
        socket.abort();
        QThread::msleep(10);
    }
    // Anyone may take an abstract name first; the command line goes to
    // nobody but our own user.
    if (!peerIsSameUser(&socket)) {
        socket.abort();
        error_string = tr("The instance socket %1 belongs to another user").arg(displayName(address));
        return false;
    }

    QByteArray frame(frame_magic, sizeof frame_magic);
    char length[4];
    qToBigEndian<quint32>(quint32(payload.size()), length);
    frame.append(length, sizeof length);
    frame.append(payload);
    socket.write(frame);

    QDeadlineTimer const write_deadline(timeout_ms);
    while (socket.bytesToWrite() > 0) {
        if (write_deadline.hasExpired()
            || !socket.waitForBytesWritten(int(std::max<qint64>(1, write_deadline.remainingTime())))) {
            error_string = tr("The running instance did not take the message: %1").arg(socket.errorString());
            return false;
        }
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeout_ms);
    return true;
}

InstanceChannel::SocketAddress InstanceChannel::socketAddressFor(QString const& server_path)
{
    QByteArray const encoded = QFile::encodeName(server_path);
    if (encoded.size() <= max_socket_path_bytes)
        return {server_path, false};
    // Short, the same for every process of this user on this path, and
    // different for another path or user.
    QByteArray const digest = QCryptographicHash::hash(encoded, QCryptographicHash::Sha256).toHex().left(32);
    return {QStringLiteral("gridlark-%1-%2").arg(geteuid()).arg(QString::fromLatin1(digest)), true};
}

QString InstanceChannel::serverPathFor(QString const& key)
{
    QString const folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return QString();
    return QDir(folder).filePath(key + QStringLiteral(".instance"));
}
