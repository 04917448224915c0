// Loads a delimited file into a TableData, conceals every third row, reads
// one column of the shown rows through the model mapping, then removes every
// shown row (scattered among the concealed ones) in one edit, and prints
//   load_s=… read_cells=… read_ms=… remove_s=… rows_left=… peak_rss_mb=…
// usage: tabledata_edits FILE

#include <sys/resource.h>

#include <cstdio>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include "benchutil.h"
#include "tabledata.h"

namespace {

using Bench::peakRssMb;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList const args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: tabledata_edits FILE\n");
        return 2;
    }
    TableData table;
    QElapsedTimer timer;
    timer.start();
    table.loadCSV(args.at(1), false, TableData::DataContainerType::EDITABLE, QStringLiteral(","), QStringLiteral(","),
                  EncodingType::UTF_8, ParsingStandard::RFC_4180);
    double const loadS = timer.nsecsElapsed() / 1e9;
    if (!table.isLoadComplete()) {
        std::fprintf(stderr, "could not load %s\n", qPrintable(args.at(1)));
        return 1;
    }

    int const rows = table.numRawRows(true);
    std::vector<int> concealed;
    for (int r = 2; r < rows; r += 3)
        concealed.push_back(r);
    table.concealRawRows(concealed, true);

    int const shown = table.numModelRows(true);
    timer.restart();
    qsizetype chars = 0;
    for (int m = 0; m < shown; ++m)
        chars += table.getValueModel(m, 1).toString().size();
    double const readMs = timer.nsecsElapsed() / 1e6;

    timer.restart();
    table.removeRowsModel(0, shown, true);
    double const removeS = timer.nsecsElapsed() / 1e9;

    std::printf("load_s=%.3f read_cells=%d read_ms=%.1f remove_s=%.3f rows_left=%d chars=%lld peak_rss_mb=%.0f\n",
                loadS, shown, readMs, removeS, table.numRawRows(true), static_cast<long long>(chars), peakRssMb());
    return table.numRawRows(true) == int(concealed.size()) ? 0 : 1;
}
