/*
 * Lets the scoped enumeration act as a flag set by doing each operation on its unsigned value and
 * casting the result back.
 */
#include "fielddatatype.h"

namespace {

constexpr std::uint32_t raw(FieldDataType t)
{
    return static_cast<std::uint32_t>(t);
}
constexpr FieldDataType type(std::uint32_t v)
{
    return static_cast<FieldDataType>(v);
}

} // namespace

FieldDataType operator|(FieldDataType a, FieldDataType b)
{
    return type(raw(a) | raw(b));
}
FieldDataType& operator|=(FieldDataType& a, FieldDataType b)
{
    return a = a | b;
}
FieldDataType operator&(FieldDataType a, FieldDataType b)
{
    return type(raw(a) & raw(b));
}
FieldDataType operator&=(FieldDataType& a, FieldDataType b)
{
    return a = a & b;
}
FieldDataType operator+(FieldDataType a, FieldDataType b)
{
    // Use | to combine flags: NUMERIC + NUMERIC is 0x2, which is DATE.
    return type(raw(a) + raw(b));
}
FieldDataType operator-(FieldDataType a, FieldDataType b)
{
    return type(raw(a) - raw(b));
}
FieldDataType operator~(FieldDataType a)
{
    // Also sets the bits that belong to no flag.
    return type(~raw(a));
}
