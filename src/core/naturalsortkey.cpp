/*
 * Prepares a text once, lower-casing it before its facts are read, and packs a digit-free
 * beginning into integers; comparisons these leave open go to the shared rules with the stored
 * facts.
 */
#include "naturalsortkey.h"

#include <algorithm>
#include <cmath>

#include "naturalcompare_p.h"

NaturalSortKey::NaturalSortKey(QString const& text, bool case_sensitive)
    : m_text(case_sensitive ? text : text.toLower())
    , m_number(NaturalComparePrivate::readNumber(m_text))
    , m_leading_zero(NaturalComparePrivate::startsWithLeadingZero(m_text))
{
    // An empty text sorts last, but its all-zero head would sort first.
    if (m_text.isEmpty() || m_text.front() == u' ' || !std::isnan(m_number))
        return;
    constexpr qsizetype head_units = qsizetype(4 * kHeadWords);
    const qsizetype units = std::min(m_text.size(), head_units);
    for (qsizetype i = 0; i < units; ++i) {
        char16_t const unit = m_text[i].unicode();
        // Words already filled stay behind, ignored because m_head_decides is still false.
        if (unit >= u'0' && unit <= u'9')
            return;
        // The first unit takes the top 16 bits: "ab" gives 0x0061006200000000.
        m_head[i / 4] |= std::uint64_t(unit) << (16 * (3 - i % 4));
    }
    m_head_decides = true;
}

int NaturalSortKey::compareTexts(NaturalSortKey const& a, NaturalSortKey const& b)
{
    struct Facts {
        NaturalSortKey const& key;
        bool leadingZero() const { return key.m_leading_zero; }
        double number() const { return key.m_number; }
    };
    return NaturalComparePrivate::compare(a.m_text, b.m_text, Facts {a}, Facts {b});
}
