// Times the column lookup of a large file into a copy of itself: the file is
// loaded twice (a table view and a source model), and the key column "id"
// (column 1) looks up the values of "email" (column 4). First the values
// overwrite the email column, then the step is undone and the lookup runs
// again into a new inserted column, the undo stack emptied in between so
// that each lookup is measured alone. Prints one line:
//   rows=… overwrite_s=… overwrite_undo_s=… overwrite_peak_rss_mb=…
//   insert_s=… insert_undo_s=… loaded_mb=… peak_rss_mb=…
//   overwrite_hold_s=… overwrite_undo_hold_s=… overwrite_redo_hold_s=…
//   insert_hold_s=… insert_undo_hold_s=… insert_redo_hold_s=…
//   end_insert_hold_s=… end_insert_undo_hold_s=… end_insert_redo_hold_s=…
//   past_hold_s=… past_undo_hold_s=… past_redo_hold_s=…
//   hidden_insert_hold_s=… hidden_insert_undo_hold_s=… hidden_insert_redo_hold_s=…
//   turned_hold_s=… turned_undo_hold_s=… turned_redo_hold_s=…
//   turned_insert_hold_s=… turned_insert_undo_hold_s=… turned_insert_redo_hold_s=…
//   past_s=… hidden_insert_s=… turned_s=… turned_insert_s=…
//   gap_insert_hold_s=… gap_insert_undo_hold_s=… gap_insert_redo_hold_s=… gap_insert_s=…
// overwrite_s and insert_s: one call of TableView::columnLookup, which
// builds and pushes its undo step; loaded_mb: the resident size with both
// tables loaded, before the first lookup; overwrite_peak_rss_mb and
// peak_rss_mb: the largest resident size after the overwrite and over the
// whole run, both tables included. The holds: the longest time the event
// loop went without turning during the overwrite (the values are read beside
// the window, the write of its step is the hold), its undo and a redo, and
// the same of the lookup into a new column. The end_insert holds: the same
// of a lookup into a new column after the table's last; past: of values
// written into the empty column after the table (each undone before the
// next, the undo stack emptied); gap_insert: of a lookup into a new column
// two places after the table's last, the empty columns between shown;
// hidden_insert: of a lookup into a new column
// before the email column while the notes column is hidden; turned: of the
// lookup over the email column and into a new column before it on a table
// turned so that it shows the file as it is (the file's turned copy,
// written to a temporary folder, loaded and turned back). past_s,
// hidden_insert_s, turned_s, turned_insert_s and gap_insert_s: the time of
// those lookups
// (their undo and redo not counted).
// usage: column_lookup FILE (a file written by make-csv)

#include <cstdio>

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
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

constexpr int key_column = 0;
constexpr int email_column = 3;
constexpr int notes_column = 8;

// Writes the model's table turned: a line per column, a field per row, each
// field quoted.
bool writeTurned(TableModel const& model, QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    std::vector<int> rows(std::size_t(model.rowCountModel()));
    for (int row = 0; row < model.rowCountModel(); ++row)
        rows[std::size_t(row)] = row;
    for (int col = 0; col < model.columnCountModel(); ++col) {
        std::vector<QString> const texts = model.tableData.getModelColumnTexts(col, rows);
        QByteArray line;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (i > 0)
                line += ',';
            line += '"' + QString(texts[i]).replace(QLatin1Char('"'), QStringLiteral("\"\"")).toUtf8() + '"';
        }
        line += '\n';
        if (file.write(line) != line.size())
            return false;
    }
    return true;
}

struct Holds {
    double seconds = 0;
    double push = 0;
    double undo = 0;
    double redo = 0;
};

// The lookup into column col of the view's table, its undo and its redo;
// undone afterwards, the undo stack emptied.
Holds holdsOf(TableView& view, TableModel* source, int col, bool insert)
{
    Bench::HoldWatch watch;
    Holds holds;
    QElapsedTimer timer;
    timer.start();
    watch.start();
    view.columnLookup(source, key_column, {email_column}, key_column, col, insert, QString());
    holds.push = watch.stop();
    holds.seconds = Bench::secondsSince(timer);
    watch.start();
    view.undo();
    holds.undo = watch.stop();
    watch.start();
    view.redo();
    holds.redo = watch.stop();
    view.undo();
    view.getUndoStack()->clear();
    return holds;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: column_lookup FILE\n");
        return 2;
    }
    QString const path = QString::fromLocal8Bit(argv[1]);

    TableView view;
    view.resize(1280, 800);
    view.setModel(new TableModel(true));
    view.setItemDelegate(new TableDelegate);
    view.show();
    QCoreApplication::processEvents();
    if (!Bench::loadIntoView(view, path)) {
        std::fprintf(stderr, "the file did not load\n");
        return 1;
    }
    TableModel source(false);
    Bench::loadStandardCsv(source, path);
    if (source.columnCountModel() <= email_column) {
        std::fprintf(stderr, "the file has no column %d\n", email_column + 1);
        return 1;
    }
    QCoreApplication::processEvents();
    double const loaded_mb = Bench::currentRssMb();

    QUndoStack& stack = *view.getUndoStack();
    QElapsedTimer timer;
    double overwrite_hold_s = 0;
    timer.start();
    {
        Bench::HoldWatch push_watch;
        push_watch.start();
        view.columnLookup(&source, key_column, {email_column}, key_column, email_column, false, QString());
        overwrite_hold_s = push_watch.stop();
    }
    double const overwrite_s = Bench::secondsSince(timer);
    if (stack.count() != 1) {
        std::fprintf(stderr, "the overwrite pushed %d steps\n", stack.count());
        return 1;
    }
    Bench::HoldWatch watch;
    timer.restart();
    watch.start();
    view.undo();
    double const overwrite_undo_s = Bench::secondsSince(timer);
    double const overwrite_undo_hold_s = watch.stop();
    watch.start();
    view.redo();
    double const overwrite_redo_hold_s = watch.stop();
    view.undo();
    double const overwrite_peak_mb = Bench::peakRssMb();
    stack.clear();

    timer.restart();
    watch.start();
    view.columnLookup(&source, key_column, {email_column}, key_column, email_column, true, QString());
    double const insert_hold_s = watch.stop();
    double const insert_s = Bench::secondsSince(timer);
    int const columns = view.getModel()->columnCountRaw();
    timer.restart();
    watch.start();
    view.undo();
    double const insert_undo_hold_s = watch.stop();
    double const insert_undo_s = Bench::secondsSince(timer);
    watch.start();
    view.redo();
    double const insert_redo_hold_s = watch.stop();
    if (columns != source.columnCountRaw() + 1) {
        std::fprintf(stderr, "the insert made %d columns of %d\n", columns, source.columnCountRaw());
        return 1;
    }
    view.undo();
    stack.clear();

    // The lookup, its undo and its redo into columns at and after the
    // table's end.
    Holds const end_insert = holdsOf(view, &source, view.getModel()->columnCountModel(), true);
    Holds const past = holdsOf(view, &source, view.getModel()->columnCountModel(), false);
    // A new column two places after the table's end: the empty columns
    // between are shown too.
    Holds const gap_insert = holdsOf(view, &source, view.getModel()->columnCountModel() + 2, true);

    // A column hidden: the new column goes in among concealed ones.
    {
        Range notes(notes_column, RangeType::COLUMN, RangeIndexType::MODEL);
        notes.has_main_cell = true;
        notes.main_cell_index = 0;
        RangeVector selection {notes};
        view.getModel()->setSelection(selection, true);
        view.hideSelectedColumns();
        view.clearUndoStack();
    }
    if (view.getModel()->columnCountModel() != source.columnCountModel() - 1) {
        std::fprintf(stderr, "the notes column was not hidden\n");
        return 1;
    }
    Holds const hidden_insert = holdsOf(view, &source, email_column, true);

    // The file's turned copy, turned back: the same table, each of its
    // columns a stored row.
    Holds turned_overwrite;
    Holds turned_insert;
    {
        QTemporaryDir dir;
        QString const turned_path = dir.filePath(QStringLiteral("turned.csv"));
        if (!dir.isValid() || !writeTurned(source, turned_path)) {
            std::fprintf(stderr, "the turned copy was not written\n");
            return 1;
        }
        TableView turned;
        turned.resize(1280, 800);
        turned.setModel(new TableModel(true));
        turned.setItemDelegate(new TableDelegate);
        turned.show();
        QCoreApplication::processEvents();
        if (!Bench::loadIntoView(turned, turned_path)) {
            std::fprintf(stderr, "the turned copy did not load\n");
            return 1;
        }
        turned.transposeTable();
        turned.clearUndoStack();
        if (turned.getModel()->rowCountModel() != source.rowCountModel()) {
            std::fprintf(stderr, "the turned table shows %d rows\n", turned.getModel()->rowCountModel());
            return 1;
        }
        turned_overwrite = holdsOf(turned, &source, email_column, false);
        turned_insert = holdsOf(turned, &source, email_column, true);
    }

    std::printf("rows=%d overwrite_s=%.3f overwrite_undo_s=%.3f overwrite_peak_rss_mb=%.1f insert_s=%.3f "
                "insert_undo_s=%.3f loaded_mb=%.1f peak_rss_mb=%.1f overwrite_hold_s=%.3f "
                "overwrite_undo_hold_s=%.3f overwrite_redo_hold_s=%.3f insert_hold_s=%.3f insert_undo_hold_s=%.3f "
                "insert_redo_hold_s=%.3f end_insert_hold_s=%.3f end_insert_undo_hold_s=%.3f "
                "end_insert_redo_hold_s=%.3f past_hold_s=%.3f past_undo_hold_s=%.3f past_redo_hold_s=%.3f "
                "hidden_insert_hold_s=%.3f hidden_insert_undo_hold_s=%.3f hidden_insert_redo_hold_s=%.3f "
                "turned_hold_s=%.3f turned_undo_hold_s=%.3f turned_redo_hold_s=%.3f turned_insert_hold_s=%.3f "
                "turned_insert_undo_hold_s=%.3f turned_insert_redo_hold_s=%.3f past_s=%.3f hidden_insert_s=%.3f "
                "turned_s=%.3f turned_insert_s=%.3f gap_insert_hold_s=%.3f gap_insert_undo_hold_s=%.3f "
                "gap_insert_redo_hold_s=%.3f gap_insert_s=%.3f\n",
                source.rowCountModel(), overwrite_s, overwrite_undo_s, overwrite_peak_mb, insert_s, insert_undo_s,
                loaded_mb, Bench::peakRssMb(), overwrite_hold_s, overwrite_undo_hold_s, overwrite_redo_hold_s,
                insert_hold_s, insert_undo_hold_s, insert_redo_hold_s, end_insert.push, end_insert.undo,
                end_insert.redo, past.push, past.undo, past.redo, hidden_insert.push, hidden_insert.undo,
                hidden_insert.redo, turned_overwrite.push, turned_overwrite.undo, turned_overwrite.redo,
                turned_insert.push, turned_insert.undo, turned_insert.redo, past.seconds, hidden_insert.seconds,
                turned_overwrite.seconds, turned_insert.seconds, gap_insert.push, gap_insert.undo, gap_insert.redo,
                gap_insert.seconds);
    return 0;
}
