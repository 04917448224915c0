// Times the preferences window with the whole command table, under the
// application style sheet, offscreen. Prints one line:
//   commands=… open_ms=… open_max_ms=… settings_keystroke_ms=…
//   settings_keystroke_max_ms=… shortcuts_keystroke_ms=…
//   shortcuts_keystroke_max_ms=…
// open: from making the window (its three pages) to the end of its first
// paint, the median of 9 openings (targets: 300 ms). keystroke: one change
// of the search text of a page, the filter of its rows and the refit of its
// tables included, over every prefix of several queries (target: 30 ms).
// usage: preferences_window

#include <algorithm>
#include <cstdio>
#include <vector>

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>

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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double maximum(std::vector<double> const& values)
{
    return *std::max_element(values.begin(), values.end());
}

std::vector<ExtensionData> standardExtensions()
{
    std::vector<ExtensionData> list;
    for (char const* extension : {"csv", "tsv", "tab", "dsv", "psv"})
        list.emplace_back(QString::fromLatin1(extension), QStringLiteral(","), QStringLiteral(","));
    return list;
}

double openOnce(Settings const& settings, Commands const& commands)
{
    QElapsedTimer timer;
    timer.start();
    PreferencesWindow window(settings, commands, standardExtensions());
    window.resize(850, 600);
    window.show();
    window.propagateSettings(settings);
    window.activateWindow();
    window.repaint();
    return double(timer.nsecsElapsed()) / 1e6;
}

std::vector<double> keystrokes(QLineEdit* search, QStringList const& queries)
{
    std::vector<double> times;
    QElapsedTimer timer;
    for (QString const& query : queries) {
        for (int length = 1; length <= query.size(); ++length) {
            timer.start();
            search->setText(query.left(length));
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        timer.start();
        search->clear();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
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
    openOnce(settings, commands);
    std::vector<double> open;
    for (int i = 0; i < 9; ++i)
        open.push_back(openOnce(settings, commands));

    PreferencesWindow window(settings, commands, standardExtensions());
    window.resize(850, 600);
    window.show();
    window.propagateSettings(settings);
    QCoreApplication::processEvents();
    QStringList const queries {QStringLiteral("show row"), QStringLiteral("zzz"), QStringLiteral("text size"),
                               QStringLiteral("insert rows before"), QStringLiteral("a")};
    std::vector<double> const settings_keys = keystrokes(window.settingsPage()->searchEdit(), queries);
    std::vector<double> const shortcut_keys = keystrokes(window.shortcutsPage()->searchEdit(), queries);

    std::printf("commands=%zu open_ms=%.2f open_max_ms=%.2f settings_keystroke_ms=%.3f "
                "settings_keystroke_max_ms=%.3f shortcuts_keystroke_ms=%.3f shortcuts_keystroke_max_ms=%.3f\n",
                commands.command_list.size(), median(open), maximum(open), median(settings_keys),
                maximum(settings_keys), median(shortcut_keys), maximum(shortcut_keys));
    commands.clear();
    return 0;
}
