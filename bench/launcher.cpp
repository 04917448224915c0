// Times the launcher with long option lists, under the application style
// sheet, offscreen. Prints one line:
//   palette_options=… pose_first_paint_ms=… pose_first_paint_max_ms=…
//   palette_keystroke_ms=… palette_keystroke_max_ms=… palette_keystroke_cpu_max_ms=…
//   large_options=… large_pose_first_paint_ms=… large_keystroke_ms=…
//   large_keystroke_max_ms=… large_keystroke_cpu_max_ms=…
//   palette_keystroke_paint_ms=… large_keystroke_paint_ms=…
// pose_first_paint: from making the launcher with the command palette's
// options (one per command, "menu path: name" with the shortcut as a tag) to
// the first paint of its rows, the median of 15 poses. keystroke: one
// re-ranking of the whole list for a typed query, measured over every prefix
// of several queries (median and slowest, and the slowest in processor
// time of this thread); keystroke_paint adds the repaint that follows.
// large: 5,000 generated font-family names.
// usage: launcher

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include <QtCore/QElapsedTimer>
#include <QtCore/QRandomGenerator>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "benchutil.h"
#include "commands.h"
#include "launcher.h"
#include "listwidget.h"
#include "optionlistwidget.h"
#include "paintwatch.h"
#include "settings.h"

namespace {

void dropMessages(QtMsgType, QMessageLogContext const&, QString const&)
{
}

std::vector<OptionData> paletteOptions(Commands const& commands)
{
    std::vector<OptionData> options;
    for (Command const& command : commands.command_list) {
        OptionData option;
        option.text =
            command.menu_path == u"-" ? command.name : QStringLiteral("%1: %2").arg(command.menu_path, command.name);
        option.text.remove(QLatin1Char('&'));
        option.secondary_tag = command.shortcut;
        options.push_back(std::move(option));
    }
    return options;
}

std::vector<OptionData> fontOptions(int count)
{
    static char const* const words[] = {"Sans",      "Serif",   "Mono",   "Noto",    "Liberation", "DejaVu",
                                        "Condensed", "Bold",    "Light",  "Display", "Text",       "Code",
                                        "Gothic",    "Mincho",  "Arabic", "Hebrew",  "Devanagari", "UI",
                                        "Book",      "Rounded", "Slab",   "Grotesk"};
    QRandomGenerator random(12345);
    std::vector<OptionData> options;
    for (int i = 0; i < count; ++i) {
        QString name;
        int const parts = 2 + int(random.bounded(3));
        for (int p = 0; p < parts; ++p)
            name += QString::fromLatin1(words[random.bounded(int(std::size(words)))]) + QLatin1Char(' ');
        name += QString::number(i);
        options.emplace_back(name);
    }
    return options;
}

// Poses a launcher with the options in the host and waits for its rows'
// first paint; returns the milliseconds taken.
double poseToFirstPaint(QWidget& host, std::vector<OptionData> const& options, Settings const& settings)
{
    QElapsedTimer timer;
    timer.start();
    auto* launcher = new Launcher(settings, &host);
    launcher->setQueryTitle(QStringLiteral("Command:"));
    launcher->setOptions(options);
    launcher->setGeometry(100, 50, 750, 350);
    Bench::PaintWatch watch(timer);
    launcher->getOptionList()->getListWidget()->installEventFilter(&watch);
    launcher->show();
    launcher->putFocusInPromptEditor();
    while (!watch.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    launcher->getOptionList()->getListWidget()->removeEventFilter(&watch);
    double const ms = watch.first_paint_ms;
    delete launcher;
    return ms;
}

struct KeystrokeTimes {
    std::vector<double> rank_ms;
    // The thread's processor time of the same re-ranking: on a busy machine
    // the wall time also counts waits for a processor.
    std::vector<double> rank_cpu_ms;
    std::vector<double> with_paint_ms;
};

double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Types every prefix of each query into a launcher showing the options.
KeystrokeTimes keystrokes(QWidget& host, std::vector<OptionData> const& options, Settings const& settings,
                          QStringList const& queries)
{
    auto* launcher = new Launcher(settings, &host);
    launcher->setOptions(options);
    launcher->setGeometry(100, 50, 750, 350);
    launcher->show();
    // Let the background building finish first: the figure is the keystroke.
    while (!launcher->getOptionList()->allRowsBuilt())
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    KeystrokeTimes times;
    QLineEdit* editor = launcher->getPromptEditor();
    QElapsedTimer timer;
    for (QString const& query : queries) {
        for (int length = 1; length <= query.size(); ++length) {
            double const cpu_start = threadCpuMs();
            timer.start();
            editor->setText(query.left(length));
            times.rank_ms.push_back(double(timer.nsecsElapsed()) / 1e6);
            times.rank_cpu_ms.push_back(threadCpuMs() - cpu_start);
            launcher->getOptionList()->getListWidget()->repaint();
            times.with_paint_ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        editor->clear();
    }
    delete launcher;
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
    QWidget host;
    host.resize(1000, 700);
    host.show();
    QCoreApplication::processEvents();

    Commands commands;
    commands.populate(nullptr);
    std::vector<OptionData> const palette = paletteOptions(commands);
    std::vector<OptionData> const fonts = fontOptions(5000);

    // The first pose pays for fonts and styles made once per program.
    poseToFirstPaint(host, palette, settings);
    std::vector<double> palette_pose;
    for (int i = 0; i < 15; ++i)
        palette_pose.push_back(poseToFirstPaint(host, palette, settings));
    std::vector<double> large_pose;
    for (int i = 0; i < 5; ++i)
        large_pose.push_back(poseToFirstPaint(host, fonts, settings));

    QStringList const palette_queries {QStringLiteral("set default row"),
                                       QStringLiteral("save as"),
                                       QStringLiteral("filter column"),
                                       QStringLiteral("ctrl"),
                                       QStringLiteral("zzz"),
                                       QStringLiteral("insert rows before")};
    QStringList const font_queries {QStringLiteral("noto sans"), QStringLiteral("mono bold 12"),
                                    QStringLiteral("dejavu serif"), QStringLiteral("qqq"), QStringLiteral("ui")};
    KeystrokeTimes const palette_keys = keystrokes(host, palette, settings, palette_queries);
    KeystrokeTimes const large_keys = keystrokes(host, fonts, settings, font_queries);

    std::printf("palette_options=%zu pose_first_paint_ms=%.2f pose_first_paint_max_ms=%.2f "
                "palette_keystroke_ms=%.3f palette_keystroke_max_ms=%.3f palette_keystroke_cpu_max_ms=%.3f "
                "large_options=%zu large_pose_first_paint_ms=%.2f large_keystroke_ms=%.3f "
                "large_keystroke_max_ms=%.3f large_keystroke_cpu_max_ms=%.3f palette_keystroke_paint_ms=%.3f "
                "large_keystroke_paint_ms=%.3f\n",
                palette.size(), Bench::median(palette_pose), Bench::maximum(palette_pose),
                Bench::median(palette_keys.rank_ms), Bench::maximum(palette_keys.rank_ms),
                Bench::maximum(palette_keys.rank_cpu_ms), fonts.size(), Bench::median(large_pose),
                Bench::median(large_keys.rank_ms), Bench::maximum(large_keys.rank_ms),
                Bench::maximum(large_keys.rank_cpu_ms), Bench::median(palette_keys.with_paint_ms),
                Bench::median(large_keys.with_paint_ms));
    commands.clear();
    return 0;
}
