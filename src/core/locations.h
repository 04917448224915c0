#pragma once

#include <QtCore/QString>

#include <limits>
#include <vector>

// Cell, row and column locations as users type them ("B12", "r5c3", "col 4")
// and as the program names them back in feedback lines and column labels.
// Pure functions; any thread may call them.
namespace Utilities {

// Stands for a row or column that a location text does not give.
inline constexpr int absent_marker = std::numeric_limits<int>::min();

// Zero-based column to bijective base-26 letters: 0 is "A", 26 is "AA".
// Empty for a negative column.
QString convertNumberToLetters(int col);

// Letters back to a zero-based column. Case and surrounding white space are
// ignored. The absent marker for an empty text, any character other than a
// letter, or a column beyond the largest int.
int convertLettersToNumber(QString const& letters);

// Searches text for pattern and reads the named group as a decimal int
// (0 when it does not fit). On failure out becomes the absent marker.
bool captureIntValue(int& out, QString const& pattern, QString const& text, QString const& group);

// Reads a row and a column out of a typed location. With letters off the
// outputs not found become the absent marker; with letters on they keep what
// the caller preset.
void parseCellLocationString(int& row, int& col, QString const& text, bool letters, bool lone_number_is_row);
void parseCellLocationStringColLetters(int& row, int& col, QString const& text);
void parseRowLocationString(int& row, QString const& text);
void parseColLocationString(int& col, QString const& text, bool letters);

QString computeCellRangeFeedbackString(int row, int col, bool letters);
QString computeRowRangeFeedbackString(int row);
QString computeColRangeFeedbackString(int col, bool letters);

// "Column 5", "Column F", or the bare number or letters without the prefix.
QString makeColsStringFromCol(int col, bool prefix, bool letters);
// Ascending columns as runs: "Columns A-C, F".
QString makeColsStringFromCols(std::vector<int> cols, bool prefix, bool letters);

QString convertNumberListsToString(std::vector<int> const& numbers);

} // namespace Utilities
