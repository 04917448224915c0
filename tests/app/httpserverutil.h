#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

// A plain-http server on 127.0.0.1 for the update requests: it records each
// request and answers it as told for its path. Lives on the test's thread.
// (No Q_OBJECT: moc reads only the test files; functor connections suffice.)
class TestHttpServer : public QObject {
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    struct Answer {
        int status = 200;
        QByteArray reason = "OK";
        QByteArray body;
        // The body goes out in two writes this far apart (0: one write).
        int split_delay_ms = 0;
        // No answer at all: the request stays open.
        bool silent = false;
    };

    TestHttpServer()
    {
        connect(&server, &QTcpServer::newConnection, this, &TestHttpServer::onNewConnection);
        server.listen(QHostAddress::LocalHost, 0);
    }

    bool isListening() const { return server.isListening(); }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort())); }
    void answer(QByteArray const& path, Answer const& how) { answers[path] = how; }
    QList<Request> const& requests() const { return received; }
    int connections() const { return connection_count; }
    void clear()
    {
        received.clear();
        connection_count = 0;
    }

private:
    void onNewConnection()
    {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            ++connection_count;
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void onData(QTcpSocket* socket)
    {
        QByteArray& buffer = buffers[socket];
        buffer += socket->readAll();
        // A TLS handshake (record type 22) to this plain server: an answer
        // in the clear ends it with an error instead of leaving it waiting.
        if (buffer.startsWith('\x16')) {
            buffers.remove(socket);
            Request request;
            request.method = "TLS";
            received.append(request);
            socket->write("HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        int const header_end = buffer.indexOf("\r\n\r\n");
        if (header_end < 0)
            return;
        Request request;
        QList<QByteArray> const lines = buffer.left(header_end).split('\n');
        QList<QByteArray> const first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            int const colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        int const length = request.headers.value("content-length", "0").toInt();
        if (buffer.size() < header_end + 4 + length)
            return;
        request.body = buffer.mid(header_end + 4, length);
        buffers.remove(socket);
        received.append(request);
        respond(socket, answers.value(request.path));
    }

    static void respond(QTcpSocket* socket, Answer const& how)
    {
        if (how.silent)
            return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(how.status) + ' ' + how.reason + "\r\n";
        head += "Content-Type: text/plain\r\nConnection: close\r\n";
        head += "Content-Length: " + QByteArray::number(how.body.size()) + "\r\n\r\n";
        if (how.split_delay_ms <= 0) {
            socket->write(head + how.body);
            socket->disconnectFromHost();
            return;
        }
        qsizetype const half = how.body.size() / 2;
        socket->write(head + how.body.left(half));
        socket->flush();
        QPointer<QTcpSocket> guard(socket);
        QByteArray const rest = how.body.mid(half);
        QTimer::singleShot(how.split_delay_ms, socket, [guard, rest] {
            if (!guard)
                return;
            guard->write(rest);
            guard->disconnectFromHost();
        });
    }

    QTcpServer server;
    QHash<QByteArray, Answer> answers;
    QHash<QTcpSocket*, QByteArray> buffers;
    QList<Request> received;
    int connection_count = 0;
};
