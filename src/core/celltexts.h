#pragma once

#include <utility>
#include <vector>

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

// A list of cell texts kept in one UTF-8 buffer with the end of each text:
// what an edit of many cells holds, at eight bytes per cell beside the text
// itself, where a QVariant per cell costs a hundred. A text that UTF-8
// cannot carry exactly (one with an unpaired surrogate) is kept aside as it
// is, so that every text comes back as it went in. A plain value; any thread
// may use its own copy.
class CellTexts {
public:
    qsizetype size() const { return qsizetype(m_ends.size()); }
    bool isEmpty() const { return m_ends.empty(); }
    // The bytes of all texts together.
    qsizetype byteSize() const { return m_bytes.size(); }
    void clear();
    // Room for `texts` more texts of `bytes` bytes in all.
    void reserve(qsizetype texts, qsizetype bytes);

    void append(QByteArrayView utf8);
    // A quoted field's inside: each doubled quote becomes one.
    void appendUnquoted(QByteArrayView inner);
    void append(QString const& text);

    // The UTF-8 bytes of text i (a text kept aside: its UTF-8 form, with the
    // unpaired surrogates replaced).
    QByteArrayView utf8(qsizetype i) const;
    QString text(qsizetype i) const;

private:
    QString const* keptAside(qsizetype i) const;

    QByteArray m_bytes;
    std::vector<qsizetype> m_ends;
    // The texts UTF-8 cannot carry, by ascending index.
    std::vector<std::pair<qsizetype, QString>> m_exact;
};
