#pragma once

#include <cstdint>

// The kinds of content found in a column, as a set of flags: the table model
// ORs together the kind of every non-empty cell (see Utilities::setDataType);
// 0 means no non-empty cell was seen. A plain value, usable from any thread.
enum class FieldDataType : std::uint32_t {
    NUMERIC = 0x1,
    DATE = 0x2,
    STRING = 0x4,
};

// Integer semantics on the plain values: + and - are arithmetic, not set
// union and difference.
FieldDataType operator|(FieldDataType a, FieldDataType b);
FieldDataType& operator|=(FieldDataType& a, FieldDataType b);
FieldDataType operator&(FieldDataType a, FieldDataType b);
FieldDataType operator&=(FieldDataType& a, FieldDataType b);
FieldDataType operator+(FieldDataType a, FieldDataType b);
FieldDataType operator-(FieldDataType a, FieldDataType b);
FieldDataType operator~(FieldDataType a);
