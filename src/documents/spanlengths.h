#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include <QtCore/QStringView>

// The lengths of the spans of a document: each span (an item's opening or
// closing text) reaches from its position up to the last non-blank character
// before the next span; a span followed by nothing but blanks gets
// 1 - position. Plain functions, any thread.
namespace SpanLengths {

inline bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// The length of the span at start when the next span begins at next.
inline qint32 lengthBetween(QStringView text, qint64 start, qint64 next)
{
    qint64 const floor = std::max<qint64>(start, 0);
    for (qint64 j = std::min<qint64>(next - 1, text.size() - 1); j >= floor; --j) {
        if (!isBlank(text[j].unicode()))
            return qint32(j - start + 1);
    }
    return qint32(1 - start);
}

// Walks spans given in strictly ascending position and hands each one's
// length to assign(ref, length) once the next span is known.
template <typename Assign> class Walker {
public:
    Walker(QStringView text, Assign assign)
        : m_text(text)
        , m_assign(assign)
    {
    }

    void add(qint32 position, std::uintptr_t ref)
    {
        if (m_hasPrevious)
            m_assign(m_previousRef, lengthBetween(m_text, m_previousPosition, position));
        m_hasPrevious = true;
        m_previousPosition = position;
        m_previousRef = ref;
    }

    // The last span reaches to the end of the text.
    void finish()
    {
        if (m_hasPrevious)
            m_assign(m_previousRef, lengthBetween(m_text, m_previousPosition, m_text.size()));
        m_hasPrevious = false;
    }

private:
    QStringView m_text;
    Assign m_assign;
    bool m_hasPrevious = false;
    qint32 m_previousPosition = -1;
    std::uintptr_t m_previousRef = 0;
};

// One span in the order it was entered; at an equal position the span
// entered later replaces the earlier one.
struct Entry {
    qint32 position;
    quint32 order;
    std::uintptr_t ref;
};

// Sorts the entries, keeps the last of each position and assigns the lengths.
template <typename Assign> void assignAll(QStringView text, std::vector<Entry>& entries, Assign assign)
{
    std::sort(entries.begin(), entries.end(), [](Entry const& a, Entry const& b) {
        return a.position != b.position ? a.position < b.position : a.order < b.order;
    });
    Walker<Assign> walker(text, assign);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i + 1 < entries.size() && entries[i + 1].position == entries[i].position)
            continue;
        walker.add(entries[i].position, entries[i].ref);
    }
    walker.finish();
}

} // namespace SpanLengths
