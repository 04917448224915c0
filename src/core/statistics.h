#pragma once

#include <vector>

// Sums, variances and percentiles of numbers for the statistics window, the
// pivot tables and the status bar. Pure and allocation-free; any thread.
namespace Utilities {

// The values added in order from 0.0; 0.0 for an empty list.
double computeSum(std::vector<double> const& values);

// The population variance (divided by n, not n - 1) around the caller's mean;
// 0.0 for an empty list.
double computeVariance(std::vector<double> const& values, double mean);

// The inclusive linear-interpolation percentile of values sorted ascending:
// 0 gives the first value, 100 the last, 50 of an even count the mean of the
// two middle values. 0.0 for an empty list. A percent above 100 gives the last
// value and one below 0 the first.
double computePercentile(std::vector<double> const& values, int percent);

} // namespace Utilities
