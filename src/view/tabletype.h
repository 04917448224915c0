#pragma once

#include <cstdint>

// The role of a grid: the main view of a file, one of its three frozen strips,
// or a strip made by the default constructor.
enum class TableType : std::int32_t {
    MAIN = 0,
    HEADER_ROWS = 1,
    HEADER_COLUMNS = 2,
    CORNER = 3,
    DEFAULT = 4,
};
