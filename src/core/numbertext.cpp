#include "numbertext.h"

#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtCore/QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

constexpr std::string_view pound_bytes = "\xC2\xA3";
constexpr std::string_view yen_bytes = "\xC2\xA5";
constexpr std::string_view euro_bytes = "\xE2\x82\xAC";

// The powers of ten that a double holds exactly; with them a mantissa of up to
// 15 digits is scaled by one correctly rounded operation.
constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// More significant digits than a double can tell apart; later whole-number
// digits only move the exponent and later decimals are dropped.
constexpr int max_significant_digits = 800;

char firstUnitAsByte(QString const& text)
{
    if (text.isEmpty())
        return 0;
    char16_t const unit = text.front().unicode();
    return unit < 256 ? static_cast<char>(unit) : 0;
}

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The reader works on zero-terminated text (the public interface) and on
// bounded buffers (the flexible reader), which may hold a zero byte that is
// then just another byte.
struct ZeroEnd {
    bool operator()(char const* p) const { return *p == '\0'; }
};

struct BoundedEnd {
    char const* end;
    bool operator()(char const* p) const { return p == end; }
};

template <typename AtEnd> bool startsWithBytes(char const* p, AtEnd atEnd, std::string_view bytes)
{
    for (char const b : bytes) {
        // For zero-terminated text atEnd reads *p, safe because every byte
        // before it matched a non-zero byte.
        if (atEnd(p) || *p != b)
            return false;
        ++p;
    }
    return true;
}

// The length of a currency sign at p, 0 when there is none.
template <typename AtEnd> int currencySignLength(char const* p, AtEnd atEnd)
{
    if (atEnd(p))
        return 0;
    if (*p == '$')
        return 1;
    if (startsWithBytes(p, atEnd, pound_bytes) || startsWithBytes(p, atEnd, yen_bytes))
        return 2;
    if (startsWithBytes(p, atEnd, euro_bytes))
        return 3;
    return 0;
}

// The value of the significant digits times ten to the power exp10.
double composeDouble(char* digits, int count, std::int64_t exp10)
{
    if (count == 0)
        return 0.0;
    if (count <= 15 && exp10 >= -22 && exp10 <= 22) {
        std::uint64_t mantissa = 0;
        for (int i = 0; i < count; ++i)
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(digits[i] - '0');
        double const value = static_cast<double>(mantissa);
        return exp10 < 0 ? value / exact_powers_of_ten[-exp10] : value * exact_powers_of_ten[exp10];
    }
    // The decimal exponent of the leading digit decides overflow and underflow
    // long before the digits matter.
    const std::int64_t leading = exp10 + count - 1;
    if (leading > 400)
        return std::numeric_limits<double>::infinity();
    if (leading < -400)
        return 0.0;
    char* end = digits + count;
    *end++ = 'e';
    end = std::to_chars(end, end + 24, exp10).ptr;
    double value = 0.0;
    auto const [ptr, error] = std::from_chars(digits, end, value);
    if (error == std::errc::result_out_of_range)
        return leading > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return value;
}

template <typename AtEnd> double readNumber(char const* p, AtEnd atEnd, bool currency)
{
    if (atEnd(p))
        return not_a_number;
    char const decimal = Utilities::getLocalDecimalChar();
    char const group = Utilities::getLocalThousandsSeparatorChar();

    bool const negative = *p == '-';
    if (negative)
        ++p;
    if (currency)
        p += currencySignLength(p, atEnd);

    // Room for the kept digits, an "e" and a 64-bit exponent.
    char digits[max_significant_digits + 32];
    int count = 0;
    std::int64_t exp10 = 0;
    bool any_digit = false;
    bool in_fraction = false;
    bool has_exponent = false;
    while (!atEnd(p)) {
        char const c = *p;
        if (isAsciiDigit(c)) {
            any_digit = true;
            if (count == 0 && c == '0') {
                if (in_fraction)
                    --exp10;
            } else if (count < max_significant_digits) {
                digits[count++] = c;
                if (in_fraction)
                    --exp10;
            } else if (!in_fraction) {
                ++exp10;
            }
            ++p;
        } else if (decimal != 0 && c == decimal) {
            // Later decimal characters are skipped: "1.2.3" reads as 1.23.
            in_fraction = true;
            ++p;
        } else if (group != 0 && c == group) {
            ++p;
        } else if (c == 'e' || c == 'E') {
            has_exponent = true;
            ++p;
            break;
        } else if (currency
                   && (startsWithBytes(p, atEnd, euro_bytes)
                       || (c == ' ' && startsWithBytes(p + 1, atEnd, euro_bytes)))) {
            p += c == ' ' ? 1 + euro_bytes.size() : euro_bytes.size();
            // A trailing euro sign ends the number; what follows a space after
            // it is not looked at.
            if (!atEnd(p) && *p != ' ')
                return not_a_number;
            break;
        } else {
            return not_a_number;
        }
    }
    // Without a digit, texts like "-", "." or "€" would read as 0 and count in
    // sums and column types.
    if (!any_digit)
        return not_a_number;

    if (has_exponent) {
        bool exponent_negative = false;
        if (!atEnd(p) && (*p == '-' || *p == '+')) {
            exponent_negative = *p == '-';
            ++p;
        }
        std::int64_t exponent = 0;
        for (; !atEnd(p); ++p) {
            if (!isAsciiDigit(*p))
                return not_a_number;
            // Far beyond any double; saturating keeps the sum from overflowing.
            if (exponent < 1'000'000)
                exponent = exponent * 10 + (*p - '0');
        }
        exp10 += exponent_negative ? -exponent : exponent;
    }
    double const value = composeDouble(digits, count, exp10);
    return negative ? -value : value;
}

// Text to UTF-8 in a buffer that stays on the stack for ordinary cells.
using ByteBuffer = QVarLengthArray<char, 256>;

void appendUtf8(QStringView text, ByteBuffer& out)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t u = text[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            u = QChar::surrogateToUcs4(static_cast<char16_t>(u), text[i + 1].unicode());
            ++i;
        }
        if (u < 0x80) {
            out.append(static_cast<char>(u));
        } else if (u < 0x800) {
            out.append(static_cast<char>(0xC0 | (u >> 6)));
            out.append(static_cast<char>(0x80 | (u & 0x3F)));
        } else if (u < 0x10000) {
            out.append(static_cast<char>(0xE0 | (u >> 12)));
            out.append(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out.append(static_cast<char>(0x80 | (u & 0x3F)));
        } else {
            out.append(static_cast<char>(0xF0 | (u >> 18)));
            out.append(static_cast<char>(0x80 | ((u >> 12) & 0x3F)));
            out.append(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out.append(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }
}

// Reads the text with every `dropped` byte removed and every `point` byte
// taken as the local decimal character.
double readConvention(std::string_view text, char dropped, char point, bool currency)
{
    char const decimal = Utilities::getLocalDecimalChar();
    ByteBuffer converted;
    for (char const c : text) {
        if (c != dropped)
            converted.append(c == point ? decimal : c);
    }
    char const* begin = converted.constData();
    return readNumber(begin, BoundedEnd {begin + converted.size()}, currency);
}

double readEitherConvention(std::string_view text, bool currency)
{
    double const value = readConvention(text, ',', '.', currency);
    if (!std::isnan(value))
        return value;
    return readConvention(text, '.', ',', currency);
}

// The system locale for display, with its decimal point and zero digit
// looked up once.
struct DisplayLocale {
    QLocale locale;
    QString point;
    QString zero;

    explicit DisplayLocale(bool group)
        : locale(QLocale::system())
    {
        const QLocale::NumberOptions options = locale.numberOptions();
        locale.setNumberOptions(group ? options & ~QLocale::OmitGroupSeparator : options | QLocale::OmitGroupSeparator);
        point = locale.decimalPoint();
        zero = locale.zeroDigit();
    }
};

DisplayLocale const& displayLocale(bool group)
{
    static const DisplayLocale grouped(true);
    static const DisplayLocale plain(false);
    return group ? grouped : plain;
}

// Qt writes the exponent of the "e" format with the locale's letter, which is
// an upper-case "E" in most locales; numbers here keep the lower-case form.
QString exponentForm(QLocale const& locale, double value)
{
    QString text = locale.toString(value, 'e', 5);
    text.replace(u'E', u'e');
    return text;
}

void removeTrailingZeros(QString& text, QString const& zero)
{
    while (text.endsWith(zero))
        text.chop(zero.size());
}

bool isCurrencySign(QChar c)
{
    return c == u'$' || c == u'£' || c == u'¥' || c == u'€';
}

QChar localChar(char byte)
{
    return QChar(static_cast<char16_t>(static_cast<unsigned char>(byte)));
}

} // namespace

namespace Utilities {

QString convertNumberToString(int const& value, bool group)
{
    return displayLocale(group).locale.toString(value);
}

QString convertNumberToString(double const& value, bool group)
{
    if (std::isnan(value))
        return QStringLiteral("-");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Inf") : QStringLiteral("-Inf");

    DisplayLocale const& display = displayLocale(group);
    QString const& zero = display.zero;
    double const magnitude = std::fabs(value);
    if (magnitude >= 1e15) {
        // At most four zeros go, so "1.0e+15" keeps one decimal.
        QString text = exponentForm(display.locale, value);
        const qsizetype e = text.indexOf(u'e');
        qsizetype cut = e;
        for (int removed = 0;
             removed < 4 && cut >= zero.size() && QStringView(text).sliced(cut - zero.size(), zero.size()) == zero;
             ++removed)
            cut -= zero.size();
        text.remove(cut, e - cut);
        return text;
    }
    if (magnitude >= 1) {
        QString text = display.locale.toString(value, 'f', 5);
        removeTrailingZeros(text, zero);
        if (text.endsWith(display.point))
            text.chop(display.point.size());
        return text;
    }
    if (magnitude == 0)
        return QStringLiteral("0");
    if (magnitude < 1e-5)
        return exponentForm(display.locale, value);

    // Six significant digits, cut rather than rounded, so that 0.99999999
    // never shows as 1.
    QString text = display.locale.toString(value, 'f', 20).trimmed();
    qsizetype first = 0;
    while (first < text.size() && !(text[first].digitValue() >= 1 && text[first].digitValue() <= 9))
        ++first;
    if (first == text.size())
        return QStringLiteral("0");
    text.truncate(first + 6);
    removeTrailingZeros(text, zero);
    return text;
}

char getLocalDecimalChar()
{
    static char const decimal = firstUnitAsByte(QLocale::system().decimalPoint());
    return decimal;
}

char getLocalThousandsSeparatorChar()
{
    static char const group = firstUnitAsByte(QLocale::system().groupSeparator());
    return group;
}

double convertStringToDouble(char const* text, bool currency)
{
    if (text == nullptr)
        return not_a_number;
    return readNumber(text, ZeroEnd {}, currency);
}

double convertStringToDoubleFlexible(QString const& text, bool currency)
{
    ByteBuffer bytes;
    appendUtf8(QStringView(text).trimmed(), bytes);
    return convertUtf8ToDoubleFlexible(std::string_view(bytes.constData(), std::size_t(bytes.size())), currency);
}

double convertUtf8ToDoubleFlexible(std::string_view bytes, bool currency)
{
    double const value = readEitherConvention(bytes, currency);
    if (!std::isnan(value))
        return value;

    // Spaces, no-break spaces and narrow no-break spaces used as group
    // separators ("12 345,6").
    ByteBuffer squeezed;
    const std::size_t size = bytes.size();
    for (std::size_t i = 0; i < size; ++i) {
        char const c = bytes[i];
        if (c == ' ')
            continue;
        if (c == '\xC2' && i + 1 < size && bytes[i + 1] == '\xA0') {
            ++i;
            continue;
        }
        if (c == '\xE2' && i + 2 < size && bytes[i + 1] == '\x80' && bytes[i + 2] == '\xAF') {
            i += 2;
            continue;
        }
        squeezed.append(c);
    }
    if (std::size_t(squeezed.size()) == size)
        return not_a_number;
    return readEitherConvention(std::string_view(squeezed.constData(), std::size_t(squeezed.size())), currency);
}

int convertStringToInt(char const* text)
{
    constexpr int invalid = std::numeric_limits<int>::min();
    if (text == nullptr)
        return invalid;
    char const* p = text;
    bool const negative = *p == '-';
    if (negative)
        ++p;
    p += currencySignLength(p, ZeroEnd {});
    std::int64_t value = 0;
    for (; *p != '\0'; ++p) {
        if (!isAsciiDigit(*p))
            return invalid;
        value = value * 10 + (*p - '0');
        if (value > std::int64_t(std::numeric_limits<int>::max()) + 1)
            return invalid;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max())
        return invalid;
    return static_cast<int>(value);
}

bool startsWithNumChar(std::string const& text)
{
    return !text.empty() && text.front() >= '1' && text.front() <= '9';
}

int compareNumbers(double const& a, double const& b)
{
    if (a == b)
        return 0;
    return b > a ? 1 : 2;
}

int compareNumberStrings(QString const& a, QString const& b)
{
    if (a == b)
        return 0;
    const QChar sign_a = a.isEmpty() ? u'+' : a.front();
    const QChar sign_b = b.isEmpty() ? u'+' : b.front();
    if (sign_a == u'+' && sign_b == u'-')
        return 2;
    if (sign_a == u'-' && sign_b == u'+')
        return 1;

    auto const exponentIndex = [](QString const& text) {
        const qsizetype e = text.lastIndexOf(u'E');
        return e < 0 ? text.size() : e;
    };
    const qsizetype e_a = exponentIndex(a);
    const qsizetype e_b = exponentIndex(b);
    const qint64 exponent_a = QStringView(a).sliced(qMin(e_a + 1, a.size())).toLongLong();
    const qint64 exponent_b = QStringView(b).sliced(qMin(e_b + 1, b.size())).toLongLong();

    int magnitude = 0; // -1 when a is smaller in magnitude, 1 when larger
    if (exponent_a != exponent_b) {
        magnitude = exponent_a > exponent_b ? 1 : -1;
    } else {
        // The mantissa digits after the sign, the point skipped; a mantissa
        // that has run out counts as zeros.
        qsizetype i = 1;
        qsizetype j = 1;
        while (magnitude == 0 && (i < e_a || j < e_b)) {
            if (i < e_a && a[i] == u'.')
                ++i;
            if (j < e_b && b[j] == u'.')
                ++j;
            int const digit_a = i < e_a ? a[i].digitValue() : 0;
            int const digit_b = j < e_b ? b[j].digitValue() : 0;
            if (digit_a != digit_b)
                magnitude = digit_a > digit_b ? 1 : -1;
            ++i;
            ++j;
        }
    }
    if (magnitude == 0)
        return 0;
    bool const negative = sign_a == u'-';
    return (magnitude > 0) != negative ? 2 : 1;
}

QString removeLeadingZeros(QString text)
{
    if (!text.contains(u'0'))
        return text;
    // Only zeros that begin a number go: never after a decimal point or a
    // comma (".05", "1,005") and never inside a number ("100.5", "1 000.5").
    static const QRegularExpression whole_text(QStringLiteral(R"(^(\D*)(?<![.,])0+(\d.*)$)"));
    const QRegularExpressionMatch match = whole_text.match(text);
    if (match.hasMatch())
        return match.captured(1) + match.captured(2);
    static const QRegularExpression inside(QStringLiteral(R"((?<![\d.,])(?<!\d\s)(-?)0+(\d\.\d+))"));
    return text.replace(inside, QStringLiteral("\\1\\2"));
}

QString zeroFillWholeNumbers(QString text, int digits)
{
    if (text.isEmpty() || text.size() >= digits)
        return text;
    qsizetype start = 0;
    while (start < text.size() && text[start] == u'0')
        ++start;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (!text[i].isDigit())
            return text;
    }
    text.remove(0, start);
    return text.prepend(QString(digits - text.size(), u'0'));
}

QString setNumDecimals(QString text, int decimals)
{
    const QString original = text;
    decimals = qMax(0, decimals);
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); }))
        return text;

    QString prefix;
    QString suffix;
    if (isCurrencySign(text.front())) {
        prefix = text.front();
        text.remove(0, 1);
    } else if (text.endsWith(u" €")) {
        suffix = QStringLiteral(" €");
        text.chop(2);
    } else if (text.endsWith(u'€')) {
        suffix = QStringLiteral("€");
        text.chop(1);
    }

    QString exponent;
    qsizetype e = text.indexOf(u'e', 0, Qt::CaseInsensitive);
    if (e >= 0) {
        exponent = text.sliced(e);
        text.truncate(e);
    }

    char const decimal_byte = getLocalDecimalChar();
    char const group_byte = getLocalThousandsSeparatorChar();
    if (decimal_byte == 0)
        return original;
    const QChar decimal = localChar(decimal_byte);
    bool grouped = false;
    if (group_byte != 0 && text.contains(localChar(group_byte))) {
        grouped = true;
        text.remove(localChar(group_byte));
    }
    qsizetype point = text.indexOf(decimal);
    if (point < 0) {
        point = text.size();
        text.append(decimal);
    }

    // What remains must be a plain number: white space, a sign, digits, the
    // decimal character, digits, white space, with at least one digit.
    auto const isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    qsizetype whole_start = 0;
    while (whole_start < point && text[whole_start].isSpace())
        ++whole_start;
    if (whole_start < point && (text[whole_start] == u'-' || text[whole_start] == u'+'))
        ++whole_start;
    for (qsizetype i = whole_start; i < point; ++i) {
        if (!isDigit(text[i]))
            return original;
    }
    qsizetype fraction_end = point + 1;
    while (fraction_end < text.size() && isDigit(text[fraction_end]))
        ++fraction_end;
    for (qsizetype i = fraction_end; i < text.size(); ++i) {
        if (!text[i].isSpace())
            return original;
    }
    if (whole_start == point && fraction_end == point + 1)
        return original;

    const qsizetype present = fraction_end - point - 1;
    if (present < decimals) {
        text.insert(fraction_end, QString(decimals - present, u'0'));
    } else if (present > decimals) {
        // Rounded on the digits themselves, half away from zero: going through
        // a double would change numbers longer than about 16 digits.
        const qsizetype kept_end = point + 1 + decimals;
        bool const round_up = text[kept_end] >= u'5';
        text.remove(kept_end, fraction_end - kept_end);
        if (round_up) {
            qsizetype i = kept_end - 1;
            for (; i >= whole_start; --i) {
                if (i == point)
                    continue;
                if (text[i] != u'9') {
                    text[i] = QChar(text[i].unicode() + 1);
                    break;
                }
                text[i] = u'0';
            }
            if (i < whole_start) {
                text.insert(whole_start, u'1');
                ++point;
            }
        }
    }
    if (decimals == 0)
        text.remove(point, 1);

    if (grouped) {
        const QChar group = localChar(group_byte);
        for (qsizetype i = point - 3; i > whole_start; i -= 3)
            text.insert(i, group);
    }
    return prefix + text + exponent + suffix;
}

QString convertNumberFormat(QString const& text, NumberFormatType from, NumberFormatType to)
{
    Q_UNUSED(to); // always the other convention
    static const QLocale dot_locale = QLocale::c();
    static const QLocale comma_locale(QLocale::German, QLocale::Germany);
    bool const from_comma = from == NumberFormatType::COMMA_DECIMAL;
    QLocale const& locale = from_comma ? comma_locale : dot_locale;

    bool ok = false;
    locale.toInt(text, &ok);
    if (ok) {
        // A whole number changes only through its group separators.
        const QChar group = from_comma ? u'.' : u',';
        if (!text.contains(group))
            return {};
        QString converted = text;
        converted.replace(group, from_comma ? u',' : u'.');
        return converted;
    }
    locale.toDouble(text, &ok);
    if (!ok)
        return {};
    QString converted = text;
    for (QChar& c : converted) {
        if (c == u'.')
            c = u',';
        else if (c == u',')
            c = u'.';
    }
    return converted;
}

QString modifyNumberInString(QString const& text, int step)
{
    if (step == 0)
        return text;
    auto const isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    qsizetype digits_start = 0;
    while (digits_start < text.size() && !isDigit(text[digits_start]))
        ++digits_start;
    if (digits_start == text.size())
        return text;
    qsizetype end = digits_start;
    while (end < text.size() && isDigit(text[end]))
        ++end;

    // A minus right after a letter is a hyphen ("ID-5"), not a sign.
    qsizetype start = digits_start;
    if (start > 0 && text[start - 1] == u'-') {
        bool const after_letter = start >= 2
            && ((text[start - 2] >= u'A' && text[start - 2] <= u'Z')
                || (text[start - 2] >= u'a' && text[start - 2] <= u'z')
                || (text[start - 2].unicode() > 0x7F && text[start - 2].isLetter()));
        if (!after_letter)
            --start;
    }

    const qsizetype digit_count = end - digits_start;
    int const width = digit_count >= 2 && text[digits_start] == u'0' ? int(digit_count) : 0;

    bool ok = false;
    const qint64 value = QStringView(text).sliced(start, end - start).toLongLong(&ok);
    qint64 result = 0;
    // A number beyond 64 bits has no next value; the text stays as it is.
    if (!ok || qAddOverflow(value, qint64(step), &result))
        return text;

    QString number;
    if (width == 0) {
        number = QString::number(result);
    } else {
        const quint64 magnitude = result < 0 ? 0 - quint64(result) : quint64(result);
        number = QStringLiteral("%1").arg(magnitude, width, 10, QChar(u'0'));
        if (result < 0)
            number.prepend(u'-');
    }
    QString modified = text;
    modified.replace(start, end - start, number);
    return modified;
}

} // namespace Utilities
