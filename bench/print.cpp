// Prints a large delimited file from a table view (offscreen) into a PDF
// file and prints one line of figures:
//   rows=… plan_s=… plan_cpu_s=… print_s=… pages=… pdf_mb=… peak_rss_mb=…
//   rss_growth_first_mb=… rss_growth_all_mb=…
// plan_s: a print whose page range lies beyond the plan, so that only the
// layout and the page plan of the whole table run; plan_cpu_s is the CPU
// time of that step. print_s: pages 1 to N
// (1,000 unless given) printed into the PDF file, the file closed.
// rss_growth_first_mb and rss_growth_all_mb: resident growth after the
// first tenth of the pages and after all of them; the memory of a print
// should not grow with its pages. print_hold_s: the longest time the
// GUI thread's event loop went without turning while those pages were
// printed (a long print is painted beside the window).
// dialog_rows, dialog_open_s, open_paints, option_change_s, change_paints:
// the print dialog on the first 4,000 rows of the file (the size past
// which the main window asks before it opens the dialog; DIALOG_ROWS 0: the
// whole file): the time from creating it to its shown preview, then the time
// one table option takes to paint the preview again, with the preview
// repaints each caused. The holds, each the longest time the event loop went
// without turning: open_hold_s while the dialog opened and showed its
// preview; change_hold_s while that option was applied; last_page_hold_s
// while the preview went to its last page and showed it; close_hold_s while
// the window's thread deleted the dialog with its preview; with "export",
// export_s and export_hold_s: a second dialog opened and its pages exported
// to a PDF file, until the dialog is gone (export_pages: the pages of that
// file).
// usage: print FILE [PAGES [DIALOG_ROWS [export]]]   (a make-csv file;
// DIALOG_ROWS defaults to 4,000)

#include <climits>
#include <cstdio>
#include <ctime>

#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPageRanges>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "../tests/common/modeltestaccess.h"
#include "../tests/print/printtestutil.h"
#include "benchmodel.h"
#include "benchutil.h"
#include "holdwatch.h"
#include "msgbox.h"
#include "pagepreview.h"
#include "printdialog.h"
#include "printpreviewwidget.h"
#include "tablemodel.h"
#include "tableprinter.h"
#include "tableview.h"

namespace {

// CPU time of this thread: on a shared machine the wall time of a short step
// depends on the other programs running.
double threadCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The options the print dialog starts with.
void setDefaultOptions(TablePrinter& printer, TableModel const& model)
{
    printer.show_title = true;
    printer.show_page_numbers = true;
    printer.show_row_headers = model.numVisibleHeaderRows > 0;
    printer.show_column_headers = access(model).numHeaderCols() > 0;
    printer.show_row_gridlines = true;
    printer.show_column_gridlines = true;
    printer.row_wise = true;
}

void setRange(TablePrinter& printer, int from, int to)
{
    QPageRanges ranges;
    ranges.addRange(from, to);
    printer.setPrintRange(QPrinter::PageRange);
    printer.setPageRanges(ranges);
}

// The first `records` records of a file into another, a quoted field's line
// breaks kept inside its record; false when the source cannot be read or the
// copy written.
bool copyFirstRecords(QString const& from, QString const& to, int records)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    bool in_quotes = false;
    int copied = 0;
    while (copied < records && !in.atEnd()) {
        const QByteArray line = in.readLine();
        if (line.count('"') % 2 == 1)
            in_quotes = !in_quotes;
        out.write(line);
        if (!in_quotes)
            ++copied;
    }
    return true;
}

struct DialogFigures {
    int rows = 0;
    double open_s = 0;
    double open_hold_s = 0;
    double close_hold_s = 0;
    int open_paints = 0;
    double change_s = 0;
    int change_paints = 0;
    double change_hold_s = 0;
    double last_page_hold_s = 0;
    double export_s = -1;
    double export_hold_s = -1;
    int export_pages = 0;
};

// Lets the event loop turn until the condition holds.
template <typename Condition> void turnUntil(Condition done)
{
    QDeadlineTimer const deadline(std::chrono::minutes(10));
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

// Opens the print dialog the way the main window does and changes one
// option. The dialog paints its first preview inside its constructor, before
// a counter can be connected; every later repaint is counted.
DialogFigures measureDialog(QString const& path, QString const& pdf, bool exporting)
{
    DialogFigures figures;
    auto* model = new TableModel(true);
    Bench::loadStandardCsv(*model, path);
    TableView view;
    view.resize(1280, 800);
    view.show();
    view.setModel(model);
    view.enforceTableSize();
    QCoreApplication::processEvents();
    figures.rows = model->rowCountModel();

    QElapsedTimer timer;
    Bench::HoldWatch hold;
    hold.start();
    timer.start();
    auto* dialog = new PrintDialog(&view, true, PrintSettings());
    auto* preview = dialog->findChild<PagePreview*>();
    int paints = 0;
    QObject::connect(preview, &PagePreview::paintRequested, [&paints] { ++paints; });
    dialog->resize(1000, 800);
    dialog->show();
    QCoreApplication::processEvents();
    figures.open_s = Bench::secondsSince(timer);
    figures.open_hold_s = hold.stop();
    // One paint ran inside the constructor, before the counter existed.
    figures.open_paints = 1 + paints;

    QCheckBox* option = nullptr;
    for (QCheckBox* box : dialog->findChildren<QCheckBox*>()) {
        if (box->text() == QStringLiteral("Vertically"))
            option = box;
    }
    if (option) {
        paints = 0;
        hold.start();
        timer.restart();
        option->setChecked(!option->isChecked());
        QCoreApplication::processEvents();
        figures.change_s = Bench::secondsSince(timer);
        figures.change_hold_s = hold.stop();
        figures.change_paints = paints;
    }
    // The navigation row's buttons: first, previous, next, last.
    QList<QPushButton*> const buttons =
        dialog->findChild<PrintPreviewWidget*>()->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly);
    if (buttons.size() == 4) {
        hold.start();
        buttons[3]->click();
        dialog->repaint();
        QCoreApplication::processEvents();
        figures.last_page_hold_s = hold.stop();
    }
    hold.start();
    delete dialog;
    QCoreApplication::processEvents();
    figures.close_hold_s = hold.stop();

    if (exporting) {
        dialog = new PrintDialog(&view, true, PrintSettings());
        dialog->resize(1000, 800);
        dialog->show();
        QCoreApplication::processEvents();
        for (QLineEdit* box : dialog->findChildren<QLineEdit*>()) {
            if (box->text().endsWith(QStringLiteral(".pdf")))
                box->setText(pdf);
        }
        QPushButton* print = nullptr;
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("Export"))
                print = button;
        }
        // The box that tells the file was written is closed.
        MsgBox::setAnswerer(
            [](MsgBox& box) -> QAbstractButton* { return box.buttonWithText(QStringLiteral("Cancel")); });
        QPointer<PrintDialog> alive(dialog);
        hold.start();
        timer.restart();
        if (print)
            print->click();
        turnUntil([&] { return alive.isNull(); });
        figures.export_s = Bench::secondsSince(timer);
        figures.export_hold_s = hold.stop();
        MsgBox::setAnswerer({});
        QFile file(pdf);
        if (file.open(QIODevice::ReadOnly)) {
            // Each page of the file is one "/Type /Page" object.
            QByteArray const all = file.readAll();
            figures.export_pages = int(all.count("/Type /Page") - all.count("/Type /Pages"));
        }
    }
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: print FILE [PAGES]\n");
        return 2;
    }
    int const pages = argc > 2 ? std::atoi(argv[2]) : 1000;
    if (pages < 10) {
        std::fprintf(stderr, "print at least 10 pages\n");
        return 2;
    }

    auto* model = new TableModel(true);
    Bench::loadStandardCsv(*model, QString::fromLocal8Bit(argv[1]));
    TableView view;
    view.resize(1280, 800);
    view.show();
    view.setModel(model);
    view.enforceTableSize();
    QCoreApplication::processEvents();

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("print.pdf"));
    TablePrinter printer(&view, QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageMargins(QMarginsF(0.5, 0.5, 0.5, 0.5), QPageLayout::Inch);
    setDefaultOptions(printer, *model);

    // The plan alone: a range that no plan reaches draws nothing.
    printer.setOutputFileName(dir.filePath(QStringLiteral("plan.pdf")));
    setRange(printer, INT_MAX - 1, INT_MAX);
    QElapsedTimer timer;
    double plan_s = 0;
    double plan_cpu_s = 0;
    {
        QPainter painter(&printer);
        double const cpu_start = threadCpuSeconds();
        timer.start();
        printer.printTable(painter);
        plan_s = Bench::secondsSince(timer);
        plan_cpu_s = threadCpuSeconds() - cpu_start;
    }

    double const rss_before = Bench::currentRssMb();
    int const first_part = pages / 10;
    printer.setOutputFileName(pdf);
    double rss_first = 0;
    bool ended = false;
    Bench::HoldWatch hold;
    hold.start();
    timer.restart();
    {
        // One print, ended on the thread that painted it.
        TablePrinterTestAccess::setPageHook(printer, [&](PageIndexes const&, PageIndexes const&, int page) {
            if (page == first_part + 1)
                rss_first = Bench::currentRssMb();
        });
        QPainter painter(&printer);
        setRange(printer, 1, pages);
        printer.printTable(painter, &ended);
        TablePrinterTestAccess::setPageHook(printer, {});
    }
    double const print_s = Bench::secondsSince(timer);
    double const print_hold_s = hold.stop();
    if (!ended) {
        std::fprintf(stderr, "the PDF file was not ended well\n");
        return 1;
    }
    double const rss_all = Bench::currentRssMb();

    const QString small = dir.filePath(QStringLiteral("dialog.csv"));
    DialogFigures dialog;
    int const dialog_rows = argc > 3 ? std::atoi(argv[3]) : 4000;
    bool const exporting = argc > 4 && QByteArray(argv[4]) == "export";
    const QString exported = dir.filePath(QStringLiteral("dialog.pdf"));
    if (dialog_rows <= 0)
        dialog = measureDialog(QString::fromLocal8Bit(argv[1]), exported, exporting);
    else if (copyFirstRecords(QString::fromLocal8Bit(argv[1]), small, dialog_rows))
        dialog = measureDialog(small, exported, exporting);

    std::printf("rows=%d plan_s=%.4f plan_cpu_s=%.4f print_s=%.3f pages=%d pdf_mb=%.1f peak_rss_mb=%.1f "
                "rss_growth_first_mb=%.1f rss_growth_all_mb=%.1f print_hold_s=%.3f dialog_rows=%d dialog_open_s=%.3f "
                "open_hold_s=%.3f open_paints=%d option_change_s=%.3f change_paints=%d change_hold_s=%.3f "
                "last_page_hold_s=%.3f close_hold_s=%.3f export_s=%.3f export_hold_s=%.3f export_pages=%d\n",
                model->rowCountModel(), plan_s, plan_cpu_s, print_s, pages,
                double(QFileInfo(pdf).size()) / (1024.0 * 1024.0), Bench::peakRssMb(), rss_first - rss_before,
                rss_all - rss_before, print_hold_s, dialog.rows, dialog.open_s, dialog.open_hold_s, dialog.open_paints,
                dialog.change_s, dialog.change_paints, dialog.change_hold_s, dialog.last_page_hold_s,
                dialog.close_hold_s, dialog.export_s, dialog.export_hold_s, dialog.export_pages);
    return 0;
}
