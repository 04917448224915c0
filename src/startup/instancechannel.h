#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QLockFile>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>

class QLocalServer;
class QLocalSocket;

// The link between the instances of the program that one user runs. The
// instance that holds the lock file is the primary one and listens on a local
// socket beside it; any later instance is secondary and sends it one message.
//
// Each message travels as a frame: the magic bytes "GLI1", the payload length
// as a 32-bit big-endian number, then the payload. The primary accepts only
// peers of its own user id and payloads up to max_message_size; anything else
// is dropped without a signal. A secondary sends only to a primary of its own
// user id. A crashed primary leaves its lock and socket behind: the lock is
// recognised as stale by its process id, and the socket is removed before
// listening.
//
// A socket address holds a path of at most max_socket_path_bytes. When the
// server path is longer (a deep runtime folder), the socket lies in a short
// folder of the user's own under the temporary folder instead,
// "gridlark-<user id>", named by a hash of the server path. Both ends make
// sure that folder is a real folder of this user that no one else may enter
// (mode 0700): another user can then neither take the socket's name nor
// reach it, and a folder that fails the check is not used. The socket is
// always a file: a name in Linux's abstract namespace would be open to
// anyone who computes it first. The lock file stays at the server path.
//
// Owned by the application object; GUI thread only.
class InstanceChannel : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype max_message_size = 1 << 20;
    // The longest socket path used: a socket address holds 108 bytes on
    // Linux, the terminating NUL included; one more is kept spare.
    static constexpr qsizetype max_socket_path_bytes = 106;

    // server_path is the socket's absolute path; the lock file is that path
    // with ".lock" appended. connect_timeout_ms bounds how long a secondary
    // instance waits for the primary to accept it.
    explicit InstanceChannel(QString server_path, int connect_timeout_ms = 1000, QObject* parent = nullptr);
    ~InstanceChannel() override;

    // Becomes the primary instance unless another live process holds the lock.
    // A primary that cannot listen (for instance when the folder is not
    // writable, or the socket's short folder fails its check) stays primary
    // and reports the reason through errorString().
    bool becomePrimary();
    bool isPrimary() const { return primary; }
    bool isListening() const;

    // Sends one message to the primary instance and waits up to timeout_ms for
    // it to leave. False, with the reason in errorString(), when this is the
    // primary, no primary accepts the connection, the message is too large or
    // the write fails.
    bool sendMessage(QByteArray const& payload, int timeout_ms);
    QString errorString() const { return error_string; }

    // "<user runtime folder>/<key>.instance": the runtime folder belongs to the
    // user alone (mode 0700). Empty when there is no usable runtime folder.
    static QString serverPathFor(QString const& key);

    // Where the socket of a server path is: the path itself when it fits,
    // otherwise a file in the user's short socket folder (see
    // shortSocketFolder), which this does not make.
    static QString socketPathFor(QString const& server_path);
    // "<temporary folder>/gridlark-<user id>", or under /tmp when the
    // temporary folder's path is too long for a socket there.
    static QString shortSocketFolder();
    // Makes the folder (mode 0700) when it is missing and make is set, then
    // checks that it is a folder, not a link, owned by this user, with mode
    // 0700. Empty when it is; otherwise why not.
    static QString checkOwnerOnlyFolder(QString const& folder, bool make);

signals:
    void receivedMessage(quint32 instance_id, QByteArray message);

private:
    void onNewConnection();
    void readFrame(QLocalSocket* socket, quint32 instance_id);

    // The socket's folder needs its check: it is not the runtime folder.
    bool inShortSocketFolder() const;

    QString server_path;
    QString socket_path;
    int connect_timeout_ms;
    QLockFile lock;
    std::unique_ptr<QLocalServer> server;
    bool primary = false;
    quint32 next_instance_id = 1;
    QString error_string;
};
