#pragma once

#include <cstdint>

// One step of a keyboard extension of the selection: a cell at a time, or to
// the edge of the block of filled cells.
enum class SelectionType : std::int32_t {
    UP = 0,
    DOWN = 1,
    LEFT = 2,
    RIGHT = 3,
    UP_BLOCK = 4,
    DOWN_BLOCK = 5,
    LEFT_BLOCK = 6,
    RIGHT_BLOCK = 7,
};
