// Times the start-up work on the three preference files: testing them,
// writing them and migrating them, in a temporary application-data folder.
// Prints medians of: test_ms, write_ms, migrate_ms for the three files;
// first_start_ms (test and write, the files missing), upgrade_ms (test and
// migrate), all_ms (the three together), tutorial_ms, and save_floor_ms, one
// atomic save of a few bytes (most of a write is the disk's sync).
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "appdata.h"
#include "benchutil.h"
#include "commands.h"
#include "preferencefiles.h"
#include "tutorialfile.h"

namespace {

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
    std::vector<double> first_starts; // files missing: tested and written
    std::vector<double> upgrades;     // new version: tested and migrated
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
        first_starts.push_back(test + write);
        upgrades.push_back(test + migrate);
    }
    // The floor every write stands on: an atomic save of a few bytes, whose
    // commit waits for the disk.
    std::vector<double> floors;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        QSaveFile file(Utilities::getAppDataLocation() + QStringLiteral("/floor.csv"));
        file.open(QIODevice::WriteOnly);
        file.write("a,b\n");
        file.commit();
        floors.push_back(msSince(timer));
    }
    window.clear();
    std::printf("test_ms=%.2f write_ms=%.2f migrate_ms=%.2f first_start_ms=%.2f upgrade_ms=%.2f all_ms=%.2f "
                "tutorial_ms=%.2f save_floor_ms=%.2f\n",
                Bench::median(tests), Bench::median(writes), Bench::median(migrations), Bench::median(first_starts),
                Bench::median(upgrades), Bench::median(totals), Bench::median(tutorials), Bench::median(floors));
    return 0;
}
