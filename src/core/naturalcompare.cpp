#include "naturalcompare.h"

#include <limits>
#include <string>
#include <string_view>

#include "naturalcompare_p.h"
#include "numbertext.h"

namespace NaturalComparePrivate {

namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

qsizetype leadingSpaces(QStringView text)
{
    qsizetype n = 0;
    while (n < text.size() && text[n] == u' ')
        ++n;
    return n;
}

// The run of digits (or of non-digits) that starts at pos; pos moves past it.
QStringView nextRun(QStringView text, qsizetype& pos, bool digits)
{
    const qsizetype start = pos;
    while (pos < text.size() && isAsciiDigit(text[pos]) == digits)
        ++pos;
    return text.sliced(start, pos - start);
}

// A digit run as a signed 64-bit value; a run too long for it reads as 0.
std::int64_t digitValue(QStringView digits)
{
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (QChar c : digits) {
        int const digit = c.unicode() - u'0';
        if (value > (max - digit) / 10)
            return 0;
        value = value * 10 + digit;
    }
    return value;
}

// Compares the runs without digits that start at pos_a and pos_b as
// comparePlain compares them: the first differing unit decides, and a run
// that is a prefix of the other sorts first. When they are equal both
// positions move past them.
int compareOtherRuns(QStringView a, qsizetype& pos_a, QStringView b, qsizetype& pos_b)
{
    qsizetype i = pos_a;
    qsizetype j = pos_b;
    for (;; ++i, ++j) {
        bool const a_ended = i == a.size() || isAsciiDigit(a[i]);
        bool const b_ended = j == b.size() || isAsciiDigit(b[j]);
        if (a_ended || b_ended) {
            if (a_ended != b_ended)
                return a_ended ? -1 : 1;
            pos_a = i;
            pos_b = j;
            return 0;
        }
        if (a[i] != b[j])
            return a[i].unicode() < b[j].unicode() ? -1 : 1;
    }
}

} // namespace

double readNumber(QStringView text)
{
    char const decimal = Utilities::getLocalDecimalChar();
    char const group = Utilities::getLocalThousandsSeparatorChar();
    // Without currency signs a number is made of ASCII bytes only, so the
    // UTF-16 units are the UTF-8 bytes. (A non-ASCII character could only
    // match a local character that is a letter from U+00C2 on.) Rejecting
    // everything else here also keeps long non-numbers off the heap; what
    // passes is read by the one number reader of the program.
    for (QChar c : text) {
        char16_t const u = c.unicode();
        bool const number_byte = (u >= u'0' && u <= u'9') || u == u'-' || u == u'+' || u == u'e' || u == u'E'
            || (u != 0 && u < 0x80 && (u == char16_t(uchar(decimal)) || u == char16_t(uchar(group))));
        if (!number_byte || u == u'_')
            return not_a_number;
    }

    constexpr qsizetype stack_size = 64;
    char stack[stack_size];
    std::string heap; // only for number texts of 64 characters or more
    char* bytes = stack;
    if (text.size() >= stack_size) {
        heap.resize(text.size() + 1);
        bytes = heap.data();
    }
    for (qsizetype i = 0; i < text.size(); ++i)
        bytes[i] = char(text[i].unicode());
    bytes[text.size()] = '\0';
    return Utilities::convertStringToDouble(bytes, false);
}

bool startsWithLeadingZero(QStringView text)
{
    const qsizetype i = leadingSpaces(text);
    return i < text.size() && text[i] == u'0' && (i + 1 == text.size() || text[i + 1] != u'.');
}

int comparePlain(QStringView a, QStringView b)
{
    // UTF-16 code units one by one, a prefix before the longer text.
    const std::u16string_view x(a.utf16(), a.size());
    const std::u16string_view y(b.utf16(), b.size());
    int const order = x.compare(y);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

int compareAsText(QStringView a, QStringView b)
{
    const qsizetype spaces_a = leadingSpaces(a);
    const qsizetype spaces_b = leadingSpaces(b);
    if (spaces_a != spaces_b)
        return spaces_a < spaces_b ? -1 : 1;
    a = a.sliced(spaces_a);
    b = b.sliced(spaces_b);
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() == b.isEmpty() ? 0 : (a.isEmpty() ? 1 : -1);

    bool digits = isAsciiDigit(a[0]);
    if (digits != isAsciiDigit(b[0]))
        return comparePlain(a, b);

    // Both texts alternate digit and other runs from the same kind on, so the
    // pieces at one position are always of one kind.
    qsizetype pos_a = 0;
    qsizetype pos_b = 0;
    while (pos_a < a.size() && pos_b < b.size()) {
        if (!digits) {
            // Two runs without digits order as plain texts: walked together
            // up to their first difference, never to their ends first, since
            // most texts differ early.
            int const order = compareOtherRuns(a, pos_a, b, pos_b);
            if (order != 0)
                return order;
            digits = true;
            continue;
        }
        const QStringView piece_a = nextRun(a, pos_a, true);
        const QStringView piece_b = nextRun(b, pos_b, true);
        if (piece_a != piece_b) {
            const std::int64_t x = digitValue(piece_a);
            const std::int64_t y = digitValue(piece_b);
            if (x != y)
                return x < y ? -1 : 1;
        }
        digits = false;
    }
    // Every pair was equal: fewer pieces first.
    bool const a_done = pos_a == a.size();
    bool const b_done = pos_b == b.size();
    if (a_done == b_done)
        return 0;
    return a_done ? -1 : 1;
}

} // namespace NaturalComparePrivate

namespace Utilities {

bool qStringCompare(QString const& a, QString const& b, bool descending)
{
    using namespace NaturalComparePrivate;
    if (a == b)
        return false;
    int const order = compare(a, b, TextFacts {a}, TextFacts {b});
    return descending ? order > 0 : order < 0;
}

void splitStringByNumberBoundaries(QList<QString>& pieces, bool& starts_with_number, QString const& text)
{
    starts_with_number = false;
    if (text.isEmpty())
        return;
    const QStringView view(text);
    bool digits = NaturalComparePrivate::isAsciiDigit(view[0]);
    starts_with_number = digits;
    qsizetype pos = 0;
    while (pos < view.size()) {
        pieces.append(NaturalComparePrivate::nextRun(view, pos, digits).toString());
        digits = !digits;
    }
}

} // namespace Utilities
