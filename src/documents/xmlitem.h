#pragma once

#include <cstdint>
#include <vector>

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QXmlStreamAttributes>

#include "documentlocation.h"

enum class LineEndingType : std::int32_t;
class Utf8Writer;

// One node of an XML document: an element, the declaration, a comment, a
// CDATA section or a DTD. An item owns its children; destroying it destroys
// them first. The export builds a tree of these and writes it; the names,
// attribute texts and values are written as held, so the builder escapes
// them. Plain class; one thread at a time per tree.
class XmlItem {
public:
    enum Type : std::int32_t {
        REGULAR = 0,
        EMPTY = 1,
        DECLARATION = 2,
        COMMENT = 3,
        CDATA = 4,
        DTD = 5,
        UNDEFINED = 6,
    };

    // One column of an item: its path, its value, and the position of the
    // attribute it comes from (0 for the element's own value).
    struct HeaderValue {
        QString path;
        QString value;
        qint32 attributeIndex = 0;
    };

    explicit XmlItem(XmlItem* parent = nullptr);
    XmlItem(Type type, XmlItem* parent);
    XmlItem(QString const& name, XmlItem* parent);
    XmlItem(QString const& name, QString const& value, XmlItem* parent);
    XmlItem(QString const& name, QXmlStreamAttributes const& attributes, XmlItem* parent);
    XmlItem(QString const& name, QXmlStreamAttributes const& attributes, QString const& value, XmlItem* parent);
    ~XmlItem();
    XmlItem(XmlItem const&) = delete;
    XmlItem& operator=(XmlItem const&) = delete;

    XmlItem* parent = nullptr;
    QList<XmlItem*> children;
    Type type = UNDEFINED;
    QString name;
    // The text of an element without children, or of a comment, CDATA
    // section or DTD.
    QString value;
    QXmlStreamAttributes attributes;
    QString namespaceUri;
    DocumentLocation location;
    // Where an element's end tag stands.
    DocumentLocation locationBack;
    // Nesting depth: 0 for a top-level item.
    qint32 indent = -1;

    int childCount() const { return int(children.size()); }
    // The number of children with this name (case-sensitive).
    int childCount(QString const& name) const;
    // The position in the parent's children; 0 without a parent, -1 when the
    // parent does not list the item.
    int index() const;
    // The number of earlier siblings (and this item) named name, minus one:
    // for the item's own name its rank among same-named siblings. 0 without
    // a parent.
    int index(QString const& name) const;
    void setLocation(int line, int column, int position);
    void setLocationBack(int line, int column, int position);
    void addChild(XmlItem* child);
    void addChildren(QList<XmlItem*> const& newChildren);
    void addChildren(int count);
    void insertChild(int pos, XmlItem* child);
    void insertChildren(int pos, QList<XmlItem*> const& newChildren);
    void insertChildren(int pos, int count);
    void removeChild(int i, bool deleteChild);
    void setParent(XmlItem* newParent, bool updateChildren);

    // The "/"-separated path of element names; below depth maxDepth (unless
    // -1) the parent's path. With withIndex, a name shared by several
    // siblings is followed by the item's rank among them.
    QString header(int maxDepth, bool withIndex) const;
    std::vector<HeaderValue> headerValues() const;
    // The attributes as written in a tag: name="value" joined by spaces.
    QString getAttributesString() const;
    // Appends the item and its subtree as XML text.
    void addXmlString(QByteArray& out, bool pretty, LineEndingType lineEnding) const;
    void print() const;
    QString printLine() const;

private:
    static void destroyChildren(QList<XmlItem*>& children);
    void writeXml(Utf8Writer& out, bool pretty, LineEndingType lineEnding) const;
};
