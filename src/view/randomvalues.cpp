/*
 * Turns lists of number ranges and single values into random texts. RandomValues builds a closure
 * that yields one text per call from a generator the caller keeps alive, and its list-making
 * methods call that closure count times, so both ways give the same texts from the same seed.
 * PlacedDraws numbers the draws of a whole selection in range order, finds the last range over a
 * requested cell, and brings a generator to that cell's draw. Draws are replayed forwards, so
 * cells must be asked for row by row, left to right.
 */
#include "randomvalues.h"

#include <algorithm>
#include <cmath>

#include <QtCore/QRandomGenerator>

namespace {

// How far past a range's end a draw may fall and still be that range's: the
// running sum of widths may round a draw a hair past the range it belongs to.
constexpr double range_tolerance = 0.00001;

std::int64_t rangeSize(std::pair<int, int> const& range)
{
    // Widened before subtracting, because -2147483648..2147483647 has 4294967296 members; 5..3
    // gives -1 and so counts as 0.
    return std::max<std::int64_t>(std::int64_t(range.second) - std::int64_t(range.first) + 1, 0);
}

double rangeWidth(std::pair<double, double> const& range)
{
    return std::max(range.second - range.first, 0.0);
}

} // namespace

std::mt19937 RandomValues::makeGenerator() const
{
    if (fixed_seed)
        return std::mt19937(*fixed_seed);
    return std::mt19937(QRandomGenerator::system()->generate());
}

std::int64_t RandomValues::integerPoolSize(std::vector<std::pair<int, int>> const& ranges,
                                           std::vector<int> const& values)
{
    std::int64_t size = std::int64_t(values.size());
    for (auto const& range : ranges)
        size += rangeSize(range);
    return size;
}

RandomValues::Draw RandomValues::integerDraw(std::vector<std::pair<int, int>> const& ranges,
                                             std::vector<int> const& values, std::mt19937& generator)
{
    const std::int64_t pool = integerPoolSize(ranges, values);
    if (pool <= 0)
        return [] { return QString(); };
    return [ranges, values, &generator, pick = std::uniform_int_distribution<std::int64_t>(0, pool - 1)]() mutable {
        std::int64_t k = pick(generator);
        for (auto const& range : ranges) {
            const std::int64_t size = rangeSize(range);
            // With ranges 1..3 and 10..12 and the single value 7, the pool is 7: k = 4 passes the
            // first range, becomes 1 and gives 11; k = 6 passes both, becomes 0 and gives
            // values[0], which is 7.
            if (k < size)
                return QString::number(std::int64_t(range.first) + k);
            k -= size;
        }
        return QString::number(values[std::size_t(k)]);
    };
}

RandomValues::Draw RandomValues::decimalDraw(std::vector<std::pair<double, double>> const& ranges,
                                             std::vector<double> const& values, std::mt19937& generator)
{
    if (ranges.empty()) {
        if (values.empty())
            return [] { return QString(); };
        return [values, &generator, pick = std::uniform_int_distribution<std::size_t>(0, values.size() - 1)]() mutable {
            return QString::number(values[pick(generator)], 'g', 4);
        };
    }
    double total = 0;
    for (auto const& range : ranges)
        total += rangeWidth(range);
    return [ranges, total, &generator] {
        double const below_one = std::nextafter(1.0, 0.0);
        double const two_to_minus_64 = std::ldexp(1.0, -64);
        double const x1 = double(generator());
        double const x2 = double(generator());
        // The largest sum rounds up to 2^64 in a double, which would make u exactly 1; the cap
        // keeps u below 1.
        double const u = std::min((x1 + x2 * 4294967296.0) * two_to_minus_64, below_one);
        double const r = u * total;
        double s = 0;
        // A draw that rounding carries past every range goes to the end of
        // the last one; a draw inside the tolerance stays at its range's end.
        std::pair<double, double> const* taker = &ranges.back();
        double number = ranges.back().second;
        for (auto const& range : ranges) {
            double const width = rangeWidth(range);
            // r - s is how far the draw lies into this range. For 0..1 and 5..7 the total is 3: u
            // = 0.5 gives r = 1.5, which passes the first range, leaves 0.5 and becomes 5.5.
            if (width + range_tolerance >= r - s) {
                taker = &range;
                number = range.first + (r - s);
                break;
            }
            s += width;
        }
        // The tolerance can leave number a little past the range's end, so it is pulled back. The
        // inner max covers a reversed range, since std::clamp needs its upper bound not to lie
        // below the lower.
        number = std::clamp(number, taker->first, std::max(taker->first, taker->second));
        return QString::number(number, 'g', 5);
    };
}

int RandomValues::longestInteger(std::vector<std::pair<int, int>> const& ranges, std::vector<int> const& values)
{
    qsizetype longest = 0;
    auto take = [&longest](int number) { longest = std::max(longest, QString::number(number).size()); };
    for (auto const& range : ranges) {
        // Within a range the longest text stands at one of its ends, the sign counting as a
        // character: -100..5 gives 4. An empty range is passed over since nothing is drawn from
        // it.
        if (rangeSize(range) > 0) {
            take(range.first);
            take(range.second);
        }
    }
    for (int value : values)
        take(value);
    return int(longest);
}

std::vector<QString> RandomValues::drawIntegers(std::vector<std::pair<int, int>> const& ranges,
                                                std::vector<int> const& values, int count, std::mt19937& generator)
{
    std::vector<QString> out;
    if (integerPoolSize(ranges, values) <= 0 || count <= 0)
        return out;
    out.reserve(std::size_t(count));
    const Draw draw = integerDraw(ranges, values, generator);
    for (int i = 0; i < count; ++i)
        out.push_back(draw());
    return out;
}

std::vector<QString> RandomValues::drawDecimals(std::vector<std::pair<double, double>> const& ranges,
                                                std::vector<double> const& values, int count, std::mt19937& generator)
{
    std::vector<QString> out;
    if (count <= 0 || (ranges.empty() && values.empty()))
        return out;
    out.reserve(std::size_t(count));
    const Draw draw = decimalDraw(ranges, values, generator);
    for (int i = 0; i < count; ++i)
        out.push_back(draw());
    return out;
}

PlacedDraws::PlacedDraws(RangeVector const& ranges, int rows, int cols, std::mt19937 const& generator,
                         MakeDraw make_draw)
    : origin(generator)
    , make_draw(std::move(make_draw))
    , master(std::make_unique<std::mt19937>(generator))
{
    master_draw = this->make_draw(*master);
    places.reserve(ranges.size());
    std::int64_t base = 0;
    for (Range const& range : ranges) {
        Place& place = places.emplace_back();
        place.type = range.type;
        place.row = range.row;
        place.col = range.col;
        // base is the number of draws taken by all earlier ranges. A cell followed by a row from
        // column 2 to 5 get bases 0 and 1, and the next range starts at 5.
        place.base = base;
        switch (range.type) {
        case RangeType::CELL:
            place.last_row = range.row;
            place.last_col = range.col;
            place.count = 1;
            break;
        case RangeType::ROW:
            place.last_row = range.row;
            place.last_col = lastColIn(range, cols);
            place.count = std::max<std::int64_t>(std::int64_t(place.last_col) - range.col + 1, 0);
            break;
        case RangeType::COLUMN:
            place.last_row = lastRowIn(range, rows);
            place.last_col = range.col;
            place.count = std::max<std::int64_t>(std::int64_t(place.last_row) - range.row + 1, 0);
            break;
        case RangeType::TABLE: {
            place.last_row = lastRowIn(range, rows);
            place.last_col = lastColIn(range, cols);
            std::int64_t const height = std::int64_t(place.last_row) - range.row + 1;
            std::int64_t const width = std::int64_t(place.last_col) - range.col + 1;
            place.count = height > 0 && width > 0 ? height * width : 0;
            if (!range.excluded_rows.empty() || !range.excluded_cols.empty())
                place.cut = std::make_unique<RangeCut>(range);
            break;
        }
        case RangeType::INVALID:
            break;
        }
        base += place.count;
        std::size_t const index = places.size() - 1;
        if (range.type == RangeType::CELL || range.type == RangeType::ROW)
            by_row[range.row].push_back(index);
        else if (range.type != RangeType::INVALID)
            spanning.push_back(index);
    }
}

bool PlacedDraws::covers(Place const& place, int row, int col) const
{
    return place.count > 0 && place.row <= row && row <= place.last_row && place.col <= col && col <= place.last_col;
}

std::int64_t PlacedDraws::indexIn(Place const& place, int row, int col) const
{
    switch (place.type) {
    case RangeType::ROW:
        return col - place.col;
    case RangeType::COLUMN:
        return row - place.row;
    case RangeType::TABLE:
        // Row by row: in a block from (2, 1) with last column 3, cell (4, 2) has index 2 * 3 + 1 =
        // 7.
        return (std::int64_t(row) - place.row) * (std::int64_t(place.last_col) - place.col + 1) + (col - place.col);
    default:
        return 0;
    }
}

void PlacedDraws::advanceTo(std::int64_t position)
{
    // The generator cannot run backwards, so an earlier position means starting over from origin.
    // This happens when a range listed early is first met after one listed later.
    if (master_at > position) {
        master = std::make_unique<std::mt19937>(origin);
        master_draw = make_draw(*master);
        master_at = 0;
    }
    // Whole draws are run and dropped, because one draw may take a varying number of generator
    // outputs.
    for (; master_at < position; ++master_at)
        master_draw();
}

std::optional<QString> PlacedDraws::at(int row, int col)
{
    // The ranges that end above this row draw no more.
    if (row != current_row) {
        current_row = row;
        for (auto it = cursors.begin(); it != cursors.end();) {
            if (places[it->first].last_row < row)
                it = cursors.erase(it);
            else
                ++it;
        }
    }
    // The last range over the cell: the one whose write stays.
    std::size_t last = places.size();
    auto const line = by_row.find(row);
    if (line != by_row.end()) {
        for (auto it = line->second.rbegin(); it != line->second.rend(); ++it) {
            if (covers(places[*it], row, col)) {
                last = *it;
                break;
            }
        }
    }
    for (auto it = spanning.rbegin(); it != spanning.rend(); ++it) {
        // Spanning indexes fall from here on, so none below last can win: with last = 4 and
        // spanning ranges 1, 3 and 6, just 6 is tested.
        if (last != places.size() && *it < last)
            break;
        if (covers(places[*it], row, col)) {
            last = *it;
            break;
        }
    }
    if (last == places.size())
        return std::nullopt;
    Place const& place = places[last];
    // An earlier range under the cut is not consulted. The unused draw is skipped later by the
    // cursor.
    if (place.cut && place.cut->cutsCell(row, col))
        return std::nullopt;
    std::int64_t const index = indexIn(place, row, col);
    // A range of one cell draws straight from the master.
    if (place.count == 1) {
        advanceTo(place.base);
        ++master_at;
        return master_draw();
    }
    auto found = cursors.find(last);
    if (found == cursors.end()) {
        advanceTo(place.base);
        Cursor cursor;
        // The copy lets ranges that share rows advance independently of master. A fresh draw
        // closure continues the sequence correctly only if it keeps no state beyond its generator.
        cursor.generator = std::make_unique<std::mt19937>(*master);
        cursor.draw = make_draw(*cursor.generator);
        found = cursors.emplace(last, std::move(cursor)).first;
    }
    Cursor& cursor = found->second;
    // Cells that were cut out or written by a later range still use up their draws: with next = 2
    // and index = 5, draws 2, 3 and 4 are dropped. An index already passed cannot be recovered
    // here, hence the required cell order.
    for (; cursor.next < index; ++cursor.next)
        cursor.draw();
    ++cursor.next;
    QString text = cursor.draw();
    if (cursor.next >= place.count)
        cursors.erase(found);
    return text;
}
