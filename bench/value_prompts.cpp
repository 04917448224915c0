// Times the series prompt ("Fill Selected Cells with Series") with a whole
// column of a large delimited file selected: posing the step (which counts
// the selected cells and shows the first preview), each keystroke of a
// number series and of a text series, and the keystroke that empties the
// editor (which counts the selection again). A keystroke is a key event sent
// to the prompt's editor, so the editor, its signal and the preview are all
// in the figure. Prints one line:
//   rows=… selected=… pose_ms=… keystrokes=… max_ms=… mean_ms=… preview_values=…
// preview_values is the number of values the last preview shows, ellipsis
// whether " …" follows them; uncapped_preview_ms is one preview of every
// selected cell, for comparison; read_only is 0 for the editable table.
// usage: value_prompts FILE (the file is loaded in edit mode)

#include <algorithm>
#include <cstdio>

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "../tests/common/windowtestaccess.h"
#include "benchwindow.h"
#include "launcher.h"
#include "mainwindow.h"
#include "msgbox.h"
#include "paneview.h"
#include "series.h"
#include "tablemodel.h"
#include "tableview.h"

namespace {

void sendKey(QWidget* editor, int key, QString const& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(editor, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(editor, &release);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: value_prompts FILE\n");
        return 2;
    }
    // Never the user's own application-data folder.
    QTemporaryDir home;
    Bench::usePrivateHome(home);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Gridlark"));

    MsgBox::setAnswerer([](MsgBox& box) { return box.buttonWithText(QStringLiteral("Open in &Edit Mode")); });
    MainWindow window;
    window.resize(1200, 800);
    window.show();
    QEventLoop loop;
    QObject::connect(access(window).current_pane_view(), &PaneView::loadFinishedSignal, &loop, [&] { loop.quit(); });
    if (!window.openFiles({QString::fromLocal8Bit(argv[1])})) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    TableView* view = access(window).current_pane_view()->activeTable();
    if (view && view->isLoading()) {
        QTimer::singleShot(120'000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!view || view->isLoading()) {
        std::fprintf(stderr, "the load did not finish\n");
        return 1;
    }
    MsgBox::setAnswerer({});
    QApplication::processEvents();

    TableModel* model = view->getModel();
    Range column(RangeType::COLUMN, RangeIndexType::MODEL);
    column.row = 0;
    column.col = 1;
    column.has_main_cell = true;
    column.main_cell_index = 0;
    RangeVector selection {column};
    model->setSelection(selection, true);
    int const rows = model->rowCountModel();

    QElapsedTimer timer;
    timer.start();
    window.commandFillSelectedCellsWithSeries();
    double const pose_ms = double(timer.nsecsElapsed()) / 1e6;
    if (!access(window).launcher()) {
        std::fprintf(stderr, "the series prompt did not open\n");
        return 1;
    }
    QLineEdit* editor = access(window).launcher()->getPromptEditor();

    // "1 2", emptied, then "a b \"c d\"": every keystroke timed.
    struct Key {
        int key;
        QString text;
    };
    std::vector<Key> keys;
    for (QChar c : QStringLiteral("1 2"))
        keys.push_back({c == u' ' ? int(Qt::Key_Space) : int(Qt::Key_0) + c.digitValue(), QString(c)});
    for (int i = 0; i < 3; ++i)
        keys.push_back({int(Qt::Key_Backspace), QString()});
    for (QChar c : QStringLiteral("a b \"c d\"")) {
        int key = int(Qt::Key_A) + (c.unicode() - u'a');
        if (c == u' ')
            key = Qt::Key_Space;
        else if (c == u'"')
            key = Qt::Key_QuoteDbl;
        keys.push_back({key, QString(c)});
    }
    qint64 slowest_ns = 0;
    qint64 total_ns = 0;
    for (Key const& key : keys) {
        QElapsedTimer one;
        one.start();
        sendKey(editor, key.key, key.text);
        qint64 const elapsed = one.nsecsElapsed();
        slowest_ns = std::max(slowest_ns, elapsed);
        total_ns += elapsed;
    }
    QString preview = access(window).launcher()->getEntryFeedbackLabel()->text();
    bool const ellipsis = preview.endsWith(QStringLiteral(" …"));
    if (ellipsis)
        preview.chop(2);
    qsizetype const preview_values = preview.mid(2).chopped(2).split(QStringLiteral(" | ")).size();

    // For comparison: one preview of every selected cell, as a preview
    // without a cap would build on each keystroke.
    QElapsedTimer whole;
    whole.start();
    qsizetype const whole_size =
        Utilities::computeSeriesExampleString(QStringLiteral("1 2"), access(window).prompt_num_selected_cells()).size();
    double const uncapped_ms = double(whole.nsecsElapsed()) / 1e6;
    std::printf("rows=%d selected=%d pose_ms=%.3f keystrokes=%zu max_ms=%.3f mean_ms=%.3f preview_values=%lld "
                "ellipsis=%d uncapped_preview_ms=%.1f uncapped_chars=%lld read_only=%d\n",
                rows, access(window).prompt_num_selected_cells(), pose_ms, keys.size(), double(slowest_ns) / 1e6,
                double(total_ns) / 1e6 / double(keys.size()), (long long)preview_values, int(ellipsis), uncapped_ms,
                (long long)whole_size, int(view->isReadOnly()));
    return 0;
}
