// The update server's two requests, each in a thread of its own, against a
// plain-http server of the test on 127.0.0.1: the version check with its
// comparison, the start-up report's exact body, and the end of each thread.
#include <QtTest/QtTest>

#include <QtCore/QSettings>
#include <QtCore/QSysInfo>
#include <QtCore/QTemporaryDir>

#include "configfile.h"
#include "enumtexts.h"
#include "externalserver.h"
#include "httpserverutil.h"
#include "loopbacknetwork.h"
#include "serverthreads.h"

// The checks share runCheck(), which fills outcomes on the test thread; the test function then
// compares the whole list, so a missing, extra or repeated signal fails as much as a wrong one.
// The start-up report and the unanswered request host their server themselves, since neither waits
// for an outcome signal.
class TestUpdateCheck : public QObject {
    Q_OBJECT

    // What a check told the test thread, in order: "same", "new:<text>",
    // "error:<text>".
    QStringList outcomes;

    // Hosts a check against the server, as the application does, and waits
    // until its thread is over and its server deleted.
    bool runCheck(ServerThreads& threads, QUrl const& server_url, bool startup, QString const& ignore)
    {
        // One test object serves every data row, so outcomes of the row before would otherwise
        // still be in the list.
        outcomes.clear();
        auto* server = new ExternalServer(startup, ignore, nullptr);
        server->setServerUrl(server_url);
        server->setCurrentVersion(QStringLiteral("1.6.6"));
        // The test never deletes the server itself. The guard turns null once the object is
        // destroyed, which is how the wait below notices it.
        QPointer<ExternalServer> guard(server);
        QThread* thread = threads.host(server, SLOT(checkForUpdates()), Qt::AutoConnection);
        // Received on this thread (queued), like the application's slots.
        connect(server, &ExternalServer::sameVersionWindowSignal, this, [this] { outcomes << QStringLiteral("same"); });
        // The lambdas have this as their context object, so they run in the test thread's event
        // loop and outcomes needs no lock. All three are connected before the thread starts, so no
        // early signal is lost.
        connect(server, &ExternalServer::newVersionWindowSignal, this,
                [this](QString version) { outcomes << QStringLiteral("new:") + version; });
        connect(server, &ExternalServer::networkErrorSignal, this,
                [this](QString text) { outcomes << QStringLiteral("error:") + text; });
        ServerThreads::start(thread);
        // Waiting runs the event loop, which also delivers the queued signals. Both conditions
        // must hold: the server object is gone and no hosted thread still counts as running. After
        // 10 seconds the result is false, and the caller's QVERIFY fails.
        if (!QTest::qWaitFor([&] { return guard.isNull() && threads.running() == 0; }, 10000))
            return false;
        // Whatever was still queued for this thread arrives now.
        QTest::qWait(50);
        return true;
    }

private slots:
    void initTestCase() { LoopbackNetwork::install(); }

    void versionComparison_data()
    {
        QTest::addColumn<QString>("served");
        QTest::addColumn<bool>("newer");
        QTest::newRow("same") << QStringLiteral("1.6.6") << false;
        // The first three parts tie with 1.6.6, and the additional one makes the served version
        // newer. The other way round, 1.6 ties on two parts and then ends, which is not newer.
        QTest::newRow("extra part") << QStringLiteral("1.6.6.1") << true;
        QTest::newRow("shorter prefix") << QStringLiteral("1.6") << false;
        // As numbers 10 is greater than 6; compared as text, "10" would sort before "6" and the
        // update would be missed.
        QTest::newRow("numbers, not text") << QStringLiteral("1.10.0") << true;
        // 06 and 6 tie as numbers, but the 9 after them is not reached. If it were, 9 against 6
        // would make this version newer.
        QTest::newRow("06 equals 6, walk stops") << QStringLiteral("1.06.9") << false;
        // "6b" is no number, so that part is compared as text, where "6b" sorts after "6".
        QTest::newRow("not a number: text") << QStringLiteral("1.6.6b") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("older") << QStringLiteral("1.6.5") << false;
        QTest::newRow("major") << QStringLiteral("2") << true;
        // The empty part sorts before "6" as text and decides the result, so the 7 behind it does
        // not count.
        QTest::newRow("empty part") << QStringLiteral("1..7") << false;
        // Beyond int: compared as text, "6" sorts after "1…".
        QTest::newRow("out of int range") << QStringLiteral("1.10000000000") << false;
    }

    void versionComparison()
    {
        QFETCH(QString, served);
        QFETCH(bool, newer);
        QCOMPARE(ExternalServer::isNewerVersion(served, QStringLiteral("1.6.6")), newer);
    }

    void serverAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << QStringLiteral("https://gridlark.org") << true;
        QTest::newRow("http loopback") << QStringLiteral("http://127.0.0.1:8080") << true;
        QTest::newRow("http localhost") << QStringLiteral("http://localhost/updates") << true;
        // The brackets belong to the URL syntax only; QUrl::host() returns ::1 without them.
        QTest::newRow("http ::1") << QStringLiteral("http://[::1]:81") << true;
        QTest::newRow("http elsewhere") << QStringLiteral("http://gridlark.org") << false;
        // Plain http is accepted for the machine itself only, so an address on the local network
        // is refused like one on the internet.
        QTest::newRow("http private net") << QStringLiteral("http://192.168.1.2") << false;
        QTest::newRow("other scheme") << QStringLiteral("ftp://127.0.0.1") << false;
        QTest::newRow("local file") << QStringLiteral("file:///tmp/version") << false;
        QTest::newRow("no host") << QStringLiteral("https://") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void serverAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(ExternalServer::isAllowedServerUrl(QUrl(url)), allowed);
    }

    void serverAddressFromTheIniFile()
    {
        // Declared before config and so destroyed after it: QSettings writes its pending changes
        // when it is destroyed, and the folder must still exist then.
        QTemporaryDir folder;
        QSettings config(folder.filePath(QStringLiteral("Gridlark.ini")), QSettings::IniFormat);
        // Nothing is stored yet, so this is the fallback address, which has to pass the same check
        // as a configured one.
        QUrl const built_in = ConfigFile::updateServer(config);
        QCOMPARE(built_in.scheme(), QStringLiteral("https"));
        QVERIFY(ExternalServer::isAllowedServerUrl(built_in));
        // The blanks around the address are deliberate: the value read back must come without
        // them.
        config.setValue(QStringLiteral("network/update_server"), QStringLiteral(" http://127.0.0.1:4567 "));
        QCOMPARE(ConfigFile::updateServer(config), QUrl(QStringLiteral("http://127.0.0.1:4567")));
    }

    // One reply, one outcome, compared on the whole body and only for 200.
    void check_data()
    {
        QTest::addColumn<bool>("startup");
        QTest::addColumn<QString>("ignore");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("split_delay");
        QTest::addColumn<QString>("outcome"); // empty: nothing at all

        QString const error = QStringLiteral("error:") + ExternalServer::networkErrorText();
        QTest::newRow("asked, same") << false << QString() << 200 << QByteArray("1.6.6") << 0 << QStringLiteral("same");
        QTest::newRow("asked, newer") << false << QString() << 200 << QByteArray("1.7") << 0
                                      << QStringLiteral("new:1.7");
        // The blank and the line break do not stop 2.0 from counting as newer, and the signal
        // carries the body exactly as served.
        QTest::newRow("asked, text unchanged")
            << false << QString() << 200 << QByteArray(" 2.0\n") << 0 << QStringLiteral("new: 2.0\n");
        // In two pieces: the first alone ("1.") would read as not newer.
        QTest::newRow("asked, body in pieces")
            << false << QString() << 200 << QByteArray("1.7.0") << 150 << QStringLiteral("new:1.7.0");
        // The status has to be looked at before the body: as text, "Version Not Found" sorts after
        // "1" and would be announced as a new version.
        QTest::newRow("asked, error page")
            << false << QString() << 404 << QByteArray("Version Not Found") << 0 << error;
        QTest::newRow("asked, server error") << false << QString() << 500 << QByteArray() << 0 << error;
        // 204 is a success status too, but anything other than 200 is an error here.
        QTest::newRow("asked, no content") << false << QString() << 204 << QByteArray() << 0 << error;
        // An automatic check stays silent where one that was asked for answers "same".
        QTest::newRow("automatic, same") << true << QString() << 200 << QByteArray("1.6.6") << 0 << QStringLiteral("");
        QTest::newRow("automatic, older") << true << QString() << 200 << QByteArray("1.5") << 0 << QStringLiteral("");
        QTest::newRow("automatic, ignored")
            << true << QStringLiteral("1.8") << 200 << QByteArray("1.8") << 0 << QStringLiteral("");
        // Ignoring 1.7 silences that version only, so 1.8 is still announced.
        QTest::newRow("automatic, another ignored")
            << true << QStringLiteral("1.7") << 200 << QByteArray("1.8") << 0 << QStringLiteral("new:1.8");
        // Being automatic does not silence a failure; the error is reported as for a check that
        // was asked for.
        QTest::newRow("automatic, error page") << true << QString() << 404 << QByteArray("x") << 0 << error;
    }

    void check()
    {
        QFETCH(bool, startup);
        QFETCH(QString, ignore);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, split_delay);
        QFETCH(QString, outcome);

        TestHttpServer http;
        QVERIFY(http.isListening());
        TestHttpServer::Answer answer;
        answer.status = status;
        answer.reason = status == 200 ? "OK" : "Not OK";
        answer.body = body;
        answer.split_delay_ms = split_delay;
        http.answer("/version", answer);

        ServerThreads threads;
        QVERIFY(runCheck(threads, http.url(), startup, ignore));
        // Exactly one request, so a repeated attempt would fail the test as well.
        QCOMPARE(http.requests().size(), 1);
        QCOMPARE(http.requests().front().method, QByteArray("GET"));
        QCOMPARE(http.requests().front().path, QByteArray("/version"));
        // An empty outcome column stands for an empty list, not for a list holding one empty
        // string.
        QCOMPARE(outcomes, outcome.isEmpty() ? QStringList() : QStringList {outcome});
    }

    // An address that is neither https nor loopback http is never contacted.
    void insecureAddressIsRefused()
    {
        ServerThreads threads;
        QVERIFY(runCheck(threads, QUrl(QStringLiteral("http://gridlark.org")), false, QString()));
        QCOMPARE(outcomes, QStringList {QStringLiteral("error:") + ExternalServer::networkErrorText()});
    }

    // TLS that fails (here: a plain server behind an https address) is one
    // network error; its certificate errors are not ignored.
    void failedTlsIsOneError()
    {
        TestHttpServer http;
        QVERIFY(http.isListening());
        // Only the scheme changes. The port stays that of the plain server, so the TLS handshake
        // reaches it and is recorded there with the method "TLS".
        QUrl secure = http.url();
        secure.setScheme(QStringLiteral("https"));
        ServerThreads threads;
        QVERIFY(runCheck(threads, secure, false, QString()));
        QCOMPARE(http.requests().size(), 1);
        QCOMPARE(http.requests().front().method, QByteArray("TLS"));
        QCOMPARE(outcomes, QStringList {QStringLiteral("error:") + ExternalServer::networkErrorText()});
    }

    void startupReport()
    {
        TestHttpServer http;
        QVERIFY(http.isListening());
        http.answer("/startup", TestHttpServer::Answer {});

        ServerThreads threads;
        auto* server = new ExternalServer(nullptr);
        server->setServerUrl(http.url());
        QPointer<ExternalServer> guard(server);
        // The server and its thread are watched as in runCheck(), but without outcome signals;
        // what counts is the request that the test server recorded.
        ServerThreads::start(threads.host(server, SLOT(uploadStartupData()), Qt::QueuedConnection));
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull() && threads.running() == 0, 10000);

        QCOMPARE(http.requests().size(), 1);
        TestHttpServer::Request const& request = http.requests().front();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray("/startup"));
        QCOMPARE(request.headers.value("content-type"), QByteArray("application/json"));
        QString const os = QStringLiteral("Linux (%1) %2").arg(QSysInfo::productType(), QSysInfo::productVersion());
        // The body is compared byte for byte, so the indentation, the order of the keys and the
        // final line break are part of what is tested.
        QByteArray const expected = "{\n    \"os\": \"" + os.toUtf8() + "\",\n    \"version\": \""
            + Utilities::programVersion().toUtf8() + "\"\n}\n";
        QCOMPARE(request.body, expected);
    }

    // A request without an answer keeps its thread until the owner goes,
    // which then ends it.
    void unansweredRequestEndsWithItsOwner()
    {
        TestHttpServer http;
        TestHttpServer::Answer silent;
        silent.silent = true;
        http.answer("/version", silent);

        // Held by pointer so that the owner can be destroyed in the middle of the test.
        auto threads = std::make_unique<ServerThreads>();
        auto* server = new ExternalServer(false, QString(), nullptr);
        server->setServerUrl(http.url());
        QPointer<ExternalServer> guard(server);
        QPointer<QThread> thread = threads->host(server, SLOT(checkForUpdates()), Qt::AutoConnection);
        ServerThreads::start(thread);
        // The request must have arrived before the owner goes; otherwise the test could end a
        // thread that is not yet waiting for a reply.
        QTRY_COMPARE(http.requests().size(), 1);
        QCOMPARE(threads->running(), 1);

        // No event loop runs between this and the two checks below, so the server and the thread
        // must both be deleted by the time the destructor returns.
        threads.reset();
        QVERIFY(guard.isNull());
        QVERIFY(thread.isNull());
    }
};

// Gives the test a QCoreApplication without a GUI, whose event loop the queued signals need.
QTEST_GUILESS_MAIN(TestUpdateCheck)

#include "tst_updatecheck.moc"
