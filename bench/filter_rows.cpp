// Loads a delimited file into a table model (not timed), then filters its
// rows by one column and prints one line of figures:
//   rows=… filter_text_s=… filter_wildcard_s=… filter_number_s=… shown_text=… shown_number=… peak_rss_mb=…
// The text condition keeps two cities of column 7, the wildcard condition the
// names of column 2 that start with a letter, the numeric condition the
// amounts of column 5 below 500.
// usage: filter_rows FILE   (a make-csv file)

#include <sys/resource.h>

#include <cstdio>

#include <QtCore/QElapsedTimer>
#include <QtGui/QGuiApplication>

#include "benchmodel.h"
#include "benchutil.h"
#include "tablemodel.h"

namespace {

using Bench::peakRssMb;

// Seconds to apply one column filter; the rows left shown in `shown`.
double timeFilter(TableModel& model, int col, QString const& text, int& shown)
{
    FilterData filter;
    filter.range = Range(col, RangeType::COLUMN, RangeIndexType::RAW);
    filter.filter_string = text;
    filter.convertFilterStrToRegexList();
    QElapsedTimer timer;
    timer.start();
    model.setAndApplyFilterList({filter});
    double const seconds = double(timer.nsecsElapsed()) / 1e9;
    shown = model.rowCountModel();
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: filter_rows FILE\n");
        return 2;
    }
    TableModel model(false);
    Bench::loadStandardCsv(model, QString::fromLocal8Bit(argv[1]));
    int const rows = model.rowCountRaw();

    int shown_text = 0;
    int shown_wildcard = 0;
    int shown_number = 0;
    double const text_s = timeFilter(model, 7, QStringLiteral("lisbon|osaka"), shown_text);
    double const wildcard_s = timeFilter(model, 2, QStringLiteral("c*"), shown_wildcard);
    double const number_s = timeFilter(model, 5, QStringLiteral("<500"), shown_number);

    std::printf("rows=%d filter_text_s=%.3f filter_wildcard_s=%.3f filter_number_s=%.3f shown_text=%d "
                "shown_number=%d peak_rss_mb=%.0f\n",
                rows, text_s, wildcard_s, number_s, shown_text, shown_number, peakRssMb());
    return 0;
}
