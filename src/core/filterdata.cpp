/*
 * Filter text is split at "|", then "&", then "*" into alternatives of terms of pieces, after
 * protectEscapes() has hidden escaped operators behind placeholders. parsePiece() turns a piece
 * into a comparison or into plain text with its escaped characters restored. Text starting with
 * "#" skips all this and is compiled as one regular expression. Parsing only prepares the data; no
 * cell is tested here. The other functions compare and order filters, escape text for literal use
 * and gather violation lists.
 */
#include "filterdata.h"

#include <algorithm>
#include <array>

namespace {

using Piece = FilterData::ParsedFilterData;

// The expression is anchored at both ends and captures num1; the one for BETWEEN also captures
// num2.
struct NumericPattern {
    QRegularExpression expression;
    std::int32_t type;
};

std::array<NumericPattern, 11> const& numericPatterns()
{
    static const std::array<NumericPattern, 11> patterns = [] {
        // The group name is left open because one pattern may not use a name twice, and BETWEEN
        // holds two numbers. "5", "5.", ".5" and "-1.5e3" are numbers.
        const QString number = QStringLiteral("(?<%1>(\\+|-)?(\\d+\\.|\\d*\\.\\d+|\\d+)((e|E)(\\+|-)?\\d+)?)");
        const QString num1 = number.arg(QStringLiteral("num1"));
        const QString num2 = number.arg(QStringLiteral("num2"));
        auto make = [&](const char* pattern, std::int32_t type) {
            QString text = QString::fromLatin1(pattern);
            text.replace(QLatin1String("%1"), num1);
            text.replace(QLatin1String("%2"), num2);
            QRegularExpression expression(text);
            expression.optimize();
            return NumericPattern {std::move(expression), type};
        };
        // Tried in this order; the first match decides.
        return std::array<NumericPattern, 11> {{
            make("^\\s*<\\s*%1\\s*$", Piece::LESS),
            make("^\\s*%1\\s*>\\s*$", Piece::LESS),
            make("^\\s*<=\\s*%1\\s*$", Piece::LESS_EQUAL),
            make("^\\s*%1\\s*>=\\s*$", Piece::LESS_EQUAL),
            make("^\\s*%1\\s*-\\s*$", Piece::LESS_EQUAL),
            make("^\\s*>\\s*%1\\s*$", Piece::GREATER),
            make("^\\s*%1\\s*<\\s*$", Piece::GREATER),
            make("^\\s*>=\\s*%1\\s*$", Piece::GREATER_EQUAL),
            make("^\\s*%1\\s*<=\\s*$", Piece::GREATER_EQUAL),
            make("^\\s*%1\\s*\\+\\s*$", Piece::GREATER_EQUAL),
            make("^\\s*%1\\s*-\\s*%2\\s*$", Piece::BETWEEN),
        }};
    }();
    return patterns;
}

// Escaped characters become placeholders before the text is split. Slashes the
// user typed are doubled first, so no user text can look like a placeholder,
// whose slashes are single; every placeholder then starts with two
// backslashes.
QString protectEscapes(QString text)
{
    text.replace(QLatin1String("/"), QLatin1String("//"));
    // Escaped backslashes go before the other escapes: in "\\|" the pair is replaced first, so the
    // bar after it is not taken for an escaped one and still splits the text.
    text.replace(QLatin1String("\\\\"), QLatin1String("\\/\\/"));
    text.replace(QLatin1String("\\|"), QLatin1String("\\vb/vb"));
    text.replace(QLatin1String("\\&"), QLatin1String("\\and/and"));
    text.replace(QLatin1String("\\*"), QLatin1String("\\ast/ast"));
    text.replace(QLatin1String("\\>"), QLatin1String("\\gt/gt"));
    text.replace(QLatin1String("\\<"), QLatin1String("\\lt/lt"));
    text.replace(QLatin1String("\\+"), QLatin1String("\\pls/pls"));
    text.replace(QLatin1String("\\-"), QLatin1String("\\min/min"));
    text.replace(QLatin1String("\\!"), QLatin1String("\\not/not"));
    text.replace(QLatin1String("\\#"), QLatin1String("\\lb/lb"));
    // Comes last, as it gives the placeholders made above the second backslash that
    // unprotectEscapes() looks for.
    text.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    return text;
}

// "!" is restored per term, after the negation test, so it is not listed here.
// A backslash that escaped nothing stays doubled.
QString unprotectEscapes(QString text)
{
    text.replace(QLatin1String("\\\\lb/lb"), QLatin1String("#"));
    text.replace(QLatin1String("\\\\min/min"), QLatin1String("-"));
    text.replace(QLatin1String("\\\\pls/pls"), QLatin1String("+"));
    text.replace(QLatin1String("\\\\lt/lt"), QLatin1String("<"));
    text.replace(QLatin1String("\\\\gt/gt"), QLatin1String(">"));
    text.replace(QLatin1String("\\\\ast/ast"), QLatin1String("*"));
    text.replace(QLatin1String("\\\\and/and"), QLatin1String("&"));
    text.replace(QLatin1String("\\\\vb/vb"), QLatin1String("|"));
    text.replace(QLatin1String("\\\\/\\\\/"), QLatin1String("\\"));
    // Slashes are halved last. A typed "\lb/lb" arrives as "\\lb//lb"; halving it earlier would
    // turn it into the placeholder of "#".
    text.replace(QLatin1String("//"), QLatin1String("/"));
    return text;
}

Piece parsePiece(QString const& text, bool negate)
{
    Piece piece;
    piece.negate = negate;
    // Every numeric form holds a digit and one of < > + -: a text without
    // them is matched as text without trying the forms one by one, which a
    // filter of many alternatives would otherwise do for each of them.
    bool const has_digit = std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
    // Escaped operators are placeholders by now, so "3\-7" shows no operator and becomes the text
    // "3-7", while a plain "3-7" becomes BETWEEN.
    bool const has_operator = std::any_of(text.begin(), text.end(), [](QChar c) {
        return c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('+') || c == QLatin1Char('-');
    });
    if (!has_digit || !has_operator) {
        piece.type = Piece::TEXT_MATCH;
        piece.value1 = unprotectEscapes(text).trimmed();
        return piece;
    }
    for (NumericPattern const& pattern : numericPatterns()) {
        const QRegularExpressionMatch match = pattern.expression.match(text);
        if (match.hasMatch()) {
            piece.type = pattern.type;
            piece.value1 = match.captured(QStringLiteral("num1")).trimmed();
            if (pattern.type == Piece::BETWEEN)
                piece.value2 = match.captured(QStringLiteral("num2")).trimmed();
            return piece;
        }
    }
    // Reached by texts such as "a-1" or "-5", which hold a digit and an operator but fit none of
    // the forms.
    piece.type = Piece::TEXT_MATCH;
    piece.value1 = unprotectEscapes(text).trimmed();
    return piece;
}

} // namespace

// is_regex tells which result is current: the other one keeps what an earlier parse left in it.
// Must run again whenever filter_string changes.
void FilterData::convertFilterStrToRegexList()
{
    if (filter_string.startsWith(QLatin1Char('#'))) {
        is_regex = true;
        regex = QRegularExpression(filter_string.mid(1));
        // Compile now, once, rather than on the first cell matched.
        regex.optimize();
        return;
    }
    is_regex = false;

    const QString protected_text = protectEscapes(filter_string);
    ParsedFilter parsed;
    // Empty parts are kept: an empty filter gives one alternative with one term of one empty text
    // piece, and "*a" gives an empty piece followed by "a".
    for (QString const& alternative : protected_text.split(QLatin1Char('|'))) {
        std::vector<std::vector<Piece>> terms;
        for (QString term : alternative.split(QLatin1Char('&'))) {
            // The flag is copied to each piece of the term, so "!a*b" gives two pieces that both
            // carry negate.
            bool const negate = term.startsWith(QLatin1Char('!'));
            if (negate)
                term.remove(0, 1);
            term.replace(QLatin1String("\\\\not/not"), QLatin1String("!"));
            std::vector<Piece> pieces;
            for (QString const& piece : term.split(QLatin1Char('*')))
                pieces.push_back(parsePiece(piece, negate));
            terms.push_back(std::move(pieces));
        }
        parsed.push_back(std::move(terms));
    }
    parsed_filter = std::move(parsed);
}

// is_regex is set by parsing, so a "#" filter that has not been parsed yet differs from its parsed
// copy.
bool operator==(FilterData const& a, FilterData const& b)
{
    return a.range == b.range && a.filter_string == b.filter_string && a.case_sensitive == b.case_sensitive
        && a.is_regex == b.is_regex;
}

bool operator!=(FilterData const& a, FilterData const& b)
{
    return !(a == b);
}

bool sortFilterRowAscending(FilterData const& a, FilterData const& b)
{
    return a.range.row < b.range.row;
}

bool sortFilterColAscending(FilterData const& a, FilterData const& b)
{
    return a.range.col < b.range.col;
}

namespace Utilities {

QString applyEscapeCharsToFilterStr(QString text)
{
    // The backslash goes first, so that the escapes added after it stay single.
    text.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    // These must stay the operators protectEscapes() knows, or an escaped character would not be
    // restored. "a|b" becomes "a\|b"; a leading "#" gets a backslash too and so no longer starts a
    // regular expression. "/" needs no escape, as parsing doubles it itself.
    for (QChar op : QStringView(u"|&*><+-!#"))
        text.replace(op, QString(QLatin1Char('\\')) + op);
    return text;
}

std::vector<int> computeViolationList(std::vector<FilterData>& filters, Axis axis)
{
    std::sort(filters.begin(), filters.end(), sortFilterRowAscending);
    const RangeType wanted = axis == Axis::HORIZONTAL ? RangeType::ROW : RangeType::COLUMN;
    std::vector<int> result;
    for (FilterData const& filter : filters) {
        if (filter.range.type == wanted)
            result.insert(result.end(), filter.violation_list.begin(), filter.violation_list.end());
    }
    // Only neighbours are compared: lists 2, 5 and 5, 2 give 2, 5, 2.
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

} // namespace Utilities
