/*
 * Keeps the fixed table of fuzz targets, which all() hands out whole as a view and find() searches
 * for a single name.
 */
#include "fuzztargets.h"

#include <array>

namespace FuzzTargets {

namespace {

// The size is written out: an entry missing from the list would leave a zeroed Entry at the end,
// so change both together.
constexpr std::array<Entry, 13> kTargets {{
    {"editable_load", editableLoad, "storage", true},
    {"readonly_read", readOnlyRead, "storage", true},
    {"containers_agree", containersAgree, "storage", true},
    {"saves_read_back", savesReadBack, "storage", true},
    {"pasted_tables", pastedTables, "pasted_tables", false},
    {"filter_expression", filterExpression, "filter_expression", false},
    {"number_text", numberText, "number_text", false},
    {"date_text", dateText, "date_text", false},
    {"location_texts", locationTexts, "location_texts", false},
    {"column_lists", columnLists, "column_lists", false},
    {"clipboard_cells", clipboardCells, "clipboard_cells", false},
    {"json_reader", jsonReader, "json_reader", false},
    {"xml_reader", xmlReader, "xml_reader", false},
}};

} // namespace

std::span<Entry const> all()
{
    return kTargets;
}

Target find(QByteArrayView name)
{
    // The name must match exactly, including case.
    for (Entry const& entry : kTargets) {
        if (name == QByteArrayView(entry.name))
            return entry.run;
    }
    return nullptr;
}

} // namespace FuzzTargets
