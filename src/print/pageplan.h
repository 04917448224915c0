#pragma once

#include <functional>
#include <vector>

// One band of a page plan: a run of body rows (or columns) printed on the
// same page. A plain value.
struct PageIndexes {
    // First and one-past-last model row (column) of a range band; 0 and 0 in a
    // selection band.
    int start = 0;
    int end = 0;
    // Device pixels the band takes: the sum of its rows' scaled heights, or
    // the available extent for an oversized band.
    int extent = 0;
    // The rows (columns) in print order: filled for a selection band; a range
    // band leaves it empty, and the page painter fills its own copy.
    std::vector<int> indexes;
    // A single row (column) too large for the page, cut to the available
    // extent.
    bool oversized = false;

    bool operator==(PageIndexes const&) const = default;
};

// How the body rows (or columns) of a table are cut into page bands. The same
// planning serves both axes; it is a pure function of the section sizes, the
// options and the room on the page, so that it can be checked without a
// printer. Any thread.
namespace PagePlan {

struct Axis {
    // Model rows (columns) of the table.
    int count = 0;
    // The table's header rows (columns): the first `header_count` lines.
    int header_count = 0;
    // Header lines are printed on every page, so the body starts after them
    // and a selection drops them.
    bool repeat_headers = false;
    // Print the listed lines only (ascending, distinct) instead of the whole
    // body.
    bool selected_only = false;
    std::vector<int> selected;
    // Device pixels per view pixel.
    float scale = 1.0f;
};

// The scaled size of a line: its view size converted to float, multiplied by
// the scale and truncated, as everywhere on a printed page.
inline int scaled(int size, float scale)
{
    return int(float(size) * scale);
}

// The bands of one axis. `section_size` gives a line's size in view pixels;
// `available` is the room for body lines on one page in device pixels. A
// band's first line fits when its size is below `available`, a later one
// while the running total stays at or below it; a first line that does not
// fit gets an oversized band of its own. An empty table or selection gives no
// band, and the walk ends whatever `available` is.
std::vector<PageIndexes> bands(Axis const& axis, std::function<int(int)> const& section_size, int available);
// The same into `out`, whose memory is kept: a table of a million rows has
// tens of thousands of bands, and a preview plans again on every change.
void bands(Axis const& axis, std::function<int(int)> const& section_size, int available, std::vector<PageIndexes>& out);
// No fewer than the bands `bands` gives, counted without building them or
// the selection's list: those of the whole body exactly, or for a selection
// (whose `selected` may still be empty) a bound from the body's size, since
// two bands in a row always hold more than `available` between them.
std::size_t bandsAtMost(Axis const& axis, std::function<int(int)> const& section_size, int available);

} // namespace PagePlan
