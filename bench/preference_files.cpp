// Times the start-up work on the three preference files: testing them,
// writing them and migrating them, in a temporary application-data folder.
// Prints: test_ms, write_ms, migrate_ms, total_ms (medians of the runs) and
// tutorial_ms.
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "appdata.h"
#include "commands.h"
#include "preferencefiles.h"
#include "tutorialfile.h"

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double msSince(QElapsedTimer const& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    // The application-data folder lies below XDG_DATA_HOME: keep it out of
    // the real home folder.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Gridlark"));
    QDir().mkpath(Utilities::getAppDataLocation());

    Commands window;
    window.populate(nullptr);

    constexpr int runs = 21;
    std::vector<double> tests;
    std::vector<double> writes;
    std::vector<double> migrations;
    std::vector<double> totals;
    std::vector<double> tutorials;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        PreferenceFiles::makeSettingsFile();
        PreferenceFiles::makeShortcutsFile();
        PreferenceFiles::makeExtensionsFile();
        double const write = msSince(timer);

        timer.restart();
        bool valid = PreferenceFiles::testSettingsFileValidity();
        valid = PreferenceFiles::testShortcutsFileValidity() && valid;
        valid = PreferenceFiles::testExtensionsFileValidity() && valid;
        double const test = msSince(timer);
        if (!valid)
            return 2;

        timer.restart();
        PreferenceFiles::updateSettingsFile();
        PreferenceFiles::updateShortcutsFile(window);
        PreferenceFiles::updateExtensionsFile();
        double const migrate = msSince(timer);

        timer.restart();
        makeTutorialFile();
        tutorials.push_back(msSince(timer));

        tests.push_back(test);
        writes.push_back(write);
        migrations.push_back(migrate);
        totals.push_back(test + write + migrate);
    }
    window.clear();
    std::printf("test_ms=%.2f write_ms=%.2f migrate_ms=%.2f total_ms=%.2f tutorial_ms=%.2f\n", median(tests),
                median(writes), median(migrations), median(totals), median(tutorials));
    return 0;
}
