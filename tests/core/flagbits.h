#pragma once

#include <QtGlobal>

#include "fielddatatype.h"

// The bits of a field type, to compare with plain numbers.
inline quint32 v(FieldDataType t)
{
    return static_cast<quint32>(t);
}
