/*
 * Makes, recognises and replaces UUID texts, keeping nothing between calls but one compiled
 * pattern. For a new UUID, generateUuid branches on the type: Qt makes the random kind, while
 * generateTimeOrderedUuid packs clock and random bits itself. Searches inside a text use the
 * shared pattern, but isUuid walks the characters on its own, so a change to the accepted form has
 * to be made in both. replaceUuidInString joins the two halves: it finds a UUID, reads its style
 * and asks generateUuid for a new one in that style.
 */
#include "uuids.h"

#include <array>

#include <QtCore/QDateTime>
#include <QtCore/QRandomGenerator64>
#include <QtCore/QRegularExpression>
#include <QtCore/QUuid>

namespace Utilities {

namespace {

constexpr char hex_lower[] = "0123456789abcdef";
constexpr char hex_upper[] = "0123456789ABCDEF";
constexpr std::array<int, 4> hyphen_positions {8, 13, 18, 23};

// The pattern is not anchored and each brace is optional by itself, so it also finds a UUID inside
// a longer word or one with a single brace.
QRegularExpression const& uuidPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("\\{?[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}?"));
    return pattern;
}

// A UUID of digits alone shows no case and gives false, so its replacement comes out in lower
// case.
bool hasUpperHexOnly(QStringView text)
{
    bool upper = false;
    for (QChar c : text) {
        if (c >= u'a' && c <= u'f')
            return false;
        if (c >= u'A' && c <= u'F')
            upper = true;
    }
    return upper;
}

} // namespace

QString generateTimeOrderedUuid(std::int64_t msecsSinceEpoch, bool braces, bool upperCase)
{
    auto const ms = static_cast<std::uint64_t>(msecsSinceEpoch);
    QRandomGenerator64* random = QRandomGenerator64::system();
    const std::uint64_t r1 = random->generate();
    const std::uint64_t r2 = random->generate();

    std::array<std::uint8_t, 16> bytes {};
    // The low 48 bits of the time go first, highest byte first, so that texts of one style sort by
    // millisecond: 0x0123456789AB gives the bytes 01 23 45 67 89 AB. Within one millisecond the
    // order is random.
    for (int i = 0; i < 6; ++i)
        bytes[i] = static_cast<std::uint8_t>(ms >> (40 - 8 * i));
    // The high nibble is the version, so the third group starts with 7; random bits fill only the
    // low nibble.
    bytes[6] = static_cast<std::uint8_t>(0x70 | ((r1 >> 56) & 0x0F));
    bytes[7] = static_cast<std::uint8_t>(r1 >> 48);
    // The top two bits are the fixed variant 10, which leaves six random bits: the fourth group
    // starts with 8, 9, a or b.
    bytes[8] = static_cast<std::uint8_t>(0x80 | ((r1 >> 40) & 0x3F));
    bytes[9] = static_cast<std::uint8_t>(r1 >> 32);
    for (int i = 0; i < 4; ++i)
        bytes[10 + i] = static_cast<std::uint8_t>(r1 >> (24 - 8 * i));
    bytes[14] = static_cast<std::uint8_t>(r2 >> 8);
    bytes[15] = static_cast<std::uint8_t>(r2);

    char const* digits = upperCase ? hex_upper : hex_lower;
    QString text;
    text.reserve(38);
    if (braces)
        text += u'{';
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += u'-';
        text += QLatin1Char(digits[bytes[i] >> 4]);
        text += QLatin1Char(digits[bytes[i] & 0x0F]);
    }
    if (braces)
        text += u'}';
    return text;
}

QString generateUuid(bool braces, bool upperCase, UuidType type)
{
    if (type == UuidType::RANDOM_V4) {
        QString text = QUuid::createUuid().toString(braces ? QUuid::WithBraces : QUuid::WithoutBraces);
        return upperCase ? text.toUpper() : text;
    }
    return generateTimeOrderedUuid(QDateTime::currentMSecsSinceEpoch(), braces, upperCase);
}

void generateUuids(std::vector<QString>& values, bool braces, bool upperCase, UuidType type)
{
    for (QString& value : values)
        value = generateUuid(braces, upperCase, type);
}

bool containsUuid(QString const& text)
{
    return uuidPattern().match(text).hasMatch();
}

bool isUuid(QString const& text, bool* braced, bool* upperCase)
{
    const QString trimmed = text.trimmed();
    QStringView body(trimmed);
    bool hasBraces = false;
    // With one brace missing the text has 37 characters and fails on its length, although
    // containsUuid accepts it.
    if (body.size() == 38) {
        if (!body.startsWith(u'{') || !body.endsWith(u'}'))
            return false;
        body = body.mid(1, 36);
        hasBraces = true;
    } else if (body.size() != 36) {
        return false;
    }

    bool sawUpper = false;
    bool sawLower = false;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        if (std::find(hyphen_positions.begin(), hyphen_positions.end(), i) != hyphen_positions.end()) {
            if (c != u'-')
                return false;
        } else if (c >= u'A' && c <= u'F') {
            sawUpper = true;
        } else if (c >= u'a' && c <= u'f') {
            sawLower = true;
        } else if (!c.isDigit()) {
            return false;
        }
    }

    if (braced)
        *braced = hasBraces;
    if (upperCase)
        *upperCase = sawUpper && !sawLower;
    return true;
}

QString replaceUuidInString(QString const& text, UuidType type)
{
    const QRegularExpressionMatch match = uuidPattern().match(text);
    if (!match.hasMatch())
        return text;
    const QStringView found = match.capturedView();
    // A match with one brace only is replaced whole by an unbraced UUID.
    bool const braces = found.startsWith(u'{') && found.endsWith(u'}');
    QString result = text;
    result.replace(match.capturedStart(), match.capturedLength(), generateUuid(braces, hasUpperHexOnly(found), type));
    return result;
}

UuidType convertUuidStringToType(QString const& text, UuidType fallback)
{
    const QString key = text.toLower().trimmed();
    // Version 4 is tested first, so a text that names both kinds, such as "random v7", gives
    // RANDOM_V4.
    if (key.contains(u"v4") || key.contains(u"random"))
        return UuidType::RANDOM_V4;
    if (key.contains(u"v7") || key.contains(u"ordered"))
        return UuidType::TIME_ORDERED_V7;
    return fallback;
}

} // namespace Utilities
