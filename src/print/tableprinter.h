#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QtCore/QPoint>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtGui/QBrush>
#include <QtGui/QFont>
#include <QtGui/QPen>
#include <QtPrintSupport/QPrinter>

#include "pageplan.h"

class QHeaderView;
class QPainter;
class TableModel;
class TableView;

// A printer that prints one table view: it measures the table as the view
// shows it, converts every measure to device pixels with one scale, cuts the
// body rows and columns into page bands and paints each page as a fixed grid
// of regions (title, labels, repeated header rows and columns, body,
// gridlines, page number).
//
// Owned by the print dialog, which writes the option fields at any time,
// plans the preview's pages and paints the page the preview shows, and calls
// printTable with a painter open on this printer for the real print. Called
// on the GUI thread only. The layout, the
// plan and the section sizes are read from the view there; the pages of a
// large print are then painted on a thread of their own (the table's
// reading step: the window goes on answering, with progress and a stop)
// and read only the model's cells and header numbers.
class TablePrinter : public QPrinter {
public:
    TablePrinter(TableView* view, QPrinter::PrinterMode mode);
    ~TablePrinter() override;

    // The page sizes and length units of the print window, by the names its
    // lists show and the print settings keep; the window and the printer
    // that weighs its first preview both set their page through these.
    // "Letter", "Legal", "A4", or "Custom" at `custom_mm` millimetres
    // becomes this printer's page; false, the page kept, for another name.
    bool setNamedPageSize(QString const& name, QSizeF const& custom_mm = {});
    static bool isLengthUnit(QString const& units);
    // A length in "Inches", "Millimeters" or "Pixels" (at this printer's
    // resolution) in millimetres, and back; none for another unit.
    std::optional<double> toMillimetres(double value, QString const& units) const;
    std::optional<double> fromMillimetres(double mm, QString const& units) const;
    // Lays the page out, plans the bands and paints every page of the plan
    // that the print range selects, with newPage() between printed pages
    // only. The painter must be active on this printer. A print of
    // kOffThreadCells cells or more is painted beside the window and can be
    // stopped there: false then (paintingStopped()), with the pages so far
    // painted. With `ended`, the painter is ended once the pages are
    // painted, on the thread that painted them, and *ended says whether it
    // ended well: a PDF writes the fonts it drew with as it ends, and they
    // live only as long as that thread. A print that may go beside the
    // window must be ended so.
    bool printTable(QPainter& painter, bool* ended = nullptr);
    // Whether the plan of the pages (with a selection's listed lines) fits
    // in the memory the program can be given; asked before a real print
    // begins its file, which printTable then plans unweighed.
    bool planFits();
    // No less than the plan of the pages of `view` with these options,
    // whatever the page and the other options: asked before the print
    // dialog, with its printer, is made. GUI thread only.
    static std::int64_t planBytesAtMost(TableView* view, bool selected_rows_only, bool selected_columns_only);
    // No less than the plan of the pages with this printer's page and
    // options as they stand: lays the page out, builds nothing. Asked of a
    // printer set up as the print dialog will open, before it is made.
    std::int64_t laidOutPlanBytes();
    // The preview's pages: lays the page out and plans the bands as
    // printTable does, and gives the number of pages the print range selects
    // (0 when none; at most the largest int). The plan, with `shown_bytes`
    // for what the preview keeps of the pages it shows, is weighed first
    // against the memory the program can be given (a selection's plan lists
    // its lines): one that would not fit is not built, and
    // previewRanOutOfMemory() says so. The preview keeps no page of its own:
    // it paints the one it shows with paintPreviewPage, on the GUI thread.
    int planPreview(std::int64_t shown_bytes = 0);
    bool previewRanOutOfMemory() const { return preview_out_of_memory; }
    // Paints the preview's page (1-based over the pages the print range
    // selects) of the last planPreview, as printTable paints it; nothing for
    // a page past the plan.
    void paintPreviewPage(QPainter& painter, int preview_page);
    // The page of the whole plan (1-based) that the preview's page shows; 0
    // for none.
    long long planPageOfPreviewPage(int preview_page) const;
    // Whether the user stopped the last print before its last page.
    bool paintingStopped() const { return painting_stopped; }
    // Body cells from which the pages are painted beside the window: each
    // cell's text is laid out and recorded, some microseconds a cell.
    static constexpr long long kOffThreadCells = 20'000;
    // Paints one page; the page number counts from 1 over the whole plan.
    void drawPage(QPainter& painter, PageIndexes row_band, PageIndexes column_band, int page_number);
    void drawHorizontalLine(QPainter& painter, int x, int y, int length);
    void drawVerticalLine(QPainter& painter, int x, int y, int length);

    // The print options; a new printer prints row-wise and nothing else.
    bool show_title = false;
    bool show_page_numbers = false;
    bool show_row_headers = false;
    bool show_column_headers = false;
    bool show_row_labels = false;
    bool show_column_labels = false;
    bool row_wise = true;
    bool selected_rows_only = false;
    bool selected_columns_only = false;
    bool show_row_gridlines = false;
    bool show_column_gridlines = false;
    bool center_horizontally = false;
    bool center_vertically = false;

private:
    // The tests read the layout and watch the pages drawn.
    friend class TablePrinterTestAccess;

    // The page regions, in the order of the region arrays.
    enum Region {
        TITLE,
        COLUMN_LABELS,
        ROW_LABELS,
        LABEL_CORNER,
        HEADER_ROWS,
        HEADER_COLUMNS,
        HEADER_CORNER,
        HEADER_ROW_LABELS,
        HEADER_COLUMN_LABELS,
        BODY,
        PAGE_NUMBER,
        REGION_COUNT
    };

    void computeLayout();
    // The two axes of the plan as the options set them, without the
    // selection's lists.
    PagePlan::Axis rowAxis() const;
    PagePlan::Axis columnAxis() const;
    // Reads the sizes of every section and the positions of the header
    // lines from the view (GUI thread), so that the pages can be painted
    // without it, then plans the bands.
    void planPages();
    // No less than what planPages builds: the bands of both axes and, for a
    // selection, its lines as the model lists them and each band's own.
    // Counted without building any of it, after computeLayout.
    std::int64_t planBytes() const;
    // The pages of the plan that the print range selects, as runs of plan
    // positions (0-based, ascending), and their number.
    long long planPrintedPages(std::vector<std::pair<long long, long long>>& runs);
    // The sizes and positions read by planPages, in view pixels; 0 past the
    // view's sections.
    int rowSize(int row) const;
    int columnSize(int column) const;
    int scaled(int size) const { return PagePlan::scaled(size, scale); }
    int rowHeight(int row) const;
    int columnWidth(int column) const;
    // The text into the cell at (x, y) of size w x h, inset on every side and
    // clipped there.
    void drawCellText(QPainter& painter, int x, int y, int w, int h, int flags, QString const& text);
    QString cellText(int row, int column) const;
    QString labelText(int section, Qt::Orientation orientation) const;

    TableView* view = nullptr;
    TableModel* model = nullptr;
    QHeaderView* horizontal_header = nullptr;
    QHeaderView* vertical_header = nullptr;
    int header_rows = 0;
    int header_columns = 0;
    QString title;
    QBrush header_brush;
    QPen clear_pen;
    QPen line_pen;
    QFont title_font;
    QFont table_font;
    int row_page_count = 0;
    int column_page_count = 0;
    std::vector<PageIndexes> row_pages;
    std::vector<PageIndexes> column_pages;
    std::vector<int> row_sizes;
    std::vector<int> column_sizes;
    std::vector<int> header_row_positions;
    std::vector<int> header_column_positions;
    int title_height = 0;
    int text_height = 0;
    int text_inset = 2;
    float scale = 1.0f;
    int left = 1;
    int top = 1;
    int page_height = 0;
    int page_width = 0;
    int available_width = 0;
    int available_height = 0;
    std::array<int, REGION_COUNT> region_widths {};
    std::array<int, REGION_COUNT> region_heights {};
    std::array<int, REGION_COUNT> region_xs {};
    std::array<int, REGION_COUNT> region_ys {};
    QPoint table_origin;
    // The printed pages of the preview's plan.
    std::vector<std::pair<long long, long long>> preview_runs;
    bool preview_out_of_memory = false;
    bool painting_stopped = false;

    // Called at the start of every drawPage when set (tests only), on the
    // thread that paints.
    std::function<void(PageIndexes const& row_band, PageIndexes const& column_band, int page_number)> page_hook;
};
