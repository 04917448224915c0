// The cost of painting a large selection: loads FILE into a table model,
// selects a 1,000 x 1,000 block as a mouse drag leaves it (one cell range per
// cell), paints one screen of 1,000 cells through data() with the background
// role, then selects one whole column and computes the selection size.
// Prints one line of figures:
//   load_s=… select_block_s=… paint_ms=… repaint_ms=… select_column_ms=… column_size_ms=… peak_rss_mb=…
// usage: model_display FILE

#include <sys/resource.h>

#include <cstdio>

#include <QtCore/QElapsedTimer>
#include <QtGui/QColor>
#include <QtGui/QGuiApplication>

#include "tablemodel.h"

namespace {

double peakRssMb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

double elapsedMs(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

// One screen: 40 rows of 25 columns starting at (top, left).
double paintScreen(const TableModel& model, int top, int left, int& selected)
{
    QElapsedTimer timer;
    timer.start();
    for (int row = top; row < top + 40; ++row) {
        for (int col = left; col < left + 25; ++col) {
            const QVariant colour = model.data(model.index(row, col), Qt::BackgroundRole);
            selected += colour.value<QColor>() == model.theme.selectedCellColor ? 1 : 0;
        }
    }
    return elapsedMs(timer);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: model_display FILE\n");
        return 2;
    }

    TableModel model(false);
    model.theme.convertStringToTheme(QStringLiteral("Dark"));
    QElapsedTimer timer;
    timer.start();
    model.tableData.loadCSV(QString::fromLocal8Bit(argv[1]), false, TableData::DataContainerType::EDITABLE,
        QStringLiteral(","), QStringLiteral(","), EncodingType::UTF_8, ParsingStandard::RFC_4180);
    model.enforceTableSize();
    const double load_s = double(timer.nsecsElapsed()) / 1e9;
    if (model.rowCountModel() < 1000) {
        std::fprintf(stderr, "model_display: the file must have at least 1,000 rows\n");
        return 1;
    }

    RangeVector drag;
    drag.reserve(1000 * 1000);
    for (int row = 0; row < 1000; ++row) {
        for (int col = 0; col < 1000; ++col)
            drag.emplace_back(row, col, RangeIndexType::MODEL);
    }
    Range main(0, 0, RangeIndexType::MODEL);
    timer.start();
    model.setSelection(main, drag);
    const double select_block_s = double(timer.nsecsElapsed()) / 1e9;

    int selected = 0;
    const double paint_ms = paintScreen(model, 480, 480, selected);
    const double repaint_ms = paintScreen(model, 480, 480, selected);
    if (selected != 2000) {
        std::fprintf(stderr, "model_display: %d of 2,000 painted cells showed as selected\n", selected);
        return 1;
    }

    Range column(5, RangeType::COLUMN, RangeIndexType::MODEL);
    column.main_cell_index = 0;
    timer.start();
    model.setSelection(column);
    const double select_column_ms = elapsedMs(timer);
    timer.start();
    const RangeSize size = model.getSelectionSize();
    const double column_size_ms = elapsedMs(timer);
    if (size.num_cols != 1) {
        std::fprintf(stderr, "model_display: a whole column reported as %d columns\n", size.num_cols);
        return 1;
    }

    std::printf("load_s=%.3f select_block_s=%.3f paint_ms=%.3f repaint_ms=%.3f select_column_ms=%.3f "
                "column_size_ms=%.3f peak_rss_mb=%.1f\n",
        load_s, select_block_s, paint_ms, repaint_ms, select_column_ms, column_size_ms, peakRssMb());
    return 0;
}
