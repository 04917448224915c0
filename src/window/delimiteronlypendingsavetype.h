#pragma once

#include <cstdint>

// Which save a window holds back while a delimiter-only table has line breaks
// in its cells, to be resumed once the user has chosen a remedy.
enum class DelimiterOnlyPendingSaveType : std::int32_t {
    NONE = 0,    // nothing is pending
    SAVE = 1,    // a plain save of the pending table
    SAVE_AS = 2, // a save under the pending path, optionally of the shown data only
};
