#pragma once

#include <QtCore/QString>

#include "tablemodel.h"

namespace Bench {

// Loads a file written by the standard benchmark generator (comma-delimited,
// UTF-8, quoted the usual way) into the model on this thread.
inline void loadStandardCsv(TableModel& model, const QString& path, bool read_only = false)
{
    model.loadCSV(path, false, read_only, QStringLiteral(","), QStringLiteral(","), EncodingType::UTF_8,
        ParsingStandard::RFC_4180);
}

} // namespace Bench
