#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

// The natural ordering of cell texts used by every sort: numbers sort as
// numbers, and texts with numbers in them piece by piece (file2 before
// file10). Pure; any thread. For sorting many texts, prepare each one once as
// a NaturalSortKey, which orders exactly the same way.
namespace Utilities {

// True when a sorts before b; with descending set the order is reversed, and
// texts that are equivalent stay equivalent (false both ways). Case-sensitive:
// callers lower-case both texts (once per text, not per call) to ignore case.
//
// The order is NOT a strict weak ordering: equivalence is not transitive
// ("1.10" < "1.9" as numbers, "1.9" < "1.9z" and "1.9z" < "1.10" by pieces).
// Sort with std::stable_sort only; std::sort is undefined with such a
// comparator and may read outside the range.
//
// Allocates nothing, except a buffer to read a text of 64 or more number
// characters as a number.
bool qStringCompare(QString const& a, QString const& b, bool descending);

// Appends the maximal runs of ASCII digits and of other characters of the
// text to pieces (which is not cleared first) and sets starts_with_number
// when the first run is a digit run.
void splitStringByNumberBoundaries(QList<QString>& pieces, bool& starts_with_number, QString const& text);

} // namespace Utilities
