#include "instancechannel.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtCore/QtEndian>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

// The short socket folder under `base`.
QString shortFolderUnder(QString const& base)
{
    return QDir(base).filePath(QStringLiteral("gridlark-%1").arg(geteuid()));
}

// The socket's file name in the short folder: short, the same for every
// process of this user on this server path, and different for another path.
QString socketNameFor(QByteArray const& encoded_server_path)
{
    QByteArray const digest =
        QCryptographicHash::hash(encoded_server_path, QCryptographicHash::Sha256).toHex().left(32);
    return QString::fromLatin1(digest);
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

InstanceChannel::InstanceChannel(QString server_path, int connect_timeout_ms, QObject* parent)
    : QObject(parent)
    , server_path(std::move(server_path))
    , socket_path(socketPathFor(this->server_path))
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

    if (inShortSocketFolder()) {
        QString const problem = checkOwnerOnlyFolder(QFileInfo(socket_path).path(), true);
        if (!problem.isEmpty()) {
            error_string = tr("Cannot use the folder of the instance socket: %1").arg(problem);
            return true;
        }
    }
    server = std::make_unique<QLocalServer>();
    // Holding the lock means any socket file left here belongs to a dead
    // process.
    QLocalServer::removeServer(socket_path);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server.get(), &QLocalServer::newConnection, this, &InstanceChannel::onNewConnection);
    if (!server->listen(socket_path)) {
        error_string = tr("Cannot listen on %1: %2").arg(socket_path, server->errorString());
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

    // A socket in a folder that others may enter could be anyone's.
    if (inShortSocketFolder()) {
        QString const problem = checkOwnerOnlyFolder(QFileInfo(socket_path).path(), false);
        if (!problem.isEmpty()) {
            error_string = tr("Cannot use the folder of the instance socket: %1").arg(problem);
            return false;
        }
    }

    QLocalSocket socket;
    // A primary that has just taken the lock may not listen yet: retry for a
    // while before giving up.
    QDeadlineTimer const connect_deadline(std::max(connect_timeout_ms, timeout_ms));
    for (;;) {
        socket.connectToServer(socket_path);
        if (socket.waitForConnected(int(std::max<qint64>(1, connect_deadline.remainingTime()))))
            break;
        if (connect_deadline.hasExpired()) {
            error_string = tr("No running instance answers on %1: %2").arg(socket_path, socket.errorString());
            return false;
        }
        socket.abort();
        QThread::msleep(10);
    }
    // The command line goes to nobody but our own user.
    if (!peerIsSameUser(&socket)) {
        socket.abort();
        error_string = tr("The instance socket %1 belongs to another user").arg(socket_path);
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

QString InstanceChannel::socketPathFor(QString const& server_path)
{
    QByteArray const encoded = QFile::encodeName(server_path);
    if (encoded.size() <= max_socket_path_bytes)
        return server_path;
    return QDir(shortSocketFolder()).filePath(socketNameFor(encoded));
}

QString InstanceChannel::shortSocketFolder()
{
    QString const folder = shortFolderUnder(QDir::tempPath());
    // The socket's name is 32 characters, after a slash.
    if (QFile::encodeName(folder).size() + 33 <= max_socket_path_bytes)
        return folder;
    return shortFolderUnder(QStringLiteral("/tmp"));
}

QString InstanceChannel::checkOwnerOnlyFolder(QString const& folder, bool make)
{
    QByteArray const name = QFile::encodeName(folder);
    if (make && ::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return tr("%1 cannot be made: %2").arg(folder, systemError());
    // Examined through a handle that does not follow a link, so that what is
    // checked is what the name holds.
    int const descriptor = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        int const error = errno;
        struct stat link_info { };
        if (::lstat(name.constData(), &link_info) == 0 && S_ISLNK(link_info.st_mode))
            return tr("%1 is a symbolic link").arg(folder);
        if (error == ENOTDIR)
            return tr("%1 is not a folder").arg(folder);
        errno = error;
        return tr("%1 cannot be opened: %2").arg(folder, systemError());
    }
    struct stat info { };
    QString problem;
    if (::fstat(descriptor, &info) != 0)
        problem = tr("%1 cannot be examined: %2").arg(folder, systemError());
    else if (info.st_uid != geteuid())
        problem = tr("%1 belongs to another user").arg(folder);
    else if ((info.st_mode & 07777) != 0700 && ::fchmod(descriptor, 0700) != 0)
        problem = tr("%1 may be entered by other users and cannot be closed to them: %2").arg(folder, systemError());
    ::close(descriptor);
    return problem;
}

bool InstanceChannel::inShortSocketFolder() const
{
    return socket_path != server_path;
}

QString InstanceChannel::serverPathFor(QString const& key)
{
    QString const folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return QString();
    return QDir(folder).filePath(key + QStringLiteral(".instance"));
}
