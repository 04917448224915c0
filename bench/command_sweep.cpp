// Runs every command that reads or writes cells, rows, columns, the
// selection, the clipboard, tabs or files, each paste format and the drag of
// cells, on a large table in a main window (offscreen), each on a fresh copy
// of the file with the whole table selected and with a scattered selection,
// and prints one line of figures for each:
//   step=… selection=whole|scattered cells=… peak_mb=… peak_b_per_cell=… ms=… weighed=0|1
//   weighed_peak_mb=… refused_peak_over=0|1 weighed_mb=… refused_at_mb=… weighed_over_peak=…
//   refused_at_over_peak=… weighed_off=0|under|over free_refused=0|1
// ms: the step's time with no limit, its prompts answered.
// peak: the growth of the resident high-water mark over the resident size
// before the step, with no limit; per_cell: that over the selected cells.
// weighed: the step is refused with the memory message when the program's
// room is forced to a quarter of a mebibyte (a step that weighs itself before
// it builds); 0 for a step that goes on there. weighed_peak_mb: the peak's
// growth in that run, which for a refused step is what it built before it
// was refused; refused_peak_over: 1 when that is a mebibyte or more (a
// step that builds before it weighs).
// weighed_mb: the largest figure the step weighed with the memory guard with
// no limit (-1: none), which is what it must be given to go on; refused_at_mb:
// the last figure refused in the run with too little room; weighed_over_peak,
// refused_at_over_peak: those over peak_mb; weighed_off: for a refused step,
// "under" when even weighed_mb is under its peak by more than a mebibyte (a
// step let go with less than it takes), "over" when refused_at_mb is more than
// twice it (a refusal of what fits), 0 otherwise and for a step refused with
// no limit too (free_refused=1). (A rough first figure that fits spares a step
// its exact one: weighed_mb may be far over the peak with no refusal of what
// fits.)
// usage: command_sweep [--as-room MB] [--part K/N] FILE [REGEX] (a file
// written by make-csv; REGEX picks the steps whose names match; --part K/N
// runs the steps whose place in the list is K modulo N, to share a sweep
// among processes)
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
//
// With --time, each step runs with no limit on FILE (n rows) and on FILE4
// (4n rows), and on the --big file (N rows) where needed, and prints, after a
// line that names the run:
//   step=… selection=… ms_n=… ms_4n=… ratio=… hold_n_s=… hold_4n_s=… hold_big_s=…
//   hold_big=run|estimate|none ms_big=… refused=RRR grows=0|1 holds=0|1
// ms: the step's time; ratio: ms_4n over ms_n; hold: the longest time the
// window's event loop went without turning during the step. grows: the
// ratio is over 6 (judged from 20 ms at 4n rows up), or the step took more
// than --limit-s seconds (default 30) at n rows and was not run at 4n.
// hold_big_s: the hold on N rows, run on the --big file unless the holds at n
// and 4n rows, grown at least linearly to N rows, stay under 0.25 s; with no
// --big file, that estimate for --big-factor (default 10) times 4n rows;
// refused: for n, 4n and N rows, 1 where the step was refused with the
// memory message (its time and hold are then the refusal's, not the step's:
// run it again where it has room); holds: hold_big_s is over half a second
// (estimated when the step was refused on the --big file). A step that grows
// is not run on the --big file. --skip REGEX leaves out the steps whose names
// match.

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtWidgets/QApplication>

#include "../tests/common/addresslimit.h"
#include "../tests/window/commandsweep.h"
#include "benchview.h"
#include "benchwindow.h"
#include "localzone.h"
#include "settings.h"

namespace {

// Receives the links that a step opens: no other program starts.
class UrlSink : public QObject {
    Q_OBJECT

public slots:
    void open(QUrl const&) { }
};

// The selections each step runs on, and their names in the figures.
constexpr std::pair<CommandSweep::Selection, char const*> kSelections[] = {
    {CommandSweep::Selection::WHOLE, "whole"},
    {CommandSweep::Selection::SCATTERED, "scattered"},
};

QString figureName(CommandSweep::Step const& step)
{
    QString name = step.name;
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return name;
}

double mebibytes(std::int64_t bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

// A step's time and hold at one size.
struct Timed {
    double ms = -1;
    double hold_s = -1;
    bool stuck = false;
    bool refused = false;
};

// Runs the step on the file with no limit, the longest hold of the event
// loop watched.
Timed timeStep(CommandSweep::Runner& runner, double& hold, QString const& file, CommandSweep::Step const& step,
               CommandSweep::Selection selection)
{
    runner.setSourceFile(file);
    hold = -1;
    CommandSweep::Outcome const outcome = runner.run(step, selection, -1, false);
    return {outcome.ms, hold, outcome.stuck, outcome.refused};
}

// The time sweep: each step at n rows and at 4n, its time at both, their
// ratio and its longest hold at both; and its hold on the largest file, run
// there when the holds at n and 4n do not keep it far below the line.
struct TimeSweep {
    QString small;
    QString large;
    QString largest;               // empty: the hold on it is only estimated
    double large_rows_factor = 10; // the largest file's rows over the large one's
    double small_limit_s = 30;     // a step slower at n is not run at 4n
};

void sweepTime(CommandSweep::Runner& runner, TimeSweep const& sweep, CommandSweep::Step const& step)
{
    Bench::HoldWatch watch;
    double hold = -1;
    runner.setAroundStep([&watch, &hold](bool starting) {
        if (starting)
            watch.start();
        else
            hold = watch.stop();
    });
    for (auto const& [selection, selected] : kSelections) {
        std::printf("begin step=%s selection=%s\n", qPrintable(figureName(step)), selected);
        std::fflush(stdout);
        Timed const small = timeStep(runner, hold, sweep.small, step, selection);
        Timed large;
        if (small.ms <= sweep.small_limit_s * 1000)
            large = timeStep(runner, hold, sweep.large, step, selection);
        // A step of a few milliseconds at both sizes grows by its noise: its
        // ratio is told but judged only past 20 ms.
        double const ratio = large.ms >= 0 && small.ms > 0 ? large.ms / small.ms : -1;
        bool const grows = large.ms < 0 || (ratio > 6 && large.ms >= 20);
        // The hold at the largest size, from the growth of the hold between n
        // and 4n rows, at least linear (a step that grows more than its
        // rows is no linear step, and one whose hold falls is a fixed cost).
        double estimate = -1;
        if (large.hold_s >= 0 && small.hold_s > 0) {
            double const exponent =
                std::max(1.0, std::log(std::max(large.hold_s, 1e-4) / small.hold_s) / std::log(4.0));
            estimate = large.hold_s * std::pow(sweep.large_rows_factor, exponent);
        }
        Timed largest;
        // Run on the largest file when the estimate comes within half of
        // the line: a fixed part of the hold makes the estimate high, not low.
        if (!sweep.largest.isEmpty() && !grows && (estimate < 0 || estimate > 0.25))
            largest = timeStep(runner, hold, sweep.largest, step, selection);
        // A refusal there tells nothing of the step's hold: the estimate stands.
        bool const ranBig = largest.hold_s >= 0 && !largest.refused;
        double const hold1m = ranBig ? largest.hold_s : estimate;
        bool const holds = hold1m < 0 || hold1m > 0.5;
        std::printf("step=%s selection=%s ms_n=%.0f ms_4n=%.0f ratio=%.2f hold_n_s=%.3f hold_4n_s=%.3f "
                    "hold_big_s=%.3f hold_big=%s ms_big=%.0f refused=%d%d%d grows=%d holds=%d%s\n",
                    qPrintable(figureName(step)), selected, small.ms, large.ms, ratio, small.hold_s, large.hold_s,
                    hold1m, ranBig ? "run" : (estimate >= 0 ? "estimate" : "none"), largest.ms, int(small.refused),
                    int(large.refused), int(largest.refused), grows ? 1 : 0, holds ? 1 : 0,
                    small.stuck || large.stuck || largest.stuck ? " stuck=1" : "");
        std::fflush(stdout);
    }
    runner.setAroundStep({});
}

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

void usage(char const* program)
{
    std::fprintf(stderr,
                 "usage: %s [--as-room MB] [--part K/N] FILE [REGEX]\n"
                 "       %s --time [--big FILE] [--big-factor F] [--limit-s S] [--skip REGEX] [--part K/N] "
                 "FILE FILE4 [REGEX]\n",
                 program, program);
}

} // namespace

int main(int argc, char** argv)
{
    // One heap for every thread: a step's peak is the growth of the resident
    // size, and memory that a thread's own heap kept from an earlier step
    // (a load's, say), which a trim does not give back, would be reused
    // without growing it and hide what the step takes. Times are taken with
    // the heaps the program has, one for each thread: with one for all, the
    // small blocks a step's thread frees would be gathered up again by the
    // window's thread, holding it as the program never does.
    bool const timing =
        std::any_of(argv + 1, argv + argc, [](char const* arg) { return std::strcmp(arg, "--time") == 0; });
    if (!timing)
        mallopt(M_ARENA_MAX, 1);
    // The zone as the program reads it.
    LocalZone::readSystemZoneOnce();
    QTemporaryDir home;
    Bench::usePrivateHome(home);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Gridlark"));
    std::int64_t asRoomMb = -1;
    bool timeMode = false;
    TimeSweep timeSweep;
    double bigFactor = 10;
    QString skip;
    int part = 0;
    int parts = 1;
    std::vector<char*> positional;
    for (int i = 1; i < argc; ++i) {
        auto value = [&]() -> char const* {
            if (i + 1 >= argc) {
                usage(argv[0]);
                std::exit(2);
            }
            return argv[++i];
        };
        if (std::strcmp(argv[i], "--as-room") == 0)
            asRoomMb = std::atoll(value());
        else if (std::strcmp(argv[i], "--time") == 0)
            timeMode = true;
        else if (std::strcmp(argv[i], "--big") == 0)
            timeSweep.largest = QString::fromLocal8Bit(value());
        else if (std::strcmp(argv[i], "--big-factor") == 0)
            bigFactor = std::atof(value());
        else if (std::strcmp(argv[i], "--limit-s") == 0)
            timeSweep.small_limit_s = std::atof(value());
        else if (std::strcmp(argv[i], "--skip") == 0)
            skip = QString::fromLocal8Bit(value());
        else if (std::strcmp(argv[i], "--part") == 0) {
            if (std::sscanf(value(), "%d/%d", &part, &parts) != 2 || parts < 1 || part < 0 || part >= parts) {
                usage(argv[0]);
                return 2;
            }
        } else
            positional.push_back(argv[i]);
    }
    std::size_t const files = timeMode ? 2 : 1;
    if (positional.size() < files || positional.size() > files + 1 || (timeMode && asRoomMb >= 0)) {
        usage(argv[0]);
        return 2;
    }
    QRegularExpression const pick(positional.size() > files ? QString::fromLocal8Bit(positional[files])
                                                            : QStringLiteral("."));
    QRegularExpression const skipped(skip);
    if (timeMode) {
        timeSweep.small = QString::fromLocal8Bit(positional[0]);
        timeSweep.large = QString::fromLocal8Bit(positional[1]);
        // The largest file's rows over the large one's, as make-csv's rows
        // are all near one length.
        timeSweep.large_rows_factor = bigFactor;
        if (!timeSweep.largest.isEmpty())
            timeSweep.large_rows_factor = double(QFileInfo(timeSweep.largest).size())
                / double(std::max<qint64>(1, QFileInfo(timeSweep.large).size()));
    }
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
        runner.setSourceFile(QString::fromLocal8Bit(positional[0]));
        constexpr std::int64_t room = std::int64_t(1) << 18;
        // A refused step may have built this much before its refusal: the
        // allocator's and the window's noise, far below any list of the rows.
        constexpr std::int64_t refusedPeakLine = std::int64_t(1) << 20;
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
        int index = -1;
        for (CommandSweep::Step const& step : CommandSweep::steps()) {
            ++index;
            if (index % parts != part || !pick.match(step.name).hasMatch()
                || (!skip.isEmpty() && skipped.match(step.name).hasMatch()))
                continue;
            if (timeMode) {
                sweepTime(runner, timeSweep, step);
                continue;
            }
            if (asRoomMb >= 0) {
                sweepUnderLimit(runner, step, asRoomMb, &limited);
                continue;
            }
            for (auto const& [selection, selected] : kSelections) {
                CommandSweep::Outcome const weighed = runner.run(step, selection, room, false);
                CommandSweep::Outcome const free = runner.run(step, selection, -1, false);
                double const cells = double(std::max<std::int64_t>(1, free.selected));
                // Under: even the largest figure the step weighed with room
                // is less than it took, by more than the noise a mebibyte
                // allows. Over: the figure that refused it is
                // more than twice what it takes (a first rough figure that
                // fits spares a step its exact one, and is no refusal).
                std::int64_t const figure = free.weighed.largest;
                std::int64_t const refusedAt = weighed.weighed.last_refused;
                std::int64_t const peak = std::max<std::int64_t>(free.peak_growth, 1);
                bool const overPeak = weighed.refused && weighed.peak_growth >= refusedPeakLine;
                bool const under = figure + refusedPeakLine < free.peak_growth;
                bool const over = refusedAt > 2 * peak;
                // A step refused with no limit too has no peak to judge by.
                bool const off = weighed.refused && !free.refused && (under || over);
                std::printf("step=%s selection=%s cells=%lld peak_mb=%.1f peak_b_per_cell=%.2f ms=%.0f weighed=%d "
                            "weighed_peak_mb=%.1f refused_peak_over=%d weighed_mb=%.1f refused_at_mb=%.1f "
                            "weighed_over_peak=%.2f refused_at_over_peak=%.2f weighed_off=%s free_refused=%d%s\n",
                            qPrintable(figureName(step)), selected, static_cast<long long>(free.selected),
                            mebibytes(free.peak_growth), double(free.peak_growth) / cells, free.ms,
                            weighed.refused ? 1 : 0, mebibytes(weighed.peak_growth), overPeak ? 1 : 0,
                            figure < 0 ? -1.0 : mebibytes(figure),
                            weighed.weighed.last_refused < 0 ? -1.0 : mebibytes(weighed.weighed.last_refused),
                            figure < 0 ? -1.0 : double(figure) / double(peak),
                            refusedAt < 0 ? -1.0 : double(refusedAt) / double(peak),
                            !off ? "0" : (under ? (over ? "under,over" : "under") : "over"), free.refused ? 1 : 0,
                            free.stuck || weighed.stuck ? " stuck=1" : "");
                std::fflush(stdout);
            }
        }
    }
    delete window;
    return 0;
}

#include "command_sweep.moc"
