#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QtCore/QString>

#include "blockexclusions.h"
#include "rangevector.h"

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

// The draws of a fill that walks the selection range by range, as the
// range-by-range writer does: a cell
// range draws once, a whole row or column once for each shown cell from its
// start, a block once for each cell of its grid, the cells it cuts out too;
// the last range over a cell writes it. Answers cell by cell, in row order,
// what that walk gives each cell, without listing the draws: so that a fill
// that rebuilds rows writes what the range-by-range fill writes. Each range
// draws from a copy of the generator advanced to where its draws start.
// One thread at a time.
class PlacedDraws {
public:
    using MakeDraw = std::function<RandomValues::Draw(std::mt19937&)>;
    // ranges in model indexes; rows and cols the shown table's size.
    PlacedDraws(RangeVector const& ranges, int rows, int cols, std::mt19937 const& generator, MakeDraw make_draw);
    PlacedDraws(PlacedDraws const&) = delete;
    PlacedDraws& operator=(PlacedDraws const&) = delete;

    // The text of model cell (row, col); none when the last range over it
    // cuts it out (or none covers it): the cell keeps what it holds. Called
    // for the cells in row order, each row left to right.
    std::optional<QString> at(int row, int col);

private:
    struct Place {
        RangeType type = RangeType::INVALID;
        int row = 0;
        int col = 0;
        int last_row = -1;
        int last_col = -1;
        std::int64_t count = 0;
        std::int64_t base = 0;
        std::unique_ptr<RangeCut> cut;
    };
    // A generator at the next draw of one range.
    struct Cursor {
        std::unique_ptr<std::mt19937> generator;
        RandomValues::Draw draw;
        std::int64_t next = 0;
    };

    bool covers(Place const& place, int row, int col) const;
    std::int64_t indexIn(Place const& place, int row, int col) const;
    // The master generator moved on to the draw at position (from the first).
    void advanceTo(std::int64_t position);

    std::vector<Place> places;
    // The cell and row ranges by their row; the others, which may cover
    // any row.
    std::unordered_map<int, std::vector<std::size_t>> by_row;
    std::vector<std::size_t> spanning;
    std::mt19937 origin;
    MakeDraw make_draw;
    std::unique_ptr<std::mt19937> master;
    RandomValues::Draw master_draw;
    std::int64_t master_at = 0;
    std::map<std::size_t, Cursor> cursors;
    int current_row = -1;
};
