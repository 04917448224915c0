#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// Marks, one bit per byte, the delimiters, the line ends (CR, LF and RS) and
// the quotes of a window of single-byte text, in three bit masks of 64 bits
// for every 64 bytes. The loader reads a row's end, its cells and whether it
// holds a quote off the masks, without looking at the bytes in between.
//
// The masks are made in batches as the reader asks for them, so that the
// bytes of a batch are still in the processor's cache when the reader copies
// them. A byte that is the delimiter is never a line end, whatever it is
// (a CR delimiter separates cells), and bits past the window's end are clear.
//
// Three ways to make them give the same bits: a table a byte at a time, and
// compares of sixteen (SSE2) or thirty-two bytes (AVX2, when the processor
// has it) at a time. setLevel picks one, so that tests can compare them.
// A plain value, set up once per load and used on one thread.
class WindowMasks {
public:
    static constexpr std::size_t kBlock = 64;

    enum class Level { Portable, Sse2, Avx2 };
    // The fastest way this processor allows.
    static Level bestLevel();

    // delimiter is the delimiter byte, or -1 when there is none; quote is
    // the quote byte, marked only when quotes is set.
    void set(int delimiter, std::uint8_t quote, bool quotes);
    // Levels the processor lacks fall back to the next one down.
    void setLevel(Level level);
    Level level() const { return m_level; }

    // Starts on the window data[0, count). The window must be followed by
    // kBlock readable bytes, which are read but never marked.
    void startWindow(char const* data, std::size_t count)
    {
        m_data = data;
        m_count = count;
        m_words = (count + kBlock - 1) / kBlock;
        m_ready = 0;
        if (m_masks.size() < m_words)
            m_masks.resize(m_words);
    }

    // The masks of bytes [64 w, 64 w + 64); w must lie below words().
    struct Word {
        std::uint64_t delimiters;
        std::uint64_t lineEnds;
        std::uint64_t quotes;
    };
    Word const& word(std::size_t w)
    {
        if (w >= m_ready)
            makeThrough(w);
        return m_masks[w];
    }
    std::size_t words() const { return m_words; }

private:
    // Makes the masks of a batch of words from m_ready on, at least through w.
    void makeThrough(std::size_t w);
    void makePortable(std::size_t from, std::size_t to);
#if defined(__SSE2__)
    void makeSse2(std::size_t from, std::size_t to);
#endif
#if defined(__x86_64__) && defined(__GNUC__)
    void makeAvx2(std::size_t from, std::size_t to);
#endif

    int m_delimiter = -1;
    std::uint8_t m_quote = '"';
    bool m_quotes = true;
    Level m_level = Level::Portable;
    // Per byte value: bit 0 delimiter, bit 1 line end, bit 2 quote.
    std::array<std::uint8_t, 256> m_table {};

    char const* m_data = nullptr;
    std::size_t m_count = 0;
    std::size_t m_words = 0;
    std::size_t m_ready = 0;
    std::vector<Word> m_masks;
};
