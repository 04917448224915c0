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
// usage: command_sweep [--as-room MB] FILE [REGEX] (a file written by
// make-csv; REGEX picks the steps whose names match)
//
// With --as-room, each step runs once for each selection under an address-
// space limit instead (the soft RLIMIT_AS, as `ulimit -v` or `prlimit --as`
// sets it) of what the process maps once the table is loaded and selected
// plus MB mebibytes, put back after the step; an allocation past it fails as
// it does for a user who runs the program under such a limit. A line before
// each run names it (a run that ends the program is the last named), and one
// after it:
//   begin step=… selection=…
//   step=… selection=… as_room_mb=… refused=0|1 changed=0|1 differs=0|1 same=0|1 messages=N [first="…"]
// changed: a refused step left the table, its undo steps, its file or the
// tabs other than they were (a step that went on changes them, as it should).
// differs: a step that went on under the limit left them other than the
// same step with no limit does (a failure caught halfway and not told).
// same: the step left them as they were (a refusal told with a message of
// its own, as a load's, shows as same=1 with refused=0).

#include <sys/resource.h>

#include <cstdio>
#include <cstring>

#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtWidgets/QApplication>

#include "../tests/common/addresslimit.h"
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

// Runs the step for each selection under the runner's address-space limit
// and prints what came of it.
void sweepUnderLimit(CommandSweep::Runner& runner, CommandSweep::Step const& step, std::int64_t roomMb, bool* limited)
{
    QString name = step.name;
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    for (CommandSweep::Selection selection : {CommandSweep::Selection::WHOLE, CommandSweep::Selection::SCATTERED}) {
        char const* const selected = selection == CommandSweep::Selection::WHOLE ? "whole" : "scattered";
        std::printf("begin step=%s selection=%s\n", qPrintable(name), selected);
        std::fflush(stdout);
        *limited = true;
        CommandSweep::Outcome const outcome = runner.run(step, selection, -1, true);
        bool const changed = outcome.refused && !(outcome.after == outcome.before);
        bool differs = false;
        if (!outcome.refused) {
            *limited = false;
            CommandSweep::Outcome const free = runner.run(step, selection, -1, true);
            differs = !free.refused && !(free.after == outcome.after);
        }
        QString first;
        for (QString const& text : outcome.messages) {
            if (!text.startsWith(QStringLiteral("Not enough memory"))) {
                first = text.simplified().left(100);
                break;
            }
        }
        std::printf(
            "step=%s selection=%s as_room_mb=%lld refused=%d changed=%d differs=%d same=%d messages=%lld%s%s%s%s\n",
            qPrintable(name), selected, static_cast<long long>(roomMb), outcome.refused ? 1 : 0, changed ? 1 : 0,
            differs ? 1 : 0, outcome.after == outcome.before ? 1 : 0, static_cast<long long>(outcome.messages.size()),
            first.isEmpty() ? "" : " first=\"", qPrintable(first), first.isEmpty() ? "" : "\"",
            outcome.stuck ? " stuck=1" : "");
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::int64_t asRoomMb = -1;
    if (argc > 2 && std::strcmp(argv[1], "--as-room") == 0) {
        asRoomMb = std::atoll(argv[2]);
        argv[2] = argv[0];
        argc -= 2;
        argv += 2;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s [--as-room MB] FILE [REGEX]\n", argv[0]);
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
        bool limited = false;
        if (asRoomMb >= 0) {
            rlimit saved {};
            getrlimit(RLIMIT_AS, &saved);
            runner.setReadCellsAfterEveryStep(true);
            runner.setAroundStep([saved, asRoomMb, &limited](bool starting) {
                rlimit limit = saved;
                if (starting && limited)
                    limit.rlim_cur = rlim_t(AddressSpaceLimit::mappedBytes() + asRoomMb * 1024 * 1024);
                setrlimit(RLIMIT_AS, &limit);
            });
        }
        for (CommandSweep::Step const& step : CommandSweep::steps()) {
            if (!pick.match(step.name).hasMatch())
                continue;
            if (asRoomMb >= 0) {
                sweepUnderLimit(runner, step, asRoomMb, &limited);
                continue;
            }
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
