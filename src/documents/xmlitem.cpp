/*
 * Keeps a tree of XML nodes consistent while it is edited, and derives paths, attribute text and
 * XML output from it. A parent owns the items in its children list, and each child points back to
 * its parent; the add, insert and constructor paths all end in setParent(), which sets that
 * pointer and the indent. Paths are computed anew from the parent chain on each call, while output
 * relies on the stored indent for its layout. Indexes and same-name counts scan the siblings, so
 * their cost grows with the number of children.
 */
#include "xmlitem.h"

#include <cstdio>

#include "fileformats.h"
#include "utf8writer.h"

XmlItem::XmlItem(XmlItem* parent)
{
    // With a parent given, the new item appends itself to that parent's children, so the caller
    // must not add it again. Without one it becomes a root with indent 0.
    setParent(parent, true);
}

XmlItem::XmlItem(Type type, XmlItem* parent)
    : type(type)
{
    setParent(parent, true);
}

XmlItem::XmlItem(QString const& name, XmlItem* parent)
    : name(name)
{
    setParent(parent, true);
}

XmlItem::XmlItem(QString const& name, QString const& value, XmlItem* parent)
    : name(name)
    , value(value)
{
    setParent(parent, true);
}

XmlItem::XmlItem(QString const& name, QXmlStreamAttributes const& attributes, XmlItem* parent)
    : name(name)
    , attributes(attributes)
{
    setParent(parent, true);
}

XmlItem::XmlItem(QString const& name, QXmlStreamAttributes const& attributes, QString const& value, XmlItem* parent)
    : name(name)
    , value(value)
    , attributes(attributes)
{
    setParent(parent, true);
}

XmlItem::~XmlItem()
{
    // The item does not take itself out of its parent's list. Detach a child first, through
    // removeChild() or setParent(nullptr, true), or the parent would delete it again.
    destroyChildren(children);
}

// Without recursion, so that a deep tree cannot exhaust the stack.
void XmlItem::destroyChildren(QList<XmlItem*>& children)
{
    std::vector<XmlItem*> stack(children.begin(), children.end());
    children.clear();
    while (!stack.empty()) {
        XmlItem* item = stack.back();
        stack.pop_back();
        stack.insert(stack.end(), item->children.begin(), item->children.end());
        // The grandchildren are already on the stack; emptying the list leaves the destructor that
        // runs next nothing to descend into.
        item->children.clear();
        delete item;
    }
}

int XmlItem::childCount(QString const& childName) const
{
    int count = 0;
    for (XmlItem const* child : children) {
        if (child->name == childName)
            ++count;
    }
    return count;
}

int XmlItem::index() const
{
    return parent ? int(parent->children.indexOf(this)) : 0;
}

int XmlItem::index(QString const& sameName) const
{
    if (!parent)
        return 0;
    // Counts matches up to and including this item, starting from -1 to give a zero-based result:
    // for siblings a, b, a the last one gets 1 for "a". It stays -1 if no sibling up to here has
    // the name.
    int count = -1;
    for (XmlItem const* sibling : std::as_const(parent->children)) {
        if (sibling->name == sameName)
            ++count;
        if (sibling == this)
            break;
    }
    return count;
}

void XmlItem::setLocation(int line, int column, int position)
{
    location.line = line;
    location.column = column;
    location.position = position;
}

void XmlItem::setLocationBack(int line, int column, int position)
{
    locationBack.line = line;
    locationBack.column = column;
    locationBack.position = position;
}

void XmlItem::addChild(XmlItem* child)
{
    // Does not remove the child from an earlier parent, so it must be detached already;
    // setParent(newParent, true) does both steps.
    children.append(child);
    child->setParent(this, false);
}

void XmlItem::addChildren(QList<XmlItem*> const& newChildren)
{
    children.append(newChildren);
    for (XmlItem* child : newChildren)
        child->setParent(this, false);
}

void XmlItem::addChildren(int count)
{
    // The constructor appends each item to this one, which then owns it.
    for (int i = 0; i < count; ++i)
        new XmlItem(this);
}

void XmlItem::insertChild(int pos, XmlItem* child)
{
    // A position equal to the size appends. For one outside the range nothing happens, and the
    // caller still owns the child.
    if (pos < 0 || pos > children.size())
        return;
    children.insert(pos, child);
    child->setParent(this, false);
}

void XmlItem::insertChildren(int pos, QList<XmlItem*> const& newChildren)
{
    if (pos < 0 || pos > children.size() || newChildren.isEmpty())
        return;
    for (qsizetype i = 0; i < newChildren.size(); ++i)
        children.insert(pos + i, newChildren[i]);
    for (XmlItem* child : newChildren)
        child->setParent(this, false);
}

void XmlItem::insertChildren(int pos, int count)
{
    if (pos < 0 || pos > children.size() || count < 1)
        return;
    for (int i = 0; i < count; ++i) {
        // Made without a parent, since the constructor would otherwise append it at the end as
        // well.
        auto* item = new XmlItem(nullptr);
        children.insert(pos, item);
        item->setParent(this, false);
    }
}

void XmlItem::removeChild(int i, bool deleteChild)
{
    if (i < 0 || i >= children.size())
        return;
    // A child that is not deleted passes to the caller and still holds its old parent pointer and
    // indent until setParent() is called.
    XmlItem* child = children.takeAt(i);
    if (deleteChild)
        delete child;
}

void XmlItem::setParent(XmlItem* newParent, bool updateChildren)
{
    // With updateChildren the item leaves its old parent's list, and addChild() calls back with
    // false to set the fields, which ends the mutual calls. With false only the fields change, and
    // the caller looks after the lists.
    if (updateChildren) {
        if (parent) {
            if (qsizetype const i = parent->children.indexOf(this); i >= 0)
                parent->children.removeAt(i);
        }
        if (newParent) {
            newParent->addChild(this);
            return;
        }
    }
    parent = newParent;
    // Only this item's indent follows; its descendants keep theirs, so trees whose indent matters
    // are best built from the root down.
    indent = newParent ? newParent->indent + 1 : 0;
}

QString XmlItem::header(int maxDepth, bool withIndex) const
{
    if (!parent)
        return name;
    // Ancestors always show their index when a sibling shares their name; withIndex decides only
    // for the item itself. Under root a with two b children, a c inside the second gives
    // "a/b/1/c", and that b gives "a/b" without its index. Levels deeper than maxDepth add
    // nothing, and -1 means no limit.
    QString path = parent->header(maxDepth, true);
    if (maxDepth != -1 && indent > maxDepth)
        return path;
    path += QStringLiteral("/%1").arg(name);
    if (withIndex && parent->childCount(name) >= 2)
        path += QStringLiteral("/%1").arg(index(name));
    return path;
}

std::vector<XmlItem::HeaderValue> XmlItem::headerValues() const
{
    std::vector<HeaderValue> result;
    result.reserve(std::size_t(attributes.size()) + (value.isEmpty() ? 0 : 1));
    QString const path = header(-1, true);
    for (qsizetype i = 0; i < attributes.size(); ++i) {
        QXmlStreamAttribute const& attribute = attributes[i];
        if (attribute.name().isEmpty() || attribute.value().isEmpty())
            continue;
        // An attribute id of a/b gets the path "a/b/id_", the underscore setting it apart from a
        // child element named id. The number is its place among all attributes, skipped ones
        // included.
        result.push_back(
            {QStringLiteral("%1/%2_").arg(path, attribute.name()), attribute.value().toString(), qint32(i)});
    }
    if (!value.isEmpty())
        result.push_back({path, value, 0});
    return result;
}

QString XmlItem::getAttributesString() const
{
    QString result;
    for (QXmlStreamAttribute const& attribute : attributes) {
        if (!result.isEmpty())
            result += u' ';
        result += attribute.name();
        result += QLatin1String("=\"");
        result += attribute.value();
        result += u'"';
    }
    return result;
}

namespace {

constexpr char kDeclaration[] = R"(<?xml version="1.0" encoding="UTF-8"?>)";
// sizeof counts the terminating zero, which must not reach the output.
static_assert(sizeof(kDeclaration) - 1 == 38);

} // namespace

void XmlItem::addXmlString(QByteArray& bytes, bool pretty, LineEndingType lineEnding) const
{
    // One writer serves the whole recursion, because the array holds spare room until the writer
    // is destroyed and cuts it to size.
    Utf8Writer out(bytes);
    writeXml(out, pretty, lineEnding);
}

void XmlItem::writeXml(Utf8Writer& out, bool pretty, LineEndingType lineEnding) const
{
    if (pretty)
        out.appendRepeated(' ', qsizetype(indent) * 4);
    switch (type) {
    case REGULAR:
    case EMPTY: {
        out.append('<');
        out.appendText(name);
        if (!attributes.isEmpty()) {
            out.append(' ');
            out.appendText(getAttributesString());
        }
        if (type == EMPTY) {
            out.append("/>", 2);
        } else {
            out.append('>');
            // The value is written only when there are no children. In pretty form a leaf stays on
            // one line, so that no blanks enter its text, while a parent puts its closing tag on a
            // line of its own at its own indent.
            if (children.isEmpty()) {
                out.appendText(value);
            } else {
                if (pretty)
                    out.appendLineEnding(lineEnding);
                for (XmlItem const* child : children)
                    child->writeXml(out, pretty, lineEnding);
                if (pretty)
                    out.appendRepeated(' ', qsizetype(indent) * 4);
            }
            out.append("</", 2);
            out.appendText(name);
            out.append('>');
        }
        if (pretty)
            out.appendLineEnding(lineEnding);
        break;
    }
    case DECLARATION:
        out.append(kDeclaration, sizeof(kDeclaration) - 1);
        if (pretty)
            out.appendLineEnding(lineEnding);
        break;
    case COMMENT:
    case CDATA:
    case DTD:
    case UNDEFINED:
        break;
    }
}

QString XmlItem::printLine() const
{
    static char const* const kTypeNames[] = {"REGULAR", "EMPTY", "DECLARATION", "COMMENT", "CDATA", "DTD", "UNDEFINED"};
    QString line = QStringLiteral("Indent: %1 | ").arg(indent);
    line += parent ? QStringLiteral("Index: %1 | ").arg(index()) : QStringLiteral("Index:-1 | ");
    // The range check keeps an unexpected type from indexing past the names, whose order must
    // follow the enum values.
    char const* typeName = type >= REGULAR && type <= UNDEFINED ? kTypeNames[type] : "UNDEFINED";
    line += QStringLiteral("Type: %1 | ").arg(QLatin1String(typeName));
    // One arg() call with all three texts, so that a "%1" inside a name or value is not taken for
    // a placeholder.
    line += QStringLiteral("name: %1 | value: %2 | attributes: %3 | ").arg(name, value, getAttributesString());
    headerValues();
    return line + QStringLiteral("Header: ") + header(-1, true);
}

void XmlItem::print() const
{
    std::fputs(printLine().toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}
