#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Marks, one bit per byte, which bytes of a block of 64 bytes of text are
// stops (up to four bytes that end an unquoted field: the delimiter, CR, LF
// and RS) and which are quotes. A parser then goes from one stop to the next
// by counting zero bits instead of looking at every byte, and a field's
// bytes are copied in one piece.
//
// The masks come from sixteen-byte compares where the processor has them
// (SSE2, always there on x86-64) and from a table otherwise; both give the
// same bits, and setVector(false) forces the table so that tests can compare
// them. A plain value, set up once per parse and used on one thread.
class StopMasks {
public:
    static constexpr std::size_t kBlock = 64;

    // The marks of a block with the stops told apart, for a parser that
    // takes delimiters and line ends by counting bits: every stop, the first
    // stop given to set (the delimiter), LF, and the quotes.
    struct Split {
        std::uint64_t stops = 0;
        std::uint64_t first = 0;
        std::uint64_t lineFeeds = 0;
        std::uint64_t quotes = 0;
    };

    // Set bits in a word, also where the build assumes no processor
    // instruction for it (a library call would cost more than this).
    static int bitCount(std::uint64_t x)
    {
#if defined(__POPCNT__)
        return std::popcount(x);
#else
        x = x - ((x >> 1) & 0x5555555555555555ULL);
        x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
        x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
        return int((x * 0x0101010101010101ULL) >> 56);
#endif
    }

    // Looks for stops[0..count) (count 1 to 4) and, when quotes is set, the
    // quote byte.
    void set(std::uint8_t const* stops, std::size_t count, std::uint8_t quote, bool quotes)
    {
        m_stopTable.fill(false);
        m_quoteTable.fill(false);
        for (std::size_t i = 0; i < 4; ++i) {
            m_stops[i] = stops[i < count ? i : 0];
            m_stopTable[m_stops[i]] = true;
        }
        m_quote = quote;
        m_quotes = quotes;
        if (quotes)
            m_quoteTable[quote] = true;
        m_kinds.fill(0);
        for (std::size_t i = 0; i < 256; ++i) {
            if (m_stopTable[i])
                m_kinds[i] |= kStop;
            if (m_quoteTable[i])
                m_kinds[i] |= kQuote;
        }
        m_kinds[m_stops[0]] |= kFirst;
        m_kinds['\n'] |= kLineFeed;
        m_lineFeedStop = m_stopTable['\n'] && m_stops[0] != '\n';
        // The stops other than the first and LF, two at most (CR and RS in
        // a delimited file); the quote fills the places of missing ones.
        std::array<std::uint8_t, 2> others {quote, quote};
        std::size_t found = 0;
        for (std::size_t i = 1; i < count && i < 4; ++i) {
            if (stops[i] != m_stops[0] && stops[i] != '\n' && found < others.size())
                others[found++] = stops[i];
        }
        m_fewOthers = true;
        for (std::size_t i = 1; i < count && i < 4; ++i) {
            if (stops[i] != m_stops[0] && stops[i] != '\n' && stops[i] != others[0] && stops[i] != others[1])
                m_fewOthers = false;
        }
#if defined(__SSE2__)
        for (std::size_t i = 0; i < 4; ++i)
            m_stopVectors[i] = _mm_set1_epi8(static_cast<char>(m_stops[i]));
        m_quoteVector = _mm_set1_epi8(static_cast<char>(m_quote));
        m_lineFeedVector = _mm_set1_epi8('\n');
        for (std::size_t i = 0; i < others.size(); ++i)
            m_otherVectors[i] = _mm_set1_epi8(static_cast<char>(others[i]));
#endif
    }

    void setVector(bool vector)
    {
        m_vector = vector;
    }
    bool isVector() const
    {
        return m_vector;
    }

    // The masks of data[0, 64).
    void block(char const* data, std::uint64_t& stopBits, std::uint64_t& quoteBits) const
    {
#if defined(__SSE2__)
        if (m_vector) {
            __m128i const s0 = m_stopVectors[0];
            __m128i const s1 = m_stopVectors[1];
            __m128i const s2 = m_stopVectors[2];
            __m128i const s3 = m_stopVectors[3];
            __m128i const q = m_quoteVector;
            std::uint64_t stopsFound = 0;
            std::uint64_t quotesFound = 0;
            for (std::size_t i = 0; i < kBlock / 16; ++i) {
                __m128i const v = _mm_loadu_si128(reinterpret_cast<__m128i const*>(data + 16 * i));
                __m128i const hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, s0), _mm_cmpeq_epi8(v, s1)),
                                                  _mm_or_si128(_mm_cmpeq_epi8(v, s2), _mm_cmpeq_epi8(v, s3)));
                stopsFound |= std::uint64_t(unsigned(_mm_movemask_epi8(hits))) << (16 * i);
                quotesFound |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, q)))) << (16 * i);
            }
            stopBits = stopsFound;
            quoteBits = m_quotes ? quotesFound : 0;
            return;
        }
#endif
        partial(data, kBlock, stopBits, quoteBits);
    }

    // The split marks of data[0, 64). LF is marked only where it is a stop
    // other than the first (a delimiter that is LF ends no row).
    [[gnu::always_inline]] void split(char const* data, Split& marks) const
    {
#if defined(__SSE2__)
        if (m_vector && m_fewOthers) {
            // Most blocks hold only delimiters, LFs and plain text: two
            // marks, and a look for anything else (another stop or a quote)
            // that sends the block the longer way.
            __m128i const s0 = m_stopVectors[0];
            __m128i const lf = m_lineFeedVector;
            __m128i const o0 = m_otherVectors[0];
            __m128i const o1 = m_otherVectors[1];
            __m128i const q = m_quoteVector;
            std::uint64_t first = 0;
            std::uint64_t lineFeeds = 0;
            __m128i unusual = _mm_setzero_si128();
            for (std::size_t i = 0; i < kBlock / 16; ++i) {
                __m128i const v = _mm_loadu_si128(reinterpret_cast<__m128i const*>(data + 16 * i));
                unsigned const shift = unsigned(16 * i);
                first |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, s0)))) << shift;
                lineFeeds |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)))) << shift;
                unusual = _mm_or_si128(
                    unusual,
                    _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, o0), _mm_cmpeq_epi8(v, o1)), _mm_cmpeq_epi8(v, q)));
            }
            if (_mm_movemask_epi8(unusual) == 0) {
                marks.first = first;
                marks.lineFeeds = m_lineFeedStop ? lineFeeds & ~first : 0;
                marks.stops = first | marks.lineFeeds;
                marks.quotes = 0;
                return;
            }
        }
        if (m_vector) {
            __m128i const s0 = m_stopVectors[0];
            __m128i const s1 = m_stopVectors[1];
            __m128i const s2 = m_stopVectors[2];
            __m128i const s3 = m_stopVectors[3];
            std::uint64_t stops = 0;
            std::uint64_t first = 0;
            std::uint64_t lineFeeds = 0;
            std::uint64_t quotes = 0;
            for (std::size_t i = 0; i < kBlock / 16; ++i) {
                __m128i const v = _mm_loadu_si128(reinterpret_cast<__m128i const*>(data + 16 * i));
                __m128i const firstHits = _mm_cmpeq_epi8(v, s0);
                __m128i const hits = _mm_or_si128(_mm_or_si128(firstHits, _mm_cmpeq_epi8(v, s1)),
                                                  _mm_or_si128(_mm_cmpeq_epi8(v, s2), _mm_cmpeq_epi8(v, s3)));
                unsigned const shift = unsigned(16 * i);
                stops |= std::uint64_t(unsigned(_mm_movemask_epi8(hits))) << shift;
                first |= std::uint64_t(unsigned(_mm_movemask_epi8(firstHits))) << shift;
                lineFeeds |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, m_lineFeedVector)))) << shift;
                quotes |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, m_quoteVector)))) << shift;
            }
            marks.stops = stops;
            marks.first = first;
            marks.lineFeeds = lineFeeds & stops & ~first;
            marks.quotes = m_quotes ? quotes : 0;
            return;
        }
#endif
        auto const* bytes = reinterpret_cast<unsigned char const*>(data);
        marks = {};
        for (std::size_t i = 0; i < kBlock; ++i) {
            unsigned const kind = m_kinds[bytes[i]];
            marks.stops |= std::uint64_t(kind & kStop) << i;
            marks.first |= std::uint64_t((kind & kFirst) >> 1) << i;
            bool const lineFeed = (kind & (kStop | kFirst | kLineFeed)) == (kStop | kLineFeed);
            marks.lineFeeds |= std::uint64_t(lineFeed) << i;
            marks.quotes |= std::uint64_t((kind & kQuote) >> 3) << i;
        }
    }

    // The masks of data[0, n), n at most 64, a byte at a time; the bits from
    // n on are clear.
    void partial(char const* data, std::size_t n, std::uint64_t& stopBits, std::uint64_t& quoteBits) const
    {
        auto const* bytes = reinterpret_cast<unsigned char const*>(data);
        std::uint64_t stopsFound = 0;
        std::uint64_t quotesFound = 0;
        for (std::size_t i = 0; i < n; ++i) {
            stopsFound |= std::uint64_t(m_stopTable[bytes[i]]) << i;
            quotesFound |= std::uint64_t(m_quoteTable[bytes[i]]) << i;
        }
        stopBits = stopsFound;
        quoteBits = quotesFound;
    }

private:
    // What a byte is, for the split marks a byte at a time.
    static constexpr std::uint8_t kStop = 1;
    static constexpr std::uint8_t kFirst = 2;
    static constexpr std::uint8_t kLineFeed = 4;
    static constexpr std::uint8_t kQuote = 8;

    std::array<std::uint8_t, 4> m_stops {};
    std::array<std::uint8_t, 256> m_kinds {};
    std::uint8_t m_quote = '"';
    bool m_quotes = true;
    bool m_vector = true;
    std::array<bool, 256> m_stopTable {};
    std::array<bool, 256> m_quoteTable {};
#if defined(__SSE2__)
    // The stops and the quote in every byte of a vector, made once by set
    // rather than for every block. Plain arrays: a vector type as a template
    // argument would lose its alignment and aliasing attributes.
    __m128i m_stopVectors[4] {};
    __m128i m_quoteVector {};
    __m128i m_lineFeedVector {};
    __m128i m_otherVectors[2] {};
#endif
    // Whether LF is a stop and not the first one.
    bool m_lineFeedStop = false;
    // Whether the stops other than the first and LF are two at most, so
    // that split can look for them with the quote in one go.
    bool m_fewOthers = false;
};
