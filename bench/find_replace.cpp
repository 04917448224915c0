// Times find and replace on a large file the way the window's find and
// replace commands run them, offscreen: the file is loaded as the program
// loads it (on a load thread of its own when it is large) into a shown
// table view, and the find-all list is the window's.
//   find_next_s   a new search from the top-left cell for the last row's id
//   find_fail_s   a new search for a text that is in no cell
//   find_all_s    find all of "pending", listed and shown in the find-all list
//   matches       the number of those matches
//   replace_all_s replace all of "gamma" (one undo step)
//   undo_s        the undo of that step
//   peak_rss_mb   the largest resident size of the run
// A second line: select_all_s (every match of "pending" selected, as
// "Select All Matches" does), find_all_mb (the resident growth of the find
// all and its list) and keystroke_ms (the live highlight of the visible
// matches after one edit of the find field), then the parts of find all and
// select all spent in the table's search (find_all_search_s,
// select_all_search_s): the rest is the list, or the selection.
// A third line: find_all_100k_s, find all of "Lisbon" (one city in ten: about
// 100,000 matches in a million rows) listed and shown, the median of five
// rounds, with its matches (matches_100k) and the part spent in the table's
// search (find_all_100k_search_s).
// With --read-only the file is opened read-only instead (its index made on a
// load thread, as the program opens a large file read-only) and the finds
// run as the window runs them on such a table, on the model's worker
// thread, and two lines are printed. The first, of the finds within a
// selection (the uuid column selected whole, "in selected cells" on):
//   index_s             the read-only load: the index of the file
//   ro_sel_find_next_s  a new search from the column's first cell for the
//                       last row's uuid (the median of three)
//   ro_sel_find_prev_s  the same search backwards from the column's last
//                       cell for the first row's uuid
//   ro_sel_find_all_s   find all of "abc" within the column, the search only
//   ro_sel_matches      the number of those matches
//   sel_per_index       ro_sel_find_next_s over index_s
//   peak_rss_mb         the largest resident size so far
// The second, of the finds over the whole table:
//   index_s             as above
//   ro_find_next_s      a new search from the top-left cell for the last
//                       row's uuid (the median of three)
//   ro_find_prev_s      the same search backwards from the last cell
//   ro_find_fail_s      a new search for a text that is in no cell
//   ro_find_all_s       find all of "pending", the search only
//   ro_matches          the number of those matches
//   find_per_index      ro_find_next_s over index_s
// --read-only --cell-reads times only ro_find_next_s and ro_sel_find_next_s,
// once each, with the table read a cell at a time, as the searches read it
// before they read blocks. --in-selection (after --read-only, and after
// --cell-reads if given) leaves out the searches of the whole table.
// With --hold the file is loaded editable and three steps run as the window
// runs them, each timed with the longest the window's event loop went
// without turning meanwhile (its hold, HoldWatch), on one line:
//   find_all_example_s, find_all_example_hold_s   find all of "example" (one
//       match a row), listed and shown in the find-all list
//   find_all_a_s, find_all_a_hold_s   find all of "a", whose list replaces
//       that one; list_a_s the part spent filling and showing the list
//   remove_dups_s, remove_dups_hold_s   "Remove Duplicate Row(s)" over the
//       whole table selected as Ctrl+A selects it
//   select_all_after_matches_s, select_all_after_matches_hold_s   Ctrl+A
//       after "Select All Matches" of "a" selected each match (the old list
//       of matches replaced)
//   matches_example, matches_a, rows, peak_rss_mb
// usage: find_replace [--read-only [--cell-reads] [--in-selection] | --hold] FILE

#include <algorithm>
#include <cstdio>
#include <utility>

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QUndoStack>
#include <QtWidgets/QApplication>

#include "benchmodel.h"
#include "benchutil.h"
#include "benchview.h"
#include "findresultswidget.h"
#include "tabledelegate.h"
#include "tablemodel.h"
#include "tableview.h"

namespace {

FindReplaceQuery findQuery(QString const& text)
{
    FindReplaceQuery query;
    query.mode = FindReplaceQuery::FIND_QUERY;
    query.find_text = text;
    return query;
}

void toTopLeft(TableView& view)
{
    view.setMainCellAsSelection(Range(0, 0, RangeIndexType::MODEL));
}

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Selects the model column `col` whole, its first cell the main cell.
void selectColumn(TableModel& model, int col)
{
    Range column(col, RangeType::COLUMN, RangeIndexType::MODEL);
    column.has_main_cell = true;
    column.main_cell_index = 0;
    RangeVector ranges {column};
    model.setSelection(ranges, true);
}

FindReplaceQuery inSelection(FindReplaceQuery query)
{
    query.in_selected_cells = true;
    return query;
}

int runReadOnly(QString const& path, bool cell_reads, bool selection_only)
{
    TableView view;
    view.resize(1280, 700);
    view.setModel(new TableModel(true));
    view.setItemDelegate(new TableDelegate);
    view.setReadOnly(true, false);
    view.show();
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    if (!Bench::loadIntoView(view, path)) {
        std::fprintf(stderr, "the file did not load\n");
        return 1;
    }
    double const index_s = Bench::secondsSince(timer);
    TableModel& model = *view.getModel();
    QCoreApplication::processEvents();

    int const last_row = model.rowCountModel() - 1;
    int const last_col = model.columnCountModel() - 1;
    int const key_col = model.columnCountModel() > 1 ? 1 : 0;
    const QString last_key = model.data(model.index(last_row, key_col), Qt::DisplayRole).toString();

    model.tableData.setBlockReads(!cell_reads);
    int const rounds = cell_reads ? 1 : 3;

    // Within the uuid column, selected whole.
    std::vector<double> sel_next_times;
    for (int round = 0; round < rounds; ++round) {
        selectColumn(model, key_col);
        timer.restart();
        view.findNextMatch(inSelection(findQuery(last_key)), true);
        sel_next_times.push_back(Bench::secondsSince(timer));
        if (view.getMainCell(false).row != last_row)
            std::fprintf(stderr, "find next in the column stopped at row %d, not %d\n", view.getMainCell(false).row,
                         last_row);
    }
    double const sel_next_s = median(sel_next_times);
    if (cell_reads) {
        std::printf("index_s=%.3f ro_cell_sel_find_next_s=%.3f sel_per_index=%.2f\n", index_s, sel_next_s,
                    index_s > 0 ? sel_next_s / index_s : 0.0);
    } else {
        selectColumn(model, key_col);
        Range last_cell(last_row, key_col, RangeIndexType::MODEL);
        model.setMainCell(last_cell);
        timer.restart();
        view.findPrevMatch(inSelection(findQuery(model.data(model.index(0, key_col), Qt::DisplayRole).toString())),
                           true);
        double const sel_prev_s = Bench::secondsSince(timer);
        if (view.getMainCell(false).row != 0)
            std::fprintf(stderr, "find previous in the column stopped at row %d, not 0\n", view.getMainCell(false).row);
        selectColumn(model, key_col);
        timer.restart();
        std::vector<FindResult> const in_column = view.findAll(inSelection(findQuery(QStringLiteral("abc"))));
        double const sel_all_s = Bench::secondsSince(timer);
        std::printf("index_s=%.3f ro_sel_find_next_s=%.3f ro_sel_find_prev_s=%.3f ro_sel_find_all_s=%.3f "
                    "ro_sel_matches=%zu sel_per_index=%.2f peak_rss_mb=%.0f\n",
                    index_s, sel_next_s, sel_prev_s, sel_all_s, in_column.size(),
                    index_s > 0 ? sel_next_s / index_s : 0.0, Bench::peakRssMb());
    }
    std::fflush(stdout);
    if (selection_only)
        return 0;
    toTopLeft(view);

    std::vector<double> next_times;
    for (int round = 0; round < rounds; ++round) {
        toTopLeft(view);
        timer.restart();
        view.findNextMatch(findQuery(last_key), true);
        next_times.push_back(Bench::secondsSince(timer));
        if (view.getMainCell(false).row != last_row)
            std::fprintf(stderr, "find next stopped at row %d, not %d\n", view.getMainCell(false).row, last_row);
    }

    if (cell_reads) {
        std::printf("index_s=%.3f ro_cell_find_next_s=%.3f find_per_index=%.2f\n", index_s, next_times[0],
                    index_s > 0 ? next_times[0] / index_s : 0.0);
        return 0;
    }

    view.setMainCellAsSelection(Range(last_row, last_col, RangeIndexType::MODEL));
    timer.restart();
    view.findPrevMatch(findQuery(model.data(model.index(0, key_col), Qt::DisplayRole).toString()), true);
    double const find_prev_s = Bench::secondsSince(timer);
    if (view.getMainCell(false).row != 0)
        std::fprintf(stderr, "find previous stopped at row %d, not 0\n", view.getMainCell(false).row);

    toTopLeft(view);
    timer.restart();
    view.findNextMatch(findQuery(QStringLiteral("zq#no such text#qz")), true);
    double const find_fail_s = Bench::secondsSince(timer);

    timer.restart();
    std::vector<FindResult> const results = view.findAll(findQuery(QStringLiteral("pending")));
    double const find_all_s = Bench::secondsSince(timer);

    double const find_next_s = median(next_times);
    std::printf("index_s=%.3f ro_find_next_s=%.3f ro_find_prev_s=%.3f ro_find_fail_s=%.3f ro_find_all_s=%.3f "
                "ro_matches=%zu find_per_index=%.2f peak_rss_mb=%.0f\n",
                index_s, find_next_s, find_prev_s, find_fail_s, find_all_s, results.size(),
                index_s > 0 ? find_next_s / index_s : 0.0, Bench::peakRssMb());
    return 0;
}

// One step timed, with the longest the event loop went without turning
// while it ran and until the events it left behind were handled.
template <typename Step> std::pair<double, double> timedWithHold(Step step)
{
    Bench::HoldWatch hold;
    QElapsedTimer timer;
    hold.start();
    timer.start();
    step();
    QCoreApplication::processEvents();
    double const seconds = Bench::secondsSince(timer);
    return {seconds, hold.stop()};
}

int runHold(QString const& path)
{
    TableView view;
    view.resize(1280, 700);
    view.setModel(new TableModel(true));
    view.setItemDelegate(new TableDelegate);
    view.show();
    FindResultsWidget list;
    list.resize(1280, 200);
    list.setup();
    list.show();
    QCoreApplication::processEvents();
    if (!Bench::loadIntoView(view, path)) {
        std::fprintf(stderr, "the file did not load\n");
        return 1;
    }
    TableModel& model = *view.getModel();
    QCoreApplication::processEvents();

    // As the find-all command shows the list: the search, then the list.
    std::size_t matches_example = 0;
    auto const [example_s, example_hold_s] = timedWithHold([&] {
        std::vector<FindResult> found = view.findAll(findQuery(QStringLiteral("example")));
        matches_example = found.size();
        list.setResults(std::move(found));
        list.show();
    });
    std::size_t matches_a = 0;
    double list_a_s = 0;
    auto const [a_s, a_hold_s] = timedWithHold([&] {
        std::vector<FindResult> found = view.findAll(findQuery(QStringLiteral("a")));
        matches_a = found.size();
        QElapsedTimer list_timer;
        list_timer.start();
        list.setResults(std::move(found));
        list.show();
        QCoreApplication::processEvents();
        list_a_s = Bench::secondsSince(list_timer);
    });
    list.setResults({});
    QCoreApplication::processEvents();

    // Every match of "a" selected as "Select All Matches" selects them, then
    // Ctrl+A: the list of matches the selection held is replaced.
    if (!view.selectFindResults(view.findAll(findQuery(QStringLiteral("a"))))) {
        std::fprintf(stderr, "the matches were not selected\n");
        return 1;
    }
    QCoreApplication::processEvents();
    auto const [ctrl_a_s, ctrl_a_hold_s] = timedWithHold([&] { view.selectEntireTable(); });

    QCoreApplication::processEvents();
    auto const [dups_s, dups_hold_s] = timedWithHold([&] { view.removeDuplicateRows(false); });

    std::printf("find_all_example_s=%.3f find_all_example_hold_s=%.3f find_all_a_s=%.3f find_all_a_hold_s=%.3f "
                "list_a_s=%.3f remove_dups_s=%.3f remove_dups_hold_s=%.3f select_all_after_matches_s=%.3f "
                "select_all_after_matches_hold_s=%.3f matches_example=%zu matches_a=%zu rows=%d peak_rss_mb=%.0f\n",
                example_s, example_hold_s, a_s, a_hold_s, list_a_s, dups_s, dups_hold_s, ctrl_a_s, ctrl_a_hold_s,
                matches_example, matches_a, model.rowCountModel(), Bench::peakRssMb());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc >= 3 && QByteArray(argv[1]) == "--read-only") {
        int at = 2;
        bool const cell_reads = at < argc - 1 && QByteArray(argv[at]) == "--cell-reads";
        if (cell_reads)
            ++at;
        bool const selection_only = at < argc - 1 && QByteArray(argv[at]) == "--in-selection";
        if (selection_only)
            ++at;
        if (at == argc - 1)
            return runReadOnly(QString::fromLocal8Bit(argv[at]), cell_reads, selection_only);
    }
    if (argc == 3 && QByteArray(argv[1]) == "--hold")
        return runHold(QString::fromLocal8Bit(argv[2]));
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s [--read-only [--cell-reads] [--in-selection] | --hold] FILE\n", argv[0]);
        return 2;
    }

    TableView view;
    view.resize(1280, 700);
    view.setModel(new TableModel(true));
    view.setItemDelegate(new TableDelegate);
    view.show();
    FindResultsWidget list;
    list.resize(1280, 200);
    QCoreApplication::processEvents();
    if (!Bench::loadIntoView(view, QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "the file did not load\n");
        return 1;
    }
    TableModel& model = *view.getModel();
    QCoreApplication::processEvents();

    QElapsedTimer timer;
    int const last_row = model.rowCountModel() - 1;
    const QString last_id = model.data(model.index(last_row, 0), Qt::DisplayRole).toString();

    toTopLeft(view);
    timer.start();
    view.findNextMatch(findQuery(last_id), true);
    double const find_next_s = Bench::secondsSince(timer);
    if (view.getMainCell(false).row != last_row)
        std::fprintf(stderr, "find next stopped at row %d, not %d\n", view.getMainCell(false).row, last_row);

    toTopLeft(view);
    timer.restart();
    view.findNextMatch(findQuery(QStringLiteral("zq#no such text#qz")), true);
    double const find_fail_s = Bench::secondsSince(timer);

    double const before_list_mb = Bench::currentRssMb();
    timer.restart();
    std::vector<FindResult> results = view.findAll(findQuery(QStringLiteral("pending")));
    const std::size_t matches = results.size();
    double const find_all_search_s = Bench::secondsSince(timer);
    list.setup();
    list.setResults(std::move(results));
    list.show();
    QCoreApplication::processEvents();
    double const find_all_s = Bench::secondsSince(timer);
    double const find_all_mb = Bench::currentRssMb() - before_list_mb;

    // Find all with about 100,000 matches, as the find-all command shows it:
    // the search, then the list filled and painted.
    constexpr int kRounds = 5;
    std::vector<double> list_times;
    std::vector<double> search_times;
    std::size_t matches_100k = 0;
    for (int round = 0; round < kRounds; ++round) {
        timer.restart();
        std::vector<FindResult> found_100k = view.findAll(findQuery(QStringLiteral("Lisbon")));
        search_times.push_back(Bench::secondsSince(timer));
        matches_100k = found_100k.size();
        list.setResults(std::move(found_100k));
        list.show();
        QCoreApplication::processEvents();
        list_times.push_back(Bench::secondsSince(timer));
    }
    std::sort(list_times.begin(), list_times.end());
    std::sort(search_times.begin(), search_times.end());
    double const find_all_100k_s = list_times[kRounds / 2];
    double const find_all_100k_search_s = search_times[kRounds / 2];

    // As "Select All Matches": every match selected, the first the main cell.
    timer.restart();
    std::vector<FindResult> found = view.findAll(findQuery(QStringLiteral("pending")));
    double const select_all_search_s = Bench::secondsSince(timer);
    RangeVector ranges;
    ranges.reserve(found.size());
    for (FindResult const& result : found)
        ranges.emplace_back(result.range.row, result.range.col, result.range.index_type);
    if (!ranges.empty()) {
        ranges.front().has_main_cell = true;
        model.setSelection(ranges, true);
        view.refreshView();
        view.scrollToMainCell(true, false);
    }
    QCoreApplication::processEvents();
    double const select_all_s = Bench::secondsSince(timer);
    found.clear();
    ranges.clear();
    toTopLeft(view);

    // One keystroke: the bar's live query while it is open, highlighting
    // the visible matches.
    view.setContext(view.getContext() | Context::FIND_REPLACE);
    FindReplaceQuery live = findQuery(QStringLiteral("alph"));
    live.highlight_matches = true;
    view.onFindReplaceEdited(live);
    live.find_text = QStringLiteral("alpha");
    timer.restart();
    view.onFindReplaceEdited(live);
    QCoreApplication::processEvents();
    double const keystroke_ms = Bench::secondsSince(timer) * 1000.0;
    view.onFindReplaceClosed();

    FindReplaceQuery replace = findQuery(QStringLiteral("gamma"));
    replace.mode = FindReplaceQuery::REPLACE_QUERY;
    replace.replace_text = QStringLiteral("GAMMA");
    timer.restart();
    view.replaceAll(replace);
    double const replace_all_s = Bench::secondsSince(timer);
    timer.restart();
    view.getUndoStack()->undo();
    double const undo_s = Bench::secondsSince(timer);

    std::printf("find_next_s=%.3f find_fail_s=%.3f find_all_s=%.3f matches=%zu replace_all_s=%.3f undo_s=%.3f "
                "peak_rss_mb=%.0f\n",
                find_next_s, find_fail_s, find_all_s, matches, replace_all_s, undo_s, Bench::peakRssMb());
    std::printf(
        "select_all_s=%.3f find_all_mb=%.0f keystroke_ms=%.1f find_all_search_s=%.3f select_all_search_s=%.3f\n",
        select_all_s, find_all_mb, keystroke_ms, find_all_search_s, select_all_search_s);
    std::printf("find_all_100k_s=%.3f matches_100k=%zu find_all_100k_search_s=%.3f\n", find_all_100k_s, matches_100k,
                find_all_100k_search_s);
    return 0;
}
