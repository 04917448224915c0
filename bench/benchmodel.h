#pragma once

#include <cstdio>

#include <QtCore/QElapsedTimer>
#include <QtCore/QString>

#include "tablemodel.h"

namespace Bench {

// Loads a file written by the standard benchmark generator (comma-delimited,
// UTF-8, quoted the usual way) into the model on this thread.
inline void loadStandardCsv(TableModel& model, QString const& path, bool read_only = false)
{
    model.loadCSV(path, false, read_only, QStringLiteral(","), QStringLiteral(","), EncodingType::UTF_8,
                  ParsingStandard::RFC_4180);
}

// Loads the file named by the program's one argument; prints the usage line
// and returns false when there is none.
inline bool loadArgumentFile(TableModel& model, int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return false;
    }
    loadStandardCsv(model, QString::fromLocal8Bit(argv[1]));
    return true;
}

inline double secondsSince(QElapsedTimer const& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace Bench
