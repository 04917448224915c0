// Two real Gridlark processes on private runtime, data and home folders. The
// running instance describes its focused window on standard error after
// every request it handles (GRIDLARK_TRACE_INSTANCE), which is how the test
// sees what a later start did to it.
#include <QtTest/QtTest>

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include <memory>

namespace {

// Fields of a trace line: "gridlark-trace: <event> windows=N size=WxH
// pos=X,Y files=a|b".
struct Trace {
    QString event;
    int windows = -1;
    QSize size;
    QStringList files;
};

std::optional<Trace> parseTrace(QString const& line)
{
    static QRegularExpression const pattern(
        QStringLiteral("^gridlark-trace: (\\S+) windows=(\\d+) size=(\\d+)x(\\d+) pos=\\S+ files=(.*)$"));
    QRegularExpressionMatch const match = pattern.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    Trace trace;
    trace.event = match.captured(1);
    trace.windows = match.captured(2).toInt();
    trace.size = QSize(match.captured(3).toInt(), match.captured(4).toInt());
    trace.files = match.captured(5).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    return trace;
}

} // namespace

class TestTwoProcesses : public QObject {
    Q_OBJECT

    QTemporaryDir root;
    std::unique_ptr<QProcess> primary;

    QString path(QString const& relative) const { return QDir(root.path()).filePath(relative); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("run")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        environment.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        environment.insert(QStringLiteral("GRIDLARK_TRACE_INSTANCE"), QStringLiteral("1"));
        return environment;
    }

    std::unique_ptr<QProcess> startPrimary()
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment());
        process->setWorkingDirectory(path(QStringLiteral("home")));
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(QStringLiteral(GRIDLARK_PROGRAM), {});
        return process;
    }

    // The next trace line of the running instance.
    static std::optional<Trace> nextTrace(QProcess& process)
    {
        for (;;) {
            while (process.canReadLine()) {
                QString const line = QString::fromUtf8(process.readLine()).trimmed();
                if (std::optional<Trace> trace = parseTrace(line))
                    return trace;
            }
            if (!process.waitForReadyRead(20000))
                return std::nullopt;
        }
    }

    // Runs a later start in folder; its exit code, or -1 when it hung or
    // crashed.
    int runSecondStart(QString const& folder, QStringList const& arguments, QByteArray* output = nullptr)
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.setWorkingDirectory(folder);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(GRIDLARK_PROGRAM), arguments);
        if (!process.waitForFinished(20000))
            return -1;
        if (output)
            *output = process.readAll();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(root.isValid());
        for (char const* folder : {"run", "data", "config", "home", "elsewhere/sub"})
            QVERIFY(QDir().mkpath(path(QString::fromLatin1(folder))));
        QFile::setPermissions(path(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The program's update requests go to a loopback port where nothing
        // listens, never to the internet.
        QSettings(path(QStringLiteral("data/Gridlark/Gridlark.ini")), QSettings::IniFormat)
            .setValue(QStringLiteral("network/update_server"), QStringLiteral("http://127.0.0.1:1"));
        QFile file(path(QStringLiteral("elsewhere/sub/a.csv")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x,y\n1,2\n");
        file.close();
        QVERIFY(QFileInfo::exists(QStringLiteral(GRIDLARK_PROGRAM)));
    }

    void cleanupTestCase()
    {
        if (primary) {
            primary->kill();
            primary->waitForFinished(5000);
        }
    }

    void secondStarts()
    {
        primary = startPrimary();
        std::optional<Trace> trace = nextTrace(*primary);
        QVERIFY2(trace, "the first start did not come up");
        QCOMPARE(trace->event, QStringLiteral("started"));
        QCOMPARE(trace->windows, 1);

        // Without arguments: a new window in the running instance.
        QCOMPARE(runSecondStart(path(QStringLiteral("elsewhere")), {}), 0);
        trace = nextTrace(*primary);
        QVERIFY(trace);
        QCOMPARE(trace->event, QStringLiteral("new-window"));
        QCOMPARE(trace->windows, 2);

        // A size and a file relative to the later start's own folder.
        QCOMPARE(runSecondStart(path(QStringLiteral("elsewhere")), {"-w", "900", "sub/a.csv"}), 0);
        trace = nextTrace(*primary);
        QVERIFY(trace);
        QCOMPARE(trace->event, QStringLiteral("command-line"));
        QCOMPARE(trace->windows, 2);
        QCOMPARE(trace->size.width(), 900);
        QVERIFY2(trace->files.contains(path(QStringLiteral("elsewhere/sub/a.csv"))),
                 qPrintable(trace->files.join(u',')));

        // The program's INI file lies beside its preference files, and the
        // opened file reached its recent files.
        QString const ini = path(QStringLiteral("data/Gridlark/Gridlark.ini"));
        QTRY_VERIFY_WITH_TIMEOUT(QSettings(ini, QSettings::IniFormat)
                                     .value(QStringLiteral("main/recent_filepath_list"))
                                     .toStringList()
                                     .contains(path(QStringLiteral("elsewhere/sub/a.csv"))),
                                 10000);
        QVERIFY(QFileInfo::exists(path(QStringLiteral("data/Gridlark/Settings (User).csv"))));
    }

    // A crashed instance leaves its socket behind; the next start runs as
    // the primary instance all the same.
    void startAfterACrash()
    {
        if (!primary)
            QSKIP("needs the primary of the previous test");
        primary->kill();
        QVERIFY(primary->waitForFinished(5000));
        primary = startPrimary();
        std::optional<Trace> const trace = nextTrace(*primary);
        QVERIFY2(trace, "the start after the crash did not come up");
        QCOMPARE(trace->event, QStringLiteral("started"));
    }
};

QTEST_GUILESS_MAIN(TestTwoProcesses)

#include "tst_twoprocesses.moc"
