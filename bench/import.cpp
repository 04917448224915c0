// Generates a JSON document of about 100 MB (an array of records), opens it
// in the import window and prints one line of figures:
//   file_mb=… open_s=… open_cpu_s=… preview_chars=… held_mb=… text_mb=… text_shared=… peak_rss_mb=…
//   convert_mb=… convert_s=… progress_shown=…
// open_s is openFile until its tab stands: the read, the decoding, the
// detection and the highlighted preview. held_mb is the resident memory the
// open added, text_mb the size of the decoded text (UTF-16): held once, the
// two are close, with the file's bytes gone. text_shared is 1 when the text
// the import hands to the conversion is the stored one, not a copy.
// Then the import run of a smaller document (CONVERT_MB, default 20) on the
// conversion worker: its time and whether the progress dialog came up.
// usage: import [MB [CONVERT_MB]]

#include <cstdio>

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTabWidget>

#include "benchutil.h"
#include "fileimportwidget.h"
#include "importwindow.h"
#include "progressdialog.h"

namespace {

// Records of a few fields each, on lines of their own, until the size.
void writeDocument(QString const& path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    QByteArray chunk;
    qint64 written = 1;
    file.write("[");
    for (qint64 record = 0; written < bytes; ++record) {
        chunk = (record == 0 ? "\n" : ",\n") + QByteArray("  {\"id\": ") + QByteArray::number(record)
            + ", \"city\": \"Springfield\", \"status\": \"active\", \"amount\": " + QByteArray::number(record % 997)
            + ".25, \"tags\": [\"a\", \"b\"]}";
        written += file.write(chunk);
    }
    file.write("\n]\n");
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qint64 const megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 100;
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("records.json"));
    writeDocument(path, megabytes * 1000 * 1000);

    ImportWindow window(Settings(), dir.path(), {});
    window.propagateSettings(Settings());
    double const rssBefore = Bench::currentRssMb();
    double const cpuBefore = Bench::processCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    window.openFile(path);
    // The highlighter colours the preview from the event loop.
    QCoreApplication::processEvents();
    double const openSeconds = double(timer.nsecsElapsed()) / 1e9;
    double const openCpu = Bench::processCpuSeconds() - cpuBefore;
    double const held = Bench::currentRssMb() - rssBefore;

    FileImportWidget const* tab = window.tabAt(0);
    if (!tab) {
        std::fprintf(stderr, "no tab\n");
        return 1;
    }
    QString const first = window.wholeText(tab);
    QString const second = window.wholeText(tab);
    bool const shared = first.constData() == second.constData();
    double const textMb = double(first.size()) * 2 / (1024.0 * 1024.0);
    long long const previewChars = tab->getFile().contents.size();
    window.tabAt(0)->deleteLater();
    window.tabWidget()->clear();

    // The import run of a smaller document.
    qint64 const convertMegabytes = argc > 2 ? QByteArray(argv[2]).toLongLong() : 20;
    QString const smaller = dir.filePath(QStringLiteral("smaller.json"));
    writeDocument(smaller, convertMegabytes * 1000 * 1000);
    auto* run = new ImportWindow(Settings(), dir.path(), {});
    run->setDefaultOptions(ExtensionData(QStringLiteral("csv"), QStringLiteral(","), QStringLiteral(",")), true, false,
                           false);
    run->show();
    run->openFile(smaller);
    bool progressShown = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (ProgressDialog* dialog : run->findChildren<ProgressDialog*>())
            progressShown = progressShown || dialog->isVisible();
    });
    poll.start(50);
    QElapsedTimer convertTimer;
    convertTimer.start();
    QMetaObject::invokeMethod(run, "onImportClicked");
    double const convertSeconds = double(convertTimer.nsecsElapsed()) / 1e9;
    poll.stop();

    std::printf("file_mb=%.1f open_s=%.3f open_cpu_s=%.3f preview_chars=%lld held_mb=%.1f text_mb=%.1f "
                "text_shared=%d peak_rss_mb=%.1f convert_mb=%lld convert_s=%.3f progress_shown=%d\n",
                double(QFile(path).size()) / (1024.0 * 1024.0), openSeconds, openCpu, previewChars, held, textMb,
                shared ? 1 : 0, Bench::peakRssMb(), static_cast<long long>(convertMegabytes), convertSeconds,
                progressShown ? 1 : 0);
    return 0;
}
