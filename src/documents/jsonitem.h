#pragma once

#include <cstdint>
#include <memory>
#include <new>

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include "documentlocation.h"
#include "jsonchildren.h"

enum class LineEndingType : std::int32_t;

// One node of a JSON document: a value, an object member (one item holding
// both the key and the value) or an element of an array. An item owns its
// children; destroying it destroys them first.
//
// Items made with new (a tree built by hand) live on the heap. Items that
// JsonContainer::parse makes live in the container's pool and die with the
// container at the latest; their key and value are spans of the parsed text
// until assigned, and their line and column are looked up in the container's
// line table. So a tree that holds parsed items must not outlive their
// container. Deleting a parsed item runs its destructor; the container frees
// the memory.
//
// A parsed document of 100 MB holds millions of items, so an item is kept to
// 40 bytes: what few items use (comments, assigned keys and values, an
// explicit location, the closing location of a container, a frozen path)
// lives in a side block made only when needed.
//
// Not thread-safe: one thread at a time per tree, even for the const
// functions (header() fills the path cache).
class Utf8Writer;

class JsonItem {
public:
    enum Type : std::int32_t {
        OBJECT = 0,
        ARRAY = 1,
        STRING = 2,
        NUMBER = 3,
        BOOL = 4,
        NULL_TYPE = 5,
        COMMENT = 6,
        UNDEFINED = 7,
    };

    explicit JsonItem(JsonItem* parent = nullptr);
    JsonItem(Type type, JsonItem* parent);
    JsonItem(Type type, QVariant const& value, JsonItem* parent);
    JsonItem(Type type, QString const& key, QVariant const& value, JsonItem* parent);
    ~JsonItem();
    JsonItem(JsonItem const&) = delete;
    JsonItem& operator=(JsonItem const&) = delete;

    // Heap items are freed; pooled items are only destroyed, their container
    // frees the memory.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(JsonItem* item, std::destroying_delete_t);
    // Only for a constructor that throws inside a new-expression.
    static void operator delete(void* memory) noexcept;
    static void operator delete(void*, void*) noexcept { }

    // The enclosing item; null for a top-level item.
    JsonItem* parent = nullptr;
    // Members of an object or elements of an array, in document order.
    JsonChildren children;
    Type type : 8 = UNDEFINED;
    // Nesting depth: 0 for a top-level value; -1 until set.
    int indent : 24 = -1;

    // The raw text for STRING and NUMBER (escapes not decoded), a bool for
    // BOOL, an invalid QVariant for the rest; or what setValue stored.
    QVariant value() const;
    // value() as text, without building a QVariant for a parsed text.
    QString valueText() const;
    // The member name when the parent is an object: the raw text between the
    // quotes. Empty otherwise.
    QString key() const;
    // Assigns the key. Like any direct assignment it leaves a cached path as
    // it is: call invalidateHeaderCache() when the path should follow.
    void setKey(QString const& key);

    // Where the item's text begins; where an object's or array's closing
    // bracket stands.
    DocumentLocation location() const;
    DocumentLocation locationBack() const;
    void setLocation(int line, int column, int position);
    void setLocationBack(int line, int column, int position);

    // The comments attached to the item, each with its delimiters.
    QStringList comments() const;
    void addComment(QString const& comment);

    bool headerCacheValid() const { return m_flags & kCacheValid; }

    bool isKeyValuePair() const;
    int index() const;
    int childCount() const { return children.size(); }
    Type computeTypeFromValue() const;
    void setValue(QVariant const& value, bool computeType);

    void addChild(JsonItem* child);
    void addChildren(QList<JsonItem*> const& newChildren);
    void addChildren(int count);
    void insertChild(int pos, JsonItem* child);
    void insertChildren(int pos, QList<JsonItem*> const& newChildren);
    void insertChildren(int pos, int count);
    void removeChild(int i, bool deleteChild);
    void setParent(JsonItem* newParent, bool updateChildren);
    void invalidateHeaderCache();
    void invalidateChildrenHeaderCache();

    // The item's "/"-separated path: keys of object members, indexes of
    // array elements, the empty text for a top-level item. Once computed it
    // stays until the cache is invalidated.
    QString header() const;
    // Appends the item and its subtree as JSON text, without escaping.
    void addJsonString(QByteArray& out, bool pretty, LineEndingType lineEnding) const;
    // One debug line on standard output.
    void print() const;
    QString printLine() const;

private:
    friend class JsonContainer;
    friend class JsonParser;

    struct PoolTag { };
    // A parsed item: no parent yet, type UNDEFINED, indent -1.
    explicit JsonItem(PoolTag);

    struct Rare;
    struct Extra {
        DocumentLocation back;
        std::unique_ptr<Rare> rare;
    };

    enum Flag : quint32 {
        kPooled = 1,
        kValueSpan = 2, // m_valuePosition/m_valueLength hold the value's text
        kValueBool = 4, // a parsed true or false
        kBoolTrue = 8,
        kKeySpan = 16, // the key is the text after the opening quote, m_slot long
        kCacheValid = 32,
        kCacheIsKey = 64, // the cached path ends in the key, else in the index held in m_slot
        kExtraPooled = 128,
    };

    Extra& extra();
    Rare& rare();
    // Held as the children list's attachment: most items are leaves without
    // a list, and the few that need the block pay for the pointer.
    Extra* extraIfAny() const { return static_cast<Extra*>(children.attachment()); }
    Rare* rareIfAny() const
    {
        Extra const* e = extraIfAny();
        return e ? e->rare.get() : nullptr;
    }
    void destroyExtra();
    void writeJson(Utf8Writer& out, bool pretty, LineEndingType lineEnding) const;
    QStringView spanText(qint32 position, qint32 length) const;
    // The comments a parsed item took at its creation, which moved its
    // location to the first of them from the character at quotePosition.
    void takeParsedComments(QStringList const& comments, qint32 quotePosition);
    qint32 keyPosition() const;
    void clearValue();
    // The path part of this item, as the cache holds it or as it is now.
    void appendPathPart(QString& out) const;
    int pathPartLength() const;
    void fillPathCache() const;
    static void destroyChildren(JsonChildren& children);

    // Declared in this order so that the item packs into 40 bytes. The
    // Extra block comes from the pool for a pooled item (kExtraPooled), else
    // from the heap.
    qint32 m_position = -1;
    qint32 m_length = -1;
    qint32 m_valuePosition = 0;
    // With kKeySpan: the key's length. Otherwise the index hint for index(),
    // which is also the index the cached path ends in while kCacheValid is
    // set without kCacheIsKey.
    mutable qint32 m_slot = 0;
    quint32 m_valueLength : 24 = 0;
    mutable quint32 m_flags : 8 = 0;
};
