#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Finds the first of a few code units (up to Max: the ones that end a field,
// such as delimiter, CR, LF and RS, or the quote) in a run of text. This is
// the inner loop of reading and indexing delimited files: it compares sixteen
// bytes at a time where the processor allows, and a unit at a time otherwise.
//
// Unit is std::uint8_t, std::uint16_t or std::uint32_t; text is read in
// native byte order, as the units it is compared with were made. A plain
// value, set up once per scan and used on one thread.
template <typename Unit, std::size_t Max = 4> class UnitFinder {
public:
    UnitFinder() = default;
    explicit UnitFinder(std::initializer_list<Unit> units) { set(units.begin(), units.size()); }

    // Looks for units[0..count); count is at most Max, and zero finds
    // nothing.
    void set(Unit const* units, std::size_t count)
    {
        m_count = count < kMax ? count : kMax;
        for (std::size_t i = 0; i < kMax; ++i)
            m_units[i] = m_count ? units[i < m_count ? i : 0] : Unit(0);
        if constexpr (sizeof(Unit) == 1) {
            // Short runs and the tail of long ones go by table.
            m_table.fill(false);
            for (std::size_t i = 0; i < m_count; ++i)
                m_table[m_units[i]] = true;
        }
#if defined(__SSE2__)
        for (std::size_t i = 0; i < kMax; ++i)
            m_vectors[i] = broadcast(m_units[i]);
#endif
    }

    // Whether find compares sixteen bytes at a time where the processor
    // allows (the default) or a unit at a time; both find the same unit.
    void setVector(bool vector)
    {
        m_vector = vector;
    }

    // The position of the first wanted unit in units [p, end) of data, or end.
    std::size_t find(char const* data, std::size_t p, std::size_t end) const
    {
        if (m_count == 0)
            return end;
#if defined(__SSE2__)
        constexpr std::size_t kLane = 16 / sizeof(Unit);
        while (m_vector && end - p >= kLane) {
            __m128i const v = _mm_loadu_si128(reinterpret_cast<__m128i const*>(data + p * sizeof(Unit)));
            __m128i hits = equal(v, m_vectors[0]);
            for (std::size_t i = 1; i < kMax; ++i)
                hits = _mm_or_si128(hits, equal(v, m_vectors[i]));
            unsigned const mask = unsigned(_mm_movemask_epi8(hits));
            if (mask)
                return p + std::size_t(__builtin_ctz(mask)) / sizeof(Unit);
            p += kLane;
        }
#endif
        if constexpr (sizeof(Unit) == 1) {
            auto const* bytes = reinterpret_cast<unsigned char const*>(data);
            while (p < end && !m_table[bytes[p]])
                ++p;
            return p;
        } else {
            for (; p < end; ++p) {
                Unit u;
                std::memcpy(&u, data + p * sizeof(Unit), sizeof(Unit));
                for (std::size_t i = 0; i < kMax; ++i) {
                    if (u == m_units[i])
                        return p;
                }
            }
            return end;
        }
    }

private:
    static constexpr std::size_t kMax = Max;

#if defined(__SSE2__)
    static __m128i broadcast(Unit u)
    {
        if constexpr (sizeof(Unit) == 1)
            return _mm_set1_epi8(static_cast<char>(u));
        else if constexpr (sizeof(Unit) == 2)
            return _mm_set1_epi16(static_cast<short>(u));
        else
            return _mm_set1_epi32(static_cast<int>(u));
    }

    static __m128i equal(__m128i a, __m128i b)
    {
        if constexpr (sizeof(Unit) == 1)
            return _mm_cmpeq_epi8(a, b);
        else if constexpr (sizeof(Unit) == 2)
            return _mm_cmpeq_epi16(a, b);
        else
            return _mm_cmpeq_epi32(a, b);
    }

    __m128i m_vectors[kMax] = {};
#endif
    std::array<Unit, kMax> m_units {};
    std::array<bool, 256> m_table {};
    std::size_t m_count = 0;
    bool m_vector = true;
};
