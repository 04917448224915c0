// Loads a delimited file into a table model, copies one whole column (or,
// with COLUMN "all", the whole table) to clipboard data and parses it back
// into cells, printing one line of figures:
//   load_s=… copy_s=… copy_cpu_s=… parse_s=… parse_cpu_s=… cells=… csv_mb=…
//   text_mb=… parse_heap_mb=… load_rss_mb=… copy_rss_mb=… handover_rss_mb=…
//   copy_growth_mb=… estimate_mb=… estimate_s=… peak_rss_mb=…
// The rss figures are the peak after the load, after the copy, after the
// text was made into UTF-8 bytes as the clipboard does when it hands it to
// another program, and at the end: what the copy adds is copy_rss_mb -
// load_rss_mb. copy_growth_mb is how far the resident size rose above where
// it stood after the load, through the copy and the hand-over: the copy's
// own estimate, estimate_mb (TableModel::copyBytes, taking estimate_s), must
// cover it.
// copy: convertCellDataToMime on a column selection (comma and plain texts;
// no HTML at this size). parse: convertMimeToCellData on the result, into
// the compact cells a paste reads. parse_heap_mb is what the cells hold
// (the growth of the heap's allocated bytes); text_mb is the size of the
// plain text copied and csv_mb of the comma text the parse reads. The
// _cpu_ figures are the process's processor time, which a busy machine does
// not inflate.
// view: the same selection copied through a table view, as Ctrl+C copies it
// (its texts built beside the window when they are many): view_copy_s is its
// wall time, from the key to the clipboard holding the texts, and
// view_copy_hold_s the longest time the window's event loop went without a
// turn meanwhile; same_text is 1 when the clipboard's text is the model
// copy's byte for byte.
// usage: bench_clipboard_copy FILE [COLUMN|all]

#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <ctime>
#include <memory>

#include <QtCore/QCryptographicHash>
#include <QtCore/QElapsedTimer>
#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtWidgets/QApplication>

#include "benchutil.h"
#include "benchview.h"
#include "pastedcells.h"
#include "tabledelegate.h"
#include "tablemodel.h"
#include "tableview.h"

namespace {

using Bench::peakRssMb;

double secondsSince(QElapsedTimer const& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

double cpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The bytes the heap has handed out and not had back, in every arena.
double heldMb()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// The copied cells: the whole table as Select All selects it, or a column.
void selectCopied(TableModel& model, bool whole_table, int column)
{
    if (whole_table) {
        Range main_cell = model.mainCell;
        RangeVector ranges {Range(RangeType::TABLE, RangeIndexType::MODEL)};
        model.setSelection(main_cell, ranges);
    } else {
        Range whole(column, RangeType::COLUMN, RangeIndexType::MODEL);
        whole.has_main_cell = true;
        whole.main_cell_index = 0;
        model.setSelection(whole);
    }
}

QByteArray digest(QByteArray const& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_clipboard_copy FILE [COLUMN|all]\n");
        return 2;
    }
    bool const whole_table = argc > 2 && QByteArray(argv[2]) == "all";
    int const column = argc > 2 && !whole_table ? QByteArray(argv[2]).toInt() : 2;

    TableModel model(true);
    QElapsedTimer timer;
    timer.start();
    model.tableData.loadCSV(QString::fromLocal8Bit(argv[1]), false, TableData::DataContainerType::EDITABLE,
                            QStringLiteral(","), QStringLiteral(","), EncodingType::UTF_8, ParsingStandard::RFC_4180);
    model.enforceTableSize();
    double const load_s = secondsSince(timer);
    if (model.rowCountModel() < 2 || column >= model.columnCountModel()) {
        std::fprintf(stderr, "the file has no column %d\n", column);
        return 1;
    }

    double const load_rss_mb = peakRssMb();

    selectCopied(model, whole_table, column);

    timer.restart();
    double const estimate_mb = double(model.copyBytes(false)) / (1024.0 * 1024.0);
    double const estimate_s = secondsSince(timer);

    double const before_copy_mb = Bench::currentRssMb();
    Bench::resetPeakRss();
    timer.restart();
    double cpu = cpuSeconds();
    std::unique_ptr<QMimeData> mime(model.convertCellDataToMime(false));
    double const copy_s = secondsSince(timer);
    double const copy_cpu_s = cpuSeconds() - cpu;
    double const copy_rss_mb = peakRssMb();
    double const csv_mb = double(mime->data(QStringLiteral("text/csv")).size()) / (1024.0 * 1024.0);
    double const text_mb = double(mime->text().toUtf8().size()) / (1024.0 * 1024.0);
    double const handover_rss_mb = peakRssMb();
    double const copy_growth_mb = Bench::peakRssSinceResetMb() - before_copy_mb;
    if (mime->hasHtml()) {
        std::fprintf(stderr, "a copy of this size should carry no HTML\n");
        return 1;
    }

    double const held_before_parse_mb = heldMb();
    timer.restart();
    cpu = cpuSeconds();
    PastedCells cells;
    TableModel::convertMimeToCellData(mime.get(), cells);
    double const parse_s = secondsSince(timer);
    double const parse_cpu_s = cpuSeconds() - cpu;
    double const parse_heap_mb = heldMb() - held_before_parse_mb;
    if (!whole_table && (cells.size() != model.rowCountModel() || cells.runs().size() != 1)) {
        std::fprintf(stderr, "parsed %lld cells from a column of %d rows\n", qint64(cells.size()),
                     model.rowCountModel());
        return 1;
    }

    qint64 const cell_count = qint64(cells.size());
    double const peak_rss_mb = peakRssMb();
    QByteArray const model_digest = digest(mime->text().toUtf8());
    mime.reset();
    cells = PastedCells();
    model.tableData.clear();

    // The same copy through a view, with the window's event loop watched.
    TableView view;
    view.resize(1280, 800);
    view.setModel(new TableModel(true));
    view.setItemDelegate(new TableDelegate);
    view.setNumberOfHeaderRows(0, false);
    view.show();
    if (!Bench::loadIntoView(view, QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "the view did not load the file\n");
        return 1;
    }
    selectCopied(*view.getModel(), whole_table, column);
    Bench::HoldWatch hold;
    hold.start();
    timer.restart();
    view.copyCells(false);
    double const view_copy_s = secondsSince(timer);
    double const view_copy_hold_s = hold.stop();
    QMimeData const* copied = QGuiApplication::clipboard()->mimeData();
    bool const same_text = copied && digest(copied->text().toUtf8()) == model_digest;

    std::printf("load_s=%.3f copy_s=%.3f copy_cpu_s=%.3f parse_s=%.3f parse_cpu_s=%.3f cells=%lld csv_mb=%.1f "
                "text_mb=%.1f parse_heap_mb=%.1f "
                "load_rss_mb=%.0f copy_rss_mb=%.0f handover_rss_mb=%.0f copy_growth_mb=%.0f estimate_mb=%.0f "
                "estimate_s=%.3f "
                "peak_rss_mb=%.0f view_copy_s=%.3f view_copy_hold_s=%.3f same_text=%d\n",
                load_s, copy_s, copy_cpu_s, parse_s, parse_cpu_s, cell_count, csv_mb, text_mb, parse_heap_mb,
                load_rss_mb, copy_rss_mb, handover_rss_mb, copy_growth_mb, estimate_mb, estimate_s, peak_rss_mb,
                view_copy_s, view_copy_hold_s, int(same_text));
    return same_text ? 0 : 1;
}
