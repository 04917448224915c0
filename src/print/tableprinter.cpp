/*
 * Prints a table view by cutting its rows and columns into bands; each pair of a row band and a
 * column band is one page. computeLayout turns the options into page regions and the space left
 * for the body, planPages then reads the section sizes and cuts the bands, and planPrintedPages
 * picks the pages of the print range. The preview keeps that plan in members and paints single
 * pages from it, while printTable lays out and plans afresh. Both end in drawPage, which relies on
 * the sizes and regions of the last plan.
 */
#include "tableprinter.h"

#include <algorithm>
#include <limits>

#include <QtCore/QLine>
#include <QtCore/QRect>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPageRanges>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtWidgets/QHeaderView>

#include "memoryguard.h"
#include "tablemodel.h"
#include "tableview.h"
#include "waitprogress.h"

namespace {

// The text whose height gives one line of a font.
QString const sample_text = QStringLiteral("ABCgjpqy");

} // namespace

// A view whose model is not a TableModel leaves the model null and the header counts unset here;
// planPages then makes no pages.
TablePrinter::TablePrinter(TableView* table_view, QPrinter::PrinterMode mode)
    : QPrinter(mode)
    , view(table_view)
    , model(qobject_cast<TableModel*>(table_view->model()))
    , horizontal_header(table_view->horizontalHeader())
    , vertical_header(table_view->verticalHeader())
{
    if (model) {
        // Held to the sections the headers have, so that every position read
        // below names a section.
        header_rows = std::clamp(model->numVisibleHeaderRows, 0, vertical_header->count());
        header_columns = std::clamp(model->getNumHeaderCols(), 0, horizontal_header->count());
        title = model->getTableName();
    }
    // Converts screen pixels at 96 dpi to device pixels: a 600 dpi printer gives 6.25, so a
    // section of 20 pixels takes about 125.
    scale = float(double(logicalDpiX()) / 96.0);

    title_font = QFont(QStringLiteral("Lucida Sans Unicode"), 12);
    // Measured on this printer: the title is painted here, in points, and a
    // printer of a finer resolution needs a taller band in device pixels.
    title_height = int(QFontMetricsF(title_font, this).size(Qt::TextSingleLine, sample_text).height() * 1.1);

    table_font = view->getTableFont();
    // The order matters: text_height is measured at the screen size and is scaled later, where
    // drawPage decides on wrapping, while the font itself is enlarged for the device only after
    // the measurement. The minimum of 1 is there because QFont rejects a pixel size of 0.
    table_font.setPixelSize(view->getTextSize());
    text_height = int(QFontMetricsF(table_font).size(Qt::TextSingleLine, sample_text).height());
    table_font.setPixelSize(std::max(1, scaled(table_font.pixelSize())));

    header_brush = QBrush(Qt::lightGray, Qt::SolidPattern);
    // The transparent pen lets drawRect fill the header bands without drawing an outline round
    // them.
    clear_pen = QPen(Qt::transparent);
    line_pen = QPen(QBrush(Qt::black, Qt::SolidPattern), scale, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

TablePrinter::~TablePrinter() = default;

// Names are compared exactly, and an unknown one returns false with the page size left as it was.
// The custom size matters only for "Custom"; with the fuzzy match, a size very close to a standard
// one becomes that standard size.
bool TablePrinter::setNamedPageSize(QString const& name, QSizeF const& custom_mm)
{
    if (name == QLatin1String("Letter"))
        setPageSize(QPageSize(QPageSize::Letter));
    else if (name == QLatin1String("Legal"))
        setPageSize(QPageSize(QPageSize::Legal));
    else if (name == QLatin1String("A4"))
        setPageSize(QPageSize(QPageSize::A4));
    else if (name == QLatin1String("Custom"))
        setPageSize(QPageSize(custom_mm, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch));
    else
        return false;
    return true;
}

// Keep this list in step with the two conversions below, which give no value for any other unit.
bool TablePrinter::isLengthUnit(QString const& units)
{
    return units == QLatin1String("Inches") || units == QLatin1String("Millimeters")
        || units == QLatin1String("Pixels");
}

// Pixels are those of this printer's resolution, so the result depends on it: 300 pixels at 600
// dpi are 300 * 25.4 / 600 = 12.7 mm. The resolution is tested because it is the divisor.
std::optional<double> TablePrinter::toMillimetres(double value, QString const& units) const
{
    if (units == QLatin1String("Inches"))
        return value * 25.4;
    if (units == QLatin1String("Millimeters"))
        return value;
    if (units == QLatin1String("Pixels") && resolution() > 0)
        return value * 25.4 / resolution();
    return std::nullopt;
}

// The inverse of toMillimetres: 12.7 mm at 600 dpi gives 12.7 * 600 / 25.4 = 300 pixels.
std::optional<double> TablePrinter::fromMillimetres(double mm, QString const& units) const
{
    if (units == QLatin1String("Inches"))
        return mm / 25.4;
    if (units == QLatin1String("Millimeters"))
        return mm;
    if (units == QLatin1String("Pixels"))
        return mm * resolution() / 25.4;
    return std::nullopt;
}

// Gives the unscaled size that planPages copied from the header, so it is 0 for each row until a
// plan was made, and 0 for a row out of range. Painting goes through this copy instead of the
// header.
int TablePrinter::rowSize(int row) const
{
    return row >= 0 && std::size_t(row) < row_sizes.size() ? row_sizes[std::size_t(row)] : 0;
}

int TablePrinter::columnSize(int column) const
{
    return column >= 0 && std::size_t(column) < column_sizes.size() ? column_sizes[std::size_t(column)] : 0;
}

// In device pixels, the unit of the regions and of the space available on a page.
int TablePrinter::rowHeight(int row) const
{
    return scaled(rowSize(row));
}

int TablePrinter::columnWidth(int column) const
{
    return scaled(columnSize(column));
}

// Places the regions from the current page size and show options, so it must run again after
// either changes and before planBytes or planPages, which use the available space. A hidden part
// gets size 0 and the others close up: with a title of 100, column labels of 50 and header rows of
// 80, the body starts at 1 + 230 = 231.
void TablePrinter::computeLayout()
{
    const QRectF page = pageRect(QPrinter::DevicePixel);
    page_height = int(page.height());
    page_width = int(page.width());
    left = 1;
    top = 1;

    auto headerExtent = [this](QHeaderView* header, int count) {
        // Without header sections there is no last one to ask for, as count - 1 would be -1.
        if (count <= 0)
            return 0;
        return scaled(header->sectionPosition(count - 1) + header->sectionSize(count - 1));
    };
    // The row labels and header columns take width to the left of the body; the column labels and
    // header rows take height above it.
    int const rl = show_row_labels ? scaled(vertical_header->width()) : 0;
    int const hc = show_column_headers ? headerExtent(horizontal_header, header_columns) : 0;
    int const cl = show_column_labels ? scaled(horizontal_header->height()) : 0;
    int const hr = show_row_headers ? headerExtent(vertical_header, header_rows) : 0;
    int const tt = show_title ? title_height : 0;
    int const x0 = left;
    int const y0 = top;

    // The band slots (the body's width and height) stay 0: each page fills
    // them from its own bands.
    auto set = [this](Region region, int x, int y, int width, int height) {
        region_xs[region] = x;
        region_ys[region] = y;
        region_widths[region] = width;
        region_heights[region] = height;
    };
    set(TITLE, x0, y0, page_width, tt);
    set(COLUMN_LABELS, x0 + rl + hc, y0 + tt, 0, cl);
    set(ROW_LABELS, x0, y0 + tt + cl + hr, rl, 0);
    set(LABEL_CORNER, x0, y0 + tt, rl, cl);
    set(HEADER_ROWS, x0 + rl + hc, y0 + tt + cl, 0, hr);
    set(HEADER_COLUMNS, x0 + rl, y0 + tt + cl + hr, hc, 0);
    set(HEADER_CORNER, x0 + rl, y0 + tt + cl, hc, hr);
    set(HEADER_ROW_LABELS, x0, y0 + tt + cl, rl, hr);
    set(HEADER_COLUMN_LABELS, x0 + rl, y0 + tt, hc, cl);
    set(BODY, x0 + rl + hc, y0 + tt + cl + hr, 0, 0);
    set(PAGE_NUMBER, x0, page_height - title_height, page_width, title_height);
    // The gridlines start here, below the title, so that they enclose the labels and headers but
    // not the title.
    table_origin = QPoint(x0, y0 + tt);

    // Room for the closing gridline; the page-number band is always held
    // back, so that switching page numbers on does not move the page breaks.
    int const gc = show_column_gridlines ? scaled(2) : 0;
    int const gr = show_row_gridlines ? scaled(2) : 0;
    // What remains for the body. With a page height of 1000, a title height of 40, the title
    // shown, labels of 20, header rows of 30 and a gridline allowance of 2, the height is 1000 -
    // (40 + 40 + 20 + 30 + 2) = 868.
    available_width = page_width - (rl + hc + gc);
    available_height = page_height - (title_height + tt + cl + hr + gr);
}

// Describes the rows to PagePlan. The list of selected rows is left for planPages to fill, as
// planBytes must weigh a plan without gathering the selection. The model must not be null.
PagePlan::Axis TablePrinter::rowAxis() const
{
    PagePlan::Axis rows;
    rows.count = model->rowCountModel();
    rows.header_count = header_rows;
    rows.repeat_headers = show_row_headers;
    rows.selected_only = selected_rows_only;
    rows.scale = scale;
    return rows;
}

// The same for the columns: selected_only is set here, the list itself is not.
PagePlan::Axis TablePrinter::columnAxis() const
{
    PagePlan::Axis columns;
    columns.count = model->columnCountModel();
    columns.header_count = header_columns;
    columns.repeat_headers = show_column_headers;
    columns.selected_only = selected_columns_only;
    columns.scale = scale;
    return columns;
}

// Cuts the bands for the space that computeLayout found, so that must have run with the same
// options. The old plan is cleared first, which leaves an empty one when there is no model.
void TablePrinter::planPages()
{
    row_pages.clear();
    column_pages.clear();
    row_page_count = 0;
    column_page_count = 0;
    if (!model)
        return;

    // Read once here: a header lays its sections out again when asked on
    // the GUI thread, so the thread that paints must not ask it.
    auto readSizes = [](QHeaderView* header, std::vector<int>& sizes) {
        int const count = header->count();
        sizes.resize(std::size_t(count));
        for (int i = 0; i < count; ++i)
            sizes[std::size_t(i)] = header->sectionSize(i);
    };
    // Must come before the bands are cut: rowSize and columnSize answer from these vectors, and
    // stale or empty ones would give wrong bands.
    readSizes(vertical_header, row_sizes);
    readSizes(horizontal_header, column_sizes);
    auto readPositions = [](QHeaderView* header, int count, std::vector<int>& positions) {
        positions.resize(std::size_t(count));
        for (int k = 0; k < count; ++k)
            positions[std::size_t(k)] = header->sectionPosition(k);
    };
    // Positions are needed just for the header sections, which drawPage places by position; body
    // cells are placed by adding up sizes.
    readPositions(vertical_header, header_rows, header_row_positions);
    readPositions(horizontal_header, header_columns, header_column_positions);

    PagePlan::Axis rows = rowAxis();
    if (selected_rows_only)
        model->getOrderedSetOfSelectedRows(rows.selected, RangeIndexType::MODEL, false);
    PagePlan::bands(
        rows, [this](int row) { return rowSize(row); }, available_height, row_pages);

    PagePlan::Axis columns = columnAxis();
    if (selected_columns_only)
        model->getOrderedSetOfSelectedCols(columns.selected, RangeIndexType::MODEL, false);
    PagePlan::bands(
        columns, [this](int column) { return columnSize(column); }, available_width, column_pages);

    // The pages are the product of the two counts: 3 row bands and 2 column bands make 6 pages.
    row_page_count = int(row_pages.size());
    column_page_count = int(column_pages.size());
}

namespace {

// What a plan lists of the selection: its lines, one range after another,
// repeats included, as the model gathers them (its list grown step by step),
// converted and ordered, then each band's copy; only for the axes printed as
// selected.
std::int64_t selectionListBytes(TableModel const& model, bool rows, bool columns)
{
    std::int64_t listed_rows = 0;
    std::int64_t listed_columns = 0;
    int const row_count = model.rowCountModel();
    int const column_count = model.columnCountModel();
    for (Range const& range : model.selection) {
        // A range lists many lines only along an axis it spans. A COLUMN range whose rows run from
        // 0 to 999 adds 1000 rows but one column.
        bool const all_rows = range.type == RangeType::COLUMN || range.type == RangeType::TABLE;
        bool const all_columns = range.type == RangeType::ROW || range.type == RangeType::TABLE;
        if (range.type == RangeType::INVALID)
            continue;
        // The outer maximum keeps a range that starts behind the last row from subtracting from
        // the sum; the inner one treats a negative start as row 0.
        listed_rows += all_rows
            ? std::max<std::int64_t>(std::int64_t(lastRowIn(range, row_count)) - std::max(range.row, 0) + 1, 0)
            : 1;
        listed_columns += all_columns
            ? std::max<std::int64_t>(std::int64_t(lastColIn(range, column_count)) - std::max(range.col, 0) + 1, 0)
            : 1;
    }
    // With a 4-byte int this is 24 bytes a line, so 1000 listed rows weigh 24,000 bytes.
    constexpr std::int64_t listed_line = 4 * std::int64_t(sizeof(int)) + 8;
    return (rows ? listed_rows * listed_line : 0) + (columns ? listed_columns * listed_line : 0);
}

// The section sizes read for the painting.
std::int64_t sectionSizeBytes(QHeaderView const& rows, QHeaderView const& columns, int header_rows, int header_columns)
{
    return std::int64_t(sizeof(int)) * (std::int64_t(rows.count()) + columns.count() + header_rows + header_columns);
}

} // namespace

// Estimates the memory of a plan before it is built. It needs the available space from
// computeLayout, but reads the section sizes straight from the headers, because the copies are not
// filled until planPages runs.
std::int64_t TablePrinter::planBytes() const
{
    if (!model)
        return 0;
    constexpr std::int64_t band = sizeof(PageIndexes);
    std::int64_t bytes = 0;
    bytes += band
        * std::int64_t(PagePlan::bandsAtMost(
            rowAxis(), [this](int row) { return vertical_header->sectionSize(row); }, available_height));
    bytes += band
        * std::int64_t(PagePlan::bandsAtMost(
            columnAxis(), [this](int column) { return horizontal_header->sectionSize(column); }, available_width));
    bytes += selectionListBytes(*model, selected_rows_only, selected_columns_only);
    bytes += sectionSizeBytes(*vertical_header, *horizontal_header, header_rows, header_columns);
    return bytes;
}

// The estimate for when there is no printer and hence no layout: each row and column counts as a
// band of its own, so 1000 rows and 20 columns weigh 1020 bands. The header counts are held to the
// sections as in the constructor.
std::int64_t TablePrinter::planBytesAtMost(TableView* view, bool selected_rows_only, bool selected_columns_only)
{
    auto const* model = view ? qobject_cast<TableModel const*>(view->model()) : nullptr;
    if (!model)
        return 0;
    QHeaderView const& rows = *view->verticalHeader();
    QHeaderView const& columns = *view->horizontalHeader();
    int const header_rows = std::clamp(model->numVisibleHeaderRows, 0, rows.count());
    int const header_columns = std::clamp(model->getNumHeaderCols(), 0, columns.count());
    // Every band holds a line at least.
    constexpr std::int64_t band = sizeof(PageIndexes);
    return band * (std::int64_t(rows.count()) + columns.count())
        + selectionListBytes(*model, selected_rows_only, selected_columns_only)
        + sectionSizeBytes(rows, columns, header_rows, header_columns);
}

// planBytes alone would weigh the bands against the space of an earlier layout.
std::int64_t TablePrinter::laidOutPlanBytes()
{
    computeLayout();
    return planBytes();
}

// Tests the plan's bytes alone against the memory available now; planPreview also counts the bytes
// its caller passes.
bool TablePrinter::planFits()
{
    computeLayout();
    return MemoryGuard::fits(planBytes(), MemoryGuard::availableBytes());
}

// Fills runs with inclusive, 0-based plan positions and returns how many pages they hold. It reads
// the band counts, so planPages must have run. Of 10 pages, the range 3-5 becomes the run 2 to 4
// and 3 pages.
long long TablePrinter::planPrintedPages(std::vector<std::pair<long long, long long>>& runs)
{
    runs.clear();
    // Widened before multiplying, as the product of two int counts may not fit an int.
    long long const total = (long long)row_page_count * column_page_count;
    if (total == 0)
        return 0;
    if (printRange() == QPrinter::AllPages) {
        runs.emplace_back(0, total - 1);
    } else {
        // Any mode but AllPages depends on the page ranges set on the printer; with none set there
        // are no runs and the result is 0. QPageRanges keeps its ranges sorted and merged, which
        // makes the runs ascending and free of repeats.
        for (QPageRanges::Range const& r : pageRanges().toRangeList()) {
            // Cuts a range to the plan: of 10 pages, 8-20 becomes 7 to 9, while 12-15 becomes 11
            // to 9 and is dropped by the test below.
            long long const from = std::max(r.from, 1) - 1;
            long long const to = std::min<long long>(r.to, total) - 1;
            if (from <= to)
                runs.emplace_back(from, to);
        }
    }
    long long printed = 0;
    for (auto const& [from, to] : runs)
        printed += to - from + 1;
    return printed;
}

// Returns the number of preview pages and leaves the bands and runs in members for
// paintPreviewPage. A result of 0 can mean an empty print range or a plan that does not fit;
// preview_out_of_memory tells them apart.
int TablePrinter::planPreview(std::int64_t shown_bytes)
{
    preview_out_of_memory = false;
    preview_runs.clear();
    computeLayout();
    // A selection's plan lists its lines: weighed before it is built, and
    // no plan of other options is left standing when it does not fit.
    MemoryGuard::Claim claim;
    // The claim stays in scope until the method returns, so it outlives the building of the plan
    // below.
    if (!claim.fits(planBytes() + shown_bytes)) {
        row_pages.clear();
        column_pages.clear();
        row_page_count = 0;
        column_page_count = 0;
        preview_out_of_memory = true;
        return 0;
    }
    planPages();
    long long const printed = planPrintedPages(preview_runs);
    return int(std::min<long long>(printed, std::numeric_limits<int>::max()));
}

// Turns a 1-based preview page into a 1-based plan page by walking the runs. With runs 2 to 4 and
// 7 to 8, preview page 4 skips the three pages of the first run and, with 1 remaining, gives 7 + 1
// = 8. A page outside the runs gives 0.
long long TablePrinter::planPageOfPreviewPage(int preview_page) const
{
    long long remaining = preview_page;
    for (auto const& [from, to] : preview_runs) {
        long long const size = to - from + 1;
        if (remaining <= size)
            return remaining >= 1 ? from + remaining : 0;
        remaining -= size;
    }
    return 0;
}

// Paints from the plan that planPreview left. A page number outside it paints nothing. The number
// drawn on the page is the one in the whole plan, as on paper, not the preview's own.
void TablePrinter::paintPreviewPage(QPainter& painter, int preview_page)
{
    long long const page = planPageOfPreviewPage(preview_page);
    if (page < 1 || row_page_count == 0 || column_page_count == 0)
        return;
    painter.setBrush(header_brush);
    long long const p = page - 1;
    // Row-wise, the column band changes fastest; otherwise the row band does. With 3 row bands and
    // 2 column bands, p = 3 is row band 1 and column band 1 when row-wise, else row band 0 and
    // column band 1.
    long long const row_band = row_wise ? p / column_page_count : p % row_page_count;
    long long const column_band = row_wise ? p % column_page_count : p / row_page_count;
    drawPage(painter, row_pages[std::size_t(row_band)], column_pages[std::size_t(column_band)], int(page));
}

// Returns false when the painting was stopped before its last page. With a non-null ended the
// painter is ended here and the result stored there; with null it stays active and ending it is up
// to the caller.
bool TablePrinter::printTable(QPainter& painter, bool* ended)
{
    auto endPainter = [&] {
        if (ended)
            *ended = painter.end();
    };
    painting_stopped = false;
    painter.setBrush(header_brush);
    computeLayout();
    planPages();

    // The printed pages as runs of plan positions (0-based), ascending; the
    // last printed page is known before the first is drawn, so that no page
    // is added after it.
    std::vector<std::pair<long long, long long>> runs;
    long long const printed = planPrintedPages(runs);
    // An empty range counts as success. It must return here, since runs.back() and the division by
    // total below need at least one page.
    if (printed == 0) {
        endPainter();
        return true;
    }
    long long const total = (long long)row_page_count * column_page_count;
    long long const last_printed = runs.back().second;

    auto bandLines = [](std::vector<PageIndexes> const& bands) {
        long long lines = 0;
        // A band either lists its lines or, with an empty list, covers start up to but not
        // including end.
        for (PageIndexes const& band : bands)
            lines += band.indexes.empty() ? (long long)band.end - band.start : (long long)band.indexes.size();
        return lines;
    };
    // The product of the sums equals the cells of all pages together: row bands of 50 and 30 with
    // column bands of 4 and 3 give 80 * 7 = 560.
    long long const body_cells = bandLines(row_pages) * bandLines(column_pages);
    bool all_painted = false;
    auto paintRuns = [&](std::atomic<bool> const* stop) {
        long long done = 0;
        for (auto const& [from, to] : runs) {
            for (long long p = from; p <= to; ++p) {
                // Checked between pages, so a page once begun is finished. Returning here skips
                // the line that sets all_painted.
                if (stop && stop->load())
                    return;
                long long row_band;
                long long column_band;
                if (row_wise) {
                    row_band = p / column_page_count;
                    column_band = p % column_page_count;
                } else {
                    row_band = p % row_page_count;
                    column_band = p / row_page_count;
                }
                drawPage(painter, row_pages[std::size_t(row_band)], column_pages[std::size_t(column_band)], int(p + 1));
                ++done;
                if (stop)
                    WaitProgress::setProportion(float(double(done) / double(printed)));
                // A new page is begun only between printed pages; one after the last would come
                // out blank.
                if (p < last_printed)
                    newPage();
            }
        }
        all_painted = true;
    };
    // The cells of the printed pages.
    double const printed_cells = double(body_cells) * double(printed) / double(total);
    // A small job is painted at once on the calling thread, without a stop flag or progress.
    if (printed_cells < double(kOffThreadCells)) {
        paintRuns(nullptr);
        endPainter();
        return true;
    }
    // The model holds off edits meanwhile and the user's input waits, so
    // that the cells and the plan stay as they were read.
    std::atomic<bool> stop {false};
    QString const label = outputFormat() == QPrinter::PdfFormat ? QStringLiteral("Writing the PDF pages...")
                                                                : QStringLiteral("Printing the pages...");
    // Ended on the thread that painted: a PDF embeds the fonts it drew with
    // when it ends, and they are that thread's.
    model->runStoppableReadingStep(label, stop, [&] {
        paintRuns(&stop);
        endPainter();
    });
    // Decided by the finished loop and not by the flag, so a stop that arrives during the last
    // page still counts as a complete print.
    painting_stopped = !all_painted;
    return !painting_stopped;
}

void TablePrinter::drawHorizontalLine(QPainter& painter, int x, int y, int length)
{
    const QLine line(x, y, x + length, y);
    painter.drawLines(&line, 1);
}

void TablePrinter::drawVerticalLine(QPainter& painter, int x, int y, int length)
{
    const QLine line(x, y, x, y + length);
    painter.drawLines(&line, 1);
}

// Takes model rows and columns; drawPage calls it after its test for a null model.
QString TablePrinter::cellText(int row, int column) const
{
    return model->data(model->index(row, column), Qt::DisplayRole).toString();
}

QString TablePrinter::labelText(int section, Qt::Orientation orientation) const
{
    return model->headerData(section, orientation, Qt::DisplayRole).toString();
}

// Takes the whole cell in device pixels and insets it on all four sides, which keeps the text off
// the gridlines.
void TablePrinter::drawCellText(QPainter& painter, int x, int y, int w, int h, int flags, QString const& text)
{
    const QRect inner(x + text_inset, y + text_inset, w - 2 * text_inset, h - 2 * text_inset);
    // A cell too small for its inset shows nothing; a text drawn into an
    // empty rectangle would not be clipped.
    if (inner.width() <= 0 || inner.height() <= 0 || text.isEmpty())
        return;
    painter.drawText(inner, flags, text);
}

// Draws one page in layers: the grey fills first, then texts and gridlines over them. The bands
// come by value because their index lists are filled in here, which must not change the plan. The
// callers set the header brush that the fills use. The hook runs first, even without a model.
void TablePrinter::drawPage(QPainter& painter, PageIndexes row_band, PageIndexes column_band, int page_number)
{
    if (page_hook)
        page_hook(row_band, column_band, page_number);
    if (!model)
        return;

    auto fillRange = [](PageIndexes& band) {
        band.indexes.clear();
        for (int i = band.start; i < band.end; ++i)
            band.indexes.push_back(i);
    };
    // An axis printed in full arrives as a range and is listed here, so that the loops below treat
    // both kinds alike. An axis printed as selected already carries its list.
    if (!selected_rows_only)
        fillRange(row_band);
    if (!selected_columns_only)
        fillRange(column_band);

    int const rb = row_band.extent;
    int const cb = column_band.extent;
    int const rl = region_widths[LABEL_CORNER];
    int const hc = region_widths[HEADER_CORNER];
    int const cl = region_heights[LABEL_CORNER];
    int const hr = region_heights[HEADER_CORNER];
    // The size of the table on this page, with labels and headers but without the title; each
    // gridline runs its full length.
    int const tw = rl + hc + cb;
    int const th = cl + hr + rb;

    // Centring moves the table with its labels and headers; an odd pixel
    // is dropped. The title and the page number stay where they are.
    int const dx = center_horizontally ? (available_width - cb) / 2 : 0;
    int const dy = center_vertically ? (available_height - rb) / 2 : 0;
    auto x = [&](Region region) { return region_xs[region] + dx; };
    auto y = [&](Region region) { return region_ys[region] + dy; };
    int const origin_x = table_origin.x() + dx;
    int const origin_y = table_origin.y() + dy;
    auto hline = [&](int at_y) { drawHorizontalLine(painter, origin_x, at_y, tw); };
    auto vline = [&](int at_x) { drawVerticalLine(painter, at_x, origin_y, th); };

    // The grey fills of the label and header bands; the line pen becomes
    // current only here.
    if (show_column_labels || show_row_headers) {
        painter.setPen(clear_pen);
        // One rectangle covers the column labels and the header rows with the corners to their
        // left. Hidden parts add 0 to its size.
        painter.drawRect(x(LABEL_CORNER), y(COLUMN_LABELS), tw, cl + hr);
        painter.setPen(line_pen);
    }
    if (show_row_labels || show_column_headers) {
        painter.setPen(clear_pen);
        painter.drawRect(x(ROW_LABELS), y(ROW_LABELS), rl + hc, rb);
        painter.setPen(line_pen);
    }

    if (show_title) {
        painter.setFont(title_font);
        // Uses the plain region instead of x() and y(), which would add the centring offset.
        drawCellText(painter, region_xs[TITLE], region_ys[TITLE], region_widths[TITLE], region_heights[TITLE],
                     Qt::AlignHCenter, title);
    }

    painter.setFont(table_font);
    int const left_middle = Qt::AlignLeft | Qt::AlignVCenter;

    if (show_column_labels) {
        if (show_row_gridlines)
            hline(y(COLUMN_LABELS));
        int at_x = x(COLUMN_LABELS);
        for (int c : column_band.indexes) {
            // A column wider than its band is cut to the band, so its label is centred in the part
            // that the page shows.
            int const w = std::min(columnWidth(c), cb);
            drawCellText(painter, at_x, y(COLUMN_LABELS), w, cl, Qt::AlignCenter, labelText(c, Qt::Horizontal));
            at_x += w;
        }
    }

    if (show_row_labels) {
        if (show_column_gridlines)
            vline(x(ROW_LABELS));
        int at_y = y(ROW_LABELS);
        for (int r : row_band.indexes) {
            int const h = std::min(rowHeight(r), rb);
            drawCellText(painter, x(ROW_LABELS), at_y, rl, h, left_middle, labelText(r, Qt::Vertical));
            at_y += h;
        }
    }

    // Header cells sit at their scaled section positions, summed in float.
    auto headerRowY = [&](int k, int base) { return int(float(header_row_positions[std::size_t(k)]) * scale + base); };
    auto headerColumnX = [&](int k, int base) {
        return int(float(header_column_positions[std::size_t(k)]) * scale + base);
    };

    if (show_row_headers) {
        int const y4 = y(HEADER_ROWS);
        if (show_row_gridlines) {
            hline(y4);
            // Draws the upper edge of each header row; the lower edge of the last one comes with
            // the first body line.
            for (int k = 0; k < header_rows; ++k)
                hline(headerRowY(k, y4));
        }
        // Header cells keep their full width, also in an oversized column band.
        int at_x = x(HEADER_ROWS);
        for (int c : column_band.indexes) {
            int const w = columnWidth(c);
            for (int k = 0; k < header_rows; ++k)
                drawCellText(painter, at_x, headerRowY(k, y4), w, rowHeight(k), left_middle, cellText(k, c));
            at_x += w;
        }
    }

    if (show_column_headers) {
        int const x5 = x(HEADER_COLUMNS);
        if (show_column_gridlines) {
            vline(x5);
            for (int k = 0; k < header_columns; ++k)
                vline(headerColumnX(k, x5));
        }
        int at_y = y(HEADER_COLUMNS);
        for (int r : row_band.indexes) {
            int const h = rowHeight(r);
            for (int k = 0; k < header_columns; ++k)
                drawCellText(painter, headerColumnX(k, x5), at_y, columnWidth(k), h, left_middle, cellText(r, k));
            at_y += h;
        }
    }

    // The corner holds the cells that lie in header rows and header columns at once. Its region
    // has no area unless both are shown.
    if (show_row_headers && show_column_headers) {
        for (int k = 0; k < header_rows; ++k) {
            for (int j = 0; j < header_columns; ++j) {
                drawCellText(painter, headerColumnX(j, x(HEADER_CORNER)), headerRowY(k, y(HEADER_CORNER)),
                             columnWidth(j), rowHeight(k), left_middle, cellText(k, j));
            }
        }
    }

    // The labels of the header rows themselves, which stand above those of the body rows drawn
    // earlier.
    if (show_row_labels && show_row_headers) {
        int at_y = y(HEADER_ROW_LABELS);
        for (int k = 0; k < header_rows; ++k) {
            if (show_row_gridlines)
                hline(at_y);
            int const h = std::min(rowHeight(k), rb);
            drawCellText(painter, x(HEADER_ROW_LABELS), at_y, rl, h, left_middle, labelText(k, Qt::Vertical));
            at_y += h;
        }
    }

    if (show_column_labels && show_column_headers) {
        int at_x = x(HEADER_COLUMN_LABELS);
        for (int k = 0; k < header_columns; ++k) {
            if (show_column_gridlines)
                vline(at_x);
            int const w = std::min(columnWidth(k), cb);
            drawCellText(painter, at_x, y(HEADER_COLUMN_LABELS), w, cl, Qt::AlignCenter, labelText(k, Qt::Horizontal));
            at_x += w;
        }
    }

    // Body. The wrap threshold compares device pixels with device pixels:
    // the cut height is scaled, so the text line is scaled too.
    int const vertical = row_band.oversized ? Qt::AlignTop : Qt::AlignVCenter;
    // With a text height of 15 and scale 6.25 the limit is 168.75: a row of 20 screen pixels (125)
    // stays on one line, one of 40 (250) wraps.
    double const wrap_above = 1.8 * double(text_height) * double(scale);
    int at_y = y(BODY);
    bool first_row = true;
    for (int r : row_band.indexes) {
        if (show_row_gridlines)
            hline(at_y);
        int const h = std::min(rowHeight(r), available_height);
        int flags = Qt::AlignLeft | vertical;
        if (double(h) > wrap_above)
            flags |= Qt::TextWordWrap;
        int at_x = x(BODY);
        for (int c : column_band.indexes) {
            // Each column line spans the whole table, so one per column is
            // enough, whatever the number of rows.
            if (show_column_gridlines && first_row)
                vline(at_x);
            int const w = std::min(columnWidth(c), available_width);
            drawCellText(painter, at_x, at_y, w, h, flags, cellText(r, c));
            at_x += w;
        }
        first_row = false;
        at_y += h;
    }

    // The loops draw the upper and left edge of each cell, so the bottom and right edges of the
    // table are closed here, in the room that computeLayout held back.
    if (show_row_gridlines)
        hline(y(BODY) + rb);
    if (show_column_gridlines)
        vline(x(BODY) + cb);

    if (show_page_numbers) {
        // The table font is still current from the cells, so the title font, for which the band
        // was measured, is set again.
        painter.setFont(title_font);
        // The total counts the whole plan, not the printed range: page 3 printed alone from a plan
        // of 10 reads "3 / 10".
        long long const total = (long long)row_page_count * column_page_count;
        drawCellText(painter, region_xs[PAGE_NUMBER], region_ys[PAGE_NUMBER], region_widths[PAGE_NUMBER],
                     region_heights[PAGE_NUMBER], Qt::AlignCenter,
                     QStringLiteral("%1 / %2").arg(page_number).arg(total));
    }
}
