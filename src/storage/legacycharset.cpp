#include "legacycharset.h"

#include <algorithm>

LegacyCharset::LegacyCharset(EncodingType type)
{
    switch (type) {
    case EncodingType::SHIFT_JIS:
        m_kind = Kind::ShiftJis;
        break;
    case EncodingType::BIG5:
    case EncodingType::BIG5_HKSCS:
    case EncodingType::EUC_KR:
    case EncodingType::WINDOWS_949:
        m_kind = Kind::DoubleByte;
        break;
    case EncodingType::EUC_JP:
        m_kind = Kind::EucJp;
        break;
    case EncodingType::GB18030:
        m_kind = Kind::Gb18030;
        break;
    case EncodingType::ISO_2022_JP:
        m_kind = Kind::Iso2022Jp;
        break;
    default:
        m_kind = Kind::None;
        break;
    }
}

bool LegacyCharset::opensSequence(unsigned char b) const
{
    switch (m_kind) {
    case Kind::None:
        return false;
    case Kind::ShiftJis:
        return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case Kind::DoubleByte:
    case Kind::Gb18030:
        return b >= 0x81 && b <= 0xFE;
    case Kind::EucJp:
        return b == 0x8E || b == 0x8F || (b >= 0xA1 && b <= 0xFE);
    case Kind::Iso2022Jp:
        return b == 0x1B;
    }
    return false;
}

int LegacyCharset::sequenceLength(unsigned char const* p, std::size_t avail)
{
    auto capped = [avail](int n) { return static_cast<int>(std::min<std::size_t>(std::size_t(n), avail)); };
    if (avail == 0)
        return 0;
    switch (m_kind) {
    case Kind::None:
        return 1;
    case Kind::ShiftJis:
    case Kind::DoubleByte:
        return capped(2);
    case Kind::EucJp:
        return capped(p[0] == 0x8F ? 3 : 2);
    case Kind::Gb18030:
        return capped(avail >= 2 && p[1] >= 0x30 && p[1] <= 0x39 ? 4 : 2);
    case Kind::Iso2022Jp:
        break;
    }
    // ISO 2022-JP escape sequences; an unknown one is a lone ESC byte.
    if (avail >= 3 && p[1] == '(') {
        if (p[2] == 'B' || p[2] == 'J') {
            m_shifted = false;
            return 3;
        }
        if (p[2] == 'I') {
            m_shifted = true;
            return 3;
        }
    }
    if (avail >= 3 && p[1] == '$' && (p[2] == '@' || p[2] == 'B' || p[2] == 'A')) {
        m_shifted = true;
        return 3;
    }
    if (avail >= 4 && p[1] == '$' && p[2] == '(' && (p[3] == 'D' || p[3] == 'Q' || p[3] == 'O')) {
        m_shifted = true;
        return 4;
    }
    return 1;
}
