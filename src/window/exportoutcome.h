#pragma once

#include <vector>

#include <QtCore/QString>

// What one table's export came to, for the completion message: the name of
// the table's file (empty for a table never saved), the target path and, when
// the document was not written, why. Kept by value, so the message needs no
// table that may have closed in the meantime.
struct ExportOutcome {
    QString source_name;
    QString target;
    QString error;

    bool written() const { return error.isEmpty(); }
};

using ExportOutcomes = std::vector<ExportOutcome>;
