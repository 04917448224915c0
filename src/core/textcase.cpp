/*
 * Cuts texts to a part and rewrites their words. The cutting functions turn their arguments into a
 * from-to pair and leave the clipping to window(). The case functions rest on splitWords(), which
 * cuts out the raw words first and cases them afterwards, because a minor word is treated
 * differently when it comes last; they then join the words or reduce them to initials.
 */
#include "textcase.h"

#include <algorithm>
#include <array>

namespace {

// Clipped to [0, length] in 64 bits so that extreme arguments cannot overflow.
QString window(QString const& text, qint64 from, qint64 to)
{
    const qint64 length = text.size();
    from = std::clamp<qint64>(from, 0, length);
    to = std::clamp<qint64>(to, 0, length);
    if (to <= from)
        return QString();
    return text.mid(from, to - from);
}

// Looks at one UTF-16 unit, so half of a surrogate pair is neither lower nor upper case, and
// letters stored as pairs never form a camel-case boundary.
bool isLowerLetter(QChar c)
{
    char16_t const u = c.unicode();
    if (u < 0x80)
        return u >= u'a' && u <= u'z';
    return c.category() == QChar::Letter_Lowercase;
}

bool isUpperLetter(QChar c)
{
    char16_t const u = c.unicode();
    if (u < 0x80)
        return u >= u'A' && u <= u'Z';
    return c.category() == QChar::Letter_Uppercase;
}

bool isSeparator(QChar c)
{
    return c == u' ' || c == u'-' || c == u',' || c == u'/' || c == u'_';
}

// The list is in lower case and compared exactly, so the word must be lower-cased before the call.
bool isMinorWord(QString const& lower)
{
    static constexpr std::array<QStringView, 16> minor_words = {
        u"a",  u"an",  u"and", u"as", u"at", u"but", u"by",  u"from",
        u"in", u"nor", u"not", u"of", u"on", u"or",  u"the", u"to",
    };
    return std::find(minor_words.begin(), minor_words.end(), QStringView(lower)) != minor_words.end();
}

// Upper-cases the first character, a surrogate pair counting as one.
void capitalise(QString& word)
{
    if (word.size() >= 2 && word[0].isHighSurrogate() && word[1].isLowSurrogate()) {
        char32_t const upper = QChar::toUpper(QChar::surrogateToUcs4(word[0], word[1]));
        // The upper-case form is written back only if it also takes two units, so the word keeps
        // its length.
        if (QChar::requiresSurrogates(upper)) {
            word[0] = QChar(QChar::highSurrogate(upper));
            word[1] = QChar(QChar::lowSurrogate(upper));
        }
        return;
    }
    // The word must not be empty; splitWords() skips empty ones before calling.
    word[0] = word[0].toUpper();
}

// The raw words of a text and, between each two, the character that stands
// there in title case: the input's own "-", "," or "/", else a space (for a
// space, an underscore or a camel-case boundary).
void splitWords(QString const& text, QStringList& words, QString* separators)
{
    QString current;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (isSeparator(c)) {
            // Added even when empty, so that there is always one more word than separators: "a--b"
            // gives a, an empty word and b.
            words.append(current);
            current.clear();
            if (separators)
                separators->append(c == u'_' ? QChar(u' ') : c);
            continue;
        }
        current.append(c);
        // Only a lower-case letter followed by an upper-case one splits, so a run of capitals
        // stays together: "parseHTMLText" gives Parse and Htmltext.
        if (i + 1 < size && isLowerLetter(c) && isUpperLetter(text[i + 1])) {
            words.append(current);
            current.clear();
            if (separators)
                separators->append(QChar(u' '));
        }
    }
    words.append(current);

    const qsizetype last = words.size() - 1;
    for (qsizetype k = 0; k <= last; ++k) {
        QString& word = words[k];
        if (word.isEmpty())
            continue;
        word = word.toLower();
        // Positions count empty entries too. In "go to" the last word becomes To, but with a
        // trailing space the last entry is empty and "to" stays lower-case.
        if (k != 0 && k != last && isMinorWord(word))
            continue;
        capitalise(word);
    }
}

} // namespace

namespace Utilities {

QString keepLeftPart(QString text, int n)
{
    const qint64 length = text.size();
    // With n = -2, "abcde" is cut to [0, 3), which is "abc".
    return window(text, 0, n >= 0 ? qint64(n) : length + n);
}

QString keepRightPart(QString text, int n)
{
    const qint64 length = text.size();
    // Negated in 64 bits, because the smallest int has no positive counterpart in int.
    return window(text, n >= 0 ? length - n : qint64(-qint64(n)), length);
}

QString keepMiddlePart(QString text, int start, int count)
{
    // The position is not clipped before the count is applied, so a start ahead of the text uses
    // up part of the count: on "abc", start -4 and count 2 give [-1, 1), which is "a".
    const qint64 position = start >= 0 ? qint64(start) : text.size() + qint64(start);
    if (count >= 0)
        return window(text, position, position + count);
    // On "abcdef", start -2 is position 4, and count -3 keeps [1, 4), which is "bcd".
    return window(text, position + count, position);
}

QStringList separateWords(QString text)
{
    QStringList words;
    splitWords(text, words, nullptr);
    return words;
}

QString convertToTitleCase(QString text)
{
    if (text.isEmpty())
        return QString();
    QStringList words;
    QString separators;
    splitWords(text, words, &separators);
    // Word by word rather than character by character: lower-casing may change
    // a word's length, and the separators must still land between the words.
    QString result;
    result.reserve(text.size() + separators.size());
    for (qsizetype k = 0; k < words.size(); ++k) {
        if (k > 0)
            result.append(separators[k - 1]);
        result.append(words[k]);
    }
    return result;
}

QString convertToUpperCamelCase(QString text)
{
    return separateWords(text).join(QString());
}

QString convertToLowerCamelCase(QString text)
{
    QString result = convertToUpperCamelCase(text);
    // Empty words vanish in the join, so the first unit belongs to the first word that has text:
    // "_my name" gives "myName".
    if (!result.isEmpty())
        result[0] = result[0].toLower();
    return result;
}

QString convertToUpperSnakeCase(QString text)
{
    // Empty entries still add an underscore each, so "a - b" gives "A___B". Upper-casing the
    // joined text overrides the title casing of the words.
    return separateWords(text).join(u'_').toUpper();
}

QString convertToLowerSnakeCase(QString text)
{
    return separateWords(text).join(u'_').toLower();
}

QString convertToAcronym(QString text)
{
    QString acronym;
    for (QString const& word : separateWords(text)) {
        // A word that opens with a parenthesis is left out: "Red Green (old) Blue" gives "RGB".
        if (word.isEmpty() || word.startsWith(u'('))
            continue;
        bool is_number = false;
        // Only the success flag matters here. A word that reads as a number is kept whole, so
        // "Version 12 beta" gives "V12B".
        word.toFloat(&is_number);
        if (is_number)
            acronym.append(word);
        else if (word.size() >= 2 && word[0].isHighSurrogate() && word[1].isLowSurrogate())
            acronym.append(QStringView(word).first(2)); // never half a character
        else
            acronym.append(word[0]);
    }
    return acronym.toUpper();
}

} // namespace Utilities
