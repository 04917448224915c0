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
// should not grow with its pages.
// usage: print FILE [PAGES]   (a make-csv file)

#include <climits>
#include <cstdio>
#include <ctime>

#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPageRanges>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include "benchmodel.h"
#include "benchutil.h"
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
    printer.show_column_headers = model.numHeaderCols > 0;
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
    timer.restart();
    {
        QPainter painter(&printer);
        setRange(printer, 1, first_part);
        printer.printTable(painter);
        rss_first = Bench::currentRssMb();
        printer.newPage();
        setRange(printer, first_part + 1, pages);
        printer.printTable(painter);
    }
    double const print_s = Bench::secondsSince(timer);
    double const rss_all = Bench::currentRssMb();

    std::printf("rows=%d plan_s=%.4f plan_cpu_s=%.4f print_s=%.3f pages=%d pdf_mb=%.1f peak_rss_mb=%.1f "
                "rss_growth_first_mb=%.1f "
                "rss_growth_all_mb=%.1f\n",
                model->rowCountModel(), plan_s, plan_cpu_s, print_s, pages,
                double(QFileInfo(pdf).size()) / (1024.0 * 1024.0), Bench::peakRssMb(), rss_first - rss_before,
                rss_all - rss_before);
    return 0;
}
