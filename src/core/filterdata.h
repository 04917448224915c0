#pragma once

#include <cstdint>
#include <vector>

#include <QtCore/QMetaType>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>

#include "axis.h"
#include "range.h"

// One filter of a table: a row or column and the text its cells must match.
// A plain value, copied into signals and undo commands; any thread may use its
// own copy. The table model keeps the list and evaluates it.
//
// Filter text grammar, loosest first: "|" or, "&" and, a leading "!" negates a
// term, "*" is a wildcard inside a term. A backslash makes the next operator
// character literal. A term that is a comparison ("<= 5", "3-7", "5+") compares
// numbers. A text starting with "#" is a regular expression.
class FilterData {
public:
    // One piece of a term: literal text or a numeric comparison.
    struct ParsedFilterData {
        enum Type : std::int32_t {
            TEXT_MATCH = 0,
            LESS = 1,
            LESS_EQUAL = 2,
            GREATER = 3,
            GREATER_EQUAL = 4,
            BETWEEN = 5,
        };

        std::int32_t type = TEXT_MATCH;
        QString value1;      // the text, or the first number
        QString value2;      // the second number of BETWEEN
        bool negate = false; // the term started with "!"
    };

    // Alternatives of terms of pieces.
    using ParsedFilter = std::vector<std::vector<std::vector<ParsedFilterData>>>;

    // Parses filter_string into parsed_filter, or into regex for a "#" text.
    void convertFilterStrToRegexList();

    Range range; // COLUMN filters rows, ROW filters columns; raw indexes
    QString filter_string;
    ParsedFilter parsed_filter;
    // Compiled when parsed. An invalid pattern stays invalid and matches no cell.
    QRegularExpression regex;
    // Raw rows (column filter) or raw columns (row filter) that fail the filter
    // but stay shown.
    std::vector<int> violation_list;
    bool case_sensitive = false;
    bool is_regex = false;
};

Q_DECLARE_METATYPE(FilterData)

// Range, text and flags; the parsed forms and the violation list do not count.
bool operator==(FilterData const& a, FilterData const& b);
bool operator!=(FilterData const& a, FilterData const& b);

bool sortFilterRowAscending(FilterData const& a, FilterData const& b);
bool sortFilterColAscending(FilterData const& a, FilterData const& b);

namespace Utilities {

// The text with every operator character escaped, so that as a filter it
// matches itself literally.
QString applyEscapeCharsToFilterStr(QString text);
// Sorts the filters by row, then gathers the violation lists of the row
// filters (HORIZONTAL) or the column filters (any other axis), without
// consecutive duplicates.
std::vector<int> computeViolationList(std::vector<FilterData>& filters, Axis axis);

} // namespace Utilities
