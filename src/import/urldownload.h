#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtNetwork/QNetworkReply>

class QNetworkAccessManager;
class QSslError;
class QTimer;

// The URL download of the import window: one GET at a time over http or
// https, collected in memory and handed over as text decoded from UTF-8 (one
// leading byte-order mark dropped). A new download takes over from a running
// one, which is aborted without a report. Every failure is reported once, as
// the rich text of the window's "Network error" box; an abort made here
// reports only its own reason. Owned by the import window; GUI thread only.
class UrlDownload : public QObject {
    Q_OBJECT

public:
    // A larger document (declared by the server or received) is refused.
    static constexpr qint64 kDefaultMaxBytes = qint64(256) * 1024 * 1024;
    // A download that receives nothing for this long is aborted.
    static constexpr int kDefaultIdleTimeoutMs = 30000;
    static constexpr int kMaxRedirects = 50;

    explicit UrlDownload(QObject* parent = nullptr);
    ~UrlDownload() override;

    // Starts the download of a typed URL text. A text that is not an http or
    // https URL, the empty text included, fails at once with code 301.
    void openUrl(QString const& url);
    // Test hooks: the size limit and the idle time-out.
    void setLimits(qint64 maxBytes, int idleTimeoutMs);
    bool isRunning() const { return reply != nullptr; }

    // The fixed text of a QNetworkReply::NetworkError code; empty for a code
    // without one.
    static QString errorText(int code);
    // "There was a network error:<br>" and the code with its text.
    static QString errorMessage(int code);

signals:
    // A complete download: its whole text and the URL the reply reports.
    void downloadFinishedSignal(QString text, QString source);
    // A failed download, with the rich text to show.
    void downloadFailedSignal(QString message);

private slots:
    void onReplyReadyRead();
    void onReplyFinished();
    void onNetworkError(QNetworkReply::NetworkError error);
    void onSslErrors(QList<QSslError> error_list);
    void onRedirected(QUrl const& url);
    void onMetaDataChanged();
    void onIdleTimeout();

private:
    // Reads what the current reply holds and, once it has finished without
    // an error, hands the text over; downloadDone keeps it to one hand-over.
    void collect();
    // Aborts the current reply without a report of its own.
    void dropReply();
    void fail(QString const& message);

    QNetworkAccessManager* m_manager = nullptr;
    QNetworkReply* reply = nullptr;
    QByteArray downloadBuffer;
    bool downloadDone = false;
    QTimer* m_idleTimer = nullptr;
    qint64 m_maxBytes = kDefaultMaxBytes;
};
