#include "cellbytes.h"

#include <algorithm>
#include <limits>
#include <optional>

#include <QtCore/QStringDecoder>
#include <QtCore/QtEndian>
#include <QtCore5Compat/QTextCodec>

namespace {

// Whether one of the last three bytes is outside ASCII: only then can a
// legacy character (of up to four bytes, as "81 30 81 30" in GB 18030) be
// cut short at the end.
bool endsInHighByte(char const* data, int size)
{
    for (int i = std::max(0, size - 3); i < size; ++i) {
        if (static_cast<unsigned char>(data[i]) >= 0x80)
            return true;
    }
    return false;
}

// Whether the codec reads UTF-32 big-endian, little-endian, or is no UTF-32
// codec. The one without a byte order reads as the program writes that
// encoding: little-endian.
std::optional<bool> utf32BigEndian(QTextCodec* codec)
{
    switch (codec->mibEnum()) {
    case 1018: // UTF-32BE
        return true;
    case 1017: // UTF-32
    case 1019: // UTF-32LE
        return false;
    default:
        return std::nullopt;
    }
}

// UTF-32 a code unit at a time. A unit that is no character (above U+10FFFF,
// or a surrogate's value) shows as one replacement character: the codec
// would split it into two halves of a pair that does not exist, or keep a
// lone surrogate. The part of a unit left at the end shows as one too.
QString decodeUtf32(char const* data, int size, bool bigEndian)
{
    QString text(size / 4 * 2 + 1, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    char16_t* const start = out;
    int i = 0;
    for (; i + 4 <= size; i += 4) {
        char32_t const unit = bigEndian ? qFromBigEndian<quint32>(data + i) : qFromLittleEndian<quint32>(data + i);
        if (unit > 0x10FFFF || QChar::isSurrogate(unit)) {
            *out++ = QChar::ReplacementCharacter;
        } else if (QChar::requiresSurrogates(unit)) {
            *out++ = QChar::highSurrogate(unit);
            *out++ = QChar::lowSurrogate(unit);
        } else {
            *out++ = char16_t(unit);
        }
    }
    if (i < size)
        *out++ = QChar::ReplacementCharacter;
    text.truncate(qsizetype(out - start));
    return text;
}

// No conversion state is shared between calls: the codecs are process-wide
// objects used from several threads.
// A cell may begin with U+FEFF (a quoted cell at the start of a file, typed
// text): it is a character of the cell, never a byte-order mark, so the
// decoders are told to keep it.
//
// A character cut short by the end of the cell (a stray lead byte, the odd
// last byte of a UTF-16 file) shows as a replacement character, as it would
// inside the cell: the codecs of UTF-16 and UTF-32 report the bytes they
// keep back, and those of the legacy multi-byte encodings give theirs up
// at a line feed, which never belongs to a character there.
QString decode(QTextCodec* codec, char const* data, int size, bool multiByteLegacy)
{
    if (std::optional<bool> const bigEndian = utf32BigEndian(codec))
        return decodeUtf32(data, size, *bigEndian);
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QString text = codec->toUnicode(data, size, &state);
    if (state.remainingChars > 0) {
        text += QChar(QChar::ReplacementCharacter);
    } else if (multiByteLegacy && endsInHighByte(data, size)) {
        QString const rest = codec->toUnicode("\n", 1, &state);
        text += rest.endsWith(QLatin1Char('\n')) ? QStringView(rest).chopped(1) : QStringView(rest);
    }
    return text;
}

bool isMultiByteLegacy(EncodingType type)
{
    switch (type) {
    case EncodingType::WINDOWS_949:
    case EncodingType::EUC_KR:
    case EncodingType::EUC_JP:
    case EncodingType::SHIFT_JIS:
    case EncodingType::BIG5_HKSCS:
    case EncodingType::BIG5:
    case EncodingType::GB18030:
        return true;
    default:
        return false;
    }
}

QString decodeUtf8(char const* data, int size)
{
    if (size >= 3 && data[0] == '\xEF' && data[1] == '\xBB' && data[2] == '\xBF') {
        QStringDecoder decoder(QStringConverter::Utf8,
                               QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        return decoder(QByteArrayView(data, size));
    }
    return QString::fromUtf8(data, size);
}

// Cells carry no byte-order mark, so none may be written in front of them.
QByteArray encode(QTextCodec* codec, QString const& text)
{
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return codec->fromUnicode(text.constData(), static_cast<int>(text.size()), &state);
}

int cellSize(std::string_view bytes)
{
    Q_ASSERT(bytes.size() <= static_cast<std::size_t>(std::numeric_limits<int>::max()));
    return static_cast<int>(bytes.size());
}

int cellSize(std::vector<char> const& bytes)
{
    return cellSize(std::string_view(bytes.data(), bytes.size()));
}

template <typename Bytes> void assign(std::vector<char>& out, Bytes const& bytes)
{
    out.assign(bytes.begin(), bytes.end());
}

// Both quoting rules quote for a line break too: the program's own paste parser
// ends a record at CR, LF or the record separator, so an unquoted cell holding
// one would come back as two rows.
bool needsQuotes(QChar c)
{
    switch (c.unicode()) {
    case u',':
    case u'"':
    case u'\n':
    case u'\r':
    case 0x1E:
        return true;
    default:
        return false;
    }
}

} // namespace

namespace Utilities {

QString charVecToQString(std::vector<char> const& bytes, EncodingType type, QTextCodec* codec)
{
    return cellBytesToQString(std::string_view(bytes.data(), bytes.size()), type, codec);
}

QString cellBytesToQString(std::string_view bytes, EncodingType type, QTextCodec* codec)
{
    if (bytes.empty())
        return QString();
    char const* data = bytes.data();
    int const size = cellSize(bytes);

    if (type == EncodingType::UTF_8)
        return decodeUtf8(data, size);
    if (type == EncodingType::ISO_8859_1)
        return QString::fromLatin1(data, size);
    if (!codec)
        codec = QTextCodec::codecForName(convertEncodingTypeToCodecName(type).toUtf8());
    if (!codec)
        return decodeUtf8(data, size);
    return decode(codec, data, size, isMultiByteLegacy(type));
}

std::vector<char> qByteArrayToCharVec(QByteArray const& bytes)
{
    return std::vector<char>(bytes.begin(), bytes.end());
}

QByteArray charVecToQByteArray(std::vector<char> const& bytes)
{
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::vector<char> qStringToCharVec(QString const& text)
{
    return qByteArrayToCharVec(text.toUtf8());
}

void convertEncodingToUtf8(std::vector<char>& bytes, QTextCodec* codec)
{
    if (!codec || bytes.empty())
        return;
    bytes = qStringToCharVec(decode(codec, bytes.data(), cellSize(bytes), true));
}

void convertUtf8ToEncoding(std::vector<char>& bytes, QTextCodec* codec)
{
    if (!codec || bytes.empty())
        return;
    assign(bytes, encode(codec, decodeUtf8(bytes.data(), cellSize(bytes))));
}

void convertCellValueRawToQuotes(QString& text)
{
    bool has_quote = false;
    bool has_trigger = false;
    for (QChar c : std::as_const(text)) {
        if (c == u'"') {
            has_quote = true;
            break; // doubling and wrapping follow; nothing more to learn
        }
        if (needsQuotes(c))
            has_trigger = true;
    }
    if (has_quote) {
        text.replace(QLatin1Char('"'), QLatin1String("\"\""));
        has_trigger = true;
    }
    if (has_trigger) {
        text.prepend(QLatin1Char('"'));
        text.append(QLatin1Char('"'));
    }
}

void appendCellValueRawQuoted(QByteArray& out, QByteArrayView utf8)
{
    bool has_quote = false;
    bool has_trigger = false;
    for (char c : utf8) {
        if (c == '"') {
            has_quote = true;
            break;
        }
        if (needsQuotes(QChar(uchar(c))))
            has_trigger = true;
    }
    if (!has_quote && !has_trigger) {
        out += utf8;
        return;
    }
    out += '"';
    if (!has_quote) {
        out += utf8;
    } else {
        qsizetype start = 0;
        for (qsizetype i = 0; i < utf8.size(); ++i) {
            if (utf8[i] == '"') {
                out += utf8.sliced(start, i + 1 - start);
                out += '"';
                start = i + 1;
            }
        }
        out += utf8.sliced(start);
    }
    out += '"';
}

void convertStringToCsvCellByRef(QString& text)
{
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    if (std::any_of(text.cbegin(), text.cend(), needsQuotes)) {
        text.prepend(QLatin1Char('"'));
        text.append(QLatin1Char('"'));
    }
}

QString convertStringToCsvCell(QString const& text)
{
    QString copy = text;
    convertStringToCsvCellByRef(copy);
    return copy;
}

} // namespace Utilities
