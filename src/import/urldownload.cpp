#include "urldownload.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include <QtCore/QHash>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkRequest>

#include "fileimportwidget.h"
#include "heaptrim.h"
#include "memoryguard.h"
#include "offthreadstep.h"
#include "sourcetext.h"

namespace {

QHash<int, QString> const& errorTexts()
{
    static QHash<int, QString> const texts = {
        {1, QStringLiteral("The remote server refused the connection (the server is not accepting requests).")},
        {2,
         QStringLiteral("The remote server closed the connection prematurely, before the entire reply was "
                        "received and processed.")},
        {3, QStringLiteral("The remote host name was not found (invalid hostname).")},
        {4, QStringLiteral("The connection to the remote server timed out.")},
        {5, QStringLiteral("The operation was canceled before it was finished.")},
        {6, QStringLiteral("The SSL/TLS handshake failed and the encrypted channel could not be established.")},
        {7,
         QStringLiteral("The connection was broken due to disconnection from the network. However, the system "
                        "has initiated roaming to another access point. The request should be resubmitted and "
                        "will be processed as soon as the connection is re-established.")},
        {8,
         QStringLiteral("The connection was broken due to disconnection from the network or failure to start "
                        "the network.")},
        {9, QStringLiteral("The background request is not currently allowed due to platform policy.")},
        {10,
         QStringLiteral("While following redirects, the maximum limit was reached. The limit is by default set "
                        "to 50.")},
        {11,
         QStringLiteral("While following redirects, the network access API detected a redirect from a "
                        "encrypted protocol (https) to an unencrypted one (http)")},
        {99, QStringLiteral("An unknown network-related error was detected.")},
        {101,
         QStringLiteral("The connection to the proxy server was refused (the proxy server is not accepting "
                        "requests).")},
        {102,
         QStringLiteral("The proxy server closed the connection prematurely, before the entire reply was "
                        "received and processed.")},
        {103, QStringLiteral("The proxy host name was not found (invalid proxy hostname).")},
        {104,
         QStringLiteral("The connection to the proxy timed out or the proxy did not reply in time to the "
                        "request sent.")},
        {105,
         QStringLiteral("The proxy requires authentication in order to honour the request but did not accept "
                        "any credentials offered (if any).")},
        {199, QStringLiteral("An unknown proxy-related error was detected.")},
        {201, QStringLiteral("The access to the remote content was denied (similar to HTTP error 403).")},
        {202, QStringLiteral("The operation requested on the remote content is not permitted.")},
        {203, QStringLiteral("The remote content was not found at the server (similar to HTTP error 404).")},
        {204,
         QStringLiteral("The remote server requires authentication to serve the content but the credentials "
                        "provided were not accepted (if any).")},
        {205,
         QStringLiteral("The request needed to be sent again, but this failed for example because the upload "
                        "data could not be read a second time.")},
        {206,
         QStringLiteral("The request could not be completed due to a conflict with the current state of the "
                        "resource.")},
        {207, QStringLiteral("The requested resource is no longer available at the server.")},
        {299, QStringLiteral("An unknown error related to the remote content was detected.")},
        {301, QStringLiteral("The Network Access API cannot honor the request because the protocol is not known.")},
        {302, QStringLiteral("The requested operation is invalid for this protocol.")},
        {399,
         QStringLiteral("A breakdown in protocol was detected (parsing error, invalid or unexpected responses, "
                        "etc.).")},
        {401,
         QStringLiteral("The server encountered an unexpected condition which prevented it from fulfilling the "
                        "request.")},
        {402, QStringLiteral("The server does not support the functionality required to fulfill the request.")},
        {403, QStringLiteral("The server is unable to handle the request at this time.")},
        {499, QStringLiteral("An unknown error related to the server response was detected.")},
    };
    return texts;
}

// Qt's own buffer of a reply is kept to this much: the bytes wait in the
// connection rather than in memory that nothing has weighed.
constexpr qint64 reply_buffer_bytes = qint64(1) << 20;
// What Qt holds for a download beside the bytes taken: the reply's buffer
// and as much again in its connection's socket, measured at up to 1.8 MiB.
constexpr qint64 reply_held_bytes = 2 * reply_buffer_bytes;
// The buffer grows by at least this much, and a quarter of what it holds, at
// a time: each step is weighed, and few steps are taken.
constexpr qint64 least_growth = qint64(64) << 10;
// A document of at least this many bytes is decoded beside the window.
constexpr qint64 kOffThreadDecodeBytes = qint64(8) << 20;

bool isWebScheme(QUrl const& url)
{
    QString const scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

UrlDownload::UrlDownload(QObject* parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
    , m_idleTimer(new QTimer(this))
    , m_deadlineTimer(new QTimer(this))
{
    m_idleTimer->setSingleShot(true);
    m_idleTimer->setInterval(kDefaultIdleTimeoutMs);
    connect(m_idleTimer, &QTimer::timeout, this, &UrlDownload::onIdleTimeout);
    m_deadlineTimer->setSingleShot(true);
    m_deadlineTimer->setInterval(kDefaultDeadlineMs);
    connect(m_deadlineTimer, &QTimer::timeout, this, &UrlDownload::onDeadline);
}

UrlDownload::~UrlDownload()
{
    dropReply();
}

QString UrlDownload::errorText(int code)
{
    return errorTexts().value(code);
}

QString UrlDownload::errorMessage(int code)
{
    return QStringLiteral("There was a network error:<br>") + QStringLiteral("%1: %2").arg(code).arg(errorText(code));
}

QString UrlDownload::deadlineMessage(int deadlineMs)
{
    QString duration;
    if (deadlineMs % 60000 == 0) {
        int const minutes = deadlineMs / 60000;
        duration = minutes == 1 ? QStringLiteral("1 minute") : QStringLiteral("%1 minutes").arg(minutes);
    } else if (deadlineMs % 1000 == 0) {
        int const seconds = deadlineMs / 1000;
        duration = seconds == 1 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(seconds);
    } else {
        duration = QStringLiteral("%1 seconds").arg(deadlineMs / 1000.0, 0, 'f', 1);
    }
    return QStringLiteral("There was a network error:<br>The download did not finish within %1 and was stopped.")
        .arg(duration);
}

void UrlDownload::setLimits(qint64 maxBytes, int idleTimeoutMs, int deadlineMs)
{
    m_maxBytes = maxBytes;
    m_idleTimer->setInterval(idleTimeoutMs);
    m_deadlineTimer->setInterval(deadlineMs);
}

void UrlDownload::cancel()
{
    dropReply();
    downloadBuffer = QByteArray();
}

void UrlDownload::openUrl(QString const& url)
{
    dropReply();
    downloadBuffer = QByteArray();
    downloadDone = false;
    m_declared = -1;

    QUrl const target(url, QUrl::TolerantMode);
    // Only the web: a file: or any other URL would read whatever the scheme
    // reaches, with no question asked.
    if (!target.isValid() || !isWebScheme(target)) {
        fail(errorMessage(QNetworkReply::ProtocolUnknownError));
        return;
    }

    QNetworkRequest request(target);
    // The network layer refuses redirects to other schemes (code 301), from
    // https to http (code 11) and past the limit (code 10).
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    reply = m_manager->get(request);
    reply->setReadBufferSize(reply_buffer_bytes);
    connect(reply, &QNetworkReply::readyRead, this, &UrlDownload::onReplyReadyRead);
    connect(reply, &QNetworkReply::finished, this, &UrlDownload::onReplyFinished);
    connect(reply, &QNetworkReply::errorOccurred, this, &UrlDownload::onNetworkError);
    connect(reply, &QNetworkReply::sslErrors, this, &UrlDownload::onSslErrors);
    connect(reply, &QNetworkReply::redirected, this, &UrlDownload::onRedirected);
    connect(reply, &QNetworkReply::metaDataChanged, this, &UrlDownload::onMetaDataChanged);
    connect(reply, &QNetworkReply::downloadProgress, this, &UrlDownload::onDownloadProgress);
    m_idleTimer->start();
    m_deadlineTimer->start();
    emit downloadProgressSignal(0, -1);
}

void UrlDownload::onReplyReadyRead()
{
    if (!reply || downloadDone)
        return;
    m_idleTimer->start();
    collect();
}

void UrlDownload::onReplyFinished()
{
    // A reply that ends without a further readyRead still becomes its tab.
    if (!reply || downloadDone || sender() != reply)
        return;
    collect();
    if (reply && !downloadDone) {
        // Finished with an error, already reported.
        m_idleTimer->stop();
        m_deadlineTimer->stop();
        reply->deleteLater();
        reply = nullptr;
        downloadBuffer = QByteArray();
    }
}

bool UrlDownload::makeRoom(qint64 bytes)
{
    // The length the server declared, when it covers what arrived, or the
    // bytes so far and a step beyond; never past the size limit.
    qint64 room = m_declared >= bytes ? m_declared : bytes + std::max(least_growth, bytes / 4);
    room = std::min(room, std::max(m_maxBytes, bytes));
    // The bytes, beside the buffer they move from and Qt's own buffer of
    // the reply, and then beside the text decoded from them at two bytes a
    // character and its page.
    if (!MemoryGuard::fits(3 * room + reply_held_bytes + FileImportWidget::previewBytes(room),
                           MemoryGuard::availableBytes()))
        return false;
    downloadBuffer.reserve(qsizetype(room));
    return true;
}

void UrlDownload::failForMemory()
{
    dropReply();
    downloadBuffer = QByteArray();
    HeapTrim::schedule();
    emit downloadOutOfMemorySignal();
}

void UrlDownload::collect()
{
    // Read straight into the buffer, in room weighed before it is made.
    qint64 const incoming = reply->bytesAvailable();
    qint64 const held = downloadBuffer.size();
    if (held + incoming > m_maxBytes) {
        dropReply();
        downloadBuffer = QByteArray();
        fail(QStringLiteral("There was a network error:<br>The document is larger than 256 MiB."));
        return;
    }
    if (incoming > 0) {
        if (held + incoming > downloadBuffer.capacity() && !makeRoom(held + incoming)) {
            failForMemory();
            return;
        }
        downloadBuffer.resize(held + incoming);
        qint64 const got = reply->read(downloadBuffer.data() + held, incoming);
        downloadBuffer.resize(held + std::max<qint64>(got, 0));
    }
    if (!reply->isFinished() || reply->error() != QNetworkReply::NoError)
        return;
    downloadDone = true;
    m_idleTimer->stop();
    m_deadlineTimer->stop();
    QString const source = reply->url().toString();
    reply->disconnect(this);
    reply->deleteLater();
    reply = nullptr;
    // A large document is decoded beside the window, with the wait shown
    // and a way to stop it that drops what arrived: no tab, nothing kept.
    QByteArray const bytes = std::exchange(downloadBuffer, QByteArray());
    QString text;
    std::atomic<bool> stop {false};
    auto const decode = [&] {
        if (!stop.load())
            text = SourceText::decode(bytes);
    };
    if (bytes.size() >= kOffThreadDecodeBytes)
        OffThreadStep::run(QStringLiteral("Reading the document..."), decode, &stop);
    else
        decode();
    if (stop.load()) {
        HeapTrim::schedule();
        emit downloadStoppedSignal();
        return;
    }
    emit downloadFinishedSignal(text, source);
}

void UrlDownload::onNetworkError(QNetworkReply::NetworkError error)
{
    if (!reply || sender() != reply)
        return;
    m_idleTimer->stop();
    m_deadlineTimer->stop();
    // The reply may still signal progress until it finishes; the failure
    // is all there is to show now.
    disconnect(reply, &QNetworkReply::downloadProgress, this, nullptr);
    fail(errorMessage(int(error)));
}

void UrlDownload::onSslErrors(QList<QSslError> error_list)
{
    // The errors are not ignored: the reply fails with the handshake error.
    Q_UNUSED(error_list);
}

void UrlDownload::onRedirected(QUrl const& url)
{
    if (!reply || sender() != reply)
        return;
    // The network layer lets only http and https through; should another
    // scheme ever pass, nothing is read from it.
    if (!isWebScheme(url)) {
        dropReply();
        downloadBuffer = QByteArray();
        fail(errorMessage(QNetworkReply::ProtocolUnknownError));
        return;
    }
    m_idleTimer->start();
}

void UrlDownload::onMetaDataChanged()
{
    if (!reply || sender() != reply)
        return;
    bool known = false;
    qint64 const declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    m_declared = known && declared >= 0 ? declared : -1;
    if (known && declared > m_maxBytes) {
        dropReply();
        downloadBuffer = QByteArray();
        fail(QStringLiteral("There was a network error:<br>The document is larger than 256 MiB."));
        return;
    }
    // A declared length is weighed before its first byte arrives.
    if (m_declared > downloadBuffer.capacity() && !makeRoom(std::max<qint64>(m_declared, downloadBuffer.size()))) {
        failForMemory();
    }
}

void UrlDownload::onIdleTimeout()
{
    if (!reply)
        return;
    dropReply();
    downloadBuffer = QByteArray();
    fail(errorMessage(QNetworkReply::TimeoutError));
}

void UrlDownload::onDeadline()
{
    if (!reply)
        return;
    dropReply();
    downloadBuffer = QByteArray();
    fail(deadlineMessage(m_deadlineTimer->interval()));
}

void UrlDownload::onDownloadProgress(qint64 received, qint64 total)
{
    if (!reply || sender() != reply || downloadDone)
        return;
    emit downloadProgressSignal(received, total > 0 ? total : -1);
}

void UrlDownload::dropReply()
{
    m_idleTimer->stop();
    m_deadlineTimer->stop();
    if (!reply)
        return;
    QNetworkReply* old = reply;
    reply = nullptr;
    old->disconnect(this);
    old->abort();
    old->deleteLater();
}

void UrlDownload::fail(QString const& message)
{
    emit downloadFailedSignal(message);
}
