#pragma once

#include <cstdint>

// The kind of a document that the import window turns into tables; NONE for
// anything else, delimited tables included.
enum class FileType : std::int32_t {
    NONE = 0,
    JSON = 4,
    XML = 8,
};
