#pragma once

// The one implementation behind Utilities::qStringCompare and NaturalSortKey,
// so that the two can never order differently.

#include <cmath>
#include <cstdint>

#include <QtCore/QStringView>

namespace NaturalComparePrivate {

// The number a text reads as for sorting: no "_", no currency signs, no
// spaces, the local decimal character and group separator. NaN when the text
// is no such number. Reads from a stack buffer: no allocation for texts of
// usual length.
double readNumber(QStringView text);

// The natural order by leading spaces and pieces, for texts
// that are not identical, not empty and not both numbers.
int compareAsText(QStringView a, QStringView b);

// True when the text, after its leading spaces, starts with a "0" that is not
// followed by "." (a lone "0" included): such texts are codes, not numbers.
bool startsWithLeadingZero(QStringView text);

int comparePlain(QStringView a, QStringView b);

// Three-way natural comparison: negative when a sorts before b. The facts of
// each text (see TextFacts) are asked for only when an earlier rule does not
// decide, so that prepared keys often decide without reading either text.
// Identical texts come out equivalent from every rule.
template <typename FactsA, typename FactsB>
int compare(QStringView a, QStringView b, FactsA const& facts_a, FactsB const& facts_b)
{
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() == b.isEmpty() ? 0 : (a.isEmpty() ? 1 : -1);
    if (facts_a.leadingZero() || facts_b.leadingZero())
        return comparePlain(a, b);
    double const x = facts_a.number();
    if (!std::isnan(x)) {
        double const y = facts_b.number();
        if (!std::isnan(y))
            return x < y ? -1 : (y < x ? 1 : 0);
    }
    return compareAsText(a, b);
}

// The facts of a text worked out when asked, for comparisons without keys.
struct TextFacts {
    QStringView text;
    bool leadingZero() const { return startsWithLeadingZero(text); }
    double number() const { return readNumber(text); }
};

} // namespace NaturalComparePrivate
