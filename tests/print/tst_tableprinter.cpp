/*
 * Tests the table printer on three levels: the planned row and column bands with their geometry,
 * the pages drawn from that plan, and the finished PDF as outside tools read it. The tests compare
 * the plan directly, print everything through printAll, which logs pages and page breaks in one
 * list, or draw single pages onto a recording device that keeps texts and lines. Sections meant to
 * overflow a page are sized from the planned room, so a plan has to come first, and a second plan
 * or a print has to follow before the new sizes count. The PDFs go into one temporary directory
 * that all tests share.
 */
#include <QtTest/QtTest>

#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QPageRanges>
#include <QtGui/QPainter>
#include <QtWidgets/QHeaderView>

#include <map>
#include <set>

#include "../view/viewtestutil.h"
#include "modeltestaccess.h"
#include "printtestutil.h"
#include "tableprinter.h"

using Access = TablePrinterTestAccess;
using PrintTestUtil::RecordingDevice;

namespace {

// A table printer that counts its page breaks and writes a PDF file.
class CountingPrinter : public TablePrinter {
public:
    // Fixes the paper so that page breaks do not depend on the machine's default printer. Letter
    // is 8.5 x 11 inches; half an inch off each side leaves 7.5 x 10 inches, which is 720 x 960
    // pixels at 96 dpi.
    CountingPrinter(TableView* view, QPrinter::PrinterMode mode, QString const& pdf)
        : TablePrinter(view, mode)
    {
        setOutputFormat(QPrinter::PdfFormat);
        setOutputFileName(pdf);
        setPageSize(QPageSize(QPageSize::Letter));
        setPageOrientation(QPageLayout::Portrait);
        setPageMargins(QMarginsF(0.5, 0.5, 0.5, 0.5), QPageLayout::Inch);
    }
    bool newPage() override
    {
        // Logged before the break is made, so that "new" stands between the "page N" entries of
        // the pages it separates.
        ++new_pages;
        events << QStringLiteral("new");
        return TablePrinter::newPage();
    }
    int new_pages = 0;
    // Written both here and by the page hook in printAll. One shared list is what lets a test
    // check the order of breaks and pages, not just their number.
    QStringList events;
};

// Every page drawn: the page number and its two bands.
struct DrawnPage {
    int number;
    // Copies of the bands, so they stay readable whatever later happens to the printer's own plan.
    PageIndexes rows;
    PageIndexes columns;
};

// The lines of a band, as the page painter takes them.
std::vector<int> linesOf(PageIndexes const& band)
{
    // A band holds its lines in one of two forms. A list of indexes, needed when the lines have
    // gaps, takes precedence over start and end.
    if (!band.indexes.empty())
        return band.indexes;
    std::vector<int> lines;
    for (int i = band.start; i < band.end; ++i)
        lines.push_back(i);
    return lines;
}

// Prints the whole plan into the printer's PDF file and returns the pages
// drawn; the printer's events list gets one "page N" per page.
std::vector<DrawnPage> printAll(CountingPrinter& printer)
{
    std::vector<DrawnPage> pages;
    // The hook holds references to the local vector and to the printer, so it must not outlive
    // this call.
    Access::setPageHook(printer, [&](PageIndexes const& rows, PageIndexes const& columns, int number) {
        pages.push_back({number, rows, columns});
        printer.events << QStringLiteral("page %1").arg(number);
    });
    QPainter painter(&printer);
    printer.printTable(painter);
    // Ending the painter completes the PDF, so callers can hand the file to outside tools while
    // the printer still exists.
    painter.end();
    // Takes the hook off before the vector it writes to goes out of this function's hands; drawing
    // with the printer afterwards records nothing.
    Access::setPageHook(printer, {});
    return pages;
}

// Each option of the printer that changes the page layout, from bits.
void setLayoutOptions(TablePrinter& printer, int bits)
{
    // One bit for each option, seven in all, so 0 to 127 covers every combination. For example, 24
    // = 8 + 16 turns on the repeated header rows and header columns and nothing else. Page numbers
    // are left out, because they must not change the layout; the geometry test flips them
    // separately.
    printer.show_title = bits & 1;
    printer.show_row_labels = bits & 2;
    printer.show_column_labels = bits & 4;
    printer.show_row_headers = bits & 8;
    printer.show_column_headers = bits & 16;
    printer.show_row_gridlines = bits & 32;
    printer.show_column_gridlines = bits & 64;
}

// Scales in float and drops the fraction, which the exact comparisons of the geometry test depend
// on. Sizes that belong together are added before scaling: 1 + 1 at scale 1.5 gives 3, while
// scaling each one first would give 1 + 1 = 2.
int scaledBy(int size, float scale)
{
    return int(float(size) * scale);
}

} // namespace

class TestTablePrinter : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QString pdfPath(QString const& name) const { return dir.filePath(name + QStringLiteral(".pdf")); }

    // A shown view of rows x cols "r<row>c<col>" cells with the given header
    // counts.
    static std::unique_ptr<TableView> tableView(int rows, int cols, int header_rows, int header_cols)
    {
        // Returns null when no view could be shown. The callers check for that with QVERIFY, which
        // can leave a test function but not a helper that returns a value.
        auto view = ViewTestUtil::shownView(rows, cols, QSize(800, 600));
        if (!view)
            return nullptr;
        auto* model = qobject_cast<TableModel*>(view->model());
        model->setNumberOfHeaderRows(header_rows);
        // The accessor is assigned to, so it hands out the model's own header column count by
        // reference.
        access(*model).numHeaderCols() = header_cols;
        return view;
    }

    static TableModel* modelOf(TableView& view) { return qobject_cast<TableModel*>(view.model()); }

private slots:
    // Qt Test runs no other test function when this one fails, so the rest can rely on the
    // directory.
    void initTestCase() { QVERIFY(dir.isValid()); }

    // Three column bands and two row bands, in both page orders.
    void pageOrder_data()
    {
        QTest::addColumn<bool>("rowWise");
        QTest::addColumn<QString>("order");
        // Each entry is the first row of the page's row band, a slash, and the first column of its
        // column band. Row-wise goes through all column bands before moving down; column-wise goes
        // through all row bands before moving right.
        QTest::newRow("row-wise") << true << QStringLiteral("0/0 0/1 0/2 1/0 1/1 1/2");
        QTest::newRow("column-wise") << false << QStringLiteral("0/0 1/0 0/1 1/1 0/2 1/2");
    }
    void pageOrder()
    {
        QFETCH(bool, rowWise);
        QFETCH(QString, order);
        auto view = tableView(2, 3, 0, 0);
        QVERIFY(view);
        CountingPrinter printer(view.get(), QPrinter::ScreenResolution, pdfPath(QStringLiteral("order")));
        printer.row_wise = rowWise;
        // This first plan only serves to learn the room on a page. The sections are resized from
        // it below, and the bands that count are those read after printing.
        Access::plan(printer);
        // Each row takes more than half the room and each column too, so
        // every row and every column gets a band of its own, none oversized.
        for (int row = 0; row < 2; ++row)
            view->verticalHeader()->resizeSection(row, Access::availableHeight(printer) / 2 + 1);
        // Two such sections can never share a page: with a room of 101 each takes 51, together
        // 102, and with a room of 100 it is again 51 + 51 = 102. One alone still fits, so no band
        // becomes oversized.
        for (int col = 0; col < 3; ++col)
            view->horizontalHeader()->resizeSection(col, Access::availableWidth(printer) / 2 + 1);

        const std::vector<DrawnPage> pages = printAll(printer);
        QCOMPARE(int(Access::rowPages(printer).size()), 2);
        QCOMPARE(int(Access::columnPages(printer).size()), 3);
        QStringList seen;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            // Page numbers start at 1 and run without gaps in the order of drawing, whichever
            // order that is.
            QCOMPARE(pages[i].number, int(i) + 1);
            QVERIFY(!pages[i].rows.oversized && !pages[i].columns.oversized);
            seen << QStringLiteral("%1/%2").arg(pages[i].rows.start).arg(pages[i].columns.start);
        }
        QCOMPARE(seen.join(QLatin1Char(' ')), order);
        // Six pages have five breaks between them. A sixth would mean a break before the first
        // page or after the last, which shows up as a blank sheet.
        QCOMPARE(printer.new_pages, 5);
        QCOMPARE(printer.events.last(), QStringLiteral("page 6"));
    }

    // Page ranges over a six-page plan: only the pages asked for, numbered
    // over the whole plan, with a page break between printed pages only.
    void pageRanges_data()
    {
        QTest::addColumn<QString>("ranges");
        QTest::addColumn<QString>("events");
        QTest::addColumn<QString>("numbers");
        // The first printed page gets no break even when it is not page 1 of the plan, and the
        // total stays 6 although only two pages are printed.
        QTest::newRow("2-3") << QStringLiteral("2-3") << QStringLiteral("page 2,new,page 3")
                             << QStringLiteral("2 / 6,3 / 6");
        QTest::newRow("1,4-6") << QStringLiteral("1,4-6") << QStringLiteral("page 1,new,page 4,new,page 5,new,page 6")
                               << QStringLiteral("1 / 6,4 / 6,5 / 6,6 / 6");
        QTest::newRow("6") << QStringLiteral("6") << QStringLiteral("page 6") << QStringLiteral("6 / 6");
        // A range that runs past the end is cut at the last page of the plan, and no break follows
        // that page.
        QTest::newRow("5-9") << QStringLiteral("5-9") << QStringLiteral("page 5,new,page 6")
                             << QStringLiteral("5 / 6,6 / 6");
        // Nothing of this range exists in the plan, so neither a page nor a break may be logged.
        QTest::newRow("beyond the plan") << QStringLiteral("7-9") << QString() << QString();
    }
    void pageRanges()
    {
        QFETCH(QString, ranges);
        QFETCH(QString, events);
        QFETCH(QString, numbers);
        auto view = tableView(2, 3, 0, 0);
        QVERIFY(view);
        const QString pdf = pdfPath(QStringLiteral("ranges"));
        CountingPrinter printer(view.get(), QPrinter::ScreenResolution, pdf);
        printer.show_page_numbers = true;
        // Planned for the room only. The sizes set next turn the two rows and three columns into 2
        // x 3 = 6 pages.
        Access::plan(printer);
        for (int row = 0; row < 2; ++row)
            view->verticalHeader()->resizeSection(row, Access::availableHeight(printer) / 2 + 1);
        for (int col = 0; col < 3; ++col)
            view->horizontalHeader()->resizeSection(col, Access::availableWidth(printer) / 2 + 1);

        printer.setPrintRange(QPrinter::PageRange);
        QPageRanges page_ranges;
        for (QString const& part : ranges.split(QLatin1Char(','))) {
            // A part without a dash splits into a single element, so first and last are the same:
            // "6" becomes the range 6 to 6.
            const QStringList ends = part.split(QLatin1Char('-'));
            page_ranges.addRange(ends.first().toInt(), ends.last().toInt());
        }
        printer.setPageRanges(page_ranges);
        // The rows of this test share one file name. Without the removal, a run that writes
        // nothing could leave the previous row's PDF to be read as its own.
        QFile::remove(pdf);
        printAll(printer);
        QCOMPARE(printer.events.join(QLatin1Char(',')), events);

        // With no page expected there is no page text to compare, and the logged events have
        // already been checked.
        if (numbers.isEmpty())
            return;
        // The page numbers as printed.
        const QByteArray text = PrintTestUtil::runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY2(!text.isNull(), "pdftotext failed");
        // The tool ends each page with a form feed, so the last one leaves an empty part behind,
        // which is skipped.
        const QStringList pages = QString::fromUtf8(text).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        const QStringList expected = numbers.split(QLatin1Char(','));
        QCOMPARE(pages.size(), expected.size());
        // The text tool may drop the spaces around the slash.
        for (int i = 0; i < expected.size(); ++i) {
            // A copy, because remove() changes the string it is called on and the failure message
            // below shows the page's text as it was read.
            QString page = pages[i];
            QVERIFY2(page.remove(QLatin1Char(' ')).contains(QString(expected[i]).remove(QLatin1Char(' '))),
                     qPrintable(pages[i]));
        }
    }

    // A table wider and taller than a page: every body row and column lands
    // in exactly one band, every body cell on exactly one page, and the PDF
    // holds every body cell's text exactly once.
    void everyCellOnce_data()
    {
        QTest::addColumn<bool>("rowWise");
        QTest::addColumn<bool>("repeatHeaders");
        QTest::addColumn<bool>("selectedOnly");
        QTest::addColumn<bool>("oversized");
        QTest::addColumn<bool>("labels");
        QTest::newRow("plain") << true << false << false << false << false;
        QTest::newRow("column-wise") << false << false << false << false << false;
        QTest::newRow("header rows and columns repeated") << true << true << false << false << true;
        QTest::newRow("oversized row and column") << true << true << false << true << false;
        QTest::newRow("selected rows and columns") << true << true << true << false << false;
        QTest::newRow("selected, oversized, column-wise") << false << false << true << true << true;
    }
    void everyCellOnce()
    {
        QFETCH(bool, rowWise);
        QFETCH(bool, repeatHeaders);
        QFETCH(bool, selectedOnly);
        QFETCH(bool, oversized);
        QFETCH(bool, labels);
        // Large enough to need several bands in both directions; the test checks further down that
        // it really got at least two of each.
        constexpr int rows = 60;
        constexpr int cols = 14;
        auto view = tableView(rows, cols, 2, 1);
        QVERIFY(view);
        TableModel* model = modelOf(*view);
        // The sizes differ from line to line, so a band that summed the wrong lines would get a
        // wrong extent. Columns run from 90 to 181 pixels, rows from 34 to 38.
        for (int col = 0; col < cols; ++col)
            view->horizontalHeader()->resizeSection(col, 90 + 7 * col);
        for (int row = 0; row < rows; ++row)
            view->verticalHeader()->resizeSection(row, 34 + row % 5);

        const QString pdf = pdfPath(QStringLiteral("once"));
        QFile::remove(pdf);
        CountingPrinter printer(view.get(), QPrinter::ScreenResolution, pdf);
        printer.row_wise = rowWise;
        printer.show_title = true;
        printer.show_page_numbers = true;
        printer.show_row_gridlines = true;
        printer.show_column_gridlines = true;
        printer.show_row_headers = repeatHeaders;
        printer.show_column_headers = repeatHeaders;
        printer.show_row_labels = labels;
        printer.show_column_labels = labels;
        if (oversized) {
            // The room depends on the options set above, so it is planned only now. The 40 extra
            // pixels make one row and one column too large for any page. Both are also part of the
            // selection below (17 % 3 is 2, and 5 is in the column list), so the selected cases
            // meet them too.
            Access::plan(printer);
            view->verticalHeader()->resizeSection(17, Access::availableHeight(printer) + 40);
            view->horizontalHeader()->resizeSection(5, Access::availableWidth(printer) + 40);
        }

        std::set<int> body_rows;
        std::set<int> body_cols;
        if (selectedOnly) {
            printer.selected_rows_only = true;
            printer.selected_columns_only = true;
            // Single cells, so that the selected rows and the selected
            // columns are each a proper subset.
            model->selection.clear();
            // Picks 40 of the 60 rows, leaving out every third one, so the selected bands have
            // gaps. These cells lie in column 0 and therefore select that column as well.
            for (int row = 0; row < rows; ++row) {
                if (row % 3 != 1)
                    model->selection.emplace_back(row, 0, RangeIndexType::MODEL);
            }
            // Together with column 0 this makes 8 of the 14 columns. The cells lie in row 0, which
            // the loop above has already selected, so no further row is added.
            for (int col : {1, 2, 5, 7, 8, 9, 13})
                model->selection.emplace_back(0, col, RangeIndexType::MODEL);
            std::vector<int> selected;
            model->getOrderedSetOfSelectedRows(selected, RangeIndexType::MODEL, false);
            // Repeated header lines are drawn beside or above the bands and are not part of them.
            // With repetition on, selected row 0 drops out here, leaving 39 body rows, and column
            // 0 drops out below, leaving 7 body columns. With it off, the header lines are
            // ordinary body lines and stay in.
            for (int row : selected) {
                if (!repeatHeaders || row >= 2)
                    body_rows.insert(row);
            }
            model->getOrderedSetOfSelectedCols(selected, RangeIndexType::MODEL, false);
            for (int col : selected) {
                if (!repeatHeaders || col >= 1)
                    body_cols.insert(col);
            }
        } else {
            for (int row = repeatHeaders ? 2 : 0; row < rows; ++row)
                body_rows.insert(row);
            for (int col = repeatHeaders ? 1 : 0; col < cols; ++col)
                body_cols.insert(col);
        }

        const std::vector<DrawnPage> pages = printAll(printer);
        auto const& row_pages = Access::rowPages(printer);
        auto const& column_pages = Access::columnPages(printer);
        QVERIFY(row_pages.size() >= 2);
        QVERIFY(column_pages.size() >= 2);
        // The plan is a grid: each row band is combined with each column band exactly once, in
        // either page order.
        QCOMPARE(pages.size(), row_pages.size() * column_pages.size());

        // Bands: every body line exactly once.
        auto checkBands = [](std::vector<PageIndexes> const& bands, std::set<int> const& body, int available) {
            // A multiset keeps duplicates, so one comparison with the expected lines catches a
            // line that is missing, one that is foreign and one that lies in two bands. The extent
            // is held to the room only for ordinary bands.
            std::multiset<int> seen;
            for (PageIndexes const& band : bands) {
                for (int line : linesOf(band))
                    seen.insert(line);
                if (!band.oversized && band.extent > available)
                    return false;
            }
            return seen == std::multiset<int>(body.begin(), body.end());
        };
        QVERIFY(checkBands(row_pages, body_rows, Access::availableHeight(printer)));
        QVERIFY(checkBands(column_pages, body_cols, Access::availableWidth(printer)));

        // Pages: every body cell exactly once.
        std::map<std::pair<int, int>, int> cells;
        // Counts from the bands that were handed to the drawing, not from the plan, so a page
        // drawn twice or left out shows up here even if the bands are right.
        for (DrawnPage const& page : pages) {
            for (int row : linesOf(page.rows)) {
                for (int col : linesOf(page.columns))
                    ++cells[{row, col}];
            }
        }
        // The number of different cells, their membership in the body and a count of one together
        // prove that the pages cover the body exactly; none of the three would be enough alone.
        QCOMPARE(cells.size(), body_rows.size() * body_cols.size());
        for (auto const& [cell, count] : cells) {
            QVERIFY(body_rows.count(cell.first) && body_cols.count(cell.second));
            QCOMPARE(count, 1);
        }

        // The PDF: each body cell's text once; repeated header cells are
        // printed on every page of their band and are not counted.
        const QByteArray text =
            PrintTestUtil::runTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
        QVERIFY2(!text.isNull(), "pdftotext failed");
        std::map<std::pair<int, int>, int> printed;
        // The word boundaries keep a cell from being found inside a longer word, and the digits
        // are matched whole, so r1c12 is not counted as r1c1.
        const QRegularExpression cell_text(QStringLiteral("\\br(\\d+)c(\\d+)\\b"));
        for (auto it = cell_text.globalMatch(QString::fromUtf8(text)); it.hasNext();) {
            auto const match = it.next();
            int const row = match.captured(1).toInt();
            int const col = match.captured(2).toInt();
            if (body_rows.count(row) && body_cols.count(col))
                ++printed[{row, col}];
        }
        QCOMPARE(printed.size(), body_rows.size() * body_cols.size());
        for (auto const& [cell, count] : printed)
            QVERIFY2(count == 1,
                     qPrintable(QStringLiteral("r%1c%2 printed %3 times").arg(cell.first).arg(cell.second).arg(count)));
        // Each page carries the title and a page number, so no page has empty text and only the
        // part after the last form feed is skipped.
        const QStringList pdf_pages = QString::fromUtf8(text).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(pdf_pages.size(), int(pages.size()));
    }

    // The eleven regions and the room for the body, for every combination of
    // the options that shape the page, at screen and at printer resolution.
    void geometry_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("screen resolution") << int(QPrinter::ScreenResolution);
        QTest::newRow("high resolution") << int(QPrinter::HighResolution);
    }
    void geometry()
    {
        QFETCH(int, mode);
        auto view = tableView(30, 8, 2, 2);
        QVERIFY(view);
        view->verticalHeader()->resizeSection(0, 31);
        view->verticalHeader()->resizeSection(1, 45);
        view->horizontalHeader()->resizeSection(0, 77);
        view->horizontalHeader()->resizeSection(1, 123);
        CountingPrinter printer(view.get(), QPrinter::PrinterMode(mode), pdfPath(QStringLiteral("geometry")));

        // Section sizes are in pixels at 96 dpi, so a printer at 96 dpi has scale 1 and one at
        // 1200 dpi has scale 12.5. The division is done in double and narrowed once, to match the
        // printer's float exactly.
        float const scale = float(double(printer.logicalDpiX()) / 96.0);
        QCOMPARE(Access::scale(printer), scale);
        // Makes sure the second data row really tests scaling and does not just repeat the first
        // at a scale near 1.
        if (mode == QPrinter::HighResolution)
            QVERIFY(scale > 2);
        const QFont title_font(QStringLiteral("Lucida Sans Unicode"), 12);
        // Measured for the printer's own resolution, because the font is given in points. The
        // sample has capitals and descenders, so it spans the full height of a line, and a tenth
        // is added as spacing before the fraction is dropped.
        int const title_height = int(
            QFontMetricsF(title_font, &printer).size(Qt::TextSingleLine, QStringLiteral("ABCgjpqy")).height() * 1.1);
        QCOMPARE(Access::titleHeight(printer), title_height);
        // The text height is measured with the view's unscaled pixel size and without the printer,
        // while the font used for drawing has its pixel size scaled, as the check after this one
        // shows.
        QFont table_font = view->getTableFont();
        table_font.setPixelSize(view->getTextSize());
        QCOMPARE(Access::textHeight(printer),
                 int(QFontMetricsF(table_font).size(Qt::TextSingleLine, QStringLiteral("ABCgjpqy")).height()));
        QCOMPARE(Access::tableFont(printer).pixelSize(), scaledBy(view->getTextSize(), scale));

        const QRectF page = printer.pageRect(QPrinter::DevicePixel);
        int const pw = int(page.width());
        int const ph = int(page.height());
        // The printer is reused for all 128 combinations, so each round also shows that a new plan
        // leaves nothing behind from the options before it.
        for (int bits = 0; bits < 128; ++bits) {
            setLayoutOptions(printer, bits);
            Access::plan(printer);
            int const rl = printer.show_row_labels ? scaledBy(view->verticalHeader()->width(), scale) : 0;
            int const hc = printer.show_column_headers ? scaledBy(77 + 123, scale) : 0;
            int const cl = printer.show_column_labels ? scaledBy(view->horizontalHeader()->height(), scale) : 0;
            int const hr = printer.show_row_headers ? scaledBy(31 + 45, scale) : 0;
            int const tt = printer.show_title ? title_height : 0;
            int const gc = printer.show_column_gridlines ? int(2 * scale) : 0;
            int const gr = printer.show_row_gridlines ? int(2 * scale) : 0;
            // The order is fixed by index: title, column labels, row labels, label corner, header
            // rows, header columns, header corner, row labels of the header rows, column labels of
            // the header columns, body, page number. A size that depends on the band being drawn
            // is 0 in the plan. With options 24 at scale 1, hc is 77 + 123 = 200 and hr is 31 + 45
            // = 76, so the body starts at 201, 77.
            QList<QRect> const regions {
                {1, 1, pw, tt},
                {1 + rl + hc, 1 + tt, 0, cl},
                {1, 1 + tt + cl + hr, rl, 0},
                {1, 1 + tt, rl, cl},
                {1 + rl + hc, 1 + tt + cl, 0, hr},
                {1 + rl, 1 + tt + cl + hr, hc, 0},
                {1 + rl, 1 + tt + cl, hc, hr},
                {1, 1 + tt + cl, rl, hr},
                {1 + rl, 1 + tt, hc, cl},
                {1 + rl + hc, 1 + tt + cl + hr, 0, 0},
                {1, ph - title_height, pw, title_height},
            };
            for (int i = 0; i < regions.size(); ++i) {
                const QRect got = Access::region(printer, i);
                // QRect(x, y, 0, h) keeps its width; compare the four numbers.
                QVERIFY2(got.x() == regions[i].x() && got.y() == regions[i].y() && got.width() == regions[i].width()
                             && got.height() == regions[i].height(),
                         qPrintable(QStringLiteral("options %1, region %2").arg(bits).arg(i)));
            }
            QCOMPARE(Access::tableOrigin(printer), QPoint(1, 1 + tt));
            QCOMPARE(Access::pageWidth(printer), pw);
            QCOMPARE(Access::pageHeight(printer), ph);
            // Gridlines take two scaled pixels from the room but do not move the regions. With
            // options 24 at scale 1 the width left is pw - 200; adding column gridlines makes it
            // pw - 202.
            QCOMPARE(Access::availableWidth(printer), pw - (rl + hc + gc));
            // The page-number band is held back whether or not numbers print.
            QCOMPARE(Access::availableHeight(printer), ph - (title_height + tt + cl + hr + gr));
            // Flipping the option in each round tries both settings. If the room changed with it,
            // turning numbers on could move rows to other pages.
            printer.show_page_numbers = !printer.show_page_numbers;
            Access::plan(printer);
            QCOMPARE(Access::availableHeight(printer), ph - (title_height + tt + cl + hr + gr));
            QCOMPARE(Access::region(printer, 10), QRect(1, ph - title_height, pw, title_height));
        }
    }

    // Centring moves the table, its labels and headers by half the free room
    // (an odd pixel dropped), never the title or the page number.
    void centring()
    {
        auto view = tableView(6, 4, 1, 1);
        QVERIFY(view);
        CountingPrinter printer(view.get(), QPrinter::ScreenResolution, pdfPath(QStringLiteral("centre")));
        setLayoutOptions(printer, 127);
        printer.show_page_numbers = true;
        Access::plan(printer);
        // A handmade band in the order start, end, extent, index list, oversized: rows 1 and 2,
        // just below the single header row. The extent is filled in from the real section sizes.
        PageIndexes rows {1, 3, 0, {}, false};
        rows.extent = scaledBy(view->verticalHeader()->sectionSize(1) + view->verticalHeader()->sectionSize(2), 1);
        PageIndexes columns {1, 2, 50, {}, false};
        view->horizontalHeader()->resizeSection(1, 50);

        auto record = [&](bool centre) {
            printer.center_horizontally = centre;
            printer.center_vertically = centre;
            // Overwrites the planned room with chosen numbers. The column band is 50 wide, so 101
            // leaves 51 free, and the rows leave 31 free; half of each without the fraction is 25
            // and 15.
            Access::setAvailable(printer, 101, rows.extent + 31);
            // Handed back to the caller because the recorded texts and lines live in the device;
            // the painter is ended first, as it must not outlast the device it paints on.
            auto device =
                std::make_unique<RecordingDevice>(QSize(Access::pageWidth(printer), Access::pageHeight(printer)));
            QPainter painter(device.get());
            printer.drawPage(painter, rows, columns, 1);
            painter.end();
            return device;
        };
        auto const plain = record(false);
        auto const centred = record(true);
        auto const& a = plain->engine.texts;
        auto const& b = centred->engine.texts;
        QCOMPARE(a.size(), b.size());
        QVERIFY(a.size() > 8);
        int moved = 0;
        int fixed = 0;
        // Both runs draw the same things in the same order, so entries are paired by index;
        // comparing the texts first guards that pairing.
        for (std::size_t i = 0; i < a.size(); ++i) {
            QCOMPARE(a[i].text, b[i].text);
            const QPointF shift = b[i].baseline - a[i].baseline;
            // The title is recognised by the table's name and the page number by its spaced slash.
            // Exactly these two may stay in place, which the count after the loop confirms.
            if (a[i].text == modelOf(*view)->getTableName() || a[i].text.contains(QStringLiteral(" / "))) {
                QCOMPARE(shift, QPointF(0, 0));
                ++fixed;
            } else {
                QCOMPARE(shift, QPointF(25, 15));
                ++moved;
            }
        }
        QCOMPARE(fixed, 2);
        QVERIFY(moved > 6);
        // The lines move with the table.
        QCOMPARE(plain->engine.lines.size(), centred->engine.lines.size());
        for (std::size_t i = 0; i < plain->engine.lines.size(); ++i)
            QCOMPARE(centred->engine.lines[i], plain->engine.lines[i].translated(25, 15));
    }

    // Header rows and header columns repeat at the same place on every page;
    // each page shows its own body.
    void headersRepeat()
    {
        auto view = tableView(80, 12, 2, 1);
        QVERIFY(view);
        // Twelve columns of 160 pixels are 1920 wide, far more than the 720 of the page at 96 dpi,
        // so several column bands are certain.
        for (int col = 0; col < 12; ++col)
            view->horizontalHeader()->resizeSection(col, 160);
        CountingPrinter printer(view.get(), QPrinter::ScreenResolution, pdfPath(QStringLiteral("headers")));
        printer.show_row_headers = true;
        printer.show_column_headers = true;
        Access::plan(printer);
        auto const row_pages = Access::rowPages(printer);
        auto const column_pages = Access::columnPages(printer);
        QVERIFY(row_pages.size() >= 2 && column_pages.size() >= 2);
        // Only the origin of this region is usable, since its width and height are 0 in the plan.
        // The header row region likewise has a height but no width.
        const QRect body = Access::region(printer, 9);
        const QRect header_rows = Access::region(printer, 4);

        for (PageIndexes const& row_band : row_pages) {
            for (PageIndexes const& column_band : column_pages) {
                RecordingDevice device(QSize(Access::pageWidth(printer), Access::pageHeight(printer)));
                QPainter painter(&device);
                printer.drawPage(painter, row_band, column_band, 1);
                painter.end();
                std::set<QString> header_texts;
                std::set<QString> body_texts;
                // Sorted by position alone: above the lower edge of the header rows is header
                // text, below it and right of the body's left edge is body text. What lies to the
                // left of the body, such as the header column, is in neither set.
                for (auto const& text : device.engine.texts) {
                    if (text.baseline.y() < header_rows.y() + header_rows.height())
                        header_texts.insert(text.text);
                    else if (text.baseline.x() >= body.x())
                        body_texts.insert(text.text);
                }
                // Every header row over every column of the band, the header
                // corner over the header column.
                for (int k = 0; k < 2; ++k) {
                    QVERIFY(header_texts.count(QStringLiteral("r%1c0").arg(k)));
                    for (int col : linesOf(column_band))
                        QVERIFY(header_texts.count(QStringLiteral("r%1c%2").arg(k).arg(col)));
                }
                // The body is compared as a whole set, so a cell of another band drawn on this
                // page fails as surely as a missing one. The header texts are only checked for the
                // cells they must contain.
                std::set<QString> expected;
                for (int row : linesOf(row_band)) {
                    QVERIFY(row >= 2);
                    for (int col : linesOf(column_band)) {
                        QVERIFY(col >= 1);
                        expected.insert(QStringLiteral("r%1c%2").arg(row).arg(col));
                    }
                }
                QCOMPARE(body_texts, expected);
            }
        }
    }

    // A row taller than the room is cut to it; its text starts at the top
    // and wraps. A row of ordinary height is centred and does not wrap.
    void oversizedRowWrapsFromTheTop()
    {
        auto view = tableView(3, 2, 0, 0);
        QVERIFY(view);
        auto* model = modelOf(*view);
        const QString long_text = QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota kappa lambda");
        model->setData(model->index(1, 0), long_text);
        view->horizontalHeader()->resizeSection(0, 120);
        CountingPrinter printer(view.get(), QPrinter::ScreenResolution, pdfPath(QStringLiteral("wrap")));
        // Planned twice: here to learn the room, and again after the resize so that the bands take
        // in the new row height.
        Access::plan(printer);
        int const available = Access::availableHeight(printer);
        view->verticalHeader()->resizeSection(1, available + 200);
        Access::plan(printer);
        auto const row_pages = Access::rowPages(printer);
        // The tall row can share a page with neither neighbour, so each of the three rows ends up
        // in its own band.
        QCOMPARE(int(row_pages.size()), 3);
        QVERIFY(row_pages[1].oversized);
        QCOMPARE(row_pages[1].extent, available);

        const QFontMetricsF metrics(Access::tableFont(printer));
        RecordingDevice device(QSize(Access::pageWidth(printer), Access::pageHeight(printer)));
        QPainter painter(&device);
        printer.drawPage(painter, row_pages[1], Access::columnPages(printer)[0], 2);
        painter.end();
        std::vector<PrintTestUtil::RecordingEngine::Text> lines;
        // The wrapped lines are recognised as pieces of the long text. Empty pieces are dropped
        // explicitly, because every string contains the empty one.
        for (auto const& text : device.engine.texts) {
            if (long_text.contains(text.text.trimmed()) && !text.text.trimmed().isEmpty())
                lines.push_back(text);
        }
        QVERIFY2(lines.size() >= 3, "the long text wraps into lines");
        int const cell_top = Access::region(printer, 9).y();
        // Top-aligned: the first line's baseline is one ascent below the inset.
        QVERIFY(qAbs(lines.front().baseline.y() - (cell_top + 2 + metrics.ascent())) <= 1.0);
        // Strictly growing baselines mean that each recorded piece is a line of its own and not a
        // fragment of the same line.
        for (std::size_t i = 1; i < lines.size(); ++i)
            QVERIFY(lines[i].baseline.y() > lines[i - 1].baseline.y());

        // An ordinary row: one line, centred in the row.
        RecordingDevice plain(QSize(Access::pageWidth(printer), Access::pageHeight(printer)));
        QPainter plain_painter(&plain);
        printer.drawPage(plain_painter, row_pages[0], Access::columnPages(printer)[0], 1);
        plain_painter.end();
        // Two columns give two texts; a cell that wrapped would add more.
        QCOMPARE(int(plain.engine.texts.size()), 2);
        int const h = view->verticalHeader()->sectionSize(0);
        double const middle = cell_top + h / 2.0;
        double const baseline = plain.engine.texts.front().baseline.y();
        // Going up from the baseline by the ascent gives the top of the text, and half the height
        // down from there gives its middle, which has to meet the middle of the row within two
        // pixels.
        QVERIFY(qAbs(baseline - metrics.ascent() + metrics.height() / 2 - middle) <= 2.0);
    }

    // A three-page table printed to PDF and rendered: the title, the grey
    // header fills and the gridlines are where the layout puts them. The
    // first page stays in the test's home folder as a picture to look at.
    void renderedPdf()
    {
        auto view = tableView(26, 3, 1, 1);
        QVERIFY(view);
        for (int col = 0; col < 3; ++col)
            view->horizontalHeader()->resizeSection(col, 150);
        const QString pdf = pdfPath(QStringLiteral("rendered"));
        QFile::remove(pdf);
        CountingPrinter printer(view.get(), QPrinter::ScreenResolution, pdf);
        printer.show_title = true;
        printer.show_page_numbers = true;
        printer.show_row_headers = true;
        printer.show_column_headers = true;
        printer.show_row_gridlines = true;
        printer.show_column_gridlines = true;
        Access::plan(printer);
        // Ten rows of this height are just too many for a page: a room of 800 gives 81, so nine
        // rows take 729 and ten would take 810. The 25 body rows thus split into 9, 9 and 7, which
        // makes three pages.
        int const row_height = Access::availableHeight(printer) / 10 + 1;
        for (int row = 1; row < 26; ++row)
            view->verticalHeader()->resizeSection(row, row_height);
        printAll(printer);
        QCOMPARE(int(Access::rowPages(printer).size()), 3);
        QCOMPARE(int(Access::columnPages(printer).size()), 1);

        const QString prefix = dir.filePath(QStringLiteral("page"));
        // Rendering at 96 dpi gives one image pixel for each printer pixel at scale 1, so layout
        // numbers can be used on the image directly. The -singlefile option keeps the page number
        // out of the file name, and the picture is then found at the prefix plus .png.
        QVERIFY(!PrintTestUtil::runTool(QStringLiteral("pdftoppm"),
                                        {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                                         QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                         QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, prefix})
                     .isNull());
        const QImage image(prefix + QStringLiteral(".png"));
        QVERIFY(!image.isNull());
        image.save(QDir::home().filePath(QStringLiteral("printed-table-page-1.png")));
        const QByteArray info = PrintTestUtil::runTool(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY2(QRegularExpression(QStringLiteral("(^|\\n)Pages: +3\\n")).match(QString::fromUtf8(info)).hasMatch(),
                 info.constData());

        // The image shows the whole sheet, while layout coordinates start inside the margins. Half
        // an inch at 96 dpi is 48 pixels, so layout point 1, 1 is image pixel 49, 49.
        const QPoint offset = printer.pageRect(QPrinter::DevicePixel).topLeft().toPoint();
        auto grey = [&](int x, int y) { return qGray(image.pixel(offset.x() + x, offset.y() + y)); };
        // Takes the darkest of nine pixels, so a thin line is still found when rendering shifts it
        // by a pixel or blurs it over two.
        auto darkestAround = [&](int x, int y) {
            int darkest = 255;
            for (int dx = -1; dx <= 1; ++dx) {
                for (int dy = -1; dy <= 1; ++dy)
                    darkest = std::min(darkest, grey(x + dx, y + dy));
            }
            return darkest;
        };

        // The title: dark pixels in the title band, around the page's middle.
        const QRect title = Access::region(printer, 0);
        long long sum_x = 0;
        int dark = 0;
        for (int y = title.y(); y < title.y() + title.height(); ++y) {
            for (int x = title.x(); x < title.x() + title.width(); ++x) {
                if (grey(x, y) < 128) {
                    sum_x += x;
                    ++dark;
                }
            }
        }
        // Has to come before the mean: QVERIFY leaves the function on failure, so the division by
        // the number of dark pixels never sees zero.
        QVERIFY(dark > 20);
        // The mean position of the dark pixels stands for the middle of the title. The tolerance
        // is an eighth of the width, 90 of 720 pixels, as letters are not spread evenly.
        QVERIFY(qAbs(double(sum_x) / dark - (title.x() + title.width() / 2.0)) < title.width() / 8.0);

        // Grey fills: the header rows over the body and the header column
        // beside it, sampled away from their texts; the body stays white.
        const QRect header_rows = Access::region(printer, 4);
        const QRect header_columns = Access::region(printer, 5);
        const QRect body = Access::region(printer, 9);
        // The two body columns of 150 pixels. The header row region has no width of its own in the
        // plan, so the right edge is worked out from this.
        int const band_width = 2 * 150;
        // Samples lie six pixels inside the right edge of a cell, clear of both its text and the
        // gridline. The fill is expected at grey level 192, with a little play for the rendering.
        QVERIFY(qAbs(grey(header_rows.x() + band_width - 6, header_rows.y() + header_rows.height() / 2) - 192) < 12);
        QVERIFY(qAbs(grey(header_columns.x() + header_columns.width() - 6, body.y() + row_height / 2) - 192) < 12);
        QVERIFY(grey(body.x() + band_width - 6, body.y() + row_height / 2) > 240);

        // Gridlines: the body's left edge, a row boundary, the closing lines.
        QVERIFY(darkestAround(body.x(), body.y() + row_height / 2) < 160);
        QVERIFY(darkestAround(body.x() + 150, body.y() + row_height / 2) < 160);
        QVERIFY(darkestAround(body.x() + 75, body.y() + row_height) < 160);
        // The line that closes the table on the right, at the end of the last column, where no
        // further cell would draw it.
        QVERIFY(darkestAround(body.x() + band_width, body.y() + row_height / 2) < 160);
        // Between two gridlines, inside a cell and away from its text: white.
        QVERIFY(grey(body.x() + 140, body.y() + row_height / 2) > 240);
    }

    // A table without body rows, or an empty selection, prints no page.
    void nothingToPrint_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("selectedOnly");
        // With two header rows in a table of two rows and repetition switched on below, no row is
        // left for the body.
        QTest::newRow("only header rows") << 2 << false;
        QTest::newRow("empty selection") << 10 << true;
    }
    void nothingToPrint()
    {
        QFETCH(int, rows);
        QFETCH(bool, selectedOnly);
        auto view = tableView(rows, 3, 2, 0);
        QVERIFY(view);
        // Starts from a known empty selection; only the second data row depends on it, the first
        // does not look at the selection for its rows.
        modelOf(*view)->selection.clear();
        CountingPrinter printer(view.get(), QPrinter::ScreenResolution, pdfPath(QStringLiteral("nothing")));
        printer.show_row_headers = true;
        printer.selected_rows_only = selectedOnly;
        const std::vector<DrawnPage> pages = printAll(printer);
        QVERIFY(pages.empty());
        // Headers alone are no reason to start a page, so there must be no break either.
        QCOMPARE(printer.new_pages, 0);
    }
};

// Supplies main() with an application object, which the views need. The test class is declared in
// a source file, so the moc output for its Q_OBJECT macro is included at the end.
QTEST_MAIN(TestTablePrinter)
#include "tst_tableprinter.moc"
