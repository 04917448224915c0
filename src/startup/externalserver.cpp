/*
 * Makes one request to a web server, a version check or a start-up report, and then ends its own
 * thread. The constructor chosen decides the kind; setServerUrl comes next, then checkForUpdates
 * or uploadStartupData. Both get their address from endpoint, which refuses what
 * isAllowedServerUrl rejects. The answer arrives in onReplyFinished, which passes a version reply
 * to handleVersionReply, and results leave as signals. Success, failure and refusal all end in
 * finish, so an object serves for one request.
 */
#include "externalserver.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSysInfo>
#include <QtCore/QThread>
#include <QtCore/QVariantMap>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include "enumtexts.h"

ExternalServer::ExternalServer(bool startup, QString ignore_version, QObject* parent)
    : QObject(parent)
    , startup(startup)
    , ignore_version(std::move(ignore_version))
    , m_currentVersion(Utilities::programVersion())
{
    setupManager();
}

// m_isReport makes onReplyFinished skip the version handling, so a report ends without a signal
// about success or failure.
ExternalServer::ExternalServer(QObject* parent)
    : QObject(parent)
    , version(Utilities::programVersion())
    , os(osText())
    , m_currentVersion(Utilities::programVersion())
    , m_isReport(true)
{
    setupManager();
}

ExternalServer::~ExternalServer() = default;

void ExternalServer::setServerUrl(QUrl const& base)
{
    m_serverUrl = base;
}

void ExternalServer::setCurrentVersion(QString const& current)
{
    m_currentVersion = current;
}

void ExternalServer::setupManager()
{
    // A child: it moves to the server's thread with the server.
    manager = new QNetworkAccessManager(this);
    connect(manager, &QNetworkAccessManager::finished, this, &ExternalServer::onReplyFinished);
}

QString ExternalServer::osText()
{
    return QStringLiteral("Linux (%1) %2").arg(QSysInfo::productType()).arg(QSysInfo::productVersion());
}

QString ExternalServer::networkErrorText()
{
    return QStringLiteral("There was a network error.<br>")
        + QStringLiteral("Click the <b>Download</b> button to check the Download page.");
}

QByteArray ExternalServer::startupReportBody(QString const& os_text, QString const& version_text)
{
    QVariantMap map;
    map.insert(QStringLiteral("os"), os_text);
    map.insert(QStringLiteral("version"), version_text);
    return QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Indented);
}

bool ExternalServer::isAllowedServerUrl(QUrl const& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    QString const scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    // Plain http only to this machine, where no one can read or change it
    // on the way.
    QString const host = url.host().toLower();
    if (host == QLatin1String("localhost"))
        return true;
    QHostAddress const address(host);
    return !address.isNull() && address.isLoopback();
}

// Compares part by part from the left, and the first differing part decides. 1.10 is newer than
// 1.9 because 10 > 9 as numbers, 1.2.1 is newer than 1.2 because current runs out of parts, and
// 1.2 against 1.2.1 ends the loop and gives false.
bool ExternalServer::isNewerVersion(QString const& served, QString const& current)
{
    QStringList const s = served.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    QStringList const c = current.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (i >= c.size())
            return true;
        if (s[i] == c[i])
            continue;
        bool served_is_number = false;
        bool current_is_number = false;
        int const served_number = s[i].toInt(&served_is_number, 10);
        int const current_number = c[i].toInt(&current_is_number, 10);
        if (served_is_number && current_is_number)
            return served_number > current_number;
        // Unless both parts are numbers they are compared as text: a served 3b is newer than a
        // current 3a.
        return QString::compare(c[i], s[i], Qt::CaseSensitive) < 0;
    }
    return false;
}

QUrl ExternalServer::endpoint(QString const& path) const
{
    if (!isAllowedServerUrl(m_serverUrl))
        return {};
    QUrl url = m_serverUrl;
    QString base_path = url.path();
    // Trailing slashes go because path brings its own: a base path of /api/ and /version give
    // /api/version, not /api//version.
    while (base_path.endsWith(QLatin1Char('/')))
        base_path.chop(1);
    url.setPath(base_path + path);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

void ExternalServer::checkForUpdates()
{
    QUrl const url = endpoint(QStringLiteral("/version"));
    // An empty QUrl from endpoint means the address was refused. finish is called here because no
    // reply will come to do it.
    if (!url.isValid()) {
        emit networkErrorSignal(networkErrorText());
        finish();
        return;
    }
    // TLS errors are not ignored: such a reply ends with an error.
    reply = manager->get(QNetworkRequest(url));
}

void ExternalServer::uploadStartupData()
{
    QUrl const url = endpoint(QStringLiteral("/startup"));
    // A refused address ends the report silently, with no error signal.
    if (!url.isValid()) {
        finish();
        return;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    manager->post(request, startupReportBody(os, version));
}

void ExternalServer::onReplyFinished(QNetworkReply* finished_reply)
{
    if (!m_isReport && finished_reply == reply)
        handleVersionReply(finished_reply);
    // The manager is still emitting finished for this reply, so it is deleted later and not here.
    finished_reply->deleteLater();
    reply = nullptr;
    finish();
}

void ExternalServer::handleVersionReply(QNetworkReply* finished_reply)
{
    // The whole body, once: the version text may come in several pieces, and
    // an error page is no version.
    int const status = finished_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (finished_reply->error() != QNetworkReply::NoError || status != 200) {
        // Whoever started an automatic check leaves this unconnected.
        emit networkErrorSignal(networkErrorText());
        return;
    }

    QString const served = QString::fromUtf8(finished_reply->readAll());
    bool const newer = isNewerVersion(served, m_currentVersion);
    if (!startup) {
        if (newer)
            emit newVersionWindowSignal(served);
        else
            emit sameVersionWindowSignal();
        return;
    }
    // The skipped version silences only the automatic check; with startup false the branch above
    // has already reported it. The texts must match exactly.
    if (served == ignore_version)
        return;
    if (newer)
        emit newVersionWindowSignal(served);
}

void ExternalServer::finish()
{
    // Only the thread the server was moved to is ended; a server still on
    // the thread that made it (which never happens outside tests) leaves
    // that thread alone.
    QThread* own = thread();
    QCoreApplication const* app = QCoreApplication::instance();
    // The application's main thread is left out because quit there would end the event loop of the
    // whole program.
    if (own && own == QThread::currentThread() && (!app || own != app->thread()))
        own->quit();
}
