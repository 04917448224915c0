#pragma once

#include <cstdint>
#include <vector>

#include <QtCore/QList>
#include <QtCore/QString>

struct ExtensionData;
enum class EncodingType : std::int32_t;

// How the records of a file end. 2 and 3 have no name: they are kinds of LF
// and read and write like UNIX. Settings keep the value as a plain int.
enum class LineEndingType : std::int32_t {
    WINDOWS = 0,
    UNIX = 1,
    RECORD_SEPARATOR = 4,
    INVALID = 5,
};

// The quoting convention a file is read and written with.
enum class ParsingStandard : std::int32_t {
    RFC_4180 = 0,
    DELIMITER_ONLY = 1,
    ALL_QUOTES = 2,
    SPARSE_QUOTES = 3,
    ASCII_SEPARATED_VALUES = 4,
    INVALID = 5,
};

// Texts, parsers and option lists of delimiters, line endings, parsing
// standards and file extensions. Stateless; any thread.
//
// A delimiter is the actual text between the cells of a line; the empty text
// means no delimiter. Users see it in a short readable form ("tab", "space",
// "Unit Separator", "(none)"; "(auto)" asks for detection), the status bar in
// a long readable form, and the extension preferences file in a user string.
namespace Utilities {

bool convertDelimiterFromActualToShortReadable(QString delimiter, QString& out);
QString convertDelimiterFromActualToShortReadable(QString const& delimiter);
// Always succeeds; "(auto)" leaves out unchanged, so the returning form gives
// the empty text for it.
bool convertDelimiterFromShortReadableToActual(QString text, QString& out);
QString convertDelimiterFromShortReadableToActual(QString const& text);
bool convertDelimiterFromActualToLongReadable(QString delimiter, QString& out);
QString convertDelimiterFromActualToLongReadable(QString const& delimiter);
QString convertDelimiterToUserString(QString delimiter);
// Whether a user's delimiter text names something: false only for a text that
// is empty after trimming (a lone space or tab is a delimiter of its own).
bool delimiterValid(QString text);
QString getDefaultDelimiterFromExtension(QString extension);
QString getDefaultExtensionFromDelimiter(QString delimiter);
// Guesses a file's delimiter from its first 10,000 bytes: the most frequent of
// ",", tab, "|", ";", "^" and U+001F, earlier ones winning ties. "," when the
// file cannot be read or holds none of them. The bytes are read as characters
// of the encoding, or of the one a byte-order mark at the start names (see
// getEncodingFromByteOrderMark); the first form knows only the mark.
QString getDelimiterFromAutoDetect(QString path);
QString getDelimiterFromAutoDetect(QString path, EncodingType encoding);
QList<QString> getDelimiterOptions(bool with_auto);
QList<QString> getExtensionOptions();

// The text files and settings store; with shortest set, "CRLF" or "LF".
QString convertLineEndingTypeToShortString(LineEndingType type, bool shortest);
// The text shown in pickers.
QString convertLineEndingTypeToLongString(LineEndingType type);
// Lenient parse; INVALID when no key is found ("(platform)" included, so
// callers test for that text first).
LineEndingType convertLineEndingStringToType(QString text);
bool lineEndingValid(QString text);
LineEndingType getLineEndingFromPlatform();
QList<QString> getLineEndingOptions(bool with_platform);
void getLineEndingStringList(std::vector<QString>& list);

QString convertParsingStandardToString(ParsingStandard standard);
ParsingStandard convertParsingStringToStandard(QString text);
bool parsingStandardValid(QString text);
QList<QString> getParsingStandardOptions();

// Whether a row of extension options can be used: a non-empty extension, two
// valid delimiter texts and no invalid enumeration value.
bool extensionDataValid(ExtensionData const& data);

} // namespace Utilities
