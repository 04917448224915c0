#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

// Typed lists of columns, reshape shapes, character positions and
// separators, and the splitter that honours a backslash escape.
// Pure functions; any thread may call them.
namespace Utilities {

// Reads a column list such as "1, 3-5, col 8" into columns, in the order
// typed. A range is expanded only when both ends lie below column_count, so a
// typed range can never ask for more columns than the table has. When at
// least one item was read, feedback becomes "Column …" or "Columns …".
void parseColsString(std::vector<int>& cols, QString& feedback, QString const& text, int column_count, bool letters);
void parseColsStringColLetters(std::vector<int>& cols, QString& feedback, QString const& text, int column_count);

// Shape of a reshaped selection. Writes the absent marker through each
// pattern that fails and stops at the first that matches.
void parseShapeStringRowWise(int& rows, int& cols, QString const& text);
void parseShapeStringColWise(int& rows, int& cols, QString const& text);

// Integers separated by commas or white space; other pieces are skipped.
bool evaluateAndConvertIndexString(QString const& text, std::vector<int>& out);

// Replaces the typed escapes \n, \t and \\ by line feed, tab and backslash.
bool evaluateAndConvertSeparatorString(QString const& text, QString& out);

// Splits text at every separator that is not escaped by a backslash. An
// escaped separator stays in its piece as the separator, a doubled backslash
// becomes one, and any other backslash stays as typed. Empty pieces are kept.
QStringList splitStringUseEscapeChar(QString const& text, QString const& separator);

} // namespace Utilities
