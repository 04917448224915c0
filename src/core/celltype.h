#pragma once

#include <QtCore/QString>

#include "fielddatatype.h"

namespace Utilities {

// ORs the kind of one cell text into types: NUMERIC when it reads as a number
// (either decimal convention, currency signs allowed), else DATE when it is in
// a known date/time shape (a month or weekday name alone counts) or holds an
// ISO date-time anywhere, else STRING.
// An empty text changes nothing. Keeps no mutable state; any thread.
void setDataType(FieldDataType& types, QString const& text);

} // namespace Utilities
