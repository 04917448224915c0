#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include <QtCore/QString>

// The draws of the random-value fills. Each fill makes its own generator, a
// 32-bit Mersenne Twister seeded with one value from the operating system's
// random source, or from a fixed seed that tests set so that they can expect
// exact draws. The draws themselves are pure functions of the generator.
// Owned by the table view; GUI thread.
class RandomValues {
public:
    // The generator of one fill.
    std::mt19937 makeGenerator() const;
    // Tests only: every later generator starts from this seed; nullopt goes
    // back to the operating system's source.
    void setFixedSeed(std::optional<std::uint32_t> seed) { fixed_seed = seed; }

    // How many numbers the integer pool holds: the members of every range
    // (first..last, inclusive) and then the single values, a number listed
    // twice counting twice. 64 bits wide, since ranges over the whole int
    // range hold more members than an int counts. A range whose last lies
    // below its first holds none.
    static std::int64_t integerPoolSize(std::vector<std::pair<int, int>> const& ranges, std::vector<int> const& values);

    // The draws of one fill one at a time, each as the fills below make it:
    // the k-th call gives what their k-th text is. The generator must
    // outlive the draw. A draw from nothing gives empty texts.
    using Draw = std::function<QString()>;
    static Draw integerDraw(std::vector<std::pair<int, int>> const& ranges, std::vector<int> const& values,
                            std::mt19937& generator);
    static Draw decimalDraw(std::vector<std::pair<double, double>> const& ranges, std::vector<double> const& values,
                            std::mt19937& generator);
    // The most characters an integer draw's text takes.
    static int longestInteger(std::vector<std::pair<int, int>> const& ranges, std::vector<int> const& values);

    // count draws from the integer pool, each member equally likely, as
    // decimal texts. None when the pool is empty.
    static std::vector<QString> drawIntegers(std::vector<std::pair<int, int>> const& ranges,
                                             std::vector<int> const& values, int count, std::mt19937& generator);

    // count decimal draws as texts. With ranges: uniform over their union,
    // weighted by width, written with 5 significant digits, the single
    // values unused; every draw lands inside one of the ranges. Without
    // ranges: one of the single values, each equally likely, written with 4
    // significant digits. None when there is nothing to draw from.
    static std::vector<QString> drawDecimals(std::vector<std::pair<double, double>> const& ranges,
                                             std::vector<double> const& values, int count, std::mt19937& generator);

private:
    std::optional<std::uint32_t> fixed_seed;
};
