/*
 * Translates the options of a delimited table file between their values and the texts users read
 * or type, and guesses a delimiter from a file's first bytes. A delimiter has an actual form, the
 * character itself, and readable forms such as "tab"; the conversions move between them. Line
 * endings and parsing standards are parsed by searching for keywords, and the validity checks
 * reuse those parsers or compare with INVALID. The picker texts read back through the matching
 * parser, except "(auto)" and "(platform)", which callers must resolve themselves.
 */
#include "fileformats.h"

#include <array>

#include <QtCore/QFile>
#include <QtCore5Compat/QTextCodec>

#include "encodings.h"
#include "extensiondata.h"

namespace {

const QChar unit_separator(0x1F);

// Delimiter candidates of auto-detection in their tie-breaking order.
constexpr std::array<char, 6> detect_candidates {{',', '\t', '|', ';', '^', '\x1F'}};
// Upper limit on what detection reads, so its cost does not grow with the file; delimiters further
// in have no influence.
constexpr qint64 detect_bytes = 10000;

// Short readable texts and delimiter validity trim only texts longer than one
// character, so that a lone space or tab stays a delimiter.
QString trimIfLong(QString text)
{
    // " tab " becomes "tab" and " " is kept, but two spaces become an empty text.
    if (text.size() > 1)
        text = text.trimmed();
    return text;
}

// Whether every byte below 0x80 in text of the encoding is the ASCII
// character itself: not so where characters take code units of two or four
// bytes, nor in the legacy multi-byte encodings, whose trail bytes (and in
// ISO 2022-JP the halves of kanji) may equal a candidate.
bool asciiBytesAreCharacters(EncodingType encoding)
{
    // The encodings listed here have one-byte code units, so numBytesPerChar alone would let them
    // through. In Shift JIS, for example, a trail byte can be 0x7C, the code of '|'. Another
    // multi-byte encoding of this sort must be added to the list.
    switch (encoding) {
    case EncodingType::WINDOWS_949:
    case EncodingType::EUC_KR:
    case EncodingType::EUC_JP:
    case EncodingType::ISO_2022_JP:
    case EncodingType::SHIFT_JIS:
    case EncodingType::BIG5_HKSCS:
    case EncodingType::BIG5:
    case EncodingType::GB18030:
        return false;
    default:
        return Utilities::numBytesPerChar(encoding) == 1;
    }
}

} // namespace

namespace Utilities {

bool convertDelimiterFromActualToShortReadable(QString delimiter, QString& out)
{
    // Names just the delimiters that are invisible or empty; the others stand for themselves. The
    // names chosen are ones convertDelimiterFromShortReadableToActual accepts. The result is true
    // on every path.
    if (delimiter.isEmpty())
        out = QStringLiteral("(none)");
    else if (delimiter == QLatin1String(" "))
        out = QStringLiteral("space");
    else if (delimiter == QLatin1String("\t"))
        out = QStringLiteral("tab");
    else if (delimiter == unit_separator)
        out = QStringLiteral("Unit Separator");
    else
        out = std::move(delimiter);
    return true;
}

QString convertDelimiterFromActualToShortReadable(QString const& delimiter)
{
    QString out;
    convertDelimiterFromActualToShortReadable(delimiter, out);
    return out;
}

bool convertDelimiterFromShortReadableToActual(QString text, QString& out)
{
    // Trimming comes before the keyword comparison, so " Tab " is recognised, while a lone space
    // or tab character passes through to the last branch as itself.
    text = trimIfLong(std::move(text));
    const QString lower = text.toLower();
    if (lower == QLatin1String("\\t") || lower == QLatin1String("tab"))
        out = QStringLiteral("\t");
    else if (lower == QLatin1String("\\s") || lower == QLatin1String("space"))
        out = QStringLiteral(" ");
    else if (lower == QLatin1String("unit separator"))
        out = QString(unit_separator);
    else if (lower == QLatin1String("(none)") || lower == QLatin1String("none"))
        out = QString();
    else if (lower == QLatin1String("(auto)"))
        ; // detection is the caller's; out keeps what it held
    else
        out = std::move(text);
    return true;
}

QString convertDelimiterFromShortReadableToActual(QString const& text)
{
    // Since out starts empty, "(auto)" gives the same empty text as "(none)" here. A caller that
    // must tell them apart has to test for "(auto)" first.
    QString out;
    convertDelimiterFromShortReadableToActual(text, out);
    return out;
}

bool convertDelimiterFromActualToLongReadable(QString delimiter, QString& out)
{
    struct Name {
        char const* delimiter;
        char const* readable;
    };
    // These texts are for display. One like "comma (,)" does not convert back:
    // convertDelimiterFromShortReadableToActual would take all nine characters as the delimiter.
    static constexpr std::array<Name, 11> names {{
        {" ", "space"},
        {"\t", "tab"},
        {",", "comma (,)"},
        {";", "semi-colon (;)"},
        {":", "colon (:)"},
        {"|", "pipe (|)"},
        {".", "period (.)"},
        {"-", "dash (-)"},
        {"/", "forward slash (/)"},
        {"\\", "back slash (\\)"},
        {"\x1F", "Unit Separator"},
    }};
    if (delimiter.isEmpty()) {
        out = QStringLiteral("(none)");
        return true;
    }
    for (Name const& name : names) {
        if (delimiter == QLatin1String(name.delimiter)) {
            out = QString::fromLatin1(name.readable);
            return true;
        }
    }
    out = std::move(delimiter);
    return true;
}

QString convertDelimiterFromActualToLongReadable(QString const& delimiter)
{
    QString out;
    convertDelimiterFromActualToLongReadable(delimiter, out);
    return out;
}

QString convertDelimiterToUserString(QString delimiter)
{
    // Accepts both the typed escape, a backslash and a letter, and the real character, so either
    // spelling ends up as the same name.
    if (delimiter == QLatin1String("\\t") || delimiter == QLatin1String("\t"))
        return QStringLiteral("tab");
    if (delimiter == QLatin1String("\\s") || delimiter == QLatin1String(" "))
        return QStringLiteral("space");
    // A delimiter cell holding a lone double quote stands for the comma.
    if (delimiter == QLatin1String("\""))
        return QStringLiteral(",");
    // Written as its name: an empty text would read back as "no delimiter" and
    // would make the extension row invalid.
    if (delimiter == unit_separator)
        return QStringLiteral("Unit Separator");
    if (delimiter.isEmpty())
        return QStringLiteral("(none)");
    return delimiter;
}

bool delimiterValid(QString text)
{
    // Judges the readable text, not the actual delimiter: "(none)" and a single space are valid,
    // while an empty text or two spaces are not.
    return !trimIfLong(std::move(text)).isEmpty();
}

QString getDefaultDelimiterFromExtension(QString extension)
{
    // The comparison is exact, so the extension must come in lower case and without its dot; "TSV"
    // would get the comma like any unknown extension.
    if (extension == QLatin1String("tsv") || extension == QLatin1String("tab"))
        return QStringLiteral("\t");
    if (extension == QLatin1String("dsv"))
        return QStringLiteral(";");
    if (extension == QLatin1String("psv"))
        return QStringLiteral("|");
    return QStringLiteral(",");
}

QString getDefaultExtensionFromDelimiter(QString delimiter)
{
    // Expects the actual delimiter, so the word "tab" would give "txt". Of the two tab extensions
    // "tsv" is the one returned, which means "tab" does not survive a round trip.
    if (delimiter == QLatin1String(","))
        return QStringLiteral("csv");
    if (delimiter == QLatin1String("\t"))
        return QStringLiteral("tsv");
    if (delimiter == QLatin1String(";"))
        return QStringLiteral("dsv");
    if (delimiter == QLatin1String("|"))
        return QStringLiteral("psv");
    return QStringLiteral("txt");
}

QString getDelimiterFromAutoDetect(QString path)
{
    // UTF-8 is only the starting assumption: a byte-order mark in the file still switches the
    // count to UTF-16 or UTF-32.
    return getDelimiterFromAutoDetect(std::move(path), EncodingType::UTF_8);
}

QString getDelimiterFromAutoDetect(QString path, EncodingType encoding)
{
    const QString fallback = QStringLiteral(",");
    if (path.isEmpty())
        return fallback;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fallback;
    // An empty file or a failed read leaves no bytes, so all counts stay zero and the comma is
    // chosen below.
    const QByteArray head = file.read(detect_bytes);
    file.close();

    // Every candidate is ASCII, and quoted cells count like the rest. They
    // are counted as characters of the file's encoding, so that neither a
    // byte of a UTF-16 or UTF-32 code unit nor a trail byte of a legacy
    // multi-byte character counts as one.
    encoding = getEncodingFromByteOrderMark(encoding, QByteArrayView(head));
    std::array<qint64, 128> counts {};
    // A null codec selects the byte count below. That happens when bytes are enough, and also when
    // QTextCodec does not know the name.
    QTextCodec* codec = asciiBytesAreCharacters(encoding)
        ? nullptr
        : QTextCodec::codecForName(convertEncodingTypeToCodecName(encoding).toUtf8());
    if (codec) {
        // The explicit state holds back a character cut in two by the read limit, instead of
        // turning its first bytes into a replacement character.
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        const QString text = codec->toUnicode(head.constData(), int(head.size()), &state);
        for (QChar ch : text) {
            if (ch.unicode() < counts.size())
                ++counts[ch.unicode()];
        }
    } else {
        for (char byte : head) {
            // char may be signed, so the cast must come before the range check; otherwise a byte
            // such as 0xE9 could be negative and index outside the array.
            if (static_cast<unsigned char>(byte) < counts.size())
                ++counts[static_cast<unsigned char>(byte)];
        }
    }

    char best = detect_candidates[0];
    qint64 best_count = counts[static_cast<unsigned char>(best)];
    for (char candidate : detect_candidates) {
        const qint64 count = counts[static_cast<unsigned char>(candidate)];
        // Strictly greater, so a tie keeps the earlier candidate: three tabs and three pipes give
        // the tab. In "a;b;c,d" the semicolon wins by 2 to 1, and with no candidate present the
        // comma stays.
        if (count > best_count) {
            best = candidate;
            best_count = count;
        }
    }
    return QString(QLatin1Char(best));
}

QList<QString> getDelimiterOptions(bool with_auto)
{
    QList<QString> list;
    if (with_auto)
        list.append(QStringLiteral("(auto)"));
    // Apart from "(auto)", each text converts to its actual delimiter through
    // convertDelimiterFromShortReadableToActual, so a new entry needs a form that function
    // understands.
    list << QStringLiteral(",") << QStringLiteral("tab") << QStringLiteral(";") << QStringLiteral("|")
         << QStringLiteral("space") << QStringLiteral("Unit Separator") << QStringLiteral("(none)");
    return list;
}

QList<QString> getExtensionOptions()
{
    return {QStringLiteral("csv"), QStringLiteral("tsv"), QStringLiteral("tab"), QStringLiteral("dsv"),
            QStringLiteral("psv")};
}

QString convertLineEndingTypeToShortString(LineEndingType type, bool shortest)
{
    // The shortest form knows two texts: any type other than WINDOWS, record separators and
    // INVALID included, gives "LF".
    if (shortest)
        return type == LineEndingType::WINDOWS ? QStringLiteral("CRLF") : QStringLiteral("LF");
    switch (static_cast<std::int32_t>(type)) {
    case 0:
        return QStringLiteral("Windows");
    case 1:
    case 2:
    case 3:
        return QStringLiteral("Unix");
    case 4:
        return QStringLiteral("Record Separator");
    default:
        return QString();
    }
}

QString convertLineEndingTypeToLongString(LineEndingType type)
{
    switch (static_cast<std::int32_t>(type)) {
    case 0:
        return QStringLiteral("Windows (CR LF)");
    case 1:
    case 2:
    case 3:
        return QStringLiteral("Mac/Linux (LF)");
    case 4:
        return QStringLiteral("Record Separator");
    default:
        return QString();
    }
}

LineEndingType convertLineEndingStringToType(QString text)
{
    struct Key {
        char const* key;
        LineEndingType type;
    };
    // "lf" comes last: it is part of "crlf".
    static constexpr std::array<Key, 7> keys {{
        {"windows", LineEndingType::WINDOWS},
        {"unix", LineEndingType::UNIX},
        {"mac", LineEndingType::UNIX},
        {"linux", LineEndingType::UNIX},
        {"record", LineEndingType::RECORD_SEPARATOR},
        {"crlf", LineEndingType::WINDOWS},
        {"lf", LineEndingType::UNIX},
    }};
    text = text.toLower();
    // Dropping spaces lets "CR LF" match "crlf"; with the space left in, it would reach "lf" and
    // be read as Unix.
    text.remove(QLatin1Char(' '));
    for (Key const& key : keys) {
        // A substring is enough, so "Mac/Linux (LF)" matches at "mac". "(platform)" contains no
        // key and gives INVALID.
        if (text.contains(QLatin1String(key.key)))
            return key.type;
    }
    return LineEndingType::INVALID;
}

bool lineEndingValid(QString text)
{
    return convertLineEndingStringToType(std::move(text)) != LineEndingType::INVALID;
}

LineEndingType getLineEndingFromPlatform()
{
    return LineEndingType::UNIX;
}

QList<QString> getLineEndingOptions(bool with_platform)
{
    QList<QString> list;
    if (with_platform)
        list.append(QStringLiteral("(platform)"));
    list << QStringLiteral("Windows (CR LF)") << QStringLiteral("Mac/Linux (LF)") << QStringLiteral("Record Separator");
    return list;
}

void getLineEndingStringList(std::vector<QString>& list)
{
    // The caller's earlier entries are discarded, and record separators are not offered, unlike in
    // getLineEndingOptions.
    list.clear();
    list.push_back(QStringLiteral("Windows (CR LF)"));
    list.push_back(QStringLiteral("Mac/Linux (LF)"));
}

QString convertParsingStandardToString(ParsingStandard standard)
{
    switch (standard) {
    case ParsingStandard::RFC_4180:
        return QStringLiteral("RFC 4180");
    case ParsingStandard::DELIMITER_ONLY:
        return QStringLiteral("Delimiter Only");
    case ParsingStandard::ALL_QUOTES:
        return QStringLiteral("All Quotes");
    case ParsingStandard::SPARSE_QUOTES:
        return QStringLiteral("Sparse Quotes");
    case ParsingStandard::ASCII_SEPARATED_VALUES:
        return QStringLiteral("ASCII Separated Values");
    default:
        return QStringLiteral("Invalid standard");
    }
}

ParsingStandard convertParsingStringToStandard(QString text)
{
    struct Key {
        char const* key;
        ParsingStandard standard;
    };
    static constexpr std::array<Key, 5> keys {{
        {"rfc4180", ParsingStandard::RFC_4180},
        {"delimiter", ParsingStandard::DELIMITER_ONLY},
        {"allquotes", ParsingStandard::ALL_QUOTES},
        {"sparsequotes", ParsingStandard::SPARSE_QUOTES},
        {"asciiseparated", ParsingStandard::ASCII_SEPARATED_VALUES},
    }};
    text = text.toLower();
    // Spaces and hyphens are removed because the keys contain neither: "RFC-4180" and "rfc 4180"
    // both become "rfc4180".
    text.remove(QLatin1Char(' '));
    text.remove(QLatin1Char('-'));
    for (Key const& key : keys) {
        if (text.contains(QLatin1String(key.key)))
            return key.standard;
    }
    return ParsingStandard::INVALID;
}

bool parsingStandardValid(QString text)
{
    return convertParsingStringToStandard(std::move(text)) != ParsingStandard::INVALID;
}

QList<QString> getParsingStandardOptions()
{
    return {QStringLiteral("RFC 4180"), QStringLiteral("Delimiter Only"), QStringLiteral("All Quotes"),
            QStringLiteral("Sparse Quotes"), QStringLiteral("ASCII Separated Values")};
}

bool extensionDataValid(ExtensionData const& data)
{
    // A row for files without a delimiter must say "(none)", because an empty delimiter field
    // fails here. The same holds for the save delimiter.
    return !data.extension.isEmpty() && delimiterValid(data.delimiter) && delimiterValid(data.save_delimiter)
        && data.line_ending != LineEndingType::INVALID && data.encoding != EncodingType::INVALID
        && data.parsing_standard != ParsingStandard::INVALID;
}

} // namespace Utilities
