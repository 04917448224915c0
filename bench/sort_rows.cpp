// Loads a delimited file into an editable table and sorts its rows the way
// the program does: the order computed on the table's sort worker thread
// (prepared keys, stable sort), then applied there, while this thread waits
// in an event loop. Then finds every cell holding a text. Prints one line:
//   rows=… load_s=… sort_s=… sort_text_s=… apply_s=… unsort_s=… find_s=… find_matches=… peak_rss_mb=…
// sort_s sorts by a numeric column, sort_text_s by a text column (order only);
// apply_s applies the numeric order, unsort_s restores the file order.
// usage: sort_rows FILE [--col N] [--text-col N] [--find TEXT]
// (defaults for the make-csv file: amount, name, "gamma")

#include <sys/resource.h>

#include <cstdio>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include "tabledata.h"

namespace {

double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

double seconds(QElapsedTimer const& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: sort_rows FILE [--col N] [--text-col N] [--find TEXT]\n");
        return 2;
    }
    QString const path = args.takeFirst();
    int numericCol = 5;
    int textCol = 2;
    QString findText = QStringLiteral("gamma");
    for (int i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--col")
            numericCol = args[i + 1].toInt();
        else if (args[i] == "--text-col")
            textCol = args[i + 1].toInt();
        else if (args[i] == "--find")
            findText = args[i + 1];
    }

    TableData table;
    QElapsedTimer timer;
    timer.start();
    table.loadCSV(path, false, TableData::DataContainerType::EDITABLE, ",", ",", EncodingType::UTF_8,
                  ParsingStandard::RFC_4180);
    double const loadSeconds = seconds(timer);
    int const rows = table.numRawRows(true);
    if (!table.isLoadComplete() || rows == 0) {
        std::fprintf(stderr, "could not load %s\n", qPrintable(path));
        return 1;
    }

    std::vector<int> order;
    timer.restart();
    table.getSortIndexes(order, numericCol, Axis::VERTICAL, SortType::ASCENDING, 1, true);
    double const sortSeconds = seconds(timer);

    std::vector<int> textOrder;
    timer.restart();
    table.getSortIndexes(textOrder, textCol, Axis::VERTICAL, SortType::ASCENDING, 1, true);
    double const sortTextSeconds = seconds(timer);

    timer.restart();
    table.sortRows(order, true, true);
    double const applySeconds = seconds(timer);
    timer.restart();
    table.unsortRows(order, true, true);
    double const unsortSeconds = seconds(timer);

    FindReplaceQuery query;
    query.mode = FindReplaceQuery::FIND_QUERY;
    query.find_text = findText;
    timer.restart();
    std::size_t const matches = table.findAll(query).size();
    double const findSeconds = seconds(timer);

    if (int(order.size()) != rows || int(textOrder.size()) != rows) {
        std::fprintf(stderr, "incomplete order\n");
        return 1;
    }
    std::printf("rows=%d load_s=%.3f sort_s=%.3f sort_text_s=%.3f apply_s=%.3f unsort_s=%.3f find_s=%.3f "
                "find_matches=%zu peak_rss_mb=%.1f\n",
                rows, loadSeconds, sortSeconds, sortTextSeconds, applySeconds, unsortSeconds, findSeconds, matches,
                peakRssMb());
    return 0;
}
