#include <QtTest/QtTest>

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtNetwork/QLocalSocket>

#include <memory>

#include "instancechannel.h"
#include "instancemessage.h"

namespace {

QByteArray frame(QByteArray const& payload, QByteArray const& magic = "GLI1", qint64 length = -1)
{
    char size[4];
    qToBigEndian<quint32>(quint32(length < 0 ? payload.size() : length), size);
    return magic + QByteArray(size, 4) + payload;
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QList<QProcess*> primaries; // killed at the end of each test

    QString helperPath() const
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/gridlark_instance_helper");
    }

    // A primary helper process, once it has said so.
    QProcess* startPrimary()
    {
        auto* process = new QProcess(this);
        primaries << process;
        process->start(helperPath(), {});
        if (!process->waitForReadyRead(10000))
            return nullptr;
        return process->readLine() == "primary\n" ? process : nullptr;
    }

    // Runs a secondary helper in folder with the arguments; its exit code.
    int runSecondary(QString const& folder, QStringList const& arguments, QByteArray* error_output = nullptr)
    {
        QProcess process;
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
        QTest::newRow("size and file") << QStringList{"-w", "900", "sub/a.csv"};
        QTest::newRow("angle bracket and empty") << QStringList{"x<y.csv", "", "ünïcode.csv"};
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

    // A send that cannot be delivered says why and fails the process.
    void failedSendExitsNonZero_data()
    {
        QTest::addColumn<bool>("remove_socket");
        QTest::addColumn<int>("argument_size");
        QTest::newRow("primary unreachable") << true << 10;
        QTest::newRow("message over the cap") << false << 120 * 1024;
    }

    void failedSendExitsNonZero()
    {
        QFETCH(bool, remove_socket);
        QFETCH(int, argument_size);
        QProcess* primary = startPrimary();
        QVERIFY(primary);
        if (remove_socket)
            QVERIFY(QFile::remove(InstanceChannel::serverPathFor(QStringLiteral("gridlark_instance_helper"))));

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
