/*
 * Fills a window's masks lazily. A request for a word at or past m_ready reaches makeThrough,
 * which gives the whole 64-byte blocks to the maker m_level picks and leaves the rest to
 * makePortable. The makers share the window and the settings, and each writes m_masks[w] outright,
 * so one window may mix words from different makers as long as they agree bit for bit. Words
 * already made are not made again until startWindow resets m_ready, so settings have to be in
 * place before the first word is asked for.
 */
#include "windowmasks.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

// Words made at a time: 16 KiB of text, which stays in the first-level cache
// until the reader copies it.
constexpr std::size_t kBatchWords = 256;

// Separate bits, because one byte can be both delimiter and quote. The shifts in makePortable
// depend on these exact values.
constexpr std::uint8_t kDelimiterBit = 1;
constexpr std::uint8_t kLineEndBit = 2;
constexpr std::uint8_t kQuoteBit = 4;

} // namespace

WindowMasks::Level WindowMasks::bestLevel()
{
#if defined(__x86_64__) && defined(__GNUC__)
    // Asked at run time, since makeAvx2 is built for AVX2 whatever the rest of the program
    // targets. SSE2 is settled when compiling.
    if (__builtin_cpu_supports("avx2"))
        return Level::Avx2;
#endif
#if defined(__SSE2__)
    return Level::Sse2;
#else
    return Level::Portable;
#endif
}

void WindowMasks::set(int delimiter, std::uint8_t quote, bool quotes)
{
    m_delimiter = delimiter;
    m_quote = quote;
    m_quotes = quotes;
    m_table.fill(0);
    for (std::uint8_t const end : {std::uint8_t('\r'), std::uint8_t('\n'), std::uint8_t(0x1E)})
        m_table[end] = kLineEndBit;
    // Or-ed in, so a quote byte that is also a line end keeps both marks.
    if (quotes)
        m_table[quote] |= kQuoteBit;
    // Comes last so that it can clear a line-end mark set above. With CR as delimiter its entry
    // goes from 2 to 1; a delimiter equal to the quote ends as 4 | 1 = 5.
    if (delimiter >= 0) {
        // The delimiter is never a line end.
        m_table[std::uint8_t(delimiter)] =
            std::uint8_t((m_table[std::uint8_t(delimiter)] & ~kLineEndBit) | kDelimiterBit);
    }
}

void WindowMasks::setLevel(Level level)
{
    Level const best = bestLevel();
    // The comparison needs Level to list its values from slowest to fastest.
    m_level = int(level) > int(best) ? best : level;
}

void WindowMasks::makeThrough(std::size_t w)
{
    std::size_t const from = m_ready;
    // At least a batch, and further if w lies beyond it, with no gap left between. With m_ready at
    // 256 in a window of 1000 words, w = 300 gives 512 and w = 900 gives 901.
    std::size_t const to = std::min(m_words, std::max(w + 1, from + kBatchWords));
    // The last word may run past the window: it is made a byte at a time, so
    // that no bit past the end is set.
    std::size_t const whole = m_count / kBlock;
    // For 150 bytes there are 3 words but 2 whole blocks: words 0 and 1 may go to a vector maker,
    // and word 2, with 22 bytes, goes to makePortable.
    std::size_t const vectorTo = std::min(to, whole);
    std::size_t done = from;
    if (vectorTo > from) {
        switch (m_level) {
#if defined(__x86_64__) && defined(__GNUC__)
        case Level::Avx2:
            makeAvx2(from, vectorTo);
            done = vectorTo;
            break;
#endif
#if defined(__SSE2__)
        case Level::Sse2:
            makeSse2(from, vectorTo);
            done = vectorTo;
            break;
#endif
        // Level::Portable leaves done at from, so the call below makes the whole batch.
        default:
            break;
        }
    }
    if (done < to)
        makePortable(done, to);
    m_ready = to;
}

void WindowMasks::makePortable(std::size_t from, std::size_t to)
{
    auto const* bytes = reinterpret_cast<unsigned char const*>(m_data);
    for (std::size_t w = from; w < to; ++w) {
        std::size_t const base = w * kBlock;
        std::size_t const n = std::min(kBlock, m_count - base);
        std::uint64_t delimiters = 0;
        std::uint64_t lineEnds = 0;
        std::uint64_t quotes = 0;
        for (std::size_t i = 0; i < n; ++i) {
            std::uint8_t const kind = m_table[bytes[base + i]];
            // Each kind is brought down to 0 or 1 and widened to 64 bits before the shift, as i
            // runs up to 63.
            delimiters |= std::uint64_t(kind & kDelimiterBit) << i;
            lineEnds |= std::uint64_t((kind & kLineEndBit) >> 1) << i;
            quotes |= std::uint64_t((kind & kQuoteBit) >> 2) << i;
        }
        m_masks[w] = {delimiters, lineEnds, quotes};
    }
}

#if defined(__SSE2__)
void WindowMasks::makeSse2(std::size_t from, std::size_t to)
{
    // A delimiter of -1 or a quote that is not looked for compares with a
    // byte whose bits are then dropped.
    __m128i const delimiter = _mm_set1_epi8(static_cast<char>(m_delimiter));
    __m128i const cr = _mm_set1_epi8('\r');
    __m128i const lf = _mm_set1_epi8('\n');
    __m128i const rs = _mm_set1_epi8(0x1E);
    __m128i const quote = _mm_set1_epi8(static_cast<char>(m_quote));
    std::uint64_t const keepDelimiters = m_delimiter >= 0 ? ~std::uint64_t(0) : 0;
    std::uint64_t const keepQuotes = m_quotes ? ~std::uint64_t(0) : 0;
    for (std::size_t w = from; w < to; ++w) {
        char const* const block = m_data + w * kBlock;
        std::uint64_t delimiters = 0;
        std::uint64_t lineEnds = 0;
        std::uint64_t quotes = 0;
        for (std::size_t i = 0; i < kBlock / 16; ++i) {
            __m128i const v = _mm_loadu_si128(reinterpret_cast<__m128i const*>(block + 16 * i));
            __m128i const ends =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)), _mm_cmpeq_epi8(v, rs));
            // Each compare yields 16 bits, placed by lane: a hit at byte 5 of lane 2 becomes bit
            // 37.
            delimiters |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, delimiter)))) << (16 * i);
            lineEnds |= std::uint64_t(unsigned(_mm_movemask_epi8(ends))) << (16 * i);
            quotes |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, quote)))) << (16 * i);
        }
        delimiters &= keepDelimiters;
        // Taking the delimiters out of the line ends matches what set does in the table.
        m_masks[w] = {delimiters, lineEnds & ~delimiters, quotes & keepQuotes};
    }
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// Written without lambdas: a lambda is compiled for the default target, not
// for the function's.
__attribute__((target("avx2"))) void WindowMasks::makeAvx2(std::size_t from, std::size_t to)
{
    __m256i const delimiter = _mm256_set1_epi8(static_cast<char>(m_delimiter));
    __m256i const cr = _mm256_set1_epi8('\r');
    __m256i const lf = _mm256_set1_epi8('\n');
    __m256i const rs = _mm256_set1_epi8(0x1E);
    __m256i const quote = _mm256_set1_epi8(static_cast<char>(m_quote));
    std::uint64_t const keepDelimiters = m_delimiter >= 0 ? ~std::uint64_t(0) : 0;
    std::uint64_t const keepQuotes = m_quotes ? ~std::uint64_t(0) : 0;
    for (std::size_t w = from; w < to; ++w) {
        char const* const block = m_data + w * kBlock;
        __m256i const lo = _mm256_loadu_si256(reinterpret_cast<__m256i const*>(block));
        __m256i const hi = _mm256_loadu_si256(reinterpret_cast<__m256i const*>(block + 32));
        __m256i const endsLo = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(lo, cr), _mm256_cmpeq_epi8(lo, lf)),
                                               _mm256_cmpeq_epi8(lo, rs));
        __m256i const endsHi = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(hi, cr), _mm256_cmpeq_epi8(hi, lf)),
                                               _mm256_cmpeq_epi8(hi, rs));
        // The cast to 32 bits unsigned matters: a hit in byte 31 makes the movemask result
        // negative, and widening it directly would set all the upper 32 bits.
        std::uint64_t const delimiters =
            (std::uint64_t(std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(lo, delimiter))))
             | (std::uint64_t(std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(hi, delimiter)))) << 32))
            & keepDelimiters;
        std::uint64_t const lineEnds = std::uint64_t(std::uint32_t(_mm256_movemask_epi8(endsLo)))
            | (std::uint64_t(std::uint32_t(_mm256_movemask_epi8(endsHi))) << 32);
        std::uint64_t const quotes = std::uint64_t(std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(lo, quote))))
            | (std::uint64_t(std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(hi, quote)))) << 32);
        m_masks[w] = {delimiters, lineEnds & ~delimiters, quotes & keepQuotes};
    }
}
#endif
