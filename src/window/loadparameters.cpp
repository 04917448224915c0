#include "loadparameters.h"

#include <QtCore/QFile>

namespace {

const QString auto_entry = QStringLiteral("(auto)");
const QString comma = QStringLiteral(",");

bool startsWith(QByteArrayView bytes, std::initializer_list<unsigned char> mark)
{
    if (bytes.size() < qsizetype(mark.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char byte : mark) {
        if (static_cast<unsigned char>(bytes[i++]) != byte)
            return false;
    }
    return true;
}

} // namespace

ExtensionData const* LoadParameters::findEntry(QString const& extension) const
{
    const QString key = extension.toLower();
    for (ExtensionData const& entry : extensions) {
        if (entry.extension == key)
            return &entry;
    }
    return nullptr;
}

ExtensionData LoadParameters::getExtensionData(QString const& extension) const
{
    if (ExtensionData const* entry = findEntry(extension))
        return *entry;
    return ExtensionData(QString(), QString(), QString());
}

LineEndingType LoadParameters::getLineEnding(QString const& extension) const
{
    ExtensionData const* entry = findEntry(extension);
    return entry ? entry->line_ending : LineEndingType::WINDOWS;
}

EncodingType LoadParameters::getEncoding(QString const& extension) const
{
    ExtensionData const* entry = findEntry(extension);
    return entry ? entry->encoding : EncodingType::UTF_8;
}

ParsingStandard LoadParameters::getParsingStandard(QString const& extension) const
{
    ExtensionData const* entry = findEntry(extension);
    return entry ? entry->parsing_standard : ParsingStandard::RFC_4180;
}

QString LoadParameters::getDelimiter(QString const& extension, bool load, bool new_table, QString const& active_path,
                                     QString const& shown_path) const
{
    ExtensionData const* entry = findEntry(extension);
    if (!entry) {
        // Without an entry a save follows the file the user is looking at.
        return new_table ? comma : Utilities::getDelimiterFromAutoDetect(shown_path);
    }
    if (load)
        return getDelimiterFromUserEntry(entry->delimiter, new_table, active_path);
    // An unset or automatic save delimiter follows the load delimiter; users
    // write "(auto)" in any letter case here.
    const QString save = entry->save_delimiter;
    if (!save.isEmpty() && save.trimmed().toLower() != auto_entry)
        return save;
    return getDelimiterFromUserEntry(entry->delimiter, new_table, active_path);
}

QString LoadParameters::getDelimiterFromUserEntry(QString const& entry, bool new_table, QString const& active_path)
{
    // The keyword itself must never reach a table: it would be written
    // between the cells of the next save.
    if (entry.isEmpty() || entry == auto_entry)
        return new_table ? comma : Utilities::getDelimiterFromAutoDetect(active_path);
    return entry;
}

EncodingType LoadParameters::getEncodingFromBom(EncodingType encoding, QString const& path)
{
    if (encoding == EncodingType::UTF_16)
        return guessEncodingFromFile(EncodingType::UTF_16, path);
    return guessEncodingFromFile(EncodingType::UTF_32, path);
}

EncodingType LoadParameters::guessEncodingFromFile(EncodingType encoding, QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return encoding;
    const QByteArray head = file.read(guess_bytes);
    return guessEncodingFromBytes(encoding, head);
}

EncodingType LoadParameters::guessEncodingFromBytes(EncodingType encoding, QByteArrayView head)
{
    head = head.first(std::min<qsizetype>(head.size(), guess_bytes));
    if (encoding == EncodingType::UTF_16) {
        // A mark says it all; counting zero bytes only works for text that
        // has some (mostly ASCII), not for Cyrillic or CJK text.
        if (startsWith(head, {0xFE, 0xFF}))
            return EncodingType::UTF_16_DETECTED_BE;
        if (startsWith(head, {0xFF, 0xFE}))
            return EncodingType::UTF_16_DETECTED_LE;
    } else {
        if (startsWith(head, {0x00, 0x00, 0xFE, 0xFF}))
            return EncodingType::UTF_32_DETECTED_BE;
        if (startsWith(head, {0xFF, 0xFE, 0x00, 0x00}))
            return EncodingType::UTF_32_DETECTED_LE;
    }

    // Whole groups of four bytes only, so that both widths see the same span.
    const qsizetype n = head.size() - head.size() % 4;
    if (encoding == EncodingType::UTF_16) {
        qsizetype even_zeros = 0;
        qsizetype odd_zeros = 0;
        for (qsizetype i = 0; i < n; i += 2) {
            even_zeros += head[i] == '\0';
            odd_zeros += head[i + 1] == '\0';
        }
        // ASCII in big-endian UTF-16 has its zero high bytes at even offsets.
        return even_zeros > odd_zeros ? EncodingType::UTF_16_DETECTED_BE : EncodingType::UTF_16_DETECTED_LE;
    }
    qsizetype high_zeros = 0;
    qsizetype low_zeros = 0;
    for (qsizetype i = 0; i < n; i += 4) {
        high_zeros += head[i] == '\0' && head[i + 1] == '\0';
        low_zeros += head[i + 2] == '\0' && head[i + 3] == '\0';
    }
    return high_zeros > low_zeros ? EncodingType::UTF_32_DETECTED_BE : EncodingType::UTF_32_DETECTED_LE;
}
