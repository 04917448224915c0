#pragma once

#include <limits>

#include <QtCore/QString>

// One cell text prepared for sorting with the natural comparison: the text,
// lower-cased once when the sort ignores case, and its number reading, so
// that comparing two keys neither allocates nor reads numbers again. Two keys
// order exactly as Utilities::qStringCompare orders their texts, and, like it,
// not as a strict weak ordering: sort keys with std::stable_sort only.
// A plain value; any thread.
class NaturalSortKey {
public:
    NaturalSortKey() = default;
    explicit NaturalSortKey(const QString& text, bool case_sensitive = true);

    const QString& text() const { return m_text; }

    // True when this key sorts before other; see Utilities::qStringCompare.
    bool lessThan(const NaturalSortKey& other, bool descending) const
    {
        const int order = compare(*this, other);
        return descending ? order > 0 : order < 0;
    }

    // Negative when a sorts before b, positive when after, 0 when equivalent.
    static int compare(const NaturalSortKey& a, const NaturalSortKey& b);

private:
    // The facts the comparison asks for, held so that most comparisons of
    // numbers decide without reading either text.
    QString m_text;
    double m_number = std::numeric_limits<double>::quiet_NaN(); // the text as a number, or NaN
    bool m_leading_zero = false; // starts with a "0" not followed by ".": a code, not a number
};
