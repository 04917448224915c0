#pragma once

#include <cstdint>

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QXmlStreamNamespaceDeclarations>
#include <QtCore/QXmlStreamReader>

class XmlItem;
enum class LineEndingType : std::int32_t;

// An XML document as a tree of XmlItem nodes, written out as text. The export
// sets `items` to a tree it built and writes it; parse() reads `text` into
// items with QXmlStreamReader as it comes (its own entity-expansion limit,
// nothing fetched from outside).
//
// The container owns the trees whose roots it lists: clearItems() and the
// destructor delete every item of `items` that has no parent, so `items` may
// hold only the roots or every item. Not thread-safe.
class XmlContainer {
public:
    // Deeper elements make parse() fail: the tree operations recurse along
    // the depth.
    static constexpr int kMaxDepth = 1000;

    XmlContainer() = default;
    explicit XmlContainer(QString const& text);
    ~XmlContainer();
    XmlContainer(XmlContainer const&) = delete;
    XmlContainer& operator=(XmlContainer const&) = delete;

    QString text;
    QList<XmlItem*> items;
    QString documentVersion;
    QString documentEncoding;
    QXmlStreamNamespaceDeclarations namespaceDeclarations;
    bool standalone = false;
    QXmlStreamNotationDeclarations notationDeclarations;
    QXmlStreamEntityDeclarations entityDeclarations;
    QString dtdName;
    QString dtdPublicId;
    QString dtdSystemId;
    QString entityName;
    QString entityText;
    QString processingInstructionTarget;
    QString processingInstructionData;

    // Appends every item of `items` that has no parent, with its tree.
    void write(QByteArray& out, bool pretty, LineEndingType lineEnding) const;
    // Every item whose indent is 0 or less, with its tree, as text.
    QString write(bool pretty, LineEndingType lineEnding) const;
    void clearItems();
    // Reads `text` into `items` until the end, an end of document or, unless
    // limit is -1, limit items. False at the first malformed token, with the
    // items made so far kept.
    bool parse(int limit);
    // Fills the length of every item's location and end location.
    void computeItemLengths();
    void print() const;
};
