/*
 * Shows the pages of a print job as one scrollable column, painting them through a callback in the
 * printer's device pixels. updatePreview() reads the page count and paper geometry, layoutPages()
 * turns them into scroll bar ranges, and paintEvent() draws just the pages in sight, mostly from a
 * list of recently used images. Zoom and fit changes measure the position within the current page,
 * drop the images and lay out again. Vertical positions are 64-bit pixels, converted to scroll bar
 * steps by scroll_unit. While placing is set, scrolling leaves the current page alone.
 */
#include "pagepreview.h"

#include <algorithm>
#include <cmath>

#include <QtGui/QPainter>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QScrollBar>

namespace {

// Screen pixels around and between the pages.
constexpr int kGap = 10;
// These limits bind setZoomFactor(); fitting to the width may go beyond them.
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 5.0;
// Pages larger than this (in pixels) are painted straight into the preview,
// clipped to what is in sight, rather than kept whole as images.
constexpr std::int64_t kKeptPagePixels = PagePreview::kKeptBytes / 4;
// A scroll bar's range stays well inside an int.
constexpr std::int64_t kScrollRange = 1'000'000'000;

} // namespace

PagePreview::PagePreview(QPrinter* target, QWidget* parent)
    : QAbstractScrollArea(parent)
    , printer(target)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
}

PagePreview::~PagePreview() = default;

// Neither counts nor repaints: the old count and images stay until the next updatePreview().
void PagePreview::setPageSource(PageCounter page_counter, PagePainter painter)
{
    counter = std::move(page_counter);
    page_painter = std::move(painter);
}

void PagePreview::updatePreview()
{
    // Comes first, so that a directly connected slot can set up the printer and the pages before
    // they are read below.
    emit paintRequested();
    // Where the current page stood, so that the new layout keeps it there.
    double const share = pitch() > 0 ? double(scrollOffset() - (pageTop(current_page) - kGap)) / double(pitch()) : 0;
    source_pages = counter ? std::max(counter(), 0) : 0;
    // An empty source still shows one sheet. source_pages stays 0, so the painter is not called
    // for it and the sheet is blank.
    page_count = std::max(source_pages, 1);
    QRectF const paper = printer->paperRect(QPrinter::DevicePixel);
    paper_size = paper.size();
    // The printable area's offset within the paper; page painters draw relative to it.
    page_origin = printer->pageRect(QPrinter::DevicePixel).topLeft() - paper.topLeft();
    resolution = std::max(1, printer->logicalDpiX());
    kept_pages.clear();
    current_page = std::clamp(current_page, 1, page_count);
    layoutPages(current_page, std::clamp(share, 0.0, 1.0));
    viewport()->update();
    emit previewChanged();
}

// Screen pixels per printer pixel. For paper 4960 pixels wide at 600 dpi, a viewport of 1012 gives
// (1012 - 20) / 4960 = 0.2 when fitted; a zoom of 1 on a 96 dpi screen gives 96 / 600 = 0.16.
double PagePreview::scaleNow() const
{
    if (paper_size.width() <= 0)
        return 1.0;
    if (fit_to_width) {
        double const room = double(viewport()->width() - 2 * kGap);
        return std::max(room, 16.0) / paper_size.width();
    }
    return zoom * double(logicalDpiX()) / resolution;
}

// Inverts scaleNow() in fitted mode too (0.2 * 600 / 96 = 1.25), so zooming in or out starts from
// the size on screen.
double PagePreview::zoomFactor() const
{
    return scaleNow() * resolution / double(logicalDpiX());
}

void PagePreview::setZoomFactor(double factor)
{
    // Measured before the zoom changes, because pitch() depends on it. It is negative when the
    // current page starts below the viewport's top.
    double const share = pitch() > 0 ? double(scrollOffset() - (pageTop(current_page) - kGap)) / double(pitch()) : 0;
    fit_to_width = false;
    zoom = std::clamp(factor, kMinZoom, kMaxZoom);
    kept_pages.clear();
    layoutPages(current_page, share);
    viewport()->update();
}

void PagePreview::zoomIn(double factor)
{
    setZoomFactor(zoomFactor() * factor);
}

void PagePreview::zoomOut(double factor)
{
    setZoomFactor(zoomFactor() / factor);
}

void PagePreview::fitToWidth()
{
    double const share = pitch() > 0 ? double(scrollOffset() - (pageTop(current_page) - kGap)) / double(pitch()) : 0;
    fit_to_width = true;
    kept_pages.clear();
    layoutPages(current_page, share);
    viewport()->update();
}

std::int64_t PagePreview::pitch() const
{
    return std::int64_t(std::llround(paper_size.height() * scaleNow())) + kGap;
}

// Pages count from 1: with a pitch of 1010, page 3 starts at 10 + 2 * 1010 = 2030.
std::int64_t PagePreview::pageTop(int page) const
{
    return kGap + std::int64_t(page - 1) * pitch();
}

std::int64_t PagePreview::scrollOffset() const
{
    return std::int64_t(verticalScrollBar()->value()) * scroll_unit;
}

void PagePreview::setScrollOffset(std::int64_t offset)
{
    verticalScrollBar()->setValue(int(std::clamp<std::int64_t>(offset / scroll_unit, 0, kScrollRange)));
}

void PagePreview::layoutPages(int keep_page, double keep_offset)
{
    std::int64_t const content_height = kGap + std::int64_t(page_count) * pitch();
    std::int64_t const overflow = std::max<std::int64_t>(content_height - viewport()->height(), 0);
    // Rounded up, so the range fits: an overflow of 2,500,000,000 pixels gives a unit of 3 and a
    // range of 833,333,334 steps. Ordinary documents keep a unit of 1.
    scroll_unit = std::max<std::int64_t>(1, (overflow + kScrollRange - 1) / kScrollRange);
    int const content_width = int(std::lround(paper_size.width() * scaleNow())) + 2 * kGap;

    // Changing the ranges can move the bar and call scrollContentsBy(), which would otherwise
    // replace the current page halfway through the layout.
    placing = true;
    QScrollBar* vertical = verticalScrollBar();
    vertical->setRange(0, int((overflow + scroll_unit - 1) / scroll_unit));
    vertical->setPageStep(int(std::max<std::int64_t>(viewport()->height() / scroll_unit, 1)));
    vertical->setSingleStep(int(std::max<std::int64_t>(20 / scroll_unit, 1)));
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setRange(0, std::max(content_width - viewport()->width(), 0));
    horizontal->setPageStep(viewport()->width());
    horizontal->setSingleStep(20);
    setScrollOffset(pageTop(keep_page) - kGap + std::int64_t(keep_offset * double(pitch())));
    placing = false;
    // Set rather than measured: near the end of the document the bar may stop before this page
    // reaches the top.
    current_page = keep_page;
}

void PagePreview::setCurrentPage(int page)
{
    if (page < 1 || page > page_count)
        return;
    current_page = page;
    placing = true;
    setScrollOffset(pageTop(page) - kGap);
    placing = false;
    viewport()->update();
}

// Picks the page with the greatest visible height, the earlier one on a tie. With a pitch of 1010,
// a viewport of 800 and an offset of 700, page 1 shows 310 pixels and page 2 shows 480, so page 2
// wins.
int PagePreview::pageInSight() const
{
    std::int64_t const top = scrollOffset();
    std::int64_t const bottom = top + viewport()->height();
    std::int64_t const step = pitch();
    if (step <= 0)
        return current_page;
    int best = std::clamp(int(std::max<std::int64_t>(top - kGap, 0) / step) + 1, 1, page_count);
    std::int64_t best_area = -1;
    std::int64_t const height = step - kGap;
    for (int page = best; page <= page_count; ++page) {
        std::int64_t const from = pageTop(page);
        if (from >= bottom)
            break;
        std::int64_t const seen = std::min(from + height, bottom) - std::max(from, top);
        if (seen > best_area) {
            best_area = seen;
            best = page;
        }
    }
    return best;
}

// Repaints everything instead of shifting pixels, since one step of the bar may stand for several
// pixels.
void PagePreview::scrollContentsBy(int, int)
{
    viewport()->update();
    if (placing)
        return;
    int const page = pageInSight();
    if (page != current_page) {
        current_page = page;
        emit previewChanged();
    }
}

void PagePreview::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    double const share = pitch() > 0 ? double(scrollOffset() - (pageTop(current_page) - kGap)) / double(pitch()) : 0;
    // At a fixed zoom the page size does not depend on the viewport, so the images stay valid.
    if (fit_to_width)
        kept_pages.clear();
    layoutPages(current_page, std::clamp(share, 0.0, 1.0));
}

// Returns the page's image, painting it if needed, and keeps the list ordered by last use. The
// reference is good until the list next changes, so draw it at once.
QImage const& PagePreview::pageImage(int page, QSize size)
{
    for (auto it = kept_pages.begin(); it != kept_pages.end(); ++it) {
        if (it->first == page && it->second.deviceIndependentSize().toSize() == size) {
            kept_pages.splice(kept_pages.begin(), kept_pages, it);
            return kept_pages.front().second;
        }
    }
    qreal const ratio = devicePixelRatioF();
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // Fonts in points take the printer's size in its device pixels.
    int const dots_per_metre = int(std::lround(resolution / 0.0254));
    image.setDotsPerMeterX(dots_per_metre);
    image.setDotsPerMeterY(dots_per_metre);
    image.fill(Qt::white);
    if (page <= source_pages && page_painter) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        // Taken from the rounded size, so the page fills the image exactly. Scaling precedes the
        // translation because page_origin is in printer pixels.
        double const scale = double(size.width()) / paper_size.width();
        painter.scale(scale, scale);
        painter.translate(page_origin);
        page_painter(painter, page);
        ++pages_painted;
    }
    kept_pages.emplace_front(page, std::move(image));
    // The pages shown longest ago go first; the one just painted stays.
    std::int64_t kept = 0;
    for (auto it = kept_pages.begin(); it != kept_pages.end(); ++it) {
        kept += it->second.sizeInBytes();
        if (kept > kKeptBytes && it != kept_pages.begin()) {
            kept_pages.erase(it, kept_pages.end());
            break;
        }
    }
    return kept_pages.front().second;
}

void PagePreview::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    if (paper_size.isEmpty())
        return;
    double const scale = scaleNow();
    QSize const size(std::max(1, int(std::lround(paper_size.width() * scale))),
                     std::max(1, int(std::lround(paper_size.height() * scale))));
    int const room = viewport()->width();
    // Centred when the page and both gaps fit, otherwise shifted by the horizontal bar.
    int const x = size.width() + 2 * kGap <= room ? (room - size.width()) / 2 : kGap - horizontalScrollBar()->value();
    std::int64_t const top = scrollOffset();
    std::int64_t const bottom = top + viewport()->height();
    std::int64_t const step = pitch();
    int const first = std::clamp(int(std::max<std::int64_t>(top - kGap, 0) / step) + 1, 1, page_count);
    QColor const shadow = palette().color(QPalette::Shadow);
    for (int page = first; page <= page_count; ++page) {
        std::int64_t const from = pageTop(page);
        if (from >= bottom)
            break;
        QRect const rect(QPoint(x, int(from - top)), size);
        painter.fillRect(rect.translated(3, 3), shadow);
        // The gap above the first page in sight may show no more than the
        // shadow of the page before it.
        if (rect.bottom() < 0)
            continue;
        qreal const ratio = devicePixelRatioF();
        // An image takes four bytes per physical pixel, hence the squared ratio; a page at this
        // limit uses about the whole image budget.
        if (double(size.width()) * size.height() * ratio * ratio <= double(kKeptPagePixels)) {
            painter.drawImage(rect.topLeft(), pageImage(page, size));
        } else {
            painter.fillRect(rect, Qt::white);
            if (page <= source_pages && page_painter) {
                painter.save();
                // Clipped before the transforms, while coordinates are still the viewport's.
                painter.setClipRect(rect & viewport()->rect());
                painter.translate(rect.topLeft());
                double const page_scale = double(size.width()) / paper_size.width();
                painter.scale(page_scale, page_scale);
                painter.translate(page_origin);
                page_painter(painter, page);
                ++pages_painted;
                painter.restore();
            }
        }
        painter.setPen(shadow);
        painter.setBrush(Qt::NoBrush);
        // A one-pixel outline reaches one pixel past the rectangle's width and height, so it is
        // shrunk to stay on the page.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
}
