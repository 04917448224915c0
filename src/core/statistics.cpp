/*
 * Computes simple figures over a caller's list without changing it. The variance trusts the mean
 * it is given, and the percentile relies on ascending order without checking it.
 */
#include "statistics.h"

#include <cmath>

namespace Utilities {

double computeSum(std::vector<double> const& values)
{
    double sum = 0.0;
    for (double v : values)
        sum += v;
    return sum;
}

double computeVariance(std::vector<double> const& values, double mean)
{
    if (values.empty())
        return 0.0;
    double total = 0.0;
    for (double v : values) {
        double const d = v - mean;
        total += d * d;
    }
    return total / static_cast<double>(values.size());
}

double computePercentile(std::vector<double> const& values, int percent)
{
    const std::size_t n = values.size();
    if (n == 0)
        return 0.0;
    if (n == 1 || percent <= 0)
        return values.front();

    // The rank counts from 0: for 10, 20, 30, 40 at 50 percent h is 1.5, which gives 20 + 0.5 * 10
    // = 25.
    double const h = (percent / 100.0) * static_cast<double>(n - 1);
    double whole = 0.0;
    double const f = std::modf(h, &whole);
    const std::size_t i = static_cast<std::size_t>(whole);
    if (i + 1 >= n)
        return values.back();
    // The tolerances keep values that should land exactly on a rank (such as
    // 0.2 * 5 computed as 0.9999999999) on that rank.
    if (std::fabs(f) < 1e-9)
        return values[i];
    if (std::fabs(f - 1.0) < 1e-9)
        return values[i + 1];
    // Besides saving work, this keeps two equal infinities from giving NaN through their
    // difference.
    if (values[i] == values[i + 1])
        return values[i];
    return values[i] + f * (values[i + 1] - values[i]);
}

} // namespace Utilities
