#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <utility>

#include <QtCore/QPointF>
#include <QtCore/QSizeF>
#include <QtGui/QImage>
#include <QtWidgets/QAbstractScrollArea>

class QPainter;
class QPrinter;

// The pages of a printer shown one below the other, each as wide as the
// preview (or zoomed), in a scrolled area. The preview never holds the pages
// themselves: when refreshed it asks its source how many pages there are,
// and it asks the source to paint a page only when that page comes into
// sight, keeping the few pages last painted as images (a page zoomed very
// large is painted straight into the preview instead). A plan of tens of
// thousands of pages therefore costs no more to show than a plan of one.
//
// The source's painter gets the coordinates of the printer's printable area
// in device pixels, as a painter opened on the printer would. Pages count
// from 1. A source without pages shows one blank page, as a printer's first
// page is there before anything is drawn on it.
//
// Owned by its parent widget. GUI thread only.
class PagePreview : public QAbstractScrollArea {
    Q_OBJECT

public:
    // How many pages the source has now (planned on each refresh), and how
    // to paint one of them.
    using PageCounter = std::function<int()>;
    using PagePainter = std::function<void(QPainter& painter, int page)>;

    // The most that the images of the pages kept may take together; a page
    // larger than that is painted straight into the preview.
    static constexpr std::int64_t kKeptBytes = 8 * 1024 * 1024;

    explicit PagePreview(QPrinter* printer, QWidget* parent = nullptr);
    ~PagePreview() override;

    void setPageSource(PageCounter counter, PagePainter painter);
    // Asks the source for its pages again and shows them anew (the paper
    // size and margins are read again too), staying on the current page
    // where it still exists.
    void updatePreview();
    // The pages shown: at least 1.
    int pageCount() const { return page_count; }
    int currentPage() const { return current_page; }
    // Scrolls to the top of the page; a page out of 1 ... pageCount() is
    // ignored.
    void setCurrentPage(int page);

    // The scale of the pages against their printed size; 1 shows a page at
    // the size the printer's resolution gives it on the screen.
    double zoomFactor() const;
    // Sets a scale of its own, between a tenth and five times; the pages no
    // longer follow the preview's width.
    void setZoomFactor(double factor);
    void zoomIn(double factor = 1.25);
    void zoomOut(double factor = 1.25);
    // The pages follow the preview's width again (the first state).
    void fitToWidth();
    bool fitsToWidth() const { return fit_to_width; }

signals:
    // The preview asked its source for its pages (each refresh).
    void paintRequested();
    // The pages were laid out again, or the current page changed.
    void previewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class PagePreviewTestAccess;

    // Lays the pages out for the present viewport and scale: scroll ranges,
    // with the given page kept in place (its top at the given share of a
    // page down from the viewport's top).
    void layoutPages(int keep_page, double keep_offset);
    double scaleNow() const;
    // Pixels from the top of the content to the top of a page (1-based), and
    // the height of a page with the gap under it.
    std::int64_t pageTop(int page) const;
    std::int64_t pitch() const;
    std::int64_t scrollOffset() const;
    void setScrollOffset(std::int64_t offset);
    // The page with the most of it in sight, the first one on a tie.
    int pageInSight() const;
    // The shown page's image at the present scale, painted by the source when
    // it is not among those kept.
    QImage const& pageImage(int page, QSize size);

    QPrinter* printer = nullptr;
    PageCounter counter;
    PagePainter page_painter;
    int source_pages = 0;
    int page_count = 1;
    int current_page = 1;
    // The paper and the printable area's top-left corner on it, in device
    // pixels, as of the last refresh; the printer's resolution.
    QSizeF paper_size;
    QPointF page_origin;
    double resolution = 96;
    bool fit_to_width = true;
    double zoom = 1.0;
    // Scroll bar steps are this many pixels, so that very long plans stay in
    // the scroll bar's range.
    std::int64_t scroll_unit = 1;
    // Set while the preview scrolls to a page of its own choosing: the page
    // it chose stays current.
    bool placing = false;
    // The images of the pages last shown, the most recent first.
    std::list<std::pair<int, QImage>> kept_pages;
    // Pages painted by the source so far (the tests read it).
    long long pages_painted = 0;
};
