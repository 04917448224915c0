// Start-up times of the program up to its first shown window, on the
// offscreen platform in temporary folders: a first start (empty data folder),
// a normal start (the INI file holds this version) and a start after an
// upgrade (an older version; the preference files are migrated and the
// changelog opens). Each start runs in a child process of this program, as a
// start happens once per process; the figures are medians of five starts.
// shell_ms is a normal start without building the main window's object.
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "application.h"
#include "benchutil.h"
#include "enumtexts.h"

namespace {

char const* const child_variable = "GRIDLARK_BENCH_STARTUP_CHILD";
int const runs = 5;

// One start; prints "<total ns> <window build ns>".
int runChild(int argc, char** argv)
{
    // Named as the program is, so that the INI file lies with the others.
    QCoreApplication::setApplicationName(QStringLiteral("Gridlark"));
    QElapsedTimer timer;
    timer.start();
    Application app(argc, argv, true, SingleInstanceApplication::Mode::User, 1000);
    qint64 const total = timer.nsecsElapsed();
    std::printf("%lld %lld\n", static_cast<long long>(total),
                static_cast<long long>(app.firstWindowBuildNanoseconds()));
    std::fflush(stdout);
    return 0;
}

struct Start {
    double total_ns = 0;
    double window_ns = 0;
};

bool runStart(QString const& root, Start& start)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(child_variable), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/run"));
    environment.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), {});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return false;
    QList<QByteArray> const fields = process.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 2)
        return false;
    start.total_ns = fields[0].toDouble();
    start.window_ns = fields[1].toDouble();
    return true;
}

bool makeRoot(QTemporaryDir const& dir)
{
    for (char const* folder : {"data", "config", "run", "home"}) {
        if (!QDir().mkpath(dir.filePath(QString::fromLatin1(folder))))
            return false;
    }
    return QFile::setPermissions(dir.filePath(QStringLiteral("run")),
                                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void setStoredVersion(QTemporaryDir const& dir, QString const& version)
{
    QSettings ini(dir.filePath(QStringLiteral("data/Gridlark/Gridlark.ini")), QSettings::IniFormat);
    ini.setValue(QStringLiteral("main/preference_file_version"), version);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(child_variable))
        return runChild(argc, argv);

    QCoreApplication app(argc, argv);
    std::vector<double> first, normal, upgrade, shell;
    for (int run = 0; run < runs; ++run) {
        QTemporaryDir dir;
        if (!dir.isValid() || !makeRoot(dir))
            return 1;
        Start start;
        if (!runStart(dir.path(), start))
            return 1;
        first.push_back(start.total_ns);

        setStoredVersion(dir, Utilities::programVersion());
        if (!runStart(dir.path(), start))
            return 1;
        normal.push_back(start.total_ns);
        shell.push_back(start.total_ns - start.window_ns);

        setStoredVersion(dir, QStringLiteral("0.0.1"));
        if (!runStart(dir.path(), start))
            return 1;
        upgrade.push_back(start.total_ns);
    }
    std::printf("first_s=%.3f normal_s=%.3f upgrade_s=%.3f shell_ms=%.1f\n", Bench::median(first) / 1e9,
                Bench::median(normal) / 1e9, Bench::median(upgrade) / 1e9, Bench::median(shell) / 1e6);
    return 0;
}
