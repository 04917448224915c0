#include "pageplan.h"

#include <algorithm>

namespace PagePlan {

namespace {

// The walk over a whole table, handing each band to `closeBand` as it is closed.
// It runs twice: once to count the bands, once to store them into a list of
// exactly that size. A plan of a million rows has tens of thousands of bands,
// and growing the list step by step costs more than the second walk.
template <typename Emit>
void walkRange(Axis const& axis, std::function<int(int)> const& section_size, int available, Emit&& closeBand)
{
    int const first = axis.repeat_headers ? std::max(axis.header_count, 0) : 0;
    int start = first;
    // Sums are kept wide: a running total may pass the int range by one line.
    long long total = 0;
    for (int i = first; i < axis.count;) {
        long long const next = total + scaled(section_size(i), axis.scale);
        if (i == start) {
            if (!(next < available)) {
                closeBand(start, start + 1, available, true);
                start = start + 1;
                total = 0;
                i = start;
                continue;
            }
        } else if (!(next <= available)) {
            closeBand(start, i, int(total), false);
            start = i;
            total = 0;
            continue;
        }
        if (i == axis.count - 1)
            closeBand(start, i + 1, int(next), false);
        total = next;
        ++i;
    }
}

void rangeBands(Axis const& axis, std::function<int(int)> const& section_size, int available,
                std::vector<PageIndexes>& out)
{
    std::size_t count = 0;
    walkRange(axis, section_size, available, [&](int, int, int, bool) { ++count; });
    out.reserve(count);
    walkRange(axis, section_size, available, [&](int start, int end, int extent, bool oversized) {
        out.push_back({start, end, extent, {}, oversized});
    });
}

void selectionBands(Axis const& axis, std::function<int(int)> const& section_size, int available,
                    std::vector<PageIndexes>& out)
{
    PageIndexes band;
    long long total = 0;
    for (std::size_t k = 0; k < axis.selected.size();) {
        int const line = axis.selected[k];
        if (axis.repeat_headers && line < axis.header_count) {
            ++k;
            continue;
        }
        total += scaled(section_size(line), axis.scale);
        if (band.indexes.empty()) {
            if (!(total < available)) {
                out.push_back({0, 0, available, {line}, true});
                total = 0;
                ++k;
                continue;
            }
        } else if (!(total <= available)) {
            out.push_back(std::move(band));
            band = PageIndexes();
            total = 0;
            continue;
        }
        band.indexes.push_back(line);
        band.extent = int(total);
        ++k;
    }
    // A selection that ends in an oversized line leaves no open band: an
    // empty band would print a page without body.
    if (!band.indexes.empty())
        out.push_back(std::move(band));
}

} // namespace

void bands(Axis const& axis, std::function<int(int)> const& section_size, int available, std::vector<PageIndexes>& out)
{
    out.clear();
    if (axis.selected_only)
        selectionBands(axis, section_size, available, out);
    else
        rangeBands(axis, section_size, available, out);
}

std::size_t bandsAtMost(Axis const& axis, std::function<int(int)> const& section_size, int available)
{
    if (!axis.selected_only) {
        std::size_t count = 0;
        walkRange(axis, section_size, available, [&](int, int, int, bool) { ++count; });
        return count;
    }
    // Each line then makes a band of its own at most; the lines a selection
    // skips only lower the total.
    int const first = axis.repeat_headers ? std::max(axis.header_count, 0) : 0;
    long long const lines = std::max(axis.count - first, 0);
    if (available <= 0)
        return std::size_t(lines);
    long long total = 0;
    for (int i = first; i < axis.count; ++i)
        total += scaled(section_size(i), axis.scale);
    return std::size_t(std::min(lines, 2 * (total / available + 1)));
}

std::vector<PageIndexes> bands(Axis const& axis, std::function<int(int)> const& section_size, int available)
{
    std::vector<PageIndexes> out;
    bands(axis, section_size, available, out);
    return out;
}

} // namespace PagePlan
