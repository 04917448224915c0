// Times table operations on a large file in a table view (offscreen). The
// file is loaded the way the program loads it (on a load thread of its own
// when it is large), the whole ninth column (the notes of the standard
// benchmark file) is selected, and each named operation is pushed, undone
// and redone; then it is undone and the undo stack emptied, so that every
// operation starts from the file as loaded. A few operations first prepare
// the table, untimed (another selection, hidden rows), and put it back
// afterwards. One line per operation:
//   op=… push_s=… undo_s=… redo_s=… step_mb=… steps=…
// push: the operation as a command slot calls it, which builds and pushes
// its undo step; undo and redo: that step. step_mb: resident growth from
// before the push to after it, free heap handed back first: what the undo
// step keeps. Since the heap is handed back before each push, the push also
// pays for the first touch of every page the step keeps. steps: the undo
// steps pushed (0 for an operation that found nothing to do; undo and redo
// are then not timed).
// usage: table_ops FILE OP…   (OP: see `table_ops` without arguments)

#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include <malloc.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QUndoStack>
#include <QtWidgets/QApplication>

#include "benchmodel.h"
#include "benchutil.h"
#include "tabledelegate.h"
#include "tablemodel.h"
#include "tableview.h"

namespace {

constexpr int notes_column = 8;

using Operation = std::function<void(TableView&)>;

// Untimed steps around an operation: before it, after the notes column is
// selected, and after its undo.
struct Preparation {
    Operation prepare;
    Operation restore;
};

void selectRows(TableModel& model, int first, int last)
{
    Range block(first, notes_column, RangeIndexType::MODEL);
    block.type = RangeType::TABLE;
    block.end_row = last;
    block.end_col = notes_column;
    block.has_main_cell = true;
    block.main_cell_row = 0;
    block.main_cell_col = 0;
    RangeVector selection {block};
    model.setSelection(selection, true);
}

const std::map<std::string, Preparation>& preparations()
{
    static const std::map<std::string, Preparation> table {
        // The first half of the rows selected: the other half is hidden.
        {"hide-all-but-rows",
            {[](TableView& view) { selectRows(*view.getModel(), 0, view.getModel()->rowCountModel() / 2 - 1); },
                {}}},
        // Every second row hidden beforehand; the whole column selected shows
        // them all.
        {"show-in-selection-rows",
            {[](TableView& view) {
                 TableModel& model = *view.getModel();
                 std::vector<int> odd;
                 for (int r = 1; r < model.rowCountRaw(); r += 2)
                     odd.push_back(r);
                 model.setAndApplyHiddenRowsList(odd);
                 Range column(notes_column, RangeType::COLUMN, RangeIndexType::MODEL);
                 column.has_main_cell = true;
                 column.main_cell_index = 0;
                 RangeVector selection {column};
                 model.setSelection(selection, true);
             },
                [](TableView& view) { view.getModel()->setAndApplyHiddenRowsList({}); }}},
    };
    return table;
}

const std::map<std::string, Operation>& operations()
{
    static const std::map<std::string, Operation> table {
        {"upper", [](TableView& view) { view.upperCase(); }},
        {"lower", [](TableView& view) { view.lowerCase(); }},
        {"title", [](TableView& view) { view.titleCase(); }},
        {"trim", [](TableView& view) { view.trimSelectedCells(); }},
        {"left", [](TableView& view) { view.keepOnlyLeftPartOfCells(5); }},
        {"delete", [](TableView& view) { view.deleteCells(); }},
        {"copy-main", [](TableView& view) { view.copyMainCellContentsToAllSelectedCells(); }},
        {"append", [](TableView& view) { view.appendSingleValueToSelectedCells(QStringLiteral("x")); }},
        {"prepend", [](TableView& view) { view.prependSingleValueToSelectedCells(QStringLiteral("x")); }},
        {"series", [](TableView& view) { view.fillSelectedCellsWithSeries(QStringLiteral("1 1"), false, false); }},
        {"uuid", [](TableView& view) { view.fillCellsWithUuids(false, false, UuidType::RANDOM_V4, RangeVector()); }},
        {"random-int",
            [](TableView& view) { view.placeRandomValuesInt({{1, 1'000'000}}, {}, RangeVector()); }},
        {"random-double",
            [](TableView& view) { view.placeRandomValuesDouble({{0.0, 1000.0}}, {}, RangeVector()); }},
        {"remove-empty-rows", [](TableView& view) { view.removeEmptyRows(false); }},
        {"sort-cells", [](TableView& view) { view.sortSelectedCells(Axis::VERTICAL, SortType::ASCENDING); }},
        {"remove-duplicate-rows", [](TableView& view) { view.removeDuplicateRows(false); }},
        {"hide-all-but-rows", [](TableView& view) { view.hideAllButSelectedRows(); }},
        {"show-in-selection-rows", [](TableView& view) { view.showHiddenRowsInSelection(); }},
    };
    return table;
}

void usage(const char* program)
{
    std::fprintf(stderr, "usage: %s FILE OP...\noperations:", program);
    for (const auto& [name, op] : operations())
        std::fprintf(stderr, " %s", name.c_str());
    std::fprintf(stderr, "\n");
}

// Resident size with the heap's free memory handed back, so that what is
// left is what is still held.
double heldMb()
{
    malloc_trim(0);
    return Bench::currentRssMb();
}

bool loadIntoView(TableView& view, const QString& path)
{
    const bool threaded = TableView::loadsOnOwnThread(QFileInfo(path).size());
    // The pane's part in a threaded load: waking the loader after each
    // progress report, and ending the load in the view.
    QObject::connect(&view, &TableView::startProgressUpdateSignal, &view, &TableView::onStartProgressUpdate);
    QObject::connect(&view, &TableView::loadProgressUpdateSignal, &view, &TableView::onLoadProgressUpdate);
    QEventLoop loop;
    bool finished = !threaded;
    QObject::connect(&view, &TableView::loadFinishedSignal, &loop, [&] {
        view.onLoadFinished();
        finished = true;
        loop.quit();
    });
    view.loadCSV(path, threaded);
    if (!finished) {
        QTimer::singleShot(600'000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return finished && view.getModel()->rowCountRaw() > 0;
}

void selectNotesColumn(TableModel& model)
{
    Range column(notes_column, RangeType::COLUMN, RangeIndexType::MODEL);
    column.has_main_cell = true;
    column.main_cell_index = 0;
    RangeVector selection {column};
    model.setSelection(selection, true);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        usage(argv[0]);
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        if (!operations().count(argv[i])) {
            std::fprintf(stderr, "unknown operation: %s\n", argv[i]);
            usage(argv[0]);
            return 2;
        }
    }

    TableView view;
    view.resize(1280, 800);
    view.setModel(new TableModel(true));
    view.setItemDelegate(new TableDelegate);
    view.show();
    QCoreApplication::processEvents();
    if (!loadIntoView(view, QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "the file did not load\n");
        return 1;
    }
    TableModel& model = *view.getModel();
    if (model.columnCountModel() <= notes_column) {
        std::fprintf(stderr, "the file has no column %d\n", notes_column + 1);
        return 1;
    }
    QCoreApplication::processEvents();

    QUndoStack& stack = *view.getUndoStack();
    for (int i = 2; i < argc; ++i) {
        selectNotesColumn(model);
        const auto setting = preparations().find(argv[i]);
        if (setting != preparations().end() && setting->second.prepare)
            setting->second.prepare(view);
        QCoreApplication::processEvents();
        const double before_mb = heldMb();
        const int count = stack.count();
        QElapsedTimer timer;
        timer.start();
        operations().at(argv[i])(view);
        const double push_s = Bench::secondsSince(timer);
        const double step_mb = heldMb() - before_mb;
        const int steps = stack.count() - count;
        double undo_s = 0;
        double redo_s = 0;
        if (steps > 0) {
            timer.restart();
            view.undo();
            undo_s = Bench::secondsSince(timer);
            timer.restart();
            view.redo();
            redo_s = Bench::secondsSince(timer);
            view.undo();
        }
        view.clearUndoStack();
        if (setting != preparations().end() && setting->second.restore)
            setting->second.restore(view);
        std::printf("op=%s push_s=%.3f undo_s=%.3f redo_s=%.3f step_mb=%.1f steps=%d\n", argv[i], push_s, undo_s,
            redo_s, step_mb, steps);
        std::fflush(stdout);
    }
    return 0;
}
