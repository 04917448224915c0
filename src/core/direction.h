#pragma once

#include <cstdint>

// A step through the table from one cell to its neighbour.
enum class Direction : std::int32_t {
    UP = 0,
    DOWN = 1,
    LEFT = 2,
    RIGHT = 3,
};
