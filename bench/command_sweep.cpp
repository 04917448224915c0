// Runs every command that reads or writes cells, rows, columns, the
// selection, the clipboard, tabs or files, each paste format and the drag of
// cells, on a large table in a main window (offscreen), each on a fresh copy
// of the file with the whole table selected and with a scattered selection,
// and prints one line of figures for each:
//   step=… selection=whole|scattered cells=… peak_mb=… peak_b_per_cell=… ms=… weighed=0|1
//   weighed_peak_mb=…
// ms: the step's time with no limit, its prompts answered.
// peak: the growth of the resident high-water mark over the resident size
// before the step, with no limit; per_cell: that over the selected cells.
// weighed: the step is refused with the memory message when the program's
// room is forced to a quarter of a mebibyte (a step that weighs itself before
// it builds);
// 0 for a step that goes on there. weighed_peak_mb: the peak's growth in that
// run, which for a refused step is what it built before it was refused.
// usage: command_sweep FILE [REGEX] (a file written by make-csv; REGEX picks
// the steps whose names match)

#include <cstdio>

#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtWidgets/QApplication>

#include "../tests/window/commandsweep.h"
#include "benchwindow.h"
#include "settings.h"

namespace {

// Receives the links that a step opens: no other program starts.
class UrlSink : public QObject {
    Q_OBJECT

public slots:
    void open(QUrl const&) { }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [REGEX]\n", argv[0]);
        return 2;
    }
    QTemporaryDir home;
    Bench::usePrivateHome(home);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Gridlark"));
    QRegularExpression const pick(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("."));
    QTemporaryDir work;
    UrlSink sink;
    auto* window = new MainWindow;
    window->resize(1280, 800);
    window->settings.setValue(SettingType::MIN_FILE_SIZE_FOR_READ_ONLY_QUERY, 1 << 20);
    ExtensionData csv(QStringLiteral("csv"), QStringLiteral(","), QStringLiteral(","));
    access(*window).user_extensions() = {csv};
    window->show();
    QCoreApplication::processEvents();
    {
        CommandSweep::Runner runner(*window, work.path(), &sink);
        runner.setSourceFile(QString::fromLocal8Bit(argv[1]));
        constexpr std::int64_t room = std::int64_t(1) << 18;
        for (CommandSweep::Step const& step : CommandSweep::steps()) {
            if (!pick.match(step.name).hasMatch())
                continue;
            for (CommandSweep::Selection selection :
                 {CommandSweep::Selection::WHOLE, CommandSweep::Selection::SCATTERED}) {
                CommandSweep::Outcome const weighed = runner.run(step, selection, room, false);
                CommandSweep::Outcome const free = runner.run(step, selection, -1, false);
                double const cells = double(std::max<std::int64_t>(1, free.selected));
                QString name = step.name;
                name.replace(QLatin1Char(' '), QLatin1Char('_'));
                std::printf("step=%s selection=%s cells=%lld peak_mb=%.1f peak_b_per_cell=%.2f ms=%.0f weighed=%d "
                            "weighed_peak_mb=%.1f%s\n",
                            qPrintable(name), selection == CommandSweep::Selection::WHOLE ? "whole" : "scattered",
                            static_cast<long long>(free.selected), double(free.peak_growth) / (1024.0 * 1024.0),
                            double(free.peak_growth) / cells, free.ms, weighed.refused ? 1 : 0,
                            double(weighed.peak_growth) / (1024.0 * 1024.0),
                            free.stuck || weighed.stuck ? " stuck=1" : "");
                std::fflush(stdout);
            }
        }
    }
    delete window;
    return 0;
}

#include "command_sweep.moc"
