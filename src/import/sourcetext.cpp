#include "sourcetext.h"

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

void dropByteOrderMark(QString& text)
{
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
}

} // namespace SourceText
