#include <QtTest/QtTest>

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtNetwork/QLocalSocket>

#include <cstring>
#include <functional>
#include <memory>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "instancechannel.h"
#include "instancemessage.h"

namespace {

QByteArray frame(QByteArray const& payload, QByteArray const& magic = "GLI1", qint64 length = -1)
{
    char size[4];
    qToBigEndian<quint32>(quint32(length < 0 ? payload.size() : length), size);
    return magic + QByteArray(size, 4) + payload;
}

// Runs body in a child process under the user and group ids of nobody; the
// child's exit code, or -1.
int runAsNobody(std::function<int()> const& body)
{
    pid_t const child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(99);
        ::_exit(body());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QList<QProcess*> primaries; // killed at the end of each test
    // The helpers' environment; a test may point their runtime folder
    // elsewhere.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

    // A folder private to the user whose path is longer than a socket
    // address can hold.
    QString longFolder() const
    {
        QString const folder = dir.filePath(QString(120, QLatin1Char('r')));
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return folder;
    }

    QString helperPath() const
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/gridlark_instance_helper");
    }

    // A primary helper process, once it has said so.
    QProcess* startPrimary()
    {
        auto* process = new QProcess(this);
        primaries << process;
        process->setProcessEnvironment(environment);
        process->start(helperPath(), {});
        if (!process->waitForReadyRead(10000))
            return nullptr;
        return process->readLine() == "primary\n" ? process : nullptr;
    }

    // Runs a secondary helper in folder with the arguments; its exit code.
    int runSecondary(QString const& folder, QStringList const& arguments, QByteArray* error_output = nullptr)
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(folder);
        process.start(helperPath(), arguments);
        if (!process.waitForFinished(10000))
            return -1;
        if (error_output)
            *error_output = process.readAllStandardError();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    static std::optional<InstanceMessage> nextMessage(QProcess* primary)
    {
        if (!primary->canReadLine() && !primary->waitForReadyRead(10000))
            return std::nullopt;
        return InstanceMessage::decode(QByteArray::fromHex(primary->readLine().trimmed()));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The helpers' socket goes into the test's own runtime folder.
        QString const runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        QVERIFY(!runtime.isEmpty());
        QVERIFY(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(QFileInfo::exists(helperPath()));
    }

    void cleanup()
    {
        environment = QProcessEnvironment::systemEnvironment();
        for (QProcess* process : std::as_const(primaries)) {
            process->kill();
            process->waitForFinished(5000);
            delete process;
        }
        primaries.clear();
    }

    void framing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("accepted");

        QTest::newRow("message") << frame("/data\0prog\0a.csv") << true;
        QTest::newRow("empty payload") << frame("") << true;
        QTest::newRow("largest payload") << frame(QByteArray(InstanceChannel::max_message_size, 'x')) << true;
        QTest::newRow("over the cap") << frame("abc", "GLI1", InstanceChannel::max_message_size + 1) << false;
        QTest::newRow("wrong magic") << frame("abc", "HTTP") << false;
        QTest::newRow("cut short") << frame("abc").chopped(1) << false;
        QTest::newRow("header only part") << QByteArray("GLI") << false;
    }

    // An in-process primary against raw client sockets: only whole, well-formed
    // frames within the cap become messages.
    void framing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, accepted);

        QString const path = dir.filePath(QStringLiteral("framing"));
        InstanceChannel primary(path);
        QVERIFY(primary.becomePrimary());
        QVERIFY(primary.isListening());
        QSignalSpy received(&primary, &InstanceChannel::receivedMessage);

        QLocalSocket client;
        client.connectToServer(path);
        QVERIFY(client.waitForConnected(2000));
        client.write(bytes);
        client.flush();
        if (!accepted) {
            // A rejected frame never completes: the client gives up, then a
            // good frame on a new connection shows the primary is still there.
            client.disconnectFromServer();
        }

        QLocalSocket sentinel;
        sentinel.connectToServer(path);
        QVERIFY(sentinel.waitForConnected(2000));
        sentinel.write(frame("sentinel"));
        sentinel.flush();

        QTRY_COMPARE_WITH_TIMEOUT(received.size(), accepted ? 2 : 1, 5000);
        QList<QByteArray> payloads;
        for (QList<QVariant> const& signal : std::as_const(received))
            payloads << signal.at(1).toByteArray();
        QVERIFY(payloads.contains("sentinel"));
        if (accepted)
            QVERIFY(payloads.contains(bytes.mid(8)));
        // Each connection has its own instance id.
        if (accepted)
            QVERIFY(received.at(0).at(0).toUInt() != received.at(1).at(0).toUInt());
    }

    // Within one process a second channel on the same path finds the lock
    // held and may not listen; sending from the primary is refused.
    void onePrimaryPerPath()
    {
        QString const path = dir.filePath(QStringLiteral("single"));
        InstanceChannel primary(path);
        InstanceChannel other(path);
        QVERIFY(primary.becomePrimary());
        QVERIFY(!other.becomePrimary());
        QVERIFY(!other.isPrimary());
        QVERIFY(!primary.sendMessage("x", 100));
        QVERIFY(!primary.errorString().isEmpty());
        QVERIFY(!other.sendMessage(QByteArray(InstanceChannel::max_message_size + 1, 'x'), 100));
    }

    // Real processes: a second start passes its folder and arguments, "<" and
    // empty ones included, and ends with 0.
    void secondStartSendsCommandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("none") << QStringList();
        QTest::newRow("size and file") << QStringList {"-w", "900", "sub/a.csv"};
        QTest::newRow("angle bracket and empty") << QStringList {"x<y.csv", "", "ünïcode.csv"};
    }

    void secondStartSendsCommandLine()
    {
        QFETCH(QStringList, arguments);
        QProcess* primary = startPrimary();
        QVERIFY(primary);

        QString const folder = dir.filePath(QStringLiteral("start <folder>"));
        QVERIFY(QDir().mkpath(folder));
        QByteArray errors;
        QCOMPARE(runSecondary(folder, arguments, &errors), 0);
        QVERIFY2(errors.isEmpty(), errors.constData());

        std::optional<InstanceMessage> const message = nextMessage(primary);
        QVERIFY(message);
        QCOMPARE(message->working_directory, QDir(folder).canonicalPath());
        QCOMPARE(message->arguments.size(), arguments.size() + 1);
        QCOMPARE(message->arguments.mid(1), arguments);
        QVERIFY(message->arguments.first().endsWith(QStringLiteral("gridlark_instance_helper")));
    }

    // A primary killed without cleaning up leaves its lock and socket behind;
    // the next start still becomes the primary and receives messages.
    void crashedPrimaryDoesNotBlock()
    {
        QProcess* first = startPrimary();
        QVERIFY(first);
        first->kill();
        QVERIFY(first->waitForFinished(5000));

        QProcess* second = startPrimary();
        QVERIFY(second);
        QCOMPARE(runSecondary(dir.path(), {QStringLiteral("after-crash")}), 0);
        std::optional<InstanceMessage> const message = nextMessage(second);
        QVERIFY(message);
        QCOMPARE(message->arguments.value(1), QStringLiteral("after-crash"));
    }

    // A runtime folder whose socket path would not fit a socket address (at
    // most 107 bytes) still carries the command line.
    void longRuntimeFolder()
    {
        QString const runtime = longFolder();
        QVERIFY(QFile::encodeName(runtime + QStringLiteral("/gridlark_instance_helper.instance")).size() > 107);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        QProcess* primary = startPrimary();
        QVERIFY(primary);

        QByteArray errors;
        QCOMPARE(runSecondary(dir.path(), {QStringLiteral("far.csv")}, &errors), 0);
        QVERIFY2(errors.isEmpty(), errors.constData());
        std::optional<InstanceMessage> const message = nextMessage(primary);
        QVERIFY(message);
        QCOMPARE(message->working_directory, QDir(dir.path()).canonicalPath());
        QCOMPARE(message->arguments.value(1), QStringLiteral("far.csv"));
    }

    // With a runtime folder too deep for a socket, the socket is a file in a
    // short folder that is the user's alone: another user cannot even reach
    // it, and our own messages get through.
    void strangerCannotReachTheSocket()
    {
        if (geteuid() != 0)
            QSKIP("Running a process as another user needs root");
        QString const path = QDir(longFolder()).filePath(QStringLiteral("stranger.instance"));
        QString const socket = InstanceChannel::socketPathFor(path);
        QVERIFY(socket != path);
        QVERIFY(QFile::encodeName(socket).size() <= InstanceChannel::max_socket_path_bytes);
        InstanceChannel primary(path);
        QVERIFY(primary.becomePrimary());
        QVERIFY2(primary.isListening(), qPrintable(primary.errorString()));
        struct stat folder { };
        QCOMPARE(::lstat(QFile::encodeName(QFileInfo(socket).path()).constData(), &folder), 0);
        QVERIFY(S_ISDIR(folder.st_mode));
        QCOMPARE(int(folder.st_mode & 07777), 0700);
        QCOMPARE(folder.st_uid, geteuid());
        QSignalSpy received(&primary, &InstanceChannel::receivedMessage);

        QByteArray const name = QFile::encodeName(socket);
        int const stranger = runAsNobody([&name] {
            sockaddr_un target {};
            target.sun_family = AF_UNIX;
            std::memcpy(target.sun_path, name.constData(), size_t(name.size()));
            int const descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (descriptor < 0)
                return 3;
            return ::connect(descriptor, reinterpret_cast<sockaddr const*>(&target), sizeof target) == 0 ? 0 : 4;
        });
        QCOMPARE(stranger, 4); // it did not reach the socket

        InstanceChannel sender(path);
        QVERIFY2(sender.sendMessage("ours", 2000), qPrintable(sender.errorString()));
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(1).toByteArray(), QByteArray("ours"));
    }

    // The short socket folder is used only when it is a folder of the user's
    // own that no one else may enter: another user's folder or a link that
    // stands in its place (made first by someone who guessed the name) is
    // refused by both ends, and the primary says why. A folder of our own
    // that others may enter is closed to them first.
    void socketFolderIsChecked_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("refusal"); // empty: the folder is used
        QTest::newRow("missing") << "missing" << QString();
        QTest::newRow("own, open to others") << "open" << QString();
        QTest::newRow("symbolic link") << "link"
                                       << "is a symbolic link";
        QTest::newRow("file") << "file"
                              << "is not a folder";
        QTest::newRow("another user's folder") << "stranger"
                                               << "belongs to another user";
    }

    void socketFolderIsChecked()
    {
        QFETCH(QString, form);
        QFETCH(QString, refusal);
        if (form == u"stranger" && geteuid() != 0)
            QSKIP("Giving a folder to another user needs root");
        QTemporaryDir temporary(dir.filePath(QStringLiteral("tmpXXXXXX")));
        QVERIFY(temporary.isValid());
        QByteArray const saved_tmpdir = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
        auto const restore = qScopeGuard([&saved_tmpdir] { qputenv("TMPDIR", saved_tmpdir); });
        QString const folder = InstanceChannel::shortSocketFolder();
        QCOMPARE(QFileInfo(folder).path(), temporary.path());
        QString const elsewhere = temporary.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        QByteArray const encoded = QFile::encodeName(folder);
        if (form == u"open" || form == u"stranger") {
            QCOMPARE(::mkdir(encoded.constData(), 0700), 0);
            QCOMPARE(::chmod(encoded.constData(), 0777), 0);
            if (form == u"stranger")
                QCOMPARE(::chown(encoded.constData(), 65534, 65534), 0);
        } else if (form == u"link") {
            QVERIFY(QFile::link(elsewhere, folder));
        } else if (form == u"file") {
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }

        QString const path = QDir(longFolder()).filePath(QStringLiteral("checked.instance"));
        QCOMPARE(QFileInfo(InstanceChannel::socketPathFor(path)).path(), folder);
        InstanceChannel primary(path);
        QVERIFY(primary.becomePrimary());
        InstanceChannel sender(path);
        if (refusal.isEmpty()) {
            QVERIFY2(primary.isListening(), qPrintable(primary.errorString()));
            QSignalSpy received(&primary, &InstanceChannel::receivedMessage);
            QVERIFY2(sender.sendMessage("through", 2000), qPrintable(sender.errorString()));
            QTRY_COMPARE(received.size(), 1);
            struct stat info { };
            QCOMPARE(::lstat(encoded.constData(), &info), 0);
            QCOMPARE(int(info.st_mode & 07777), 0700);
            QCOMPARE(info.st_uid, geteuid());
        } else {
            QVERIFY(!primary.isListening());
            QVERIFY2(primary.errorString().contains(refusal), qPrintable(primary.errorString()));
            QVERIFY(!sender.sendMessage("secret", 500));
            QVERIFY2(sender.errorString().contains(refusal), qPrintable(sender.errorString()));
            // Nothing was made through the link.
            QCOMPARE(QDir(elsewhere).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
        }
    }

    // A send that cannot be delivered says why and fails the process.
    void failedSendExitsNonZero_data()
    {
        QTest::addColumn<bool>("long_runtime_folder");
        QTest::addColumn<bool>("remove_socket");
        QTest::addColumn<int>("argument_size");
        QTest::newRow("primary unreachable") << false << true << 10;
        QTest::newRow("message over the cap") << false << false << 120 * 1024;
        QTest::newRow("long runtime folder, primary unreachable") << true << true << 10;
        QTest::newRow("long runtime folder, message over the cap") << true << false << 120 * 1024;
    }

    void failedSendExitsNonZero()
    {
        QFETCH(bool, long_runtime_folder);
        QFETCH(bool, remove_socket);
        QFETCH(int, argument_size);
        if (long_runtime_folder)
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), longFolder());
        QProcess* primary = startPrimary();
        QVERIFY(primary);
        if (remove_socket) {
            // The socket the helpers use, wherever it lies.
            QString const server = QDir(environment.value(QStringLiteral("XDG_RUNTIME_DIR")))
                                       .filePath(QStringLiteral("gridlark_instance_helper.instance"));
            QVERIFY(QFile::remove(InstanceChannel::socketPathFor(server)));
        }

        QStringList arguments;
        for (int i = 0; i < 10; ++i)
            arguments << QString(argument_size, QChar(u'a' + i));
        QByteArray errors;
        QCOMPARE(runSecondary(dir.path(), arguments, &errors), 1);
        QVERIFY2(errors.contains("could not pass the command line"), errors.constData());
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
