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
// one, which is aborted without a report, and so does cancel(). A download
// ends by itself when nothing arrives for the idle time-out, and in any case
// at its overall deadline, so that a server sending a byte now and then
// cannot keep it going. The bytes are weighed against the memory the program
// can be given as they arrive (by the length the server declares, and by the
// bytes so far), with the text decoded from them: in a memory cgroup an
// allocation past the room would have the system end the program. One that
// cannot fit is stopped and reported as such. Every other failure is
// reported once, as the rich text of the window's "Network error" box; an
// abort made here reports only its own reason. Owned by the import window;
// GUI thread only.
class UrlDownload : public QObject {
    Q_OBJECT

public:
    // A larger document (declared by the server or received) is refused.
    static constexpr qint64 kDefaultMaxBytes = qint64(256) * 1024 * 1024;
    // A download that receives nothing for this long is aborted.
    static constexpr int kDefaultIdleTimeoutMs = 30000;
    // A download still running this long after it started is aborted.
    static constexpr int kDefaultDeadlineMs = 5 * 60 * 1000;
    static constexpr int kMaxRedirects = 50;

    explicit UrlDownload(QObject* parent = nullptr);
    ~UrlDownload() override;

    // Starts the download of a typed URL text. A text that is not an http or
    // https URL, the empty text included, fails at once with code 301.
    void openUrl(QString const& url);
    // Stops a running download without a report; nothing is handed over.
    void cancel();
    // Test hooks: the size limit, the idle time-out and the overall deadline.
    void setLimits(qint64 maxBytes, int idleTimeoutMs, int deadlineMs = kDefaultDeadlineMs);
    bool isRunning() const { return reply != nullptr; }

    // The fixed text of a QNetworkReply::NetworkError code; empty for a code
    // without one.
    static QString errorText(int code);
    // "There was a network error:<br>" and the code with its text.
    static QString errorMessage(int code);
    // The report of a download stopped at its deadline.
    static QString deadlineMessage(int deadlineMs);

signals:
    // A complete download: its whole text and the URL the reply reports.
    void downloadFinishedSignal(QString text, QString source);
    // A failed download, with the rich text to show.
    void downloadFailedSignal(QString message);
    // A download stopped because its document would not fit in memory;
    // what had arrived is freed.
    void downloadOutOfMemorySignal();
    // A download whose decoding the user stopped: what arrived is dropped.
    void downloadStoppedSignal();
    // Bytes received so far, and of how many (-1 while the server has not
    // said).
    void downloadProgressSignal(qint64 received, qint64 total);

private slots:
    void onReplyReadyRead();
    void onReplyFinished();
    void onNetworkError(QNetworkReply::NetworkError error);
    void onSslErrors(QList<QSslError> error_list);
    void onRedirected(QUrl const& url);
    void onMetaDataChanged();
    void onIdleTimeout();
    void onDeadline();
    void onDownloadProgress(qint64 received, qint64 total);

private:
    // Reads what the current reply holds and, once it has finished without
    // an error, hands the text over; downloadDone keeps it to one hand-over.
    void collect();
    // Aborts the current reply without a report of its own.
    void dropReply();
    // Makes the buffer room for `bytes` and some beyond, weighed first with
    // the text that will be decoded from them; false when it cannot fit.
    bool makeRoom(qint64 bytes);
    // Stops the download for want of memory.
    void failForMemory();
    void fail(QString const& message);

    QNetworkAccessManager* m_manager = nullptr;
    QNetworkReply* reply = nullptr;
    QByteArray downloadBuffer;
    bool downloadDone = false;
    QTimer* m_idleTimer = nullptr;
    QTimer* m_deadlineTimer = nullptr;
    qint64 m_maxBytes = kDefaultMaxBytes;
    // The length the server declared, or -1.
    qint64 m_declared = -1;
};
