// Times "Go to File" over 20,000 files in an open folder (200 folders of 100
// files, made in a temporary folder) in a main window (offscreen). Prints one
// line:
//   options=… list_files_ms=… open_ms=… first_paint_ms=… first_paint_max_ms=… keystroke_ms=…
//   keystroke_max_ms=…
// open: the call of MainWindow::onGoToFilePrompt (median of 10, after one
// untimed opening), list_files the part of it that lists the files of the
// open folders (median of 5); first_paint: from that call to the first paint of the
// option rows (median and slowest); keystroke: from a key typed into the
// prompt to the next paint of the rows, over the keys of "x57.c" typed one
// by one in each opening (median and slowest).
// usage: go_to_file

#include <algorithm>
#include <cstdio>
#include <vector>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "../tests/common/windowtestaccess.h"
#include "benchwindow.h"
#include "launcher.h"
#include "listwidget.h"
#include "mainwindow.h"
#include "msgbox.h"
#include "optionlistwidget.h"
#include "sidebar.h"

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double maximum(std::vector<double> const& values)
{
    return *std::max_element(values.begin(), values.end());
}

// Notes the first paint of a watched widget after it is armed.
class GoToFilePaintWatch : public QObject {
public:
    bool painted = false;
    double at_ms = 0;
    QElapsedTimer const* timer = nullptr;
    void arm(QElapsedTimer const& from)
    {
        timer = &from;
        painted = false;
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && timer && !painted) {
            painted = true;
            at_ms = double(timer->nsecsElapsed()) / 1e6;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Runs the event loop until the watch sees a paint; when none comes within
// `limit_ms` (the rows did not change), the time the first pass of the loop
// ended.
double waitForPaint(GoToFilePaintWatch& watch, QElapsedTimer const& timer, int limit_ms)
{
    QCoreApplication::processEvents();
    double const first_pass_ms = double(timer.nsecsElapsed()) / 1e6;
    while (!watch.painted && timer.elapsed() < limit_ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return watch.painted ? watch.at_ms : first_pass_ms;
}

bool makeFiles(QString const& root)
{
    QDir dir(root);
    for (int folder = 0; folder < 200; ++folder) {
        QString const name = QStringLiteral("f%1").arg(folder);
        if (!dir.mkpath(name))
            return false;
        for (int file = 0; file < 100; ++file) {
            QFile out(dir.filePath(QStringLiteral("%1/x%2.csv").arg(name).arg(file)));
            if (!out.open(QIODevice::WriteOnly))
                return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    Bench::usePrivateHome(home);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Gridlark"));

    QTemporaryDir files;
    if (!files.isValid() || !makeFiles(files.path())) {
        std::fprintf(stderr, "cannot make the files\n");
        return 1;
    }
    // The side bar asks before it lists a large folder.
    MsgBox::setAnswerer([](MsgBox& box) { return box.buttonWithText(QStringLiteral("&Open")); });

    auto* window = new MainWindow;
    window->resize(1280, 800);
    window->show();
    if (!window->openFolder(files.path())) {
        std::fprintf(stderr, "cannot open the folder\n");
        return 1;
    }
    QCoreApplication::processEvents();
    std::fprintf(stderr, "folder open\n");
    window->onGoToFilePrompt();
    Bench::closeWindowLauncher(*window);

    std::vector<double> open_ms;
    std::vector<double> paint_ms;
    std::vector<double> key_ms;
    std::size_t options = 0;
    QString const keys = QStringLiteral("x57.c");
    for (int i = 0; i < 10; ++i) {
        QElapsedTimer timer;
        timer.start();
        window->onGoToFilePrompt();
        open_ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        Launcher* launcher = access(*window).launcher();
        if (!launcher || !launcher->getOptionList()) {
            std::fprintf(stderr, "no launcher\n");
            return 1;
        }
        options = launcher->getOptionList()->getRows().size();
        GoToFilePaintWatch watch;
        QWidget* rows = launcher->getOptionList()->getListWidget();
        rows->installEventFilter(&watch);
        watch.arm(timer);
        paint_ms.push_back(waitForPaint(watch, timer, 10'000));

        QLineEdit* editor = launcher->getPromptEditor();
        for (QChar key : keys) {
            QElapsedTimer key_timer;
            key_timer.start();
            watch.arm(key_timer);
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(key));
            QCoreApplication::sendEvent(editor, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(key));
            QCoreApplication::sendEvent(editor, &release);
            key_ms.push_back(waitForPaint(watch, key_timer, 300));
        }
        rows->removeEventFilter(&watch);
        Bench::closeWindowLauncher(*window);
    }

    // The part of the opening spent listing the files.
    std::vector<double> list_ms;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        std::vector<FolderFileInfo> records;
        access(*window).side_bar()->getFolderFileInfoVectorAllFiles(records);
        list_ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    std::printf(
        "options=%zu list_files_ms=%.2f open_ms=%.2f first_paint_ms=%.2f first_paint_max_ms=%.2f keystroke_ms=%.2f "
        "keystroke_max_ms=%.2f\n",
        options, median(list_ms), median(open_ms), median(paint_ms), maximum(paint_ms), median(key_ms),
        maximum(key_ms));
    delete window;
    MsgBox::setAnswerer({});
    return 0;
}
