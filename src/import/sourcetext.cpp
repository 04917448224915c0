#include "sourcetext.h"

#include <algorithm>

#include <QtCore/QIODevice>
#include <QtCore/QStringDecoder>

namespace SourceText {

QString decode(QByteArray const& bytes)
{
    // The mark is kept by the decoder and dropped here, so that exactly one
    // goes whatever the decoder's own habit.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    dropByteOrderMark(text);
    return text;
}

QString readDecoded(QIODevice& device, qint64 sizeHint, std::atomic<bool> const* stop)
{
    constexpr qint64 chunk_bytes = qint64(1) << 20;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    // UTF-8 takes at least one byte for each UTF-16 unit it decodes to: the
    // text is made once for the bytes the device holds, and its pages are
    // touched only as it is written.
    QString text(qsizetype(std::max<qint64>(sizeHint, 0)) + 1, Qt::Uninitialized);
    qsizetype written = 0;
    QByteArray chunk(qsizetype(chunk_bytes), Qt::Uninitialized);
    while (true) {
        if (stop && stop->load())
            return QString();
        qint64 const got = device.read(chunk.data(), chunk_bytes);
        if (got <= 0)
            break;
        qsizetype const needed = written + decoder.requiredSpace(qsizetype(got));
        if (needed > text.size())
            text.resize(std::max(needed, text.size() + text.size() / 2));
        QChar* const end = decoder.appendToBuffer(text.data() + written, QByteArrayView(chunk.constData(), got));
        written = end - text.constData();
    }
    text.truncate(written);
    dropByteOrderMark(text);
    return text;
}

void dropByteOrderMark(QString& text)
{
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
}

} // namespace SourceText
