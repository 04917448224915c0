#pragma once

#include <cstddef>

#include "encodings.h"

// Character boundaries of the legacy multi-byte encodings (Shift-JIS, Big5,
// Big5-HKSCS, GB 18030, EUC-JP, EUC-KR, Windows-949, ISO 2022-JP), so that the
// reader and the writer look for delimiters, quotes and line ends only where a
// character begins: a trail byte of Shift-JIS or Big5 may equal "|" or "\",
// and in ISO 2022-JP the bytes of a kanji may equal "," or a quote.
//
// ISO 2022-JP carries a shift state: after ESC $ @, ESC $ B, ESC $ ( D or
// ESC ( I the printable bytes are halves of characters, after ESC ( B or
// ESC ( J they are ASCII again. The walker keeps that state across calls.
//
// A plain value used by one thread; inactive for every other encoding.
class LegacyCharset {
public:
    explicit LegacyCharset(EncodingType type);

    bool isActive() const { return m_kind != Kind::None; }
    bool isIso2022() const { return m_kind == Kind::Iso2022Jp; }
    // Whether b begins a character of more than one byte or a shift sequence.
    bool opensSequence(unsigned char b) const;
    // The length of the character or shift sequence at p, 1 to 4 and at most
    // avail; follows a shift sequence into its state.
    int sequenceLength(unsigned char const* p, std::size_t avail);
    // In ISO 2022-JP, while a double-byte or katakana set is shifted in.
    bool isShifted() const { return m_shifted; }
    void reset() { m_shifted = false; }

    // The longest sequence sequenceLength can return.
    static constexpr int kMaxSequence = 4;
    // ESC ( B: back to ASCII.
    static constexpr char kAsciiReset[3] = {0x1B, '(', 'B'};

private:
    enum class Kind { None, DoubleByte, ShiftJis, EucJp, Gb18030, Iso2022Jp };
    Kind m_kind = Kind::None;
    bool m_shifted = false;
};
