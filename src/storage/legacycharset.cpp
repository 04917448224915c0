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

namespace {

// Whether b can follow lead as the second byte of a character. The decoders
// end a character at the lead byte when it cannot, and read b afresh; so
// does every reader here, or a delimiter, a line end or a quote after a
// stray lead byte would vanish into it.
bool isTrail(unsigned char b, bool shiftJis)
{
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= (shiftJis ? 0xFC : 0xFE));
}

bool isDigit(unsigned char b)
{
    return b >= 0x30 && b <= 0x39;
}

bool isHigh(unsigned char b)
{
    return b >= 0xA1 && b <= 0xFE;
}

} // namespace

int LegacyCharset::sequenceLength(unsigned char const* p, std::size_t avail)
{
    if (avail == 0)
        return 0;
    // A sequence cut by the end of the data is taken whole as far as it goes.
    auto const at = [p, avail](std::size_t i, auto valid) { return i >= avail || valid(p[i]); };
    auto const capped = [avail](int n) { return static_cast<int>(std::min<std::size_t>(std::size_t(n), avail)); };
    switch (m_kind) {
    case Kind::None:
        return 1;
    case Kind::ShiftJis:
    case Kind::DoubleByte: {
        bool const shiftJis = m_kind == Kind::ShiftJis;
        return at(1, [shiftJis](unsigned char b) { return isTrail(b, shiftJis); }) ? capped(2) : 1;
    }
    case Kind::EucJp:
        if (p[0] == 0x8E)
            return at(1, [](unsigned char b) { return b >= 0xA1 && b <= 0xDF; }) ? capped(2) : 1;
        if (p[0] == 0x8F)
            return at(1, isHigh) && at(2, isHigh) ? capped(3) : 1;
        return at(1, isHigh) ? capped(2) : 1;
    case Kind::Gb18030:
        // Four bytes: lead, digit, lead, digit.
        if (avail >= 2 && isDigit(p[1]))
            return at(2, [](unsigned char b) { return b >= 0x81 && b <= 0xFE; }) && at(3, isDigit) ? capped(4) : 1;
        return at(1, [](unsigned char b) { return isTrail(b, false); }) ? capped(2) : 1;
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
