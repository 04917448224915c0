// Times the preferences window with the whole command table, under the
// application style sheet, offscreen. Prints one line:
//   commands=… open_ms=… open_max_ms=… open_cpu_ms=… settings_keystroke_ms=…
//   settings_keystroke_max_ms=… settings_keystroke_cpu_max_ms=…
//   shortcuts_keystroke_ms=… shortcuts_keystroke_max_ms=…
//   shortcuts_keystroke_cpu_max_ms=…
// open: from making the window (its three pages) to the end of its first
// paint, the median of 9 openings (targets: 300 ms). keystroke: one change
// of the search text of a page, the filter of its rows and the refit of its
// tables included, over every prefix of several queries (target: 30 ms).
// The _cpu_ figures are the processor time of the GUI thread for the same
// work: on a busy machine the wall time also counts waits for a processor.
// usage: preferences_window

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>

#include "benchutil.h"
#include "commands.h"
#include "preferenceswindow.h"
#include "searchedit.h"
#include "settings.h"
#include "settingswidget.h"
#include "shortcutswidget.h"

namespace {

void dropMessages(QtMsgType, QMessageLogContext const&, QString const&)
{
}

std::vector<ExtensionData> standardExtensions()
{
    std::vector<ExtensionData> list;
    for (char const* extension : {"csv", "tsv", "tab", "dsv", "psv"})
        list.emplace_back(QString::fromLatin1(extension), QStringLiteral(","), QStringLiteral(","));
    return list;
}

double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Times {
    std::vector<double> wall_ms;
    std::vector<double> cpu_ms;
};

void openOnce(Settings const& settings, Commands const& commands, Times& times)
{
    double const cpu_start = threadCpuMs();
    QElapsedTimer timer;
    timer.start();
    PreferencesWindow window(settings, commands, standardExtensions());
    window.resize(850, 600);
    window.show();
    window.propagateSettings(settings);
    window.activateWindow();
    window.repaint();
    times.wall_ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    times.cpu_ms.push_back(threadCpuMs() - cpu_start);
}

Times keystrokes(QLineEdit* search, QStringList const& queries)
{
    Times times;
    QElapsedTimer timer;
    auto type = [&](QString const& text) {
        double const cpu_start = threadCpuMs();
        timer.start();
        search->setText(text);
        times.wall_ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        times.cpu_ms.push_back(threadCpuMs() - cpu_start);
    };
    for (QString const& query : queries) {
        for (int length = 1; length <= query.size(); ++length)
            type(query.left(length));
        type(QString());
    }
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler(dropMessages);

    Settings const settings;
    app.setStyleSheet(settings.getTheme().getStyleSheet());
    Commands commands;
    commands.populate(nullptr);

    // The first opening pays for fonts and styles made once per program.
    Times warm_up;
    openOnce(settings, commands, warm_up);
    Times open;
    for (int i = 0; i < 9; ++i)
        openOnce(settings, commands, open);

    PreferencesWindow window(settings, commands, standardExtensions());
    window.resize(850, 600);
    window.show();
    window.propagateSettings(settings);
    QCoreApplication::processEvents();
    QStringList const queries {QStringLiteral("show row"), QStringLiteral("zzz"), QStringLiteral("text size"),
                               QStringLiteral("insert rows before"), QStringLiteral("a")};
    Times const settings_keys = keystrokes(window.settingsPage()->searchEdit(), queries);
    Times const shortcut_keys = keystrokes(window.shortcutsPage()->searchEdit(), queries);

    std::printf("commands=%zu open_ms=%.2f open_max_ms=%.2f open_cpu_ms=%.2f settings_keystroke_ms=%.3f "
                "settings_keystroke_max_ms=%.3f settings_keystroke_cpu_max_ms=%.3f shortcuts_keystroke_ms=%.3f "
                "shortcuts_keystroke_max_ms=%.3f shortcuts_keystroke_cpu_max_ms=%.3f\n",
                commands.command_list.size(), Bench::median(open.wall_ms), Bench::maximum(open.wall_ms),
                Bench::median(open.cpu_ms), Bench::median(settings_keys.wall_ms), Bench::maximum(settings_keys.wall_ms),
                Bench::maximum(settings_keys.cpu_ms), Bench::median(shortcut_keys.wall_ms),
                Bench::maximum(shortcut_keys.wall_ms), Bench::maximum(shortcut_keys.cpu_ms));
    commands.clear();
    return 0;
}
