#include "pageplan.h"

#include <algorithm>

namespace PagePlan {

namespace {

std::vector<PageIndexes> rangeBands(Axis const& axis, std::function<int(int)> const& section_size, int available)
{
    std::vector<PageIndexes> out;
    int const first = axis.repeat_headers ? std::max(axis.header_count, 0) : 0;
    int start = first;
    // Sums are kept wide: a band's running total may pass the int range only
    // by one line, but a line may be as large as an int.
    long long total = 0;
    for (int i = first; i < axis.count;) {
        long long const next = total + scaled(section_size(i), axis.scale);
        if (i == start) {
            if (!(next < available)) {
                out.push_back({start, start + 1, available, {}, true});
                start = start + 1;
                total = 0;
                i = start;
                continue;
            }
        } else if (!(next <= available)) {
            out.push_back({start, i, int(total), {}, false});
            start = i;
            total = 0;
            continue;
        }
        if (i == axis.count - 1)
            out.push_back({start, i + 1, int(next), {}, false});
        total = next;
        ++i;
    }
    return out;
}

std::vector<PageIndexes> selectionBands(Axis const& axis, std::function<int(int)> const& section_size, int available)
{
    std::vector<PageIndexes> out;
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
    return out;
}

} // namespace

std::vector<PageIndexes> bands(Axis const& axis, std::function<int(int)> const& section_size, int available)
{
    if (axis.selected_only)
        return selectionBands(axis, section_size, available);
    return rangeBands(axis, section_size, available);
}

} // namespace PagePlan
