// The document targets: the JSON reader with its writer and paths, and the
// XML reader with its writer and columns.

#include "fileformats.h"
#include "fuzztargets.h"
#include "jsoncontainer.h"
#include "jsonitem.h"
#include "xmlcontainer.h"
#include "xmlitem.h"

namespace FuzzTargets {

namespace {

unsigned optionByte(QByteArray const& input)
{
    return input.isEmpty() ? 0u : static_cast<unsigned char>(input[0]);
}

// Bits 0-1 choose how the bytes become text: UTF-8, Latin-1 (every byte a
// character) or raw UTF-16 (lone surrogates included).
QString documentText(QByteArray const& input)
{
    QByteArray const body = input.mid(1, kMaxInput);
    switch (optionByte(input) & 3) {
    case 1:
        return QString::fromLatin1(body);
    case 2:
        return QString(reinterpret_cast<QChar const*>(body.constData()), body.size() / 2);
    default:
        return QString::fromUtf8(body);
    }
}

// Bits 2-3 choose the limit: the whole text, or 1, 2 or 7 items.
int documentLimit(QByteArray const& input)
{
    static int const limits[] = {-1, 1, 2, 7};
    return limits[(optionByte(input) >> 2) & 3];
}

bool containsUndefined(JsonItem const* item)
{
    if (item->type == JsonItem::UNDEFINED)
        return true;
    for (JsonItem const* child : item->children) {
        if (containsUndefined(child))
            return true;
    }
    return false;
}

} // namespace

QString jsonReader(QByteArray const& input)
{
    QString const text = documentText(input);
    int const limit = documentLimit(input);
    JsonContainer container(text);
    bool const ok = container.parse(limit);
    if (limit != -1 && container.items.size() > limit)
        return QStringLiteral("%1 items under a limit of %2").arg(container.items.size()).arg(limit);
    // Every item starts at a character of its own, in document order.
    qint32 last = -1;
    for (JsonItem const* item : std::as_const(container.items)) {
        DocumentLocation const where = item->location();
        if (where.position <= last || where.position >= text.size())
            return QStringLiteral("item at %1 after one at %2").arg(where.position).arg(last);
        last = where.position;
        if (item->indent < 0 || item->indent > JsonContainer::kMaxDepth)
            return QStringLiteral("an item at indent %1").arg(item->indent);
        if (item->parent) {
            if (item->indent != item->parent->indent + 1)
                return QStringLiteral("an item at indent %1 under one at %2")
                    .arg(item->indent)
                    .arg(item->parent->indent);
            if (item->index() != item->parent->children.indexOf(item) || item->index() < 0)
                return QStringLiteral("an item its parent does not list once");
        }
        item->header();
        item->comments();
        item->valueText();
    }
    if (!ok && limit == -1 && container.failureLocation().position < 0)
        return QStringLiteral("a failure without a location");
    QByteArray pretty;
    container.write(pretty, true, LineEndingType::WINDOWS);
    // A whole tree without open members writes text that reads back into the
    // same tree.
    if (ok && limit == -1 && !container.items.isEmpty() && !containsUndefined(container.items.first())) {
        QByteArray compact;
        container.write(compact, false, LineEndingType::UNIX);
        JsonContainer again(QString::fromUtf8(compact));
        if (!again.parse(-1))
            return QStringLiteral("the written text does not read back: ") + QString::fromUtf8(compact);
        QByteArray rewritten;
        again.write(rewritten, false, LineEndingType::UNIX);
        if (rewritten != compact)
            return QStringLiteral("written %1, read back and written %2")
                .arg(QString::fromUtf8(compact), QString::fromUtf8(rewritten));
    }
    return {};
}

QString xmlReader(QByteArray const& input)
{
    XmlContainer container(documentText(input));
    int const limit = documentLimit(input);
    container.parse(limit);
    if (limit != -1 && container.items.size() > limit)
        return QStringLiteral("%1 items under a limit of %2").arg(container.items.size()).arg(limit);
    for (XmlItem const* item : std::as_const(container.items)) {
        if (item->indent < 0 || item->indent > XmlContainer::kMaxDepth)
            return QStringLiteral("an item at indent %1").arg(item->indent);
        if (item->parent && item->parent->children.count(const_cast<XmlItem*>(item)) != 1)
            return QStringLiteral("an item its parent does not list once");
        item->header(-1, true);
        item->header(2, false);
        item->headerValues();
    }
    QByteArray out;
    container.write(out, true, LineEndingType::UNIX);
    container.write(false, LineEndingType::WINDOWS);
    return {};
}

} // namespace FuzzTargets
