// Types into a whole selected column of a large file in a table view
// (offscreen) and times the edit, printing one line of figures:
//   rows=… start_ms=… keystroke_mean_ms=… keystroke_max_ms=… commit_ms=…
//   commit_mb=… undo_ms=… redo_ms=… edit_mb=…
// start: the first key, which opens the editor and shows the text in the
// cells on screen; keystroke: each further key, which does the same for the
// new text; commit: Return, which reads the column's old values and writes
// the whole column as one undo command; commit_mb: resident growth over the
// commit alone; undo: that command undone; redo: done again. edit_mb:
// resident growth from before the first key to after the commit.
// usage: view_typing FILE

#include <algorithm>
#include <cstdio>
#include <vector>

#include <QtCore/QElapsedTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QUndoStack>
#include <QtWidgets/QApplication>

#include "benchkeys.h"
#include "benchmodel.h"
#include "benchutil.h"
#include "quickedit.h"
#include "tabledelegate.h"
#include "tablemodel.h"
#include "tableview.h"

namespace {

double msSince(QElapsedTimer const& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    auto* model = new TableModel(true);
    if (!Bench::loadArgumentFile(*model, argc, argv))
        return 2;

    TableView view;
    view.resize(1280, 800);
    view.setModel(model);
    view.setItemDelegate(new TableDelegate);
    // The main window keeps the view's Context; here the view does.
    QObject::connect(&view, &AbstractTableView::addContextSignal, &view,
                     [&view](Context bit) { view.setContext(view.getContext() | bit); });
    QObject::connect(&view, &AbstractTableView::removeContextSignal, &view,
                     [&view](Context bit) { view.setContext(view.getContext() & ~bit); });
    QWidget* editor = nullptr;
    QObject::connect(view.getItemDelegate(), &TableDelegate::editorCreatedSignal, &view,
                     [&editor](QWidget* made) { editor = made; });
    view.show();
    view.activateWindow();
    QCoreApplication::processEvents();

    Range column(1, RangeType::COLUMN, RangeIndexType::MODEL);
    column.has_main_cell = true;
    column.main_cell_index = 0;
    RangeVector selection {column};
    model->setSelection(selection, true);
    QCoreApplication::processEvents();

    double const rss_before = Bench::currentRssMb();
    QElapsedTimer timer;
    timer.start();
    Bench::sendKey(&view, Qt::Key_A, QStringLiteral("a"));
    double const start_ms = msSince(timer);
    if (!editor) {
        std::fprintf(stderr, "no editor opened\n");
        return 1;
    }

    std::vector<double> keystrokes;
    for (int i = 0; i < 20; ++i) {
        timer.restart();
        Bench::sendKey(editor, Qt::Key_B, QStringLiteral("b"));
        keystrokes.push_back(msSince(timer));
    }
    double sum = 0;
    for (double ms : keystrokes)
        sum += ms;

    double const rss_before_commit = Bench::currentRssMb();
    timer.restart();
    Bench::sendKey(editor, Qt::Key_Return, QString());
    double const commit_ms = msSince(timer);
    double const rss_after = Bench::currentRssMb();
    if (view.getUndoStack()->count() != 1) {
        std::fprintf(stderr, "expected one undo command, found %d\n", view.getUndoStack()->count());
        return 1;
    }

    timer.restart();
    view.undo();
    double const undo_ms = msSince(timer);

    timer.restart();
    view.redo();
    double const redo_ms = msSince(timer);

    std::printf("rows=%d start_ms=%.1f keystroke_mean_ms=%.2f keystroke_max_ms=%.2f commit_ms=%.1f commit_mb=%.1f "
                "undo_ms=%.1f redo_ms=%.1f edit_mb=%.1f\n",
                model->rowCountRaw(), start_ms, sum / double(keystrokes.size()),
                *std::max_element(keystrokes.begin(), keystrokes.end()), commit_ms, rss_after - rss_before_commit,
                undo_ms, redo_ms, rss_after - rss_before);
    return 0;
}
