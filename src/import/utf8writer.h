#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QStringView>

// Appends to a byte array with the array's room grown by doubling, and
// encodes UTF-16 text as UTF-8 straight into it (a lone surrogate becomes
// U+FFFD, as QString::toUtf8 writes it). The writers of large documents
// append millions of short pieces; a temporary QByteArray per piece would
// cost an allocation each. Plain value, one thread.
class Utf8Writer {
public:
    explicit Utf8Writer(QByteArray& out)
        : m_out(out)
    {
    }

    void append(char c)
    {
        room(1);
        m_out.append(c);
    }
    void append(char const* bytes, qsizetype n)
    {
        room(n);
        m_out.append(bytes, n);
    }
    void appendRepeated(char c, qsizetype n)
    {
        if (n <= 0)
            return;
        room(n);
        m_out.append(n, c);
    }
    void appendText(QStringView text);

private:
    void room(qsizetype n)
    {
        if (m_out.capacity() - m_out.size() < n)
            m_out.reserve(qMax(m_out.capacity() * 2, m_out.size() + n + 64));
    }

    QByteArray& m_out;
};

inline void Utf8Writer::appendText(QStringView text)
{
    qsizetype const n = text.size();
    room(3 * n);
    qsizetype const start = m_out.size();
    m_out.resize(start + 3 * n);
    auto* out = reinterpret_cast<unsigned char*>(m_out.data()) + start;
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
    m_out.resize(start + (out - begin));
}
