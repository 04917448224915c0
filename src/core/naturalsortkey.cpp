#include "naturalsortkey.h"

#include "naturalcompare_p.h"

NaturalSortKey::NaturalSortKey(const QString& text, bool case_sensitive)
    : m_text(case_sensitive ? text : text.toLower())
    , m_number(NaturalComparePrivate::readNumber(m_text))
    , m_leading_zero(NaturalComparePrivate::startsWithLeadingZero(m_text))
{
}

int NaturalSortKey::compare(const NaturalSortKey& a, const NaturalSortKey& b)
{
    struct Facts {
        const NaturalSortKey& key;
        bool leadingZero() const { return key.m_leading_zero; }
        double number() const { return key.m_number; }
    };
    return NaturalComparePrivate::compare(a.m_text, b.m_text, Facts{a}, Facts{b});
}
