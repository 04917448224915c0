/*
 * Each append adds bytes to m_bytes and then pushes the new length onto m_ends, so text i runs
 * from the end before it to its own. A text that is not valid UTF-16 also goes whole into m_exact.
 * text() asks there first and decodes the UTF-8 otherwise.
 */
#include "celltexts.h"

#include <algorithm>

void CellTexts::clear()
{
    m_bytes.clear();
    m_ends.clear();
    m_exact.clear();
}

void CellTexts::reserve(qsizetype texts, qsizetype bytes)
{
    m_ends.reserve(m_ends.size() + std::size_t(std::max<qsizetype>(texts, 0)));
    m_bytes.reserve(m_bytes.size() + std::max<qsizetype>(bytes, 0));
}

void CellTexts::append(QByteArrayView utf8)
{
    m_bytes.append(utf8);
    m_ends.push_back(m_bytes.size());
}

void CellTexts::appendUnquoted(QByteArrayView inner)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype quote = inner.indexOf("\"\"", from);
        if (quote < 0)
            break;
        // Takes the first quote of the pair along and steps over the second: a""b becomes a"b.
        m_bytes.append(inner.sliced(from, quote + 1 - from));
        from = quote + 2;
    }
    m_bytes.append(inner.sliced(from));
    m_ends.push_back(m_bytes.size());
}

void CellTexts::append(QString const& text)
{
    // size() is read before the append below pushes an end, so it is this text's index. Indexes
    // therefore ascend, as the binary search in keptAside needs.
    if (!QStringView(text).isValidUtf16())
        m_exact.emplace_back(size(), text);
    append(QByteArrayView(text.toUtf8()));
}

QByteArrayView CellTexts::utf8(qsizetype i) const
{
    const qsizetype begin = i == 0 ? 0 : m_ends[std::size_t(i - 1)];
    return QByteArrayView(m_bytes.constData() + begin, m_ends[std::size_t(i)] - begin);
}

QString CellTexts::text(qsizetype i) const
{
    if (QString const* exact = keptAside(i))
        return *exact;
    return QString::fromUtf8(utf8(i));
}

QString const* CellTexts::keptAside(qsizetype i) const
{
    if (m_exact.empty())
        return nullptr;
    auto const found = std::lower_bound(
        m_exact.begin(), m_exact.end(), i,
        [](std::pair<qsizetype, QString> const& entry, qsizetype index) { return entry.first < index; });
    return found != m_exact.end() && found->first == i ? &found->second : nullptr;
}
