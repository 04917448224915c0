// The import window's URL download against a server on the loopback
// interface: bodies in one piece and in chunks, redirects, the refusals of
// other schemes, size and time limits, a download that takes over, and the
// texts of the network errors.

#include <functional>

#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

#include "fileimportwidget.h"
#include "importtestutil.h"
#include "memoryguard.h"
#include "urldownload.h"
#include "userinputhold.h"
#include "waitbeginhook.h"
#include "waitprogress.h"

using ImportTestUtil::BoxRecorder;
using ImportTestUtil::tabTitles;

namespace ImportDownloadTest {

// Answers each request on 127.0.0.1 with what the handler writes.
class LoopbackServer {
public:
    using Handler = std::function<void(QTcpSocket* socket, QByteArray const& path)>;

    // Sockets, handler and tests share one thread, so the server answers only while the event loop
    // runs. The handler is called from the slot that reads the request, and whatever it captures
    // by reference must outlive the server; the tests declare those locals first.
    explicit LoopbackServer(Handler handler)
        : m_handler(std::move(handler))
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // One signal can stand for several waiting connections, so the queue is drained until
            // it gives null.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // Each connection has a buffer of its own. The lambda holds it through the shared
                // pointer, since this scope ends long before the request arrives.
                auto request = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                    // TCP may deliver a request in pieces: they are collected until the blank line
                    // that ends the head, and the handler is not called before that.
                    request->append(socket->readAll());
                    if (!request->contains("\r\n\r\n") || request->isEmpty())
                        return;
                    // The request line "GET /start HTTP/1.1" split at the spaces gives "/start" at
                    // index 1; value() gives an empty path instead of failing when there is no
                    // second part.
                    QByteArray const path = request->split(' ').value(1);
                    // Emptied so that a connection kept open can carry a further request, which
                    // the redirect loop relies on.
                    request->clear();
                    ++requests;
                    m_handler(socket, path);
                });
            }
        });
        // With no port given the system picks a free one, so runs side by side do not collide;
        // url() asks the server for it.
        m_server.listen(QHostAddress::LocalHost);
    }

    QString url(QString const& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

    // Counts complete request heads, not connections, and is raised just before the handler runs
    // in the same call. A test that sees the new count from the event loop knows that the handler
    // has run too.
    int requests = 0;

private:
    // Owns the accepted sockets as their parent, so those a handler leaves open are deleted along
    // with the server.
    QTcpServer m_server;
    Handler m_handler;
};

// A negative length leaves out Content-Length, and then only the closing of the connection marks
// the end of the body. The extra headers go in as they are, so each must bring its own line end,
// as in "Location: /final.xml\r\n".
QByteArray responseHead(QByteArray const& status, qint64 length, QByteArray const& extra = {})
{
    QByteArray head = "HTTP/1.1 " + status + "\r\nConnection: close\r\n" + extra;
    if (length >= 0)
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    return head + "\r\n";
}

void respond(QTcpSocket* socket, QByteArray const& body, QByteArray const& status = "200 OK")
{
    // disconnectFromHost() first sends what is still buffered, so closing right after the write
    // does not cut the body short.
    socket->write(responseHead(status, body.size()) + body);
    socket->disconnectFromHost();
}

// Sends the head (declaring 1000 bytes when declared), then one byte every
// 50 ms for at most 10 s; disconnected tells when the client hung up.
void drip(QTcpSocket* socket, bool declared, std::shared_ptr<bool> const& disconnected)
{
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [disconnected] { *disconnected = true; });
    socket->write(responseHead("200 OK", declared ? 1000 : -1));
    // A child of the socket, so the ticking cannot outlive the connection object.
    auto* timer = new QTimer(socket);
    auto sent = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, sent] {
        // 200 ticks of 50 ms make the 10 s. As 200 bytes stay below the declared 1000, a body with
        // a declared length never completes, and the download can only end from the client's side.
        if (++*sent > 200 || socket->state() != QAbstractSocket::ConnectedState) {
            timer->stop();
            return;
        }
        socket->write(" ");
        // Pushes the single byte out at once, so that the client sees a steady trickle.
        socket->flush();
    });
    timer->start(50);
}

} // namespace ImportDownloadTest

using namespace ImportDownloadTest;

// Client and server run in the test's own thread, so each wait must turn the event loop, as QTRY_*
// and qWait() do; a blocking wait would stop the server as well. A slot ending in _data supplies
// the rows for the slot it is named after.
class TestImportDownload : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ImportWindow> makeWindow()
    {
        auto window = std::make_unique<ImportWindow>(Settings(), QDir::tempPath(), std::vector<ExtensionData>());
        // The unique_ptr owns the window; one that deleted itself on closing would be deleted a
        // second time.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        return window;
    }

private slots:
    // Runs after each test function and data row, also when a check failed and left the test
    // early. Both settings are static and would otherwise carry over into the next test.
    void cleanup()
    {
        MsgBox::setAnswerer({});
        MemoryGuard::setAvailableBytesForTesting(-1);
    }

    void errorTexts()
    {
        QCOMPARE(UrlDownload::errorMessage(1),
                 QStringLiteral("There was a network error:<br>1: The remote server "
                                "refused the connection (the server is not accepting "
                                "requests)."));
        QVERIFY(UrlDownload::errorText(11).endsWith(QStringLiteral("(http)")));
        QVERIFY(UrlDownload::errorText(499).endsWith(u'.'));
        // A code without a text gives an empty string, and the full message then ends after the
        // code and its colon.
        QCOMPARE(UrlDownload::errorText(12), QString());
        QCOMPARE(UrlDownload::errorMessage(12), QStringLiteral("There was a network error:<br>12: "));
        int known = 0;
        // Counts the codes from 0 to 599 that have a text. Adding or dropping a text in that range
        // changes the total checked below.
        for (int code = 0; code < 600; ++code)
            known += UrlDownload::errorText(code).isEmpty() ? 0 : 1;
        QCOMPARE(known, 33);
    }

    void bodiesBecomeOneTab_data()
    {
        QTest::addColumn<int>("chunks");
        QTest::addColumn<bool>("declared");
        QTest::newRow("at once") << 1 << true;
        QTest::newRow("in chunks") << 5 << true;
        QTest::newRow("in chunks, until closed") << 4 << false;
    }
    void bodiesBecomeOneTab()
    {
        QFETCH(int, chunks);
        QFETCH(bool, declared);
        // A byte order mark, then text in which ö takes two bytes, 40 bytes in all. The tab's text
        // must come out without the mark and with ö whole.
        QByteArray const body = "\xEF\xBB\xBF[{\"city\": \"K\xC3\xB6ln\"}, {\"city\": \"Oslo\"}]";
        LoopbackServer server([&](QTcpSocket* socket, QByteArray const&) {
            socket->write(responseHead("200 OK", declared ? body.size() : -1));
            // Rounded up so that the pieces cover the whole body. 40 bytes in 5 pieces give (40 +
            // 4) / 5 = 8, and the cut at byte 16 falls between the two bytes of ö, so decoding
            // piece by piece would spoil it.
            qsizetype const step = (body.size() + chunks - 1) / chunks;
            for (int k = 0; k < chunks; ++k) {
                // Pieces leave 20 ms apart, so they tend to arrive as separate reads. Each timer
                // holds its own copy of its piece, since the loop's values are gone when it fires.
                QTimer::singleShot(20 * (k + 1), socket, [socket, piece = body.mid(k * step, step)] {
                    socket->write(piece);
                    socket->flush();
                });
            }
            // Closes after the last piece: five pieces leave at 20 to 100 ms and the close follows
            // at 130 ms. Without a declared length this close is what ends the body.
            QTimer::singleShot(20 * (chunks + 1) + 10, socket, [socket] { socket->disconnectFromHost(); });
        });
        auto window = makeWindow();
        BoxRecorder boxes;
        QString const url = server.url(QStringLiteral("/data"));
        window->openUrl(url);
        QTRY_COMPARE(window->tabWidget()->count(), 1);
        // Later signals of the reply make no second tab.
        QTest::qWait(100);
        QCOMPARE(window->tabWidget()->count(), 1);
        QVERIFY(boxes.texts.isEmpty());

        FileImportWidget* tab = window->tabAt(0);
        QCOMPARE(tabTitles(*window), QStringList {url});
        QCOMPARE(tab->getFile().source_type, SourceType::URL);
        QCOMPARE(tab->getFile().source, url);
        // Neither the path "/data" nor the response head names a type, yet the tab must be JSON.
        QCOMPARE(tab->getFile().file_type, FileType::JSON);
        QCOMPARE(window->wholeText(tab), QStringLiteral("[{\"city\": \"K\u00f6ln\"}, {\"city\": \"Oslo\"}]"));
        QCOMPARE(tab->findChild<QLabel*>(QStringLiteral("sourceLabel"))->text(), url + " (URL)");
        QCOMPARE(tab->fileNameEdit()->text(), QStringLiteral("http_127_0_0_1:%1_data.csv").arg(QUrl(url).port()));
    }

    void redirectsAreFollowedOverTheWeb()
    {
        // The Location is relative, so the client has to resolve it against the first URL. Each
        // answer closes its connection, and the second request comes in on a new one.
        LoopbackServer server([&](QTcpSocket* socket, QByteArray const& path) {
            if (path == "/start")
                socket->write(responseHead("302 Found", 0, "Location: /final.xml\r\n"));
            else
                socket->write(responseHead("200 OK", 4) + "<a/>");
            socket->disconnectFromHost();
        });
        auto window = makeWindow();
        BoxRecorder boxes;
        window->openUrl(server.url(QStringLiteral("/start")));
        QTRY_COMPARE(window->tabWidget()->count(), 1);
        // The tab's source is the URL that the reply reports.
        QCOMPARE(window->tabAt(0)->getFile().source, server.url(QStringLiteral("/final.xml")));
        QCOMPARE(window->tabAt(0)->getFile().file_type, FileType::XML);
        QVERIFY(boxes.texts.isEmpty());
    }

    void failuresShowOneBox_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QString const head = QStringLiteral("There was a network error:<br>");
        // One text serves the file, ftp and empty inputs as well as a redirect to a file URL: a
        // scheme is refused the same way at the start and on the way.
        QString const refused = head + QStringLiteral("301: ") + UrlDownload::errorText(301);
        QTest::newRow("file URL") << "file:///etc/hostname" << refused;
        QTest::newRow("empty text") << "" << refused;
        QTest::newRow("ftp URL") << "ftp://127.0.0.1/x.json" << refused;
        QTest::newRow("redirect to a file URL") << "redirect-file" << refused;
        QTest::newRow("redirect loop") << "redirect-loop" << head + "10: " + UrlDownload::errorText(10);
        QTest::newRow("not found") << "not-found" << head + "203: " + UrlDownload::errorText(203);
        QTest::newRow("closed port") << "closed-port" << head + "1: " + UrlDownload::errorText(1);
        QTest::newRow("declared too large") << "declared-large" << head + "The document is larger than 256 MiB.";
        QTest::newRow("received too large") << "received-large" << head + "The document is larger than 256 MiB.";
        QTest::newRow("silent server") << "silent" << head + "4: " + UrlDownload::errorText(4);
    }
    void failuresShowOneBox()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        LoopbackServer server([&](QTcpSocket* socket, QByteArray const& path) {
            if (kind == QLatin1String("redirect-file")) {
                socket->write(responseHead("302 Found", 0, "Location: file:///etc/hostname\r\n"));
            } else if (kind == QLatin1String("redirect-loop")) {
                // Kept open: the client may send the next request on it.
                socket->write("HTTP/1.1 302 Found\r\nContent-Length: 0\r\nLocation: /again" + path + "\r\n\r\n");
                // The head is written by hand because responseHead() announces a close. The target
                // grows with each round, /x, /again/x, /again/again/x, so no URL repeats and only
                // a limit on the number of redirects ends the loop.
                return;
            } else if (kind == QLatin1String("not-found")) {
                socket->write(responseHead("404 Not Found", 2) + "{}");
            } else if (kind == QLatin1String("declared-large")) {
                // Three bytes of a declared 5000, and the connection stays open: with a limit of
                // 1000 the declared length alone must stop the download.
                socket->write(responseHead("200 OK", 5000) + "[1,");
                return;
            } else if (kind == QLatin1String("received-large")) {
                // No length is declared, so the limit of 1000 can only be noticed by counting the
                // bytes received.
                socket->write(responseHead("200 OK", -1) + QByteArray(3000, ' '));
            } else if (kind == QLatin1String("silent")) {
                return;
            }
            socket->disconnectFromHost();
        });
        QString url = kind;
        // Kinds with a colon, and the empty one, are themselves the text to open. The others name
        // a behaviour of the server and are fetched from it under /x.
        if (!kind.contains(u':') && !kind.isEmpty())
            url = server.url(QStringLiteral("/x"));
        if (kind == QLatin1String("closed-port")) {
            // Borrows a free port and gives it up when the probe goes out of scope at the end of
            // this block, so nothing listens there when the window connects.
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost);
            url = QStringLiteral("http://127.0.0.1:%1/x.json").arg(probe.serverPort());
        }
        auto window = makeWindow();
        // At most 1000 bytes and 300 ms of silence, with the usual overall deadline, so that the
        // size and silence rows fail quickly.
        window->setDownloadLimits(1000, 300, UrlDownload::kDefaultDeadlineMs);
        BoxRecorder boxes;
        window->openUrl(url);
        QTRY_COMPARE(boxes.texts.size(), 1);
        // Leaves time for a second box, which the exact comparison of the lists would then reveal.
        QTest::qWait(150);
        QCOMPARE(boxes.texts, QStringList {message});
        QCOMPARE(boxes.titles, QStringList {"Network error"});
        QCOMPARE(window->tabWidget()->count(), 0);
        // No download is shown as running after its failure.
        QVERIFY(!window->findChild<QWidget*>(QStringLiteral("downloadRow"))->isVisibleTo(window.get()));
        if (kind == QLatin1String("redirect-file") || kind == QLatin1String("file:///etc/hostname"))
            QVERIFY(server.requests <= 1);
        if (kind.startsWith(QLatin1String("file")) || kind.isEmpty() || kind.startsWith(QLatin1String("ftp")))
            QCOMPARE(server.requests, 0);
    }

    // A server that sends a byte now and then never lets the idle time-out
    // fire: the overall deadline stops the download. Meanwhile the window
    // shows how much has arrived, and of how much when the server says.
    void dripIsStoppedByTheDeadline_data()
    {
        QTest::addColumn<bool>("declared");
        QTest::newRow("length declared") << true;
        QTest::newRow("length unknown") << false;
    }
    void dripIsStoppedByTheDeadline()
    {
        QFETCH(bool, declared);
        auto disconnected = std::make_shared<bool>(false);
        LoopbackServer server([&](QTcpSocket* socket, QByteArray const&) { drip(socket, declared, disconnected); });
        auto window = makeWindow();
        // A byte every 50 ms stays well within the 400 ms of allowed silence, so the 1200 ms
        // deadline has to end it, after some 24 bytes at most.
        window->setDownloadLimits(UrlDownload::kDefaultMaxBytes, 400, 1200);
        BoxRecorder boxes;
        window->openUrl(server.url(QStringLiteral("/drip.json")));

        auto* bar = window->findChild<QProgressBar*>(QStringLiteral("downloadProgress"));
        auto* label = window->findChild<QLabel*>(QStringLiteral("downloadLabel"));
        QVERIFY(bar);
        QVERIFY(label);
        static QRegularExpression const received(QStringLiteral("^Downloading: (\\d+) bytes"));
        // A label that does not match yet captures nothing, which converts to 0 and keeps the wait
        // going.
        QTRY_VERIFY(bar->isVisibleTo(window.get()) && received.match(label->text()).captured(1).toInt() >= 3);
        // A bar that fills when the length is known, a busy one otherwise.
        QCOMPARE(bar->maximum() > 0, declared);
        if (declared)
            QVERIFY(bar->value() > 0);
        QString const of_total = QStringLiteral(" of ") + QLocale().formattedDataSize(1000);
        QVERIFY2(label->text().endsWith(declared ? of_total : QStringLiteral(" so far")), qPrintable(label->text()));

        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 3000);
        QCOMPARE(boxes.texts,
                 QStringList {"There was a network error:<br>The download did not finish within 1.2 seconds "
                              "and was stopped."});
        // The connection itself must be dropped; hiding the progress while the bytes still flow
        // would not do.
        QTRY_VERIFY(*disconnected);
        QVERIFY(!bar->isVisibleTo(window.get()));
        QCOMPARE(window->tabWidget()->count(), 0);
    }

    // A document of many megabytes is decoded beside the window once it
    // has arrived: the user's input is held and the wait shown under its
    // label with a way to stop it, and the tab holds the whole text. A stop
    // there makes no tab and tells nothing.
    void largeDocumentDecodedBesideTheWindow_data()
    {
        QTest::addColumn<bool>("stopped");
        QTest::newRow("decoded") << false;
        QTest::newRow("stopped") << true;
    }
    void largeDocumentDecodedBesideTheWindow()
    {
        QFETCH(bool, stopped);
        QByteArray body = "[";
        // Adds records until the body reaches 12 MiB, with a two-byte é in each name so that bytes
        // and characters differ in number.
        for (int i = 0; body.size() < (12 << 20); ++i)
            body += (i > 0 ? ",\n" : "") + QByteArray("{\"id\": ") + QByteArray::number(i) + ", \"name\": \"\u00e9"
                + QByteArray::number(i) + "\"}";
        body += "]\n";
        LoopbackServer server([&](QTcpSocket* socket, QByteArray const&) { respond(socket, body); });
        auto window = makeWindow();
        BoxRecorder boxes;
        bool holding = false;
        bool stoppable = false;
        QString label;
        // Only notes the state while the wait is on. The checks come later in the test body,
        // because a failing QVERIFY in here would leave just the lambda.
        WaitBeginHook hook([&] {
            holding = UserInputHold::isHolding();
            stoppable = WaitProgress::isStoppable();
            label = WaitProgress::label();
            if (stopped)
                WaitProgress::stop();
        });
        window->openUrl(server.url(QStringLiteral("/large.json")));
        QTRY_VERIFY_WITH_TIMEOUT(hook.ran(), 30'000);
        QVERIFY(holding);
        QVERIFY(stoppable);
        QCOMPARE(label, QStringLiteral("Reading the document..."));
        if (stopped) {
            QTest::qWait(200);
            QCOMPARE(window->tabWidget()->count(), 0);
            QVERIFY(boxes.texts.isEmpty());
            QVERIFY(!window->findChild<QWidget*>(QStringLiteral("downloadRow"))->isVisibleTo(window.get()));
            return;
        }
        QTRY_COMPARE(window->tabWidget()->count(), 1);
        QCOMPARE(window->wholeText(window->tabAt(0)), QString::fromUtf8(body));
        QVERIFY(boxes.texts.isEmpty());
    }

    // Cancel stops a running download at once: no tab, no box, and the
    // server sees the connection go.
    void cancelStopsTheDownload()
    {
        auto disconnected = std::make_shared<bool>(false);
        LoopbackServer server([&](QTcpSocket* socket, QByteArray const&) { drip(socket, true, disconnected); });
        auto window = makeWindow();
        BoxRecorder boxes;
        window->openUrl(server.url(QStringLiteral("/drip.json")));
        auto* bar = window->findChild<QProgressBar*>(QStringLiteral("downloadProgress"));
        auto* cancel = window->findChild<QPushButton*>(QStringLiteral("cancelDownloadButton"));
        QVERIFY(bar);
        QVERIFY(cancel);
        // Waits until bytes have really arrived, so that the click meets a running download. The
        // length is declared, which gives the bar a value to follow.
        QTRY_VERIFY(bar->value() >= 2);
        QVERIFY(cancel->isVisibleTo(window.get()));
        QTest::mouseClick(cancel, Qt::LeftButton);
        // Checked without waiting: the click itself must hide the progress.
        QVERIFY(!bar->isVisibleTo(window.get()));
        QTRY_VERIFY(*disconnected);
        QTest::qWait(200);
        QCOMPARE(window->tabWidget()->count(), 0);
        QVERIFY(boxes.texts.isEmpty());
    }

    // The bytes are weighed as they arrive, with the text they decode to:
    // a document that cannot fit in the memory the program can be given
    // is stopped with the memory message, before its declared length is
    // read when there is one, after a part of it when there is none. What
    // arrived goes, and no tab is made. With room to spare the same
    // document becomes its tab.
    void documentThatCannotFitIsStopped_data()
    {
        QTest::addColumn<bool>("declared");
        QTest::newRow("length declared") << true;
        QTest::newRow("length unknown") << false;
    }
    void documentThatCannotFitIsStopped()
    {
        QFETCH(bool, declared);
        constexpr qint64 total = qint64(4) << 20;
        constexpr qint64 piece = qint64(64) << 10;
        // Exactly 4 MiB of valid JSON, an empty array padded with spaces.
        QByteArray const body = '[' + QByteArray(total - 2, ' ') + ']';
        auto sent = std::make_shared<qint64>(0);
        auto disconnected = std::make_shared<bool>(false);
        // Serves both downloads of this test, so the count and the flag start afresh with each
        // request.
        LoopbackServer server([&](QTcpSocket* socket, QByteArray const&) {
            *sent = 0;
            *disconnected = false;
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [disconnected] { *disconnected = true; });
            socket->write(responseHead("200 OK", declared ? total : -1));
            // A piece every 10 ms, so that the client reads as it comes.
            auto* timer = new QTimer(socket);
            QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, sent, body] {
                // When the client hangs up, the count stays where it was, which lets the test tell
                // how much had been sent.
                if (socket->state() != QAbstractSocket::ConnectedState) {
                    timer->stop();
                    return;
                }
                socket->write(body.mid(*sent, piece));
                *sent += piece;
                if (*sent >= body.size()) {
                    timer->stop();
                    socket->disconnectFromHost();
                }
            });
            timer->start(10);
        });
        auto window = makeWindow();
        BoxRecorder boxes;
        // Half the size of the document, so it cannot fit even before its decoded text is counted.
        MemoryGuard::setAvailableBytesForTesting(qint64(2) << 20);
        window->openUrl(server.url(QStringLiteral("/large.json")));
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 10000);
        QVERIFY2(boxes.texts.first().startsWith(QStringLiteral("Not enough memory to download this document")),
                 qPrintable(boxes.texts.first()));
        QTRY_VERIFY(*disconnected);
        // The stop must come while the server still has pieces to send, not after the whole
        // transfer.
        QVERIFY2(*sent < total, qPrintable(QString::number(*sent)));
        QCOMPARE(window->tabWidget()->count(), 0);
        QVERIFY(!window->findChild<QWidget*>(QStringLiteral("downloadRow"))->isVisibleTo(window.get()));

        // Lifts the limit, so that the same document now goes through on the same window.
        MemoryGuard::setAvailableBytesForTesting(-1);
        window->openUrl(server.url(QStringLiteral("/large.json")));
        QTRY_COMPARE_WITH_TIMEOUT(window->tabWidget()->count(), 1, 10000);
        // The text is plain ASCII, so its length in characters equals the number of bytes.
        QCOMPARE(window->wholeText(window->tabAt(0)).size(), qsizetype(total));
        QCOMPARE(boxes.texts.size(), 1);
    }

    void aSecondDownloadTakesOver()
    {
        LoopbackServer server([&](QTcpSocket* socket, QByteArray const& path) {
            if (path == "/slow") {
                // Six of the eight declared bytes; the last two follow after 300 ms, which leaves
                // this download unfinished when the second one starts.
                socket->write(responseHead("200 OK", 8) + "[\"slow");
                QTimer::singleShot(300, socket, [socket] {
                    socket->write("\"]");
                    socket->disconnectFromHost();
                });
                return;
            }
            respond(socket, "[\"fast\"]");
        });
        auto window = makeWindow();
        BoxRecorder boxes;
        window->openUrl(server.url(QStringLiteral("/slow")));
        // Makes sure the first download is under way before the second one replaces it.
        QTRY_COMPARE(server.requests, 1);
        window->openUrl(server.url(QStringLiteral("/fast")));
        QTRY_COMPARE(window->tabWidget()->count(), 1);
        // Outlasts the 300 ms of the slow answer, so a tab made from it would have appeared by
        // now.
        QTest::qWait(500);
        QCOMPARE(window->tabWidget()->count(), 1);
        QCOMPARE(window->wholeText(window->tabAt(0)), QStringLiteral("[\"fast\"]"));
        // The first one was dropped without a report.
        QVERIFY(boxes.texts.isEmpty());
    }
};

// Supplies main() with the application object that widgets need. The moc output is included after
// it because a Q_OBJECT class defined in a .cpp file must be complete before its generated code.
QTEST_MAIN(TestImportDownload)
#include "tst_importdownload.moc"
