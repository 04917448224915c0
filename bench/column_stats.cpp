// Loads a delimited file into a table model (not timed), selects one whole
// numeric column and times the sum and mean text of the status bar, computed
// on the calling thread and as a background job on the model's worker thread,
// then prints one line of figures:
//   rows=… sum_mean_s=… sum_mean_background_s=… sum_mean_ints_s=… peak_rss_mb=… text="…"
// The timed column is the decimal amounts (column 5), the second one the
// integer ids (column 0).
// usage: column_stats FILE   (a make-csv file)

#include <sys/resource.h>

#include <cstdio>

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>

#include "benchmodel.h"
#include "benchutil.h"
#include "tablemodel.h"

namespace {

using Bench::peakRssMb;

void selectColumn(TableModel& model, int col)
{
    Range column(col, RangeType::COLUMN, RangeIndexType::MODEL);
    column.main_cell_index = 0;
    model.setSelection(column);
}

double timeSumMean(TableModel& model, int col, QString& text)
{
    selectColumn(model, col);
    QElapsedTimer timer;
    timer.start();
    text = model.getSelectionSumMeanStr();
    return double(timer.nsecsElapsed()) / 1e9;
}

double timeSumMeanInBackground(TableModel& model, int col, QString& text)
{
    selectColumn(model, col);
    QEventLoop loop;
    QObject::connect(&model, &TableModel::updateStatsLabelSignal, &loop, [&](QString const& stats) {
        text = stats;
        loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    model.updateStatusBarStatsInBackground();
    loop.exec();
    return text.isEmpty() ? -1.0 : double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: column_stats FILE\n");
        return 2;
    }
    TableModel model(false);
    Bench::loadStandardCsv(model, QString::fromLocal8Bit(argv[1]));
    int const rows = model.rowCountRaw();

    QString text;
    QString background_text;
    QString ints_text;
    double const sum_mean_s = timeSumMean(model, 5, text);
    double const background_s = timeSumMeanInBackground(model, 5, background_text);
    double const ints_s = timeSumMean(model, 0, ints_text);
    if (background_text != text)
        std::fprintf(stderr, "background text differs: %s\n", qPrintable(background_text));

    std::printf(
        "rows=%d sum_mean_s=%.3f sum_mean_background_s=%.3f sum_mean_ints_s=%.3f peak_rss_mb=%.0f text=\"%s\"\n", rows,
        sum_mean_s, background_s, ints_s, peakRssMb(), qPrintable(text));
    return 0;
}
