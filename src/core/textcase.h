#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

// Per-cell text transforms: cutting a text to a part of it and rewriting its
// words in title, camel or snake case or as an acronym. Positions count UTF-16
// code units. Pure functions; any thread.
namespace Utilities {

// The first n characters; a negative n keeps all but the last -n.
QString keepLeftPart(QString text, int n);
// The last n characters; a negative n keeps all but the first -n.
QString keepRightPart(QString text, int n);
// The characters of a window at a position: start counts from the end when
// negative; a positive count keeps characters to the right of the position,
// a negative count the -count characters to its left. Clipped to the text.
QString keepMiddlePart(QString text, int start, int count);

// The words of a text, cased for a title: split at spaces, "-", ",", "/",
// "_" and lower-to-upper camel boundaries, empty entries kept. Each word is
// lower-cased and capitalised, except minor words ("of", "the" ...) that are
// neither the first nor the last entry.
QStringList separateWords(QString text);

QString convertToTitleCase(QString text);
QString convertToUpperCamelCase(QString text);
QString convertToLowerCamelCase(QString text);
QString convertToUpperSnakeCase(QString text);
QString convertToLowerSnakeCase(QString text);
QString convertToAcronym(QString text);

} // namespace Utilities
