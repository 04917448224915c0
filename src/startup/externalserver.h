#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// One request to the update server: the version request of an update check
// or the start-up report. Each request gets a fresh server object, built on
// the GUI thread without a parent and then moved into a thread of its own
// (ServerThreads), where the request is sent and its reply handled. The
// result of a version request reaches the GUI thread as a queued signal.
//
// Once the reply has finished, successfully or not, the server quits its
// thread; the thread's finished() then deletes the thread and the server.
// After the move only the server's own thread may touch it.
class ExternalServer : public QObject {
    Q_OBJECT

public:
    // An update-check server. With startup true the check is the automatic
    // one made at start-up, which stays silent about the same version and
    // about ignore_version.
    ExternalServer(bool startup, QString ignore_version, QObject* parent);
    // A start-up report server: sends this program's version and system.
    explicit ExternalServer(QObject* parent);
    ~ExternalServer() override;

    // The base address of "/version" and "/startup". Set before the server
    // is moved to its thread. Without a usable address nothing is sent (a
    // check reports a network error).
    void setServerUrl(QUrl const& base);
    // The version the served text is compared with; the program's own
    // unless a test sets another before the move.
    void setCurrentVersion(QString const& version);

    // Whether the served version text names a newer version than current.
    // Both are split on "." with empty parts kept; the served parts are
    // walked until the first one that differs: two numbers compare as
    // numbers, anything else as text. A served text with more parts after
    // equal ones is newer; a shorter one is not.
    static bool isNewerVersion(QString const& served, QString const& current);

    // The report's body: the indented JSON object {"os", "version"} with a
    // line feed at its end.
    static QByteArray startupReportBody(QString const& os, QString const& version);
    // "Linux (<product type>) <product version>".
    static QString osText();

    // The text of the network-error notice.
    static QString networkErrorText();

    // https, or plain http to 127.0.0.1, ::1 or localhost (a test's own
    // server); no other address is ever contacted.
    static bool isAllowedServerUrl(QUrl const& url);

public slots:
    // Sends the version request.
    void checkForUpdates();
    // Sends the start-up report; its reply is not looked at.
    void uploadStartupData();

signals:
    // A check the user asked for found no newer version.
    void sameVersionWindowSignal();
    // The served text, exactly as received, names a newer version.
    void newVersionWindowSignal(QString latest_version);
    // The version request failed; error_msg is the text to show.
    void networkErrorSignal(QString error_msg);

private slots:
    void onReplyFinished(QNetworkReply* reply);

private:
    void setupManager();
    QUrl endpoint(QString const& path) const;
    void handleVersionReply(QNetworkReply* reply);
    // Ends the thread the server runs in, which frees the server.
    void finish();

    QString version;
    QString os;
    bool startup = false;
    QString ignore_version;
    QString m_currentVersion;
    QUrl m_serverUrl;
    bool m_isReport = false;
    QNetworkAccessManager* manager = nullptr;
    QNetworkReply* reply = nullptr;
};
