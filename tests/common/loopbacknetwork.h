#pragma once

#include <QtCore/QList>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkProxy>
#include <QtNetwork/QNetworkProxyFactory>

// Keeps a test program's network requests on this machine. Requests to a
// loopback host go out directly (to the test's own servers); every other
// request is sent to a proxy address on 127.0.0.1 where nothing listens, so
// it fails at once without leaving the machine. Install it before anything
// sends a request, for example the application's start-up update check.
namespace LoopbackNetwork {

class Factory : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(QNetworkProxyQuery const& query) override
    {
        QString const host = query.peerHostName().toLower();
        QHostAddress const address(host);
        if (host == QLatin1String("localhost") || (!address.isNull() && address.isLoopback()))
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        // Port 1 of the loopback interface: the connection is refused.
        return {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 1)};
    }
};

// Takes effect for every network access manager of the process, in any
// thread.
inline void install()
{
    QNetworkProxyFactory::setApplicationProxyFactory(new Factory);
}

} // namespace LoopbackNetwork
