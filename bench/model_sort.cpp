// Loads a delimited file into a table model (not timed), then sorts its rows
// through the model, with hidden rows and a row filter to carry along, and
// prints one line of figures:
//   rows=… sort_number_s=… sort_text_s=… unsort_s=… readonly_sort_s=… readonly_unsort_s=… peak_rss_mb=…
// The numeric sort keys on the amounts of column 5 (on the worker thread,
// as the model's own jobs sort), the text sort on the names of column 2;
// unsort reverts the text sort. The read-only figures sort and unsort the
// same file loaded read-only by the amounts.
// usage: model_sort FILE   (a make-csv file)

#include <sys/resource.h>

#include <cstdio>

#include <QtCore/QElapsedTimer>
#include <QtGui/QGuiApplication>

#include "../tests/common/modeltestaccess.h"
#include "benchmodel.h"
#include "benchutil.h"
#include "tablemodel.h"

namespace {

using Bench::peakRssMb;

double seconds(QElapsedTimer const& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

void load(TableModel& model, char const* path, bool read_only)
{
    Bench::loadStandardCsv(model, QString::fromLocal8Bit(path), read_only);
    // Every hundredth row hidden and one row filter: indexes for the sorts to carry.
    std::vector<int> hidden;
    for (int row = 1; row < model.rowCountRaw(); row += 100)
        hidden.push_back(row);
    access(model).hidden_rows() = std::move(hidden);
    FilterData filter;
    filter.range = Range(model.rowCountRaw() / 2, RangeType::ROW, RangeIndexType::RAW);
    filter.filter_string = QStringLiteral("x");
    filter.convertFilterStrToRegexList();
    model.setFilterListDontApply({filter});
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: model_sort FILE\n");
        return 2;
    }
    double sort_number_s = 0;
    double sort_text_s = 0;
    double unsort_s = 0;
    double readonly_sort_s = 0;
    double readonly_unsort_s = 0;
    int rows = 0;
    {
        TableModel model(false);
        load(model, argv[1], false);
        rows = model.rowCountRaw();
        QElapsedTimer timer;
        timer.start();
        model.sortRows(SortData {SortType::ASCENDING, Axis::VERTICAL, 5}, true);
        sort_number_s = seconds(timer);

        std::vector<int> order;
        timer.start();
        model.getSortIndexes(order, SortData {SortType::ASCENDING, Axis::VERTICAL, 2}, access(model).numHeaderRows(),
                             false);
        model.sortRows(order, SortType::ASCENDING, 2, false);
        sort_text_s = seconds(timer);
        timer.start();
        model.unsortRows(order);
        unsort_s = seconds(timer);
    }
    {
        TableModel model(false);
        load(model, argv[1], true);
        std::vector<int> order;
        QElapsedTimer timer;
        timer.start();
        model.getSortIndexes(order, SortData {SortType::ASCENDING, Axis::VERTICAL, 5}, access(model).numHeaderRows(),
                             false);
        model.sortRows(order, SortType::ASCENDING, 5, false);
        readonly_sort_s = seconds(timer);
        timer.start();
        model.unsortRows(order);
        readonly_unsort_s = seconds(timer);
    }
    std::printf("rows=%d sort_number_s=%.3f sort_text_s=%.3f unsort_s=%.3f readonly_sort_s=%.3f "
                "readonly_unsort_s=%.3f peak_rss_mb=%.0f\n",
                rows, sort_number_s, sort_text_s, unsort_s, readonly_sort_s, readonly_unsort_s, peakRssMb());
    return 0;
}
