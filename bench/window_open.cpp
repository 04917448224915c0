// Opens a large delimited file in a main window (offscreen) the way a user
// does, edits one cell and saves, printing one line of figures:
//   rows=… pre_thread_ms=… open_call_ms=… open_s=… first_paint_s=… edit_ms=…
//   save_s=… set_context_us=… peak_rss_mb=…
// pre_thread: the window's own work in openFiles until the table's storage
// hands its container to the load thread (the large-file question is
// answered "Open in Edit Mode" by the message-box seam). open_call: until
// openFiles returns, which also counts what follows the thread's start
// (adding the table to the pane, making it active, closing "untitled").
// open: from openFiles to the end of the load; first_paint: to the first
// paint of the loaded table.
// edit: one typed cell, committed with Return. save: saveFile on the table's
// own file, a copy of FILE in a temporary folder (FILE itself is left alone). set_context: one application of the
// window's context to the pane, the table and every command's action.
// usage: window_open FILE

#include <cstdio>

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QUndoStack>
#include <QtWidgets/QApplication>

#include "../tests/common/windowtestaccess.h"
#include "benchkeys.h"
#include "benchmodel.h"
#include "benchutil.h"
#include "mainwindow.h"
#include "msgbox.h"
#include "paneview.h"
#include "tabledelegate.h"
#include "tablemodel.h"
#include "tableview.h"

namespace {

// Notes when storage moves the loading container to its new thread, which it
// does just before it starts the thread.
class ThreadStartProbe : public QObject {
public:
    explicit ThreadStartProbe(QElapsedTimer const& timer)
        : timer(timer)
    {
    }
    double startedMs() const { return started_ms; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (started_ms < 0 && event->type() == QEvent::ThreadChange && watched->inherits("AbstractDataContainer"))
            started_ms = timer.nsecsElapsed() / 1e6;
        return QObject::eventFilter(watched, event);
    }

private:
    QElapsedTimer const& timer;
    double started_ms = -1;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window reads and watches preference files: keep them out of the
    // user's own folder.
    QTemporaryDir data_home;
    qputenv("XDG_DATA_HOME", data_home.path().toLocal8Bit());
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Gridlark"));
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_open FILE\n");
        return 2;
    }
    // The benchmark edits and saves its table: work on a copy. Copying also
    // leaves the file in the page cache, as for a user opening it again.
    const QString path = data_home.filePath(QFileInfo(QString::fromLocal8Bit(argv[1])).fileName());
    if (!QFile::copy(QString::fromLocal8Bit(argv[1]), path)) {
        std::fprintf(stderr, "cannot copy %s to %s\n", argv[1], qPrintable(path));
        return 1;
    }
    MsgBox::setAnswerer([](MsgBox& box) { return box.buttonWithText(QStringLiteral("Open in &Edit Mode")); });

    auto* window = new MainWindow;
    window->resize(1280, 800);
    window->show();
    QCoreApplication::processEvents();

    bool finished = false;
    QEventLoop loop;
    QObject::connect(access(*window).current_pane_view(), &PaneView::loadFinishedSignal, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QElapsedTimer timer;
    ThreadStartProbe thread_start(timer);
    app.installEventFilter(&thread_start);
    timer.start();
    if (!window->openFiles({path})) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    double const open_call_ms = Bench::secondsSince(timer) * 1e3;
    app.removeEventFilter(&thread_start);
    if (thread_start.startedMs() < 0) {
        std::fprintf(stderr, "the file did not load on its own thread\n");
        return 1;
    }
    double const pre_thread_ms = thread_start.startedMs();
    TableView* view = access(*window).current_pane_view()->activeTable();
    if (view->isLoading() && !finished) {
        QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (view->isLoading()) {
        std::fprintf(stderr, "the load did not finish\n");
        return 1;
    }
    double const open_s = Bench::secondsSince(timer);
    QCoreApplication::processEvents();
    view->repaint();
    double const first_paint_s = Bench::secondsSince(timer);

    QWidget* editor = nullptr;
    QObject::connect(view->getItemDelegate(), &TableDelegate::editorCreatedSignal, view,
                     [&editor](QWidget* made) { editor = made; });
    view->moveSelectionAbsolute(1, 1);
    // A text the cell does not hold already, so that the edit changes the
    // table whatever the file holds.
    bool const holds_z = view->getModel()->data(view->getModel()->index(1, 1)).toString() == QLatin1String("Z");
    int const key = holds_z ? Qt::Key_Y : Qt::Key_Z;
    timer.restart();
    Bench::sendKey(view, key, holds_z ? QStringLiteral("Y") : QStringLiteral("Z"));
    if (!editor) {
        std::fprintf(stderr, "no editor opened\n");
        return 1;
    }
    Bench::sendKey(editor, Qt::Key_Return, QString());
    double const edit_ms = Bench::secondsSince(timer) * 1e3;
    if (view->getUndoStack()->count() != 1) {
        std::fprintf(stderr, "expected one edit, found %d\n", view->getUndoStack()->count());
        return 1;
    }

    timer.restart();
    if (!window->saveFile(view)) {
        std::fprintf(stderr, "the save failed\n");
        return 1;
    }
    double const save_s = Bench::secondsSince(timer);

    constexpr int context_rounds = 1000;
    timer.restart();
    for (int i = 0; i < context_rounds; ++i)
        window->setContext();
    double const set_context_us = Bench::secondsSince(timer) * 1e6 / context_rounds;

    std::printf("rows=%d pre_thread_ms=%.1f open_call_ms=%.1f open_s=%.3f first_paint_s=%.3f edit_ms=%.1f "
                "save_s=%.3f set_context_us=%.1f peak_rss_mb=%.1f\n",
                view->getModel()->rowCountModel(), pre_thread_ms, open_call_ms, open_s, first_paint_s, edit_ms, save_s,
                set_context_us, Bench::peakRssMb());
    MsgBox::setAnswerer({});
    delete window;
    return 0;
}
