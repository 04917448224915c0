#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include <QtCore/QString>

// Tables read as keys and values: the search for a header row by its column
// titles, and the reader of key-value pairs below it. They work on any table
// that can give the text of a cell, so that the table model and the
// preference files' plain table search and read alike. Texts are compared
// exactly as they come: code unit for code unit, case-sensitive, untrimmed.
// Pure functions; any thread may call them.
namespace Utilities {

// The text of the cell at (row, column); the empty text outside the table.
using CellTextFunction = std::function<QString(int row, int column)>;

// Scans rows 0..rows-1 from the top, columns 0..columns-1 of each, for the
// first row in which at least minimum_found distinct titles (any negative
// number: all of them; equal titles count once) each fill a whole cell.
// header_row becomes that row, or -1. positions gets one entry per title: its
// column in the header row (the rightmost when it stands there twice), -1 when
// it is missing there or no row qualified; matches in other rows never count.
// A minimum of 0 makes row 0 the header row whenever there is a row.
void findHeaderRow(int& header_row, std::vector<int>& positions, std::vector<QString> const& titles, int minimum_found,
                   int rows, int columns, CellTextFunction const& text);

// map[key text] = value text for each row from header_row + 1 (row 0 for any
// negative header row) to rows - 1, in order, so that the last row of a key
// wins. With skip_empty_values a row whose value is empty is passed over.
// Empty unless both columns are below `columns` and header_row is below
// `rows`. Map is QHash<QString, QString> or std::map<QString, QString>.
template <typename Map>
Map readKeyValuePairs(int key_column, int value_column, int header_row, int rows, int columns, bool skip_empty_values,
                      CellTextFunction const& text)
{
    Map result;
    if (std::max(key_column, value_column) >= columns || header_row >= rows)
        return result;
    for (int row = std::max(header_row + 1, 0); row < rows; ++row) {
        QString value = text(row, value_column);
        if (skip_empty_values && value.isEmpty())
            continue;
        result[text(row, key_column)] = std::move(value);
    }
    return result;
}

} // namespace Utilities
