#pragma once

#include <cstdint>

#include <QtCore/QByteArrayView>
#include <QtCore/QList>
#include <QtCore/QString>

// The text encodings a table file can be read and written in. The four
// DETECTED values are the byte orders worked out from a file opened as plain
// UTF-16 or UTF-32; they show as the plain encoding but carry their byte order
// in the codec name. Settings keep the value as a plain int.
enum class EncodingType : std::int32_t {
    UTF_8 = 0,
    UTF_16 = 1,
    UTF_16BE = 2,
    UTF_16LE = 3,
    UTF_16_DETECTED_BE = 4,
    UTF_16_DETECTED_LE = 5,
    UTF_32 = 6,
    UTF_32LE = 7,
    UTF_32BE = 8,
    UTF_32_DETECTED_BE = 9,
    UTF_32_DETECTED_LE = 10,
    ISO_8859_1 = 11,
    ISO_8859_2 = 12,
    ISO_8859_3 = 13,
    ISO_8859_4 = 14,
    ISO_8859_5 = 15,
    ISO_8859_6 = 16,
    ISO_8859_7 = 17,
    ISO_8859_8 = 18,
    ISO_8859_9 = 19,
    ISO_8859_10 = 20,
    ISO_8859_13 = 21,
    ISO_8859_14 = 22,
    ISO_8859_15 = 23,
    ISO_8859_16 = 24,
    WINDOWS_1250 = 25,
    WINDOWS_1251 = 26,
    WINDOWS_1252 = 27,
    WINDOWS_1253 = 28,
    WINDOWS_1254 = 29,
    WINDOWS_1255 = 30,
    WINDOWS_1256 = 31,
    WINDOWS_1257 = 32,
    WINDOWS_1258 = 33,
    WINDOWS_949 = 34,
    EUC_KR = 35,
    EUC_JP = 36,
    ISO_2022_JP = 37,
    SHIFT_JIS = 38,
    BIG5_HKSCS = 39,
    BIG5 = 40,
    GB18030 = 41,
    KOI8_U = 42,
    KOI8_R = 43,
    INVALID = 44,
};

// Names, parsing and code-unit layout of the encodings. Stateless; any thread.
namespace Utilities {

// The text shown to users; empty for INVALID and out-of-range values.
QString convertEncodingTypeToString(EncodingType type);
// The name QTextCodec knows the encoding by; "UTF-8" for INVALID and
// out-of-range values.
QString convertEncodingTypeToCodecName(EncodingType type);
// Lenient parse of a user's or a file's text; INVALID when no key is found.
EncodingType convertEncodingStringToType(QString text);
bool encodingValid(QString text);
// Bytes per code unit (not per character): 2 for UTF-16, 4 for UTF-32, else 1.
int numBytesPerChar(EncodingType type);
// 0 little-endian, 1 big-endian, 2 no fixed byte order.
int getEndianness(EncodingType type);
// The encoding a file is read and saved in, given the one its options name
// and the first bytes of the file. Under UTF-8, UTF-16 or UTF-32 a byte-order
// mark at the start decides the family as well as the byte order: EF BB BF is
// UTF-8, FF FE 00 00 and 00 00 FE FF are UTF-32 little- and big-endian, and
// otherwise FF FE and FE FF are UTF-16 little- and big-endian. Where the
// options leave the byte order open, the result is the detected form of the
// family the mark names. Without a mark, and for every single-byte or legacy
// encoding (whose bytes those are ordinary text in), chosen is returned.
EncodingType getEncodingFromByteOrderMark(EncodingType chosen, QByteArrayView head);
// The same decision on the first bytes of the file at path; an unreadable
// file leaves chosen as it is.
EncodingType getEncodingFromFileByteOrderMark(EncodingType chosen, QString const& path);
// Appends the 40 texts offered in pickers; the list is not cleared first.
void getEncodingStringList(QList<QString>& list);
QList<QString> getEncodingOptions();

} // namespace Utilities
