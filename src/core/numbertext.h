#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <string>
#include <string_view>

// The two conventions for writing decimal numbers that a cell can be
// converted between.
enum class NumberFormatType : std::int32_t {
    DOT_DECIMAL = 0,   // 1,234.5
    COMMA_DECIMAL = 1, // 1.234,5
};

// Reading numbers from cell text, writing numbers for display, and rewriting
// the number inside a cell's text. Stateless apart from constants built once
// on first use (the system locale's decimal and group characters among them),
// so every function may be called from any thread.
namespace Utilities {

// The integer in the system locale, with or without group separators.
QString convertNumberToString(int const& value, bool group);
// Display text of a double in the system locale: up to five decimals for
// ordinary magnitudes, six significant digits below 1, exponent form for very
// large and very small magnitudes; "-" for NaN, "Inf" and "-Inf".
QString convertNumberToString(double const& value, bool group);

// The system locale's decimal character and group separator as one byte each,
// or 0 when the character does not fit in one byte. Read once per process.
char getLocalDecimalChar();
char getLocalThousandsSeparatorChar();

// Reads a number from zero-terminated UTF-8 text in the system locale's
// convention, without allocating. NaN when the text is not a number. With
// currency set, a leading "$", "£", "¥" or "€" and a trailing "€" or " €" are
// allowed.
double convertStringToDouble(char const* text, bool currency);
// Reads a number written with either a decimal point or a decimal comma,
// trying the point first; spaces used as group separators are tolerated.
double convertStringToDoubleFlexible(QString const& text, bool currency);
// The same reader for UTF-8 text that has no white space at either end (a
// trimmed cell's bytes), without converting it to a QString first. It may
// hold zero bytes, which are just bytes.
double convertUtf8ToDoubleFlexible(std::string_view trimmed, bool currency);
// A whole number with an optional "-" and currency sign; -2147483648 when the
// text is not one or does not fit in 32 bits.
int convertStringToInt(char const* text);
// Whether the text begins with one of the digits 1 to 9.
bool startsWithNumChar(std::string const& text);

// Three-way comparisons: 0 equal, 1 the first is less, 2 otherwise (so any
// comparison involving NaN gives 2).
int compareNumbers(double const& a, double const& b);
// Compares two texts of the normalised form "±d.dddE±x".
int compareNumberStrings(QString const& a, QString const& b);

// Strips the zeros that begin a number ("007" gives "7", "000.5" gives "0.5").
QString removeLeadingZeros(QString text);
// Pads a text of decimal digits with leading zeros to the given width; any
// other text comes back unchanged.
QString zeroFillWholeNumbers(QString text, int digits);
// Gives a number text exactly the given number of decimals, rounding half away
// from zero on the decimal digits themselves. Currency signs, an exponent part
// and group separators are kept. A text that is no number comes back
// unchanged.
QString setNumDecimals(QString text, int decimals);
// Converts a number text from one decimal convention to the other. Empty when
// the text is no number of the source convention or nothing would change.
QString convertNumberFormat(QString const& text, NumberFormatType from, NumberFormatType to);
// Adds step to the first whole number in the text, keeping zero padding.
QString modifyNumberInString(QString const& text, int step);

} // namespace Utilities
