#pragma once

#include <QtCore/QMetaType>

#include "encodings.h"
#include "fileformats.h"

// The core enums that data-driven tests put in their tables, declared once for
// every test file that includes this.
Q_DECLARE_METATYPE(EncodingType)
Q_DECLARE_METATYPE(LineEndingType)
Q_DECLARE_METATYPE(ParsingStandard)
