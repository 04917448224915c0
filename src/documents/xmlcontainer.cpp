/*
 * Reads XML text into a flat list of items and writes item trees back as text. parse() pulls
 * tokens from the reader and lists an item for each element, declaration, comment and the like,
 * but links only elements to the element around them; the other items have no parent. Writing and
 * deleting therefore start from selected items and reach the rest through their children.
 * computeItemLengths() works from the positions that parse() stored, so it needs the same text
 * still in place.
 */
#include "xmlcontainer.h"

#include <cstdio>

#include "spanlengths.h"
#include "xmlitem.h"

XmlContainer::XmlContainer(QString const& text)
    : text(text)
{
}

XmlContainer::~XmlContainer()
{
    clearItems();
}

void XmlContainer::write(QByteArray& out, bool pretty, LineEndingType lineEnding) const
{
    for (XmlItem const* item : items) {
        if (!item->parent)
            item->addXmlString(out, pretty, lineEnding);
    }
}

QString XmlContainer::write(bool pretty, LineEndingType lineEnding) const
{
    QByteArray out;
    // Selects by indent, not by parent: a comment parsed inside an element has no parent but a
    // positive indent, so this overload passes over it while the other one does not.
    for (XmlItem const* item : items) {
        if (item->indent <= 0)
            item->addXmlString(out, pretty, lineEnding);
    }
    return QString::fromUtf8(out);
}

void XmlContainer::clearItems()
{
    // Roots first: deleting one deletes items listed after it.
    QList<XmlItem*> roots;
    for (XmlItem* item : std::as_const(items)) {
        if (!item->parent)
            roots.append(item);
    }
    items.clear();
    for (XmlItem* root : std::as_const(roots))
        delete root;
}

bool XmlContainer::parse(int limit)
{
    clearItems();
    QXmlStreamReader reader(text);
    int depth = 0;
    XmlItem* element = nullptr;
    // The item most recently made or closed, which takes the text that
    // follows it.
    XmlItem* last = nullptr;
    // The reader may hand one run of text over as several tokens: they join.
    bool textContinues = false;
    // Adds an item to the list and makes it the one that takes following text. The indent is set
    // after construction because an item without a parent starts at 0, whereas a comment inside
    // two open elements should carry 2.
    auto make = [&](XmlItem::Type type, XmlItem* parent, qint64 offset) {
        auto* item = new XmlItem(type, parent);
        item->setLocation(int(reader.lineNumber()), int(reader.columnNumber()), int(offset));
        item->indent = depth;
        items.append(item);
        last = item;
        return item;
    };
    // One token makes at most one item, so checking between tokens keeps the list from exceeding
    // the limit; a limit of 0 makes none.
    while (!reader.atEnd() && (limit == -1 || items.size() < limit)) {
        // Taken before readNext(), while the reader still stands at the end of the previous token;
        // afterwards it would give the end of this one.
        qint64 const offset = reader.characterOffset();
        QXmlStreamReader::TokenType const token = reader.readNext();
        bool const characters = token == QXmlStreamReader::Characters;
        switch (token) {
        case QXmlStreamReader::NoToken:
            break;
        case QXmlStreamReader::Invalid:
            return false;
        case QXmlStreamReader::StartDocument:
            make(XmlItem::DECLARATION, nullptr, offset);
            documentVersion = reader.documentVersion().toString();
            documentEncoding = reader.documentEncoding().toString();
            standalone = reader.isStandaloneDocument();
            break;
        case QXmlStreamReader::EndDocument:
            return true;
        case QXmlStreamReader::StartElement: {
            // depth counts the open elements, so 1000 nested elements are accepted and the next
            // one inside them fails before its item is made.
            if (depth >= kMaxDepth)
                return false;
            XmlItem* item = make(XmlItem::REGULAR, element, offset);
            item->namespaceUri = reader.namespaceUri().toString();
            item->name = reader.name().toString();
            item->attributes = reader.attributes();
            // Overwritten at each start tag, so the container ends up with the declarations of the
            // last element read.
            namespaceDeclarations = reader.namespaceDeclarations();
            ++depth;
            element = item;
            break;
        }
        case QXmlStreamReader::EndElement: {
            XmlItem* closed = element ? element : last;
            if (element) {
                element = element->parent;
                --depth;
            }
            if (closed) {
                closed->setLocationBack(int(reader.lineNumber()), int(reader.columnNumber()), int(offset));
                // Text after an end tag goes to the element just closed: in <a>x<b/>y</a>, a takes
                // "x" and b takes "y".
                last = closed;
            }
            break;
        }
        case QXmlStreamReader::Characters: {
            if (reader.isWhitespace())
                break;
            // Only plain text directly after plain text is appended; any other token in between
            // makes the next text replace the value. Text before the first item has nowhere to go
            // and is dropped.
            bool const join = textContinues && !reader.isCDATA();
            if (reader.isCDATA())
                make(XmlItem::CDATA, nullptr, offset);
            if (last) {
                if (join)
                    last->value += reader.text();
                else
                    last->value = reader.text().toString();
            }
            textContinues = !reader.isCDATA();
            break;
        }
        case QXmlStreamReader::Comment:
            make(XmlItem::COMMENT, nullptr, offset)->value = reader.text().toString();
            break;
        case QXmlStreamReader::DTD:
            make(XmlItem::DTD, nullptr, offset)->value = reader.text().toString();
            notationDeclarations = reader.notationDeclarations();
            entityDeclarations = reader.entityDeclarations();
            dtdName = reader.dtdName().toString();
            dtdPublicId = reader.dtdPublicId().toString();
            dtdSystemId = reader.dtdSystemId().toString();
            break;
        case QXmlStreamReader::EntityReference:
            make(XmlItem::DTD, nullptr, offset);
            entityName = reader.name().toString();
            entityText = reader.text().toString();
            break;
        case QXmlStreamReader::ProcessingInstruction:
            make(XmlItem::DTD, nullptr, offset);
            processingInstructionTarget = reader.processingInstructionTarget().toString();
            processingInstructionData = reader.processingInstructionData().toString();
            break;
        }
        if (!characters)
            textContinues = false;
    }
    computeItemLengths();
    return true;
}

void XmlContainer::computeItemLengths()
{
    std::vector<SpanLengths::Entry> entries;
    entries.reserve(std::size_t(items.size()) * 2);
    quint32 order = 0;
    for (XmlItem* item : std::as_const(items)) {
        // The entries hold the addresses of the location fields as integers, so no item may be
        // deleted before the lengths are assigned. In <a>x</a>, an opening position of 0 and a
        // closing position of 4 give a length of 4 each. At an equal position the closing entry
        // wins through its higher order, and the replaced location keeps the length it had.
        entries.push_back({item->location.position, order++, reinterpret_cast<std::uintptr_t>(&item->location)});
        if (item->locationBack.position != -1)
            entries.push_back(
                {item->locationBack.position, order, reinterpret_cast<std::uintptr_t>(&item->locationBack)});
        ++order;
    }
    SpanLengths::assignAll(QStringView(text), entries, [](std::uintptr_t ref, qint32 length) {
        reinterpret_cast<DocumentLocation*>(ref)->length = length;
    });
}

void XmlContainer::print() const
{
    // The width comes from the highest index: 12 items end at 11, so the numbers are left-aligned
    // in two digits plus one blank.
    int const width = int(QString::number(qMax<qsizetype>(items.size() - 1, 0)).size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        QString const line = QStringLiteral("%1| ").arg(i, -(width + 1)) + items[i]->printLine();
        std::fputs(line.toUtf8().constData(), stdout);
        std::fputc('\n', stdout);
    }
}
