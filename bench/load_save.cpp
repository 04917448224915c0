// Loads a delimited file the way the program loads a large one (the editable
// container on a load thread of its own, with the progress handshake), then
// optionally saves it, and prints one line of figures:
//   load_s=… save_s=… rows=… cols=… cells=… peak_rss_mb=…
// usage: load_save FILE [--save OUT]

#include <sys/resource.h>

#include <cstdio>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QThread>
#include <QtCore/QWaitCondition>

#include "editabledatacontainer.h"

namespace {

double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList const args = app.arguments();
    if (args.size() < 2 || (args.size() != 2 && !(args.size() == 4 && args[2] == QLatin1String("--save")))) {
        std::fprintf(stderr, "usage: load_save FILE [--save OUT]\n");
        return 2;
    }
    QString const input = args[1];
    QString const output = args.size() == 4 ? args[3] : QString();
    if (!QFileInfo(input).isReadable()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(input));
        return 1;
    }

    QMutex progressMutex;
    QWaitCondition progressCondition;
    auto* container = new EditableDataContainer;
    container->setFilepath(input);
    container->setDelimiter(QStringLiteral(","), QStringLiteral(","));
    container->setLineEnding(LineEndingType::UNIX);
    container->setEncoding(EncodingType::UTF_8);
    container->setParsingStandard(ParsingStandard::RFC_4180);
    container->setSaveWithTrailingDelimiters(true);
    container->setProgressMutex(&progressMutex);
    container->setProgressWaitCondition(&progressCondition);

    QThread loadThread;
    container->moveToThread(&loadThread);
    QObject::connect(&loadThread, SIGNAL(started()), container, SLOT(loadCSV()), Qt::QueuedConnection);
    QEventLoop loop;
    QObject::connect(container, &EditableDataContainer::loadFinishedSignal, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    // The view wakes the loader as soon as it has shown the progress.
    auto wake = [&progressMutex, &progressCondition] {
        QMutexLocker lock(&progressMutex);
        progressCondition.wakeAll();
    };
    QObject::connect(container, &EditableDataContainer::startProgressUpdateSignal, &app, wake, Qt::QueuedConnection);
    QObject::connect(container, &EditableDataContainer::loadProgressUpdateSignal, &app, wake, Qt::QueuedConnection);

    QElapsedTimer timer;
    timer.start();
    loadThread.start(QThread::InheritPriority);
    loop.exec();
    double const loadSeconds = double(timer.nsecsElapsed()) / 1e9;
    loadThread.quit();
    loadThread.wait();

    double saveSeconds = 0;
    if (!output.isEmpty()) {
        timer.restart();
        bool const saved = container->saveCSV(output, false, false, {}, {});
        saveSeconds = double(timer.nsecsElapsed()) / 1e9;
        if (!saved) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(container->getLastSaveError()));
            return 1;
        }
    }

    long long const rows = container->numRows();
    long long const cols = container->numCols();
    std::printf("load_s=%.3f save_s=%.3f rows=%lld cols=%lld cells=%lld peak_rss_mb=%.1f\n", loadSeconds, saveSeconds,
                rows, cols, rows * cols, peakRssMb());
    delete container;
    return 0;
}
