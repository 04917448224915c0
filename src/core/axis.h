#pragma once

#include <cstdint>

// The axis an operation runs along. VERTICAL works along rows (rows sorted by a
// column); HORIZONTAL works along columns (columns sorted by a row).
enum class Axis : std::int32_t {
    VERTICAL = 0,
    HORIZONTAL = 1,
    BOTH = 2,
    NONE = 3,
};
