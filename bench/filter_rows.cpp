// Loads a delimited file into a table model (not timed), then filters its
// rows by one column and prints one line of figures:
//   rows=… filter_text_s=… filter_wildcard_s=… filter_number_s=… shown_text=… shown_number=…
//   contents_col_rows=… contents_col_s=… contents_col_4x_s=… contents_col_ratio=…
//   contents_row_rows=… contents_row_s=… contents_row_4x_s=… contents_row_ratio=… peak_rss_mb=…
// The text condition keeps two cities of column 7, the wildcard condition the
// names of column 2 that start with a letter, the numeric condition the
// amounts of column 5 below 500.
// contents_col: in a view, the whole table of a generated file of N rows of
// nearly distinct texts selected, then filtered by the selected columns'
// contents (one undo step); the same at 4N rows, and the ratio of the two
// times, which stays near 4 when the step grows with the table and nears 16
// when it grows with its square. contents_row: the same filtered by the
// selected rows' contents, at M and 4M rows.
// usage: filter_rows FILE [N [M]]   (a make-csv file; N defaults to 2,500, M to 25,000)
//
// With --hold FILE, the file is loaded into a view, the whole table
// selected, and each filter from contents is pushed, undone and redone,
// printing one line:
//   rows=… contents_row_s=… contents_row_hold_s=… contents_row_undo_hold_s=… contents_row_redo_hold_s=…
//   contents_col_s=… contents_col_hold_s=… contents_col_undo_hold_s=… contents_col_redo_hold_s=…
//   shown_rows=… shown_cols=…
// s: the push's time; hold: the longest time the window's event loop went
// without turning during the push, the undo and the redo; shown: the rows
// and columns shown after the column step's redo.

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QUndoStack>
#include <QtWidgets/QApplication>

#include "benchmodel.h"
#include "benchutil.h"
#include "benchview.h"
#include "holdwatch.h"
#include "tabledelegate.h"
#include "tablemodel.h"
#include "tableview.h"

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

// A file of `rows` rows of four columns whose texts are nearly all
// distinct, some in upper case, some with the filter's operator characters.
bool writeContentsFile(QString const& path, int rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text = "key,name,code,amount\n";
    for (int i = 0; i < rows; ++i) {
        text += "Key-" + QByteArray::number(i) + ",";
        text += (i % 3 == 0 ? "NAME " : "name ") + QByteArray::number(i / 2) + ",";
        text += "c*" + QByteArray::number(i % 997) + "|x,";
        text += QByteArray::number(i * 7 % 100003) + "\n";
    }
    return file.write(text) == text.size();
}

// Seconds to filter the selected columns (rows without by_columns) by
// their contents, the whole table selected, the step pushed once; -1 when
// it was not.
double timeContents(QString const& path, bool by_columns)
{
    TableView view;
    view.setModel(new TableModel(true));
    view.setItemDelegate(new TableDelegate);
    if (!Bench::loadIntoView(view, path))
        return -1;
    TableModel& model = *view.getModel();
    Range all(RangeType::TABLE, RangeIndexType::MODEL);
    all.main_cell_row = 0;
    all.main_cell_col = 0;
    model.setSelection(all);
    QUndoStack const& stack = *view.getUndoStack();
    QElapsedTimer timer;
    timer.start();
    if (by_columns)
        view.filterSelectedColWithContents();
    else
        view.filterSelectedRowWithContents();
    double const seconds = Bench::secondsSince(timer);
    return stack.count() == 1 ? seconds : -1;
}

// The push, undo and redo of a filter from contents over the whole table
// of the view's file: the push's seconds and the three holds.
struct Held {
    double push_s = -1;
    double push_hold_s = -1;
    double undo_hold_s = -1;
    double redo_hold_s = -1;
};

Held holdContents(TableView& view, bool by_columns)
{
    Held held;
    TableModel& model = *view.getModel();
    Range all(RangeType::TABLE, RangeIndexType::MODEL);
    all.main_cell_row = 0;
    all.main_cell_col = 0;
    model.setSelection(all);
    QUndoStack& stack = *view.getUndoStack();
    int const before = stack.index();
    Bench::HoldWatch watch;
    QElapsedTimer timer;
    watch.start();
    timer.start();
    if (by_columns)
        view.filterSelectedColWithContents();
    else
        view.filterSelectedRowWithContents();
    held.push_s = Bench::secondsSince(timer);
    held.push_hold_s = watch.stop();
    if (stack.index() != before + 1)
        return Held();
    watch.start();
    stack.undo();
    held.undo_hold_s = watch.stop();
    watch.start();
    stack.redo();
    held.redo_hold_s = watch.stop();
    return held;
}

int holdMain(QString const& path)
{
    TableView view;
    view.setModel(new TableModel(true));
    view.setItemDelegate(new TableDelegate);
    view.resize(1000, 700);
    view.show();
    QCoreApplication::processEvents();
    if (!Bench::loadIntoView(view, path)) {
        std::fprintf(stderr, "could not load %s\n", qPrintable(path));
        return 1;
    }
    Held const row = holdContents(view, false);
    view.getUndoStack()->undo();
    Held const col = holdContents(view, true);
    if (row.push_s < 0 || col.push_s < 0) {
        std::fprintf(stderr, "filtering by contents did not push one step\n");
        return 1;
    }
    TableModel const& model = *view.getModel();
    std::printf("rows=%d contents_row_s=%.3f contents_row_hold_s=%.3f contents_row_undo_hold_s=%.3f "
                "contents_row_redo_hold_s=%.3f contents_col_s=%.3f contents_col_hold_s=%.3f "
                "contents_col_undo_hold_s=%.3f contents_col_redo_hold_s=%.3f shown_rows=%d shown_cols=%d\n",
                model.rowCountRaw(), row.push_s, row.push_hold_s, row.undo_hold_s, row.redo_hold_s, col.push_s,
                col.push_hold_s, col.undo_hold_s, col.redo_hold_s, model.rowCountModel(), model.columnCountModel());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--hold")
        return holdMain(QString::fromLocal8Bit(argv[2]));
    if (argc < 2) {
        std::fprintf(stderr, "usage: filter_rows FILE [N]\n");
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

    int const contents_rows = argc > 2 ? std::max(QByteArray(argv[2]).toInt(), 1) : 2500;
    int const row_contents_rows = argc > 3 ? std::max(QByteArray(argv[3]).toInt(), 1) : 25000;
    QTemporaryDir dir;
    auto generated = [&](int file_rows) {
        QString const path = dir.filePath(QStringLiteral("contents-%1.csv").arg(file_rows));
        return dir.isValid() && writeContentsFile(path, file_rows) ? path : QString();
    };
    double const col_s = timeContents(generated(contents_rows), true);
    double const col_4x_s = timeContents(generated(4 * contents_rows), true);
    double const row_s = timeContents(generated(row_contents_rows), false);
    double const row_4x_s = timeContents(generated(4 * row_contents_rows), false);
    if (col_s < 0 || col_4x_s < 0 || row_s < 0 || row_4x_s < 0) {
        std::fprintf(stderr, "filtering by contents did not push one step\n");
        return 1;
    }

    std::printf("rows=%d filter_text_s=%.3f filter_wildcard_s=%.3f filter_number_s=%.3f shown_text=%d "
                "shown_number=%d contents_col_rows=%d contents_col_s=%.3f contents_col_4x_s=%.3f "
                "contents_col_ratio=%.1f contents_row_rows=%d contents_row_s=%.3f contents_row_4x_s=%.3f "
                "contents_row_ratio=%.1f peak_rss_mb=%.0f\n",
                rows, text_s, wildcard_s, number_s, shown_text, shown_number, contents_rows, col_s, col_4x_s,
                col_4x_s / std::max(col_s, 1e-6), row_contents_rows, row_s, row_4x_s, row_4x_s / std::max(row_s, 1e-6),
                peakRssMb());
    return 0;
}
