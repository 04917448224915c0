// Times the side bar's folder tree. Opens DIR in a side bar (the size
// question answered "Open"), then times the list of all files, the expansion
// and collapse of the root's subfolders, and a burst of 1,000 new files in the
// open folder. Prints one line:
//   open_s=… all_files_s=… records=… expand_ms_max=… collapse_ms_max=… burst_rebuilds=…
// open_s: openFolder with its tree; all_files_s: getFolderFileInfoVectorAllFiles;
// expand/collapse: the slowest of up to 50 subfolders, each with the
// resize of the trees that follows; burst_rebuilds: how often the folder was
// rebuilt after 1,000 files were written into it (the files are removed
// again). Offscreen.
// usage: folder_scan DIR
//        folder_scan --generate DIR   makes 1,000 folders of 100 empty files in DIR

#include <algorithm>
#include <cstdio>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include "commands.h"
#include "extensiondata.h"
#include "msgbox.h"
#include "sidebar.h"

namespace {

bool generate(QString const& root)
{
    QDir dir(root);
    for (int folder = 0; folder < 1000; ++folder) {
        const QString name = QStringLiteral("folder%1").arg(folder, 4, 10, QLatin1Char('0'));
        if (!dir.mkpath(name))
            return false;
        for (int file = 0; file < 100; ++file) {
            QFile out(dir.filePath(QStringLiteral("%1/file%2.csv").arg(name).arg(file, 3, 10, QLatin1Char('0'))));
            if (!out.open(QIODevice::WriteOnly))
                return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QStringLiteral("--generate"))
        return generate(args[2]) ? 0 : 1;
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: folder_scan DIR | folder_scan --generate DIR\n");
        return 2;
    }
    const QString root = QDir(args[1]).absolutePath();

    MsgBox::setAnswerer([](MsgBox& box) { return box.buttonWithText(QStringLiteral("&Open")); });
    Commands commands;
    commands.populate(nullptr);
    SideBar bar(commands);
    bar.setFilenameFilters({ExtensionData(QStringLiteral("csv"), QStringLiteral(","), QStringLiteral(","))});
    bar.resize(300, 800);
    bar.show();

    QElapsedTimer timer;
    timer.start();
    if (!bar.openFolder(root, -1, FolderFileInfo())) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(root));
        return 1;
    }
    bar.resizeTreesNow();
    double const open_s = timer.nsecsElapsed() / 1e9;

    std::vector<FolderFileInfo> records;
    timer.restart();
    bar.getFolderFileInfoVectorAllFiles(records);
    double const all_files_s = timer.nsecsElapsed() / 1e9;

    double expand_ms_max = 0;
    double collapse_ms_max = 0;
    QTreeWidgetItem* top = bar.foldersTree()->topLevelItem(0);
    int const folders = std::min(50, top ? top->childCount() : 0);
    for (int i = 0; i < folders; ++i) {
        QTreeWidgetItem* item = top->child(i);
        timer.restart();
        item->setExpanded(true);
        bar.resizeTreesNow();
        expand_ms_max = std::max(expand_ms_max, timer.nsecsElapsed() / 1e6);
        timer.restart();
        item->setExpanded(false);
        bar.resizeTreesNow();
        collapse_ms_max = std::max(collapse_ms_max, timer.nsecsElapsed() / 1e6);
    }

    // Every rebuild reopens the folder and announces the count once.
    int rebuilds = 0;
    QObject::connect(&bar, &SideBar::numOpenFoldersChangedSignal, [&rebuilds](int) { ++rebuilds; });
    QDir dir(root);
    const QString burst = QStringLiteral("folder_scan_burst_%1_");
    for (int i = 0; i < 1000; ++i) {
        QFile out(dir.filePath(burst.arg(QCoreApplication::applicationPid()) + QString::number(i) + ".csv"));
        if (!out.open(QIODevice::WriteOnly))
            break;
    }
    QEventLoop loop;
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    for (int i = 0; i < 1000; ++i)
        QFile::remove(dir.filePath(burst.arg(QCoreApplication::applicationPid()) + QString::number(i) + ".csv"));
    int const burst_rebuilds = rebuilds;

    std::printf("open_s=%.3f all_files_s=%.3f records=%zu expand_ms_max=%.2f collapse_ms_max=%.2f "
                "burst_rebuilds=%d\n",
                open_s, all_files_s, records.size(), expand_ms_max, collapse_ms_max, burst_rebuilds);
    MsgBox::setAnswerer({});
    commands.clear();
    return 0;
}
