#pragma once

#include <cstdint>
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
    explicit NaturalSortKey(QString const& text, bool case_sensitive = true);

    QString const& text() const { return m_text; }

    // Whether the key's head decides every comparison with another such key
    // whose head differs, and the head's words (see m_head).
    static constexpr std::size_t kHeadWords = 4;
    bool headDecides() const { return m_head_decides; }
    std::uint64_t headWord(std::size_t i) const { return m_head[i]; }

    // True when this key sorts before other; see Utilities::qStringCompare.
    bool lessThan(NaturalSortKey const& other, bool descending) const
    {
        int const order = compare(*this, other);
        return descending ? order > 0 : order < 0;
    }

    // Negative when a sorts before b, positive when after, 0 when equivalent.
    static int compare(NaturalSortKey const& a, NaturalSortKey const& b)
    {
        if (a.m_head_decides && b.m_head_decides) {
            for (std::size_t i = 0; i < kHeadWords; ++i) {
                if (a.m_head[i] != b.m_head[i])
                    return a.m_head[i] < b.m_head[i] ? -1 : 1;
            }
            // Equal heads that hold two whole texts of one length: the
            // texts are identical.
            if (a.m_text.size() == b.m_text.size() && a.m_text.size() <= qsizetype(4 * kHeadWords))
                return 0;
        }
        return compareTexts(a, b);
    }

private:
    // The facts the comparison asks for, held so that most comparisons of
    // numbers decide without reading either text.
    QString m_text;
    double m_number = std::numeric_limits<double>::quiet_NaN(); // the text as a number, or NaN
    bool m_leading_zero = false; // starts with a "0" not followed by ".": a code, not a number
    // The first sixteen UTF-16 units, big-endian in four words, zero past the
    // end, of a text that is no number, starts with no space and has no
    // digit among them. Two such texts order as their first differing unit
    // (a text that ends first sorts first), so unequal heads decide without
    // reading either text; most keys of a column differ there.
    std::uint64_t m_head[kHeadWords] = {};
    bool m_head_decides = false;

    static int compareTexts(NaturalSortKey const& a, NaturalSortKey const& b);
};
