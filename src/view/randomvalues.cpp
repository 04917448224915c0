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
        double const u = std::min((x1 + x2 * 4294967296.0) * two_to_minus_64, below_one);
        double const r = u * total;
        double s = 0;
        // A draw that rounding carries past every range goes to the end of
        // the last one; a draw inside the tolerance stays at its range's end.
        std::pair<double, double> const* taker = &ranges.back();
        double number = ranges.back().second;
        for (auto const& range : ranges) {
            double const width = rangeWidth(range);
            if (width + range_tolerance >= r - s) {
                taker = &range;
                number = range.first + (r - s);
                break;
            }
            s += width;
        }
        number = std::clamp(number, taker->first, std::max(taker->first, taker->second));
        return QString::number(number, 'g', 5);
    };
}

int RandomValues::longestInteger(std::vector<std::pair<int, int>> const& ranges, std::vector<int> const& values)
{
    qsizetype longest = 0;
    auto take = [&longest](int number) { longest = std::max(longest, QString::number(number).size()); };
    for (auto const& range : ranges) {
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
