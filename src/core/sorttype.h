#pragma once

#include <cstdint>

#include <QtCore/QMetaType>

// The direction of a sort. Storage sorts descending for DESCENDING and
// ascending for every other value; NONE marks an axis that is not sorted.
enum class SortType : std::int32_t {
    ASCENDING = 0,
    DESCENDING = 1,
    NONE = 2,
};

Q_DECLARE_METATYPE(SortType)
