#include "datetext.h"

#include "columnlists.h"

#include <QtCore/QCalendar>
#include <QtCore/QStringList>
#include <QtCore/QVarLengthArray>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace {

constexpr qint64 msecs_per_day = 86'400'000;

// Day 0 of the spreadsheet serials. Serials below 61 count one day less,
// because spreadsheets hold a 29 February 1900 that never was.
QDate excelBaseDate()
{
    return QDate(1899, 12, 30);
}

QStringList splitFormat(QString const& format)
{
    return Utilities::splitStringUseEscapeChar(format, QStringLiteral("\""));
}

// Whether a date pattern holds a run of exactly two "y"; a backslash hides
// the character after it.
bool hasTwoDigitYear(QString const& pattern)
{
    const qsizetype size = pattern.size();
    qsizetype i = 0;
    while (i < size) {
        if (pattern[i] == u'\\') {
            i += 2;
        } else if (pattern[i] == u'y') {
            qsizetype end = i;
            while (end < size && pattern[end] == u'y')
                ++end;
            if (end - i == 2)
                return true;
            i = end;
        } else {
            ++i;
        }
    }
    return false;
}

// Reads a decimal number as QString::toDouble does in the C locale (white
// space around it, an optional sign, digits, a point, an exponent), several
// times faster: cells are converted by the million.
bool readDecimal(QStringView text, double& value)
{
    text = text.trimmed();
    if (text.startsWith(u'+')) {
        text = text.sliced(1);
        if (text.startsWith(u'-'))
            return false;
    }
    QVarLengthArray<char, 64> bytes;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
        bytes.append(static_cast<char>(c.unicode()));
    }
    char const* end = bytes.constData() + bytes.size();
    auto const [ptr, error] = std::from_chars(bytes.constData(), end, value);
    return error == std::errc() && ptr == end && !bytes.isEmpty();
}

// A count of seconds or milliseconds since the epoch, as a UTC value.
QDateTime readEpoch(QString const& text, bool seconds)
{
    bool ok = false;
    qint64 count = text.toLongLong(&ok);
    if (!ok) {
        double value = 0.0;
        // Casting a double outside the 64-bit range (or NaN) is undefined.
        constexpr double limit = 9223372036854775808.0; // 2^63
        if (!readDecimal(text, value) || !(value >= -limit && value < limit))
            return {};
        count = static_cast<qint64>(value);
    }
    // Qt gives an invalid value where seconds would overflow as milliseconds.
    return seconds ? QDateTime::fromSecsSinceEpoch(count, Qt::UTC) : QDateTime::fromMSecsSinceEpoch(count, Qt::UTC);
}

// Serials are measured on the wall clock in both directions: the value's own
// date and time against 1899-12-30 00:00, so that a serial read and written
// again is the same serial in every time zone.
QString writeExcel(QDateTime const& value)
{
    const qint64 days = excelBaseDate().daysTo(value.date());
    const qint64 msecs = value.time().msecsSinceStartOfDay();
    double serial = 0.0;
    if (std::abs(days) < 100'000'000'000LL)
        serial = static_cast<double>(days * msecs_per_day + msecs) / msecs_per_day;
    else
        serial = static_cast<double>(days) + static_cast<double>(msecs) / msecs_per_day;
    if (serial < 61.0)
        serial -= 1.0;
    return QString::number(serial, 'g', 14);
}

QDateTime readExcel(QString const& text)
{
    bool ok = false;
    qint64 days = text.toInt(&ok);
    qint64 msecs = 0;
    if (!ok) {
        double value = 0.0;
        if (!readDecimal(text, value) || !std::isfinite(value))
            return {};
        double const whole = std::floor(value);
        if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max())
            return {};
        days = static_cast<qint64>(whole);
        msecs = std::llround((value - whole) * msecs_per_day);
        if (msecs == msecs_per_day) {
            ++days;
            msecs = 0;
        }
    }
    if (days <= 60)
        ++days;
    const QDate date = excelBaseDate().addDays(days);
    QDateTime result(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs)), Qt::LocalTime);
    // A wall-clock time skipped by a daylight-saving change has no local
    // value; count it from the start of the day instead, which lands after
    // the gap.
    if (!result.isValid() && date.isValid())
        result = date.startOfDay(Qt::LocalTime).addMSecs(msecs);
    return result;
}

enum class SubstringType : int {
    WORD = 0,
    DIGITS = 1,
    SPACE = 2,
    COMMA = 3,
    COLON = 4,
    SLASH = 5,
    DASH = 6,
    PERIOD = 7,
};

constexpr int no_class = -1;

// The class of each ASCII character; every other character has none.
constexpr std::array<int, 128> char_type_map = [] {
    std::array<int, 128> map {};
    map.fill(no_class);
    for (char c = 'A'; c <= 'Z'; ++c)
        map[c] = int(SubstringType::WORD);
    for (char c = 'a'; c <= 'z'; ++c)
        map[c] = int(SubstringType::WORD);
    for (char c = '0'; c <= '9'; ++c)
        map[c] = int(SubstringType::DIGITS);
    map[' '] = int(SubstringType::SPACE);
    map[','] = int(SubstringType::COMMA);
    map[':'] = int(SubstringType::COLON);
    map['/'] = int(SubstringType::SLASH);
    map['-'] = int(SubstringType::DASH);
    map['.'] = int(SubstringType::PERIOD);
    return map;
}();

int charType(QChar c)
{
    return c.unicode() < 128 ? char_type_map[c.unicode()] : no_class;
}

struct WordPiece {
    std::string_view word;
    char const* piece;
};

// Lower-case words and the format piece they stand for, sorted by word. The
// upper-case "AM" and "PM" are matched before the lower-cased lookup.
constexpr WordPiece string_dt_word_map[] = {
    {"am", "ap"},        {"apr", "MMM"},        {"april", "MMMM"},     {"aug", "MMM"},       {"august", "MMMM"},
    {"dec", "MMM"},      {"december", "MMMM"},  {"feb", "MMM"},        {"february", "MMMM"}, {"fri", "ddd"},
    {"friday", "dddd"},  {"jan", "MMM"},        {"january", "MMMM"},   {"jul", "MMM"},       {"july", "MMMM"},
    {"jun", "MMM"},      {"june", "MMMM"},      {"mar", "MMM"},        {"march", "MMMM"},    {"may", "MMM"},
    {"mon", "ddd"},      {"monday", "dddd"},    {"nov", "MMM"},        {"november", "MMMM"}, {"oct", "MMM"},
    {"october", "MMMM"}, {"pm", "ap"},          {"sat", "ddd"},        {"saturday", "dddd"}, {"sep", "MMM"},
    {"sept", "MMM"},     {"september", "MMMM"}, {"sun", "ddd"},        {"sunday", "dddd"},   {"th", "ddd"},
    {"thur", "ddd"},     {"thurs", "ddd"},      {"thursday", "dddd"},  {"tue", "ddd"},       {"tues", "ddd"},
    {"tuesday", "dddd"}, {"wed", "ddd"},        {"wednesday", "dddd"},
};

static_assert(std::is_sorted(std::begin(string_dt_word_map), std::end(string_dt_word_map),
                             [](WordPiece const& a, WordPiece const& b) { return a.word < b.word; }));

constexpr std::size_t longest_word = 9;

// The format piece of an ASCII word, nullptr when it is not in the table.
char const* lookUpWord(QStringView word)
{
    if (word == u"AM" || word == u"PM")
        return "AP";
    if (std::size_t(word.size()) > longest_word)
        return nullptr;
    char lower[longest_word];
    for (qsizetype i = 0; i < word.size(); ++i)
        lower[i] = static_cast<char>(word[i].toLower().unicode());
    const std::string_view key(lower, std::size_t(word.size()));
    auto const found = std::lower_bound(std::begin(string_dt_word_map), std::end(string_dt_word_map), key,
                                        [](WordPiece const& entry, std::string_view k) { return entry.word < k; });
    return found != std::end(string_dt_word_map) && found->word == key ? found->piece : nullptr;
}

// Digit groups of the shape ("#" stands for a digit) and the format they
// become, applied in order.
// A one-digit hour with seconds comes before the two-digit minutes and
// seconds that it contains ("#:##:##" holds "##:##"), or it would never be
// recognised.
constexpr std::pair<std::u16string_view, std::u16string_view> time_replacements[] = {
    {u"##:##:##.#", u"hh:mm:ss.z"}, {u"#:##:##.#", u"h:mm:ss.z"}, {u"##:##:##", u"hh:mm:ss"},
    {u"#:##:##", u"h:mm:ss"},       {u"##:##", u"hh:mm"},         {u"#:##", u"h:mm"},
};

constexpr std::pair<std::u16string_view, std::u16string_view> date_replacements[] = {
    {u"## ## ####", u"MM dd yyyy"},
    {u"##/##/####", u"MM/dd/yyyy"},
    {u"##-##-####", u"MM-dd-yyyy"},
    {u"#/##/####", u"M/dd/yyyy"},
    {u"#-##-####", u"M-dd-yyyy"},
    {u"## ## ##", u"MM dd yy"},
    {u"##/##/##", u"MM/dd/yy"},
    {u"##-##-##", u"MM-dd-yy"},
    {u"#/##/##", u"M/dd/yy"},
    {u"#-##-##", u"M-dd-yy"},
    {u"MMM ##, ####", u"MMM dd, yyyy"},
    {u"MMM. ##, ####", u"MMM. dd, yyyy"},
    {u"MMMM ##, ####", u"MMMM dd, yyyy"},
};

// Every shape piece has the length of its format, so the shape is rewritten
// in place.
template <std::size_t N>
constexpr bool sameLengths(const std::pair<std::u16string_view, std::u16string_view> (&table)[N])
{
    return std::all_of(std::begin(table), std::end(table),
                       [](auto const& entry) { return entry.first.size() == entry.second.size(); });
}
static_assert(sameLengths(time_replacements) && sameLengths(date_replacements));

using Shape = QVarLengthArray<char16_t, 64>;

// Replaces every occurrence, left to right, as QString::replace does.
void replaceAll(Shape& shape, std::u16string_view from, std::u16string_view to)
{
    const std::u16string_view view(shape.data(), std::size_t(shape.size()));
    for (std::size_t at = view.find(from); at != std::u16string_view::npos; at = view.find(from, at + from.size()))
        std::copy(to.begin(), to.end(), shape.data() + at);
}

} // namespace

namespace Utilities {

QString convertDateTimeFormatTypeToString(DateTimeFormatType type)
{
    switch (type) {
    case DateTimeFormatType::ISO_8601:
        return QStringLiteral("ISO 8601 Format");
    case DateTimeFormatType::ISO_8601_DATE_ONLY:
        return QStringLiteral("ISO 8601 Format (date only)");
    case DateTimeFormatType::UNIX_SECONDS:
        return QStringLiteral("Unix Epoch Time (seconds)");
    case DateTimeFormatType::UNIX_MILLISECONDS:
        return QStringLiteral("Unix Epoch Time (milliseconds)");
    case DateTimeFormatType::EXCEL:
        return QStringLiteral("Excel Format");
    case DateTimeFormatType::CUSTOM:
        break;
    }
    return QStringLiteral("Custom Format");
}

DateTimeFormatType convertStringToDateTimeFormatType(QString const& text)
{
    if (text.contains(u"Custom Format"))
        return DateTimeFormatType::CUSTOM;
    for (const DateTimeFormatType type :
         {DateTimeFormatType::ISO_8601, DateTimeFormatType::ISO_8601_DATE_ONLY, DateTimeFormatType::UNIX_SECONDS,
          DateTimeFormatType::UNIX_MILLISECONDS, DateTimeFormatType::EXCEL}) {
        if (text == convertDateTimeFormatTypeToString(type))
            return type;
    }
    return DateTimeFormatType::CUSTOM;
}

QString convertCustomDateTimeToString(QDateTime const& value, QString const& format)
{
    if (!value.isValid())
        return {};
    const QStringList pieces = splitFormat(format);
    QString text;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i % 2 == 0)
            text += value.toString(pieces[i], QCalendar());
        else
            text += pieces[i];
    }
    return text;
}

QDateTime convertCustomStringToDateTime(QString const& text, QString const& format)
{
    const QStringList pieces = splitFormat(format);
    QString pattern;
    QString reduced;
    QStringView rest = text;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        QString const& piece = pieces[i];
        if (i % 2 == 0) {
            pattern += piece;
            continue;
        }
        // An empty literal ("") stands for nothing; splitting at it would
        // keep only the first character of the rest.
        if (piece.isEmpty())
            continue;
        const qsizetype at = rest.indexOf(piece);
        if (at < 0)
            return {};
        reduced += rest.first(at);
        // What follows a second occurrence of the same literal is dropped.
        rest = rest.sliced(at + piece.size());
        const qsizetype again = rest.indexOf(piece);
        if (again >= 0)
            rest = rest.first(again);
    }
    reduced += rest;

    QDateTime value = QDateTime::fromString(reduced, pattern, QCalendar());
    if (value.isValid() && hasTwoDigitYear(pattern)) {
        const QDate date = value.date();
        if (date.year() >= 1900 && date.year() <= 1949) {
            const QDate moved(date.year() + 100, date.month(), date.day());
            if (moved.isValid())
                value.setDate(moved);
        }
    }
    return value;
}

QDateTime convertStringToDateTime(QString const& text, DateTimeFormatType type, QString const& customFormat)
{
    switch (type) {
    case DateTimeFormatType::CUSTOM:
        return convertCustomStringToDateTime(text, customFormat);
    case DateTimeFormatType::ISO_8601:
        return QDateTime::fromString(text, customFormat.contains(u'z') ? Qt::ISODateWithMs : Qt::ISODate);
    case DateTimeFormatType::ISO_8601_DATE_ONLY:
        return QDateTime::fromString(text, Qt::ISODate);
    case DateTimeFormatType::UNIX_SECONDS:
        return readEpoch(text, true);
    case DateTimeFormatType::UNIX_MILLISECONDS:
        return readEpoch(text, false);
    case DateTimeFormatType::EXCEL:
        return readExcel(text);
    }
    return {};
}

QString convertDateTimeToString(QDateTime const& value, DateTimeFormatType type, QString const& customFormat)
{
    if (!value.isValid())
        return {};
    switch (type) {
    case DateTimeFormatType::CUSTOM:
        return convertCustomDateTimeToString(value, customFormat);
    case DateTimeFormatType::ISO_8601:
        return value.toString(Qt::ISODate);
    case DateTimeFormatType::ISO_8601_DATE_ONLY:
        return value.toString(Qt::ISODate).left(10);
    case DateTimeFormatType::UNIX_SECONDS:
        return QString::number(value.toSecsSinceEpoch());
    case DateTimeFormatType::UNIX_MILLISECONDS:
        return QString::number(value.toMSecsSinceEpoch());
    case DateTimeFormatType::EXCEL:
        return writeExcel(value);
    }
    return {};
}

QString convertDateTimeFormat(QString const& text, DateTimeFormatType from, DateTimeFormatType to,
                              QString const& customFormatFrom, QString const& customFormatTo)
{
    return convertDateTimeToString(convertStringToDateTime(text, from, customFormatFrom), to, customFormatTo);
}

QString dateTimeFormatDetect(QString const& text)
{
    if (text.isEmpty())
        return {};

    // Most texts fail on their first unknown character or word, so the shape
    // is built without allocating.
    Shape shape;
    bool has_digits = false;
    const qsizetype size = text.size();
    for (qsizetype start = 0; start < size;) {
        int const type = charType(text[start]);
        if (type == no_class)
            return {};
        qsizetype end = start + 1;
        while (end < size && charType(text[end]) == type)
            ++end;
        switch (SubstringType(type)) {
        case SubstringType::WORD: {
            char const* piece = lookUpWord(QStringView(text).sliced(start, end - start));
            if (piece == nullptr)
                return {};
            for (; *piece != '\0'; ++piece)
                shape.append(char16_t(*piece));
            break;
        }
        case SubstringType::DIGITS:
            shape.insert(shape.end(), end - start, u'#');
            has_digits = true;
            break;
        default:
            // A run of one separator counts once, however long.
            shape.append(text[start].unicode());
            break;
        }
        start = end;
    }

    if (has_digits) {
        for (auto const& [from, to] : time_replacements)
            replaceAll(shape, from, to);
        // Every digit of a fraction of a second becomes a "z".
        const std::u16string_view view(shape.data(), std::size_t(shape.size()));
        for (std::size_t at = view.find(u"z#"); at != std::u16string_view::npos; at = view.find(u"z#", at))
            shape[qsizetype(at) + 1] = u'z';
        for (auto const& [from, to] : date_replacements)
            replaceAll(shape, from, to);
        if (std::find(shape.begin(), shape.end(), u'#') != shape.end())
            return {};
    }
    const QStringView result(shape.data(), shape.size());
    if (result.trimmed() == u"-")
        return {};
    return result.toString();
}

} // namespace Utilities
