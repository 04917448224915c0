#include "commanddecisions.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "rangevector.h"

namespace CommandDecisions {

namespace {

// The cells one range covers, as a span across the lines of the grouping
// (first..last) and a span along them (from..to); empty when last < first or
// to < from.
struct CoveredSpan {
    int line_first = 0;
    int line_last = -1;
    int along_from = 0;
    int along_to = -1;
};

CoveredSpan coveredSpan(Range const& range, int model_rows, int model_cols, bool by_rows)
{
    int row_first = range.row;
    int row_last = range.row;
    int col_first = range.col;
    int col_last = range.col;
    switch (range.type) {
    case RangeType::CELL:
        break;
    case RangeType::ROW:
        col_first = std::max(range.col, 0);
        col_last = lastColIn(range, model_cols);
        break;
    case RangeType::COLUMN:
        row_first = std::max(range.row, 0);
        row_last = lastRowIn(range, model_rows);
        break;
    case RangeType::TABLE:
        row_first = std::max(range.row, 0);
        row_last = lastRowIn(range, model_rows);
        col_first = std::max(range.col, 0);
        col_last = lastColIn(range, model_cols);
        break;
    case RangeType::INVALID:
        return {};
    }
    if (by_rows)
        return {row_first, row_last, col_first, col_last};
    return {col_first, col_last, row_first, row_last};
}

} // namespace

bool hasLineWithSeveralCells(RangeVector const& ranges, int model_rows, int model_cols, Axis axis)
{
    bool const by_rows = axis != Axis::VERTICAL;
    // Ranges one cell wide along the lines: two of them share a line with
    // two cells when they sit at different places along it and their line
    // spans overlap.
    std::vector<CoveredSpan> narrow;
    for (Range const& range : ranges) {
        const CoveredSpan span = coveredSpan(range, model_rows, model_cols, by_rows);
        if (span.line_last < span.line_first || span.along_to < span.along_from)
            continue;
        if (span.along_to > span.along_from)
            return true;
        narrow.push_back(span);
    }
    std::sort(narrow.begin(), narrow.end(),
              [](CoveredSpan const& a, CoveredSpan const& b) { return a.line_first < b.line_first; });
    // The span reaching furthest so far, and the furthest of those at
    // another place than it: the earlier span that reaches furthest from a
    // place other than the current one's is one of the two.
    int best_place = 0;
    int best_reach = INT_MIN;
    int other_reach = INT_MIN;
    for (CoveredSpan const& span : narrow) {
        int const place = span.along_from;
        int const reach = place == best_place ? other_reach : best_reach;
        if (reach >= span.line_first)
            return true;
        if (span.line_last > best_reach) {
            if (place != best_place)
                other_reach = best_reach;
            best_place = place;
            best_reach = span.line_last;
        } else if (place != best_place && span.line_last > other_reach) {
            other_reach = span.line_last;
        }
    }
    return false;
}

bool markupAsksForHeader(int visible_header_rows, int top_row)
{
    return visible_header_rows >= 1 && top_row >= visible_header_rows;
}

} // namespace CommandDecisions
