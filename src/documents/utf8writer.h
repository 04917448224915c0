#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QStringView>

#include "fileformats.h"

// Appends to a byte array through a cursor, and encodes UTF-16 text as UTF-8
// straight into it (a lone surrogate becomes U+FFFD, as QString::toUtf8
// writes it). The writers of large documents append millions of short
// pieces: a function call into QByteArray, or a temporary array, per piece
// would cost more than the copying. While the writer lives the array holds
// room beyond the text; its destructor cuts the array to what was written.
// One writer per array at a time; one thread.
class Utf8Writer {
public:
    explicit Utf8Writer(QByteArray& out)
        : m_out(out)
        , m_size(out.size())
    {
    }
    ~Utf8Writer() { m_out.resize(m_size); }
    Utf8Writer(Utf8Writer const&) = delete;
    Utf8Writer& operator=(Utf8Writer const&) = delete;

    void append(char c)
    {
        room(1);
        m_data[m_size++] = c;
    }
    void append(char const* bytes, qsizetype n)
    {
        room(n);
        for (qsizetype i = 0; i < n; ++i)
            m_data[m_size + i] = bytes[i];
        m_size += n;
    }
    void appendRepeated(char c, qsizetype n)
    {
        if (n <= 0)
            return;
        room(n);
        for (qsizetype i = 0; i < n; ++i)
            m_data[m_size + i] = c;
        m_size += n;
    }
    void appendText(QStringView text);
    // "\r\n" for Windows line endings, "\n" for every other kind.
    void appendLineEnding(LineEndingType line_ending)
    {
        if (line_ending == LineEndingType::WINDOWS)
            append("\r\n", 2);
        else
            append('\n');
    }

private:
    void room(qsizetype n)
    {
        if (m_size + n > m_room) {
            // Reserved first: a resize beyond the capacity would add the
            // array's own growth on top of the doubling.
            qsizetype const room = qMax(m_room * 2, m_size + n + 4096);
            m_out.reserve(room);
            m_out.resize(room);
            m_room = room;
            m_data = m_out.data();
        }
    }

    QByteArray& m_out;
    qsizetype m_size;
    qsizetype m_room = 0;
    char* m_data = nullptr;
};

inline void Utf8Writer::appendText(QStringView text)
{
    qsizetype const n = text.size();
    room(3 * n);
    auto* out = reinterpret_cast<unsigned char*>(m_data) + m_size;
    unsigned char* const begin = out;
    char16_t const* in = text.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = in[i];
        if (c < 0x80) {
            *out++ = static_cast<unsigned char>(c);
        } else if (c < 0x800) {
            *out++ = static_cast<unsigned char>(0xC0 | (c >> 6));
            *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            if (c <= 0xDBFF && i + 1 < n && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
                ++i;
                *out++ = static_cast<unsigned char>(0xF0 | (c >> 18));
                *out++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
                *out++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
                *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
            } else {
                *out++ = 0xEF;
                *out++ = 0xBF;
                *out++ = 0xBD;
            }
        } else {
            *out++ = static_cast<unsigned char>(0xE0 | (c >> 12));
            *out++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        }
    }
    m_size += out - begin;
}
