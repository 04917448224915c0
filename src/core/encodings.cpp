/*
 * Maps text encodings between their enumeration value, the label shown to the user and the codec
 * name, and refines a chosen Unicode encoding by the byte order mark at the start of a file.
 * Labels and codec names come from one table indexed by the enumeration value; the way back from
 * text searches an ordered key table. The file variant of the mark detection reads the first bytes
 * and hands them to the variant that works on bytes. Several functions test numeric ranges of the
 * enumeration, so its values, the table rows and those ranges must change together.
 */
#include "encodings.h"

#include <array>
#include <initializer_list>

#include <QtCore/QFile>

namespace {

// Display and codec differ where a byte order was found in the file: such a type is shown as plain
// "UTF-16" or "UTF-32", while its codec name fixes the order.
struct EncodingInfo {
    char const* display;
    char const* codec;
};

// Indexed by EncodingType value, 0 to 43.
constexpr std::array<EncodingInfo, 44> encoding_info {{
    {"UTF-8", "UTF-8"},
    {"UTF-16", "UTF-16"},
    {"UTF-16BE", "UTF-16BE"},
    {"UTF-16LE", "UTF-16LE"},
    {"UTF-16", "UTF-16BE"},
    {"UTF-16", "UTF-16LE"},
    {"UTF-32", "UTF-32"},
    {"UTF-32LE", "UTF-32LE"},
    {"UTF-32BE", "UTF-32BE"},
    {"UTF-32", "UTF-32BE"},
    {"UTF-32", "UTF-32LE"},
    {"ISO 8859-1 (Western European)", "ISO 8859-1"},
    {"ISO 8859-2 (Central European)", "ISO 8859-2"},
    {"ISO 8859-3 (South European)", "ISO 8859-3"},
    {"ISO 8859-4 (North European)", "ISO 8859-4"},
    {"ISO 8859-5 (Latin/Cyrillic)", "ISO 8859-5"},
    {"ISO 8859-6 (Latin/Arabic)", "ISO 8859-6"},
    {"ISO 8859-7 (Latin/Greek)", "ISO 8859-7"},
    {"ISO 8859-8 (Latin/Hebrew)", "ISO 8859-8"},
    {"ISO 8859-9 (Turkish)", "ISO 8859-9"},
    {"ISO 8859-10 (Nordic)", "ISO 8859-10"},
    {"ISO 8859-13 (Baltic Rim)", "ISO 8859-13"},
    {"ISO 8859-14 (Celtic)", "ISO 8859-14"},
    {"ISO 8859-15 (Latin-9)", "ISO 8859-15"},
    {"ISO 8859-16 (South-Eastern European)", "ISO 8859-16"},
    {"Windows-1250 (Central European)", "Windows-1250"},
    {"Windows-1251 (Cyrillic)", "Windows-1251"},
    {"Windows-1252 (Western European, ANSI)", "Windows-1252"},
    {"Windows-1253 (Greek)", "Windows-1253"},
    {"Windows-1254 (Turkish)", "Windows-1254"},
    {"Windows-1255 (Hebrew)", "Windows-1255"},
    {"Windows-1256 (Arabic)", "Windows-1256"},
    {"Windows-1257 (Baltic)", "Windows-1257"},
    {"Windows-1258 (Vietnamese)", "Windows-1258"},
    {"Windows-949 (Korean)", "CP949"},
    {"EUC-KR (Korean)", "EUC_KR"},
    {"EUC-JP (Japanese)", "EUC_JP"},
    {"ISO 2022-JP (Japanese)", "ISO 2022-JP"},
    {"Shift-JIS (Japanese)", "Shift-JIS"},
    {"Big5-HKSCS (Chinese)", "Big5-HKSCS"},
    {"Big5 (Chinese)", "Big5"},
    {"GB 18030 (Chinese)", "GB 18030"},
    {"KOI8-U (Ukrainian)", "KOI8-U"},
    {"KOI8-R (Russian)", "KOI8-R"},
}};

// Returns the table row of a type, or nullptr for a value outside the table, which callers must
// handle.
EncodingInfo const* infoFor(EncodingType type)
{
    auto const index = static_cast<std::int32_t>(type);
    // The index is signed, so a negative value has to be refused here, before the cast to size_t
    // turns it into a huge one.
    if (index < 0 || index >= static_cast<std::int32_t>(encoding_info.size()))
        return nullptr;
    return &encoding_info[static_cast<std::size_t>(index)];
}

// A key must be lower case and free of spaces, hyphens and underscores, because the text it is
// searched in has been reduced that way; any other key would never match.
struct EncodingKey {
    char const* key;
    EncodingType type;
};

// Searched in this order as substrings: where one key contains another (the
// byte-order forms contain "utf16", "iso885915" contains "iso88591", "big5hkscs"
// contains "big5"), the longer key must come first.
constexpr std::array<EncodingKey, 40> encoding_keys {{
    {"utf8", EncodingType::UTF_8},
    {"utf16be", EncodingType::UTF_16BE},
    {"utf16le", EncodingType::UTF_16LE},
    {"utf16", EncodingType::UTF_16},
    {"utf32le", EncodingType::UTF_32LE},
    {"utf32be", EncodingType::UTF_32BE},
    {"utf32", EncodingType::UTF_32},
    {"iso88592", EncodingType::ISO_8859_2},
    {"iso88593", EncodingType::ISO_8859_3},
    {"iso88594", EncodingType::ISO_8859_4},
    {"iso88595", EncodingType::ISO_8859_5},
    {"iso88596", EncodingType::ISO_8859_6},
    {"iso88597", EncodingType::ISO_8859_7},
    {"iso88598", EncodingType::ISO_8859_8},
    {"iso88599", EncodingType::ISO_8859_9},
    {"iso885910", EncodingType::ISO_8859_10},
    {"iso885913", EncodingType::ISO_8859_13},
    {"iso885914", EncodingType::ISO_8859_14},
    {"iso885915", EncodingType::ISO_8859_15},
    {"iso885916", EncodingType::ISO_8859_16},
    {"iso88591", EncodingType::ISO_8859_1},
    {"windows1250", EncodingType::WINDOWS_1250},
    {"windows1251", EncodingType::WINDOWS_1251},
    {"windows1252", EncodingType::WINDOWS_1252},
    {"windows1253", EncodingType::WINDOWS_1253},
    {"windows1254", EncodingType::WINDOWS_1254},
    {"windows1255", EncodingType::WINDOWS_1255},
    {"windows1256", EncodingType::WINDOWS_1256},
    {"windows1257", EncodingType::WINDOWS_1257},
    {"windows1258", EncodingType::WINDOWS_1258},
    {"windows949", EncodingType::WINDOWS_949},
    {"euckr", EncodingType::EUC_KR},
    {"eucjp", EncodingType::EUC_JP},
    {"iso2022jp", EncodingType::ISO_2022_JP},
    {"shiftjis", EncodingType::SHIFT_JIS},
    {"big5hkscs", EncodingType::BIG5_HKSCS},
    {"big5", EncodingType::BIG5},
    {"gb18030", EncodingType::GB18030},
    {"koi8u", EncodingType::KOI8_U},
    {"koi8r", EncodingType::KOI8_R},
}};

// The picker order: the enumeration's, except that Big5 precedes Big5-HKSCS and
// the byte-order variants found in files have no entry of their own.
constexpr std::array<EncodingType, 40> list_order {{
    EncodingType::UTF_8,        EncodingType::UTF_16,       EncodingType::UTF_16BE,     EncodingType::UTF_16LE,
    EncodingType::UTF_32,       EncodingType::UTF_32LE,     EncodingType::UTF_32BE,     EncodingType::ISO_8859_1,
    EncodingType::ISO_8859_2,   EncodingType::ISO_8859_3,   EncodingType::ISO_8859_4,   EncodingType::ISO_8859_5,
    EncodingType::ISO_8859_6,   EncodingType::ISO_8859_7,   EncodingType::ISO_8859_8,   EncodingType::ISO_8859_9,
    EncodingType::ISO_8859_10,  EncodingType::ISO_8859_13,  EncodingType::ISO_8859_14,  EncodingType::ISO_8859_15,
    EncodingType::ISO_8859_16,  EncodingType::WINDOWS_1250, EncodingType::WINDOWS_1251, EncodingType::WINDOWS_1252,
    EncodingType::WINDOWS_1253, EncodingType::WINDOWS_1254, EncodingType::WINDOWS_1255, EncodingType::WINDOWS_1256,
    EncodingType::WINDOWS_1257, EncodingType::WINDOWS_1258, EncodingType::WINDOWS_949,  EncodingType::EUC_KR,
    EncodingType::EUC_JP,       EncodingType::ISO_2022_JP,  EncodingType::SHIFT_JIS,    EncodingType::BIG5,
    EncodingType::BIG5_HKSCS,   EncodingType::GB18030,      EncodingType::KOI8_U,       EncodingType::KOI8_R,
}};

// Whether bytes begin with the whole mark. Input shorter than the mark does not match, and the
// length test keeps the loop from reading past the end.
bool startsWithMark(QByteArrayView bytes, std::initializer_list<unsigned char> mark)
{
    if (bytes.size() < qsizetype(mark.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char byte : mark) {
        // The view holds plain char, which may be signed: 0xEF would then compare as a negative
        // number and never equal the mark's byte without this cast.
        if (static_cast<unsigned char>(bytes[i++]) != byte)
            return false;
    }
    return true;
}

// Relies on the Unicode types holding the values 0 to 10, the first eleven rows of encoding_info.
bool isUnicodeFamily(EncodingType type)
{
    auto const value = static_cast<std::int32_t>(type);
    return value >= 0 && value <= 10;
}

// True for the types that fix no byte order by choice. The detected forms count as open too, so a
// result passed in again as the chosen type can still be changed to the other order by the next
// file's mark.
bool leavesByteOrderOpen(EncodingType type)
{
    switch (type) {
    case EncodingType::UTF_16:
    case EncodingType::UTF_16_DETECTED_BE:
    case EncodingType::UTF_16_DETECTED_LE:
    case EncodingType::UTF_32:
    case EncodingType::UTF_32_DETECTED_BE:
    case EncodingType::UTF_32_DETECTED_LE:
        return true;
    default:
        return false;
    }
}

} // namespace

namespace Utilities {

QString convertEncodingTypeToString(EncodingType type)
{
    EncodingInfo const* info = infoFor(type);
    return info ? QString::fromLatin1(info->display) : QString();
}

// A value outside the table falls back to UTF-8, so the caller gets a usable codec name, whereas
// the label function returns an empty string.
QString convertEncodingTypeToCodecName(EncodingType type)
{
    EncodingInfo const* info = infoFor(type);
    return QString::fromLatin1(info ? info->codec : "UTF-8");
}

// Finds the type whose key occurs anywhere in the reduced text, so a full label with its
// description works: "ISO 8859-15 (Latin-9)" becomes "iso885915(latin9)" and matches "iso885915".
// A detected type does not survive the trip through its label, since "UTF-16" reads back as
// UTF_16. Empty or unknown text gives INVALID.
EncodingType convertEncodingStringToType(QString text)
{
    text = text.toLower();
    text.remove(QLatin1Char(' '));
    text.remove(QLatin1Char('-'));
    text.remove(QLatin1Char('_'));
    // The first match wins, so the order of encoding_keys decides between overlapping keys.
    for (EncodingKey const& key : encoding_keys) {
        if (text.contains(QLatin1String(key.key)))
            return key.type;
    }
    return EncodingType::INVALID;
}

bool encodingValid(QString text)
{
    return convertEncodingStringToType(std::move(text)) != EncodingType::INVALID;
}

// Gives the size of one code unit, not of a whole character: UTF-8 and Shift-JIS yield 1 although
// a character there can take several bytes. Values outside the two ranges also yield 1.
int numBytesPerChar(EncodingType type)
{
    auto const value = static_cast<std::int32_t>(type);
    if (value >= 1 && value <= 5)
        return 2;
    if (value >= 6 && value <= 10)
        return 4;
    return 1;
}

// Returns 0 for little endian, 1 for big endian and 2 when the type names no order, which covers
// plain UTF_16 and UTF_32 as well as the byte-oriented encodings.
int getEndianness(EncodingType type)
{
    switch (type) {
    case EncodingType::UTF_16LE:
    case EncodingType::UTF_16_DETECTED_LE:
    case EncodingType::UTF_32LE:
    case EncodingType::UTF_32_DETECTED_LE:
        return 0;
    case EncodingType::UTF_16BE:
    case EncodingType::UTF_16_DETECTED_BE:
    case EncodingType::UTF_32BE:
    case EncodingType::UTF_32_DETECTED_BE:
        return 1;
    default:
        return 2;
    }
}

// Lets a mark at the start of head override the chosen type, in width as well as in byte order: a
// chosen UTF_16BE becomes UTF_16LE on FF FE. Without a mark the choice stands.
EncodingType getEncodingFromByteOrderMark(EncodingType chosen, QByteArrayView head)
{
    // Outside the Unicode family the same leading bytes can be ordinary characters, so they are
    // not taken as a mark.
    if (!isUnicodeFamily(chosen))
        return chosen;
    bool const open = leavesByteOrderOpen(chosen);
    // The UTF-32 marks first: FF FE 00 00 also starts with the UTF-16 one.
    if (startsWithMark(head, {0xEF, 0xBB, 0xBF}))
        return EncodingType::UTF_8;
    if (startsWithMark(head, {0xFF, 0xFE, 0x00, 0x00}))
        return open ? EncodingType::UTF_32_DETECTED_LE : EncodingType::UTF_32LE;
    if (startsWithMark(head, {0x00, 0x00, 0xFE, 0xFF}))
        return open ? EncodingType::UTF_32_DETECTED_BE : EncodingType::UTF_32BE;
    // For a head of FF FE 41 00, a chosen UTF_16 gives UTF_16_DETECTED_LE, still labelled
    // "UTF-16", while a chosen UTF_8 gives UTF_16LE.
    if (startsWithMark(head, {0xFF, 0xFE}))
        return open ? EncodingType::UTF_16_DETECTED_LE : EncodingType::UTF_16LE;
    if (startsWithMark(head, {0xFE, 0xFF}))
        return open ? EncodingType::UTF_16_DETECTED_BE : EncodingType::UTF_16BE;
    return chosen;
}

// A file that cannot be opened or read leaves the choice unchanged and reports no error.
EncodingType getEncodingFromFileByteOrderMark(EncodingType chosen, QString const& path)
{
    // Repeats the family test of the byte variant so that no file is opened when its content could
    // not change the answer.
    if (!isUnicodeFamily(chosen) || path.isEmpty())
        return chosen;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return chosen;
    // Four bytes hold the longest mark, the UTF-32 one.
    char head[4] = {};
    const qint64 got = file.read(head, sizeof(head));
    // read returns -1 on failure, which must not become a view length; a short file passes just
    // the bytes it has.
    return getEncodingFromByteOrderMark(chosen, QByteArrayView(head, got > 0 ? qsizetype(got) : 0));
}

// Appends the labels in picker order and keeps what the list already holds. A position in the list
// is not an EncodingType value: UTF_32 is fifth here but has row 6 in encoding_info, so a
// selection should be turned back through its text.
void getEncodingStringList(QList<QString>& list)
{
    list.reserve(list.size() + static_cast<qsizetype>(list_order.size()));
    for (EncodingType type : list_order)
        list.append(convertEncodingTypeToString(type));
}

QList<QString> getEncodingOptions()
{
    QList<QString> list;
    getEncodingStringList(list);
    return list;
}

} // namespace Utilities
