/*
 * Implements the nodes of a JSON tree: values, keys, parent and child links, cached paths, and
 * output as JSON text. A parsed item can keep its key and value as positions in the document's
 * text, turned into strings on request. Assigned keys and values go into a side record made on
 * first use, and flags tell which form holds. Adding a child ends in setParent(), which sets the
 * link and clears the cached path. The flags also decide whether m_slot is a key length, a cached
 * path index or an index hint, so they must be checked before it is used.
 */
#include "jsonitem.h"

#include <cstdio>
#include <vector>

#include <QtCore/QVarLengthArray>

#include "fileformats.h"
#include "jsonitempool.h"
#include "utf8writer.h"

static_assert(sizeof(JsonItem) == 40, "a parsed document holds millions of items: keep them packed");

// What few items need: comments, an assigned key or value, a location set by
// hand, and the path kept while the part it ends in cannot be held in m_slot.
struct JsonItem::Rare {
    QStringList comments;
    QString key;
    QVariant value;
    QString frozenPath;
    // Line and column count only while explicitLineColumn is set; otherwise location() works them
    // out from the position.
    qint32 line = -1;
    qint32 column = -1;
    // The opening quote of a parsed member whose location moved to the
    // first of the comments it took.
    qint32 keyQuote = -1;
    // Tells a key that was assigned as empty from one that was never assigned; hasValue does the
    // same for the value.
    bool hasKey = false;
    bool hasValue = false;
    // Honoured by header() only together with kCacheValid, so both must be set for frozenPath to
    // be used.
    bool pathFrozen = false;
    bool explicitLineColumn = false;
};

namespace {

// The value span can hold texts up to this length; longer ones are copied.
constexpr qint64 kMaxSpanLength = (1 << 24) - 1;

} // namespace

// kPooled makes delete leave the memory alone and lets the item reach its pool and source text
// through its own address.
JsonItem::JsonItem(PoolTag)
    : m_flags(kPooled)
{
}

JsonItem::JsonItem(JsonItem* parent)
{
    // With a parent given, this also appends the new item to the parent's children, so the caller
    // must not add it again.
    setParent(parent, true);
}

JsonItem::JsonItem(Type type, JsonItem* parent)
    : type(type)
{
    setParent(parent, true);
}

JsonItem::JsonItem(Type type, QVariant const& value, JsonItem* parent)
    : type(type)
{
    // The given type stands, since computeType is false: a STRING made with the value "12" stays a
    // STRING.
    if (value.isValid())
        setValue(value, false);
    setParent(parent, true);
}

JsonItem::JsonItem(Type type, QString const& key, QVariant const& value, JsonItem* parent)
    : type(type)
{
    if (!key.isEmpty())
        setKey(key);
    if (value.isValid())
        setValue(value, false);
    setParent(parent, true);
}

// The parent's list is not touched here, so a child must come off that list before it is deleted,
// as removeChild() does.
JsonItem::~JsonItem()
{
    destroyChildren(children);
    destroyExtra();
}

// A pooled Extra only has its destructor run, because its bytes belong to the pool. That call is
// still needed: the Rare record it owns is on the heap.
void JsonItem::destroyExtra()
{
    Extra* const e = extraIfAny();
    if (!e)
        return;
    children.setAttachment(nullptr);
    if (m_flags & kExtraPooled)
        e->~Extra();
    else
        delete e;
    m_flags &= ~kExtraPooled;
}

void* JsonItem::operator new(std::size_t size)
{
    return ::operator new(size);
}

// Serves a new expression whose constructor throws; an ordinary delete of an item picks the
// destroying overload below.
void JsonItem::operator delete(void* memory) noexcept
{
    ::operator delete(memory);
}

void JsonItem::operator delete(JsonItem* item, std::destroying_delete_t)
{
    // The flag is read first because the item's members may not be read once its destructor has
    // run.
    bool const pooled = item->m_flags & kPooled;
    item->~JsonItem();
    if (!pooled)
        ::operator delete(item);
}

// Without recursion, so that a deep tree cannot exhaust the stack: each item
// is emptied of its children before it is deleted.
void JsonItem::destroyChildren(JsonChildren& children)
{
    if (children.isEmpty())
        return;
    // The pointers are copied before the list is cleared, as the stack is then the only thing that
    // still knows the children.
    std::vector<JsonItem*> stack(children.begin(), children.end());
    children.clear();
    while (!stack.empty()) {
        JsonItem* item = stack.back();
        stack.pop_back();
        // The grandchildren move to the stack before the delete, so the destructor finds no
        // children and returns at once from its own destroyChildren() call. A chain of 5000 nested
        // items thus never has more than one pointer waiting here.
        stack.insert(stack.end(), item->children.begin(), item->children.end());
        item->children.clear();
        delete item;
    }
}

// Makes the side record on first use, in the pool for a pooled item and on the heap otherwise.
// kExtraPooled records which, so that destroyExtra() releases it the right way.
JsonItem::Extra& JsonItem::extra()
{
    Extra* e = extraIfAny();
    if (!e) {
        if (m_flags & kPooled) {
            e = new (JsonItemPool::poolOf(this)->allocateBytes(sizeof(Extra))) Extra;
            m_flags |= kExtraPooled;
        } else {
            e = new Extra;
        }
        children.setAttachment(e);
    }
    return *e;
}

// Allocates when there is no record yet, so code that only reads uses rareIfAny() and handles
// null.
JsonItem::Rare& JsonItem::rare()
{
    Extra& e = extra();
    if (!e.rare)
        e.rare = std::make_unique<Rare>();
    return *e.rare;
}

// Returns a view into the source text without copying it, so the view must not outlive that text.
// The source is found through the pool, hence only for pooled items.
QStringView JsonItem::spanText(qint32 position, qint32 length) const
{
    return QStringView(JsonItemPool::sourceOf(this)->text).mid(position, length);
}

void JsonItem::takeParsedComments(QStringList const& comments, qint32 quotePosition)
{
    Rare& r = rare();
    r.comments = comments;
    r.keyQuote = quotePosition;
}

qint32 JsonItem::keyPosition() const
{
    Rare const* r = rareIfAny();
    return (r && r->keyQuote >= 0 ? r->keyQuote : m_position) + 1;
}

// A parsed number comes back as its text, so 1.50 gives the string "1.50". An item with no stored
// value gives an invalid QVariant.
QVariant JsonItem::value() const
{
    if (Rare const* r = rareIfAny(); r && r->hasValue)
        return r->value;
    if (m_flags & kValueSpan)
        return QVariant(spanText(m_valuePosition, qint32(m_valueLength)).toString());
    if (m_flags & kValueBool)
        return QVariant(bool(m_flags & kBoolTrue));
    return {};
}

// Checks the forms in another order than value(), with the same result: setValue() clears the span
// and bool flags, so an assigned value never competes with a parsed one.
QString JsonItem::valueText() const
{
    if (m_flags & kValueSpan)
        return spanText(m_valuePosition, qint32(m_valueLength)).toString();
    if (m_flags & kValueBool)
        return (m_flags & kBoolTrue) ? QStringLiteral("true") : QStringLiteral("false");
    if (Rare const* r = rareIfAny(); r && r->hasValue)
        return r->value.toString();
    return {};
}

void JsonItem::clearValue()
{
    // The three flags go together, since kBoolTrue means something only beside kValueBool.
    m_flags &= ~(kValueSpan | kValueBool | kBoolTrue);
    if (Rare* r = rareIfAny()) {
        r->value.clear();
        r->hasValue = false;
    }
}

void JsonItem::setValue(QVariant const& value, bool computeType)
{
    clearValue();
    Rare& r = rare();
    r.value = value;
    r.hasValue = true;
    // Must come after the value is stored, because the type is worked out from valueText().
    if (computeType)
        type = computeTypeFromValue();
}

QString JsonItem::key() const
{
    if (m_flags & kKeySpan)
        return spanText(keyPosition(), m_slot).toString();
    if (Rare const* r = rareIfAny(); r && r->hasKey)
        return r->key;
    return {};
}

void JsonItem::setKey(QString const& key)
{
    // A cached path that ends in the key must not follow the new key until it
    // is invalidated: keep the whole path.
    if ((m_flags & kCacheValid) && (m_flags & kCacheIsKey)) {
        Rare& r = rare();
        if (!r.pathFrozen) {
            // The path is built before pathFrozen is set and before the key changes. With the flag
            // already up, header() would return the still empty frozenPath.
            r.frozenPath = header();
            r.pathFrozen = true;
        }
    }
    if (m_flags & kKeySpan) {
        m_flags &= ~kKeySpan;
        // The slot held the key's length, which means nothing as an index; from here on it is only
        // a hint that index() verifies.
        m_slot = 0;
    }
    Rare& r = rare();
    r.key = key;
    r.hasKey = true;
}

DocumentLocation JsonItem::location() const
{
    DocumentLocation result;
    result.position = m_position;
    result.length = m_length;
    // A line and column set by hand win over the computed ones, as the position set with them need
    // not match the source text.
    if (Rare const* r = rareIfAny(); r && r->explicitLineColumn) {
        result.line = r->line;
        result.column = r->column;
    } else if ((m_flags & kPooled) && m_position >= 0) {
        JsonSource const* source = JsonItemPool::sourceOf(this);
        result.line = source->lineOf(m_position);
        result.column = m_position - source->lineStarts[std::size_t(result.line)];
    }
    return result;
}

DocumentLocation JsonItem::locationBack() const
{
    Extra const* e = extraIfAny();
    return e ? e->back : DocumentLocation();
}

void JsonItem::setLocation(int line, int column, int position)
{
    if (m_flags & kKeySpan) {
        // The key span is found from the location; keep it where it was.
        Rare& r = rare();
        // Only the first move saves the quote; after that m_position no longer points at it.
        if (r.keyQuote < 0)
            r.keyQuote = m_position;
    }
    m_position = position;
    Rare& r = rare();
    r.line = line;
    r.column = column;
    r.explicitLineColumn = true;
}

void JsonItem::setLocationBack(int line, int column, int position)
{
    DocumentLocation& back = extra().back;
    back.line = line;
    back.column = column;
    back.position = position;
}

QStringList JsonItem::comments() const
{
    Rare const* r = rareIfAny();
    return r ? r->comments : QStringList();
}

void JsonItem::addComment(QString const& comment)
{
    rare().comments.append(comment);
}

// The parent's type decides, not whether the item has a key: a keyed item placed in an array is
// written without its key.
bool JsonItem::isKeyValuePair() const
{
    return parent && parent->type == OBJECT;
}

int JsonItem::index() const
{
    if (!parent)
        return -1;
    // The hint is where the item stood when last asked (or when parsed): in
    // a large array a search per item would make all paths quadratic.
    bool const slotIsHint = !(m_flags & kKeySpan);
    // The hint is checked against the list before it is trusted, so a stale one costs a search but
    // never gives a wrong index.
    if (slotIsHint && m_slot >= 0 && m_slot < parent->children.size() && parent->children.at(m_slot) == this)
        return m_slot;
    int const i = parent->children.indexOf(this);
    // While the slot holds the index of a valid cached path, it must not be overwritten, since
    // header() reads it. If an item cached as 2 moves to 1, this returns 1 and the path keeps 2
    // until it is invalidated.
    bool const slotHoldsCachedIndex = (m_flags & kCacheValid) && !(m_flags & kCacheIsKey);
    if (slotIsHint && !slotHoldsCachedIndex)
        m_slot = i;
    return i;
}

// Judges by the text alone, so the string "12" becomes NUMBER and "true" becomes BOOL. The number
// test comes first and STRING is what remains.
JsonItem::Type JsonItem::computeTypeFromValue() const
{
    QString const text = valueText();
    bool number = false;
    text.toDouble(&number);
    if (number)
        return NUMBER;
    if (text == QLatin1String("true") || text == QLatin1String("false"))
        return BOOL;
    if (text == QLatin1String("null"))
        return NULL_TYPE;
    return STRING;
}

// Does not take the child off an earlier parent's list. For a child that has a parent, use
// setParent() with updateChildren true, or two lists would own it.
void JsonItem::addChild(JsonItem* child)
{
    children.append(child);
    child->setParent(this, false);
}

void JsonItem::addChildren(QList<JsonItem*> const& newChildren)
{
    for (JsonItem* child : newChildren)
        children.append(child);
    for (JsonItem* child : newChildren)
        child->setParent(this, false);
}

void JsonItem::addChildren(int count)
{
    // The constructor appends each new item to this one, which then owns it.
    for (int i = 0; i < count; ++i)
        new JsonItem(this);
}

void JsonItem::insertChild(int pos, JsonItem* child)
{
    // A position equal to the size appends. Outside the range nothing happens, and the child stays
    // with the caller.
    if (pos < 0 || pos > children.size())
        return;
    children.insert(pos, child);
    child->setParent(this, false);
}

void JsonItem::insertChildren(int pos, QList<JsonItem*> const& newChildren)
{
    if (pos < 0 || pos > children.size() || newChildren.isEmpty())
        return;
    for (qsizetype i = 0; i < newChildren.size(); ++i)
        children.insert(pos + int(i), newChildren[i]);
    for (JsonItem* child : newChildren)
        child->setParent(this, false);
}

void JsonItem::insertChildren(int pos, int count)
{
    if (pos < 0 || pos > children.size() || count < 1)
        return;
    for (int i = 0; i < count; ++i) {
        // Made without a parent, because the constructor would otherwise append the item at the
        // end instead of placing it at pos.
        auto* item = new JsonItem(nullptr);
        children.insert(pos, item);
        item->setParent(this, false);
    }
}

// Without deleteChild the caller takes over the child, which still points to this parent. A later
// setParent() with updateChildren true looks it up here, finds -1 and removes nothing, so this
// parent must still exist then.
void JsonItem::removeChild(int i, bool deleteChild)
{
    if (i < 0 || i >= children.size())
        return;
    JsonItem* child = children.at(i);
    children.removeAt(i);
    if (deleteChild)
        delete child;
}

// With updateChildren true the item leaves its old parent's list and joins the new one through
// addChild(), which calls back with false. With false the caller has already updated the lists,
// and only the link, indent and cache change.
void JsonItem::setParent(JsonItem* newParent, bool updateChildren)
{
    if (updateChildren) {
        if (parent) {
            if (int const i = parent->children.indexOf(this); i >= 0)
                parent->children.removeAt(i);
        }
        if (newParent) {
            newParent->addChild(this);
            // The callback from addChild() has already set the link, so the rest must not run
            // twice.
            return;
        }
    }
    parent = newParent;
    if (newParent)
        indent = newParent->indent + 1;
    invalidateHeaderCache();
}

// A valid path implies a valid path of the parent (computing a path fills
// the parent's first, and every invalidation reaches all descendants), so an
// item whose cache is already clear has no valid path below it.
void JsonItem::invalidateHeaderCache()
{
    if (!(m_flags & kCacheValid))
        return;
    std::vector<JsonItem*> stack {this};
    while (!stack.empty()) {
        JsonItem* item = stack.back();
        stack.pop_back();
        if (!(item->m_flags & kCacheValid))
            continue;
        // The slot keeps its number: a cached index turns back into a hint for index().
        item->m_flags &= ~(kCacheValid | kCacheIsKey);
        if (Rare* r = item->rareIfAny(); r && r->pathFrozen) {
            // Left set, the old text would come back as soon as header() marked the item valid
            // again.
            r->pathFrozen = false;
            r->frozenPath.clear();
        }
        stack.insert(stack.end(), item->children.begin(), item->children.end());
    }
}

// Leaves this item's own path alone. It suits a change in the order of the children, whose cached
// indexes would otherwise stay as they were.
void JsonItem::invalidateChildrenHeaderCache()
{
    for (JsonItem* child : children)
        child->invalidateHeaderCache();
}

// Joins keys and array indexes with "/", as in items/0/name; a top-level item has an empty path.
// Although const, it writes flags and slots along the way, so even reading paths of one tree from
// two threads needs a lock.
QString JsonItem::header() const
{
    // The chain up to the top-level item or to the nearest frozen path, then
    // the parts from the top down into one text.
    QVarLengthArray<JsonItem const*, 16> chain;
    QString path;
    for (JsonItem const* item = this;; item = item->parent) {
        if (Rare const* r = item->rareIfAny(); r && r->pathFrozen && (item->m_flags & kCacheValid)) {
            path = r->frozenPath;
            break;
        }
        if (!item->parent) {
            // The root is marked valid too, though it has no text to cache: invalidation stops at
            // an item that is not valid, and so would never get from the root to its descendants.
            item->m_flags |= kCacheValid;
            break;
        }
        chain.append(item);
    }
    // The chain was gathered from the bottom up, so for items/0/name it holds name, 0, items and
    // is read from its end.
    for (qsizetype k = chain.size() - 1; k >= 0; --k) {
        JsonItem const* item = chain[k];
        bool const valid = item->m_flags & kCacheValid;
        // A valid item keeps the kind of part it was cached with, even if the parent's type has
        // changed since.
        bool useKey = valid ? bool(item->m_flags & kCacheIsKey) : item->parent->type == OBJECT;
        int index = 0;
        bool freeze = false;
        if (!useKey) {
            if (valid) {
                index = item->m_slot;
            } else {
                // Runs before kCacheValid is set below, so index() may still store what it finds
                // in the slot.
                index = item->index();
                // A key span occupies m_slot: the index cannot be kept there.
                freeze = item->m_flags & kKeySpan;
            }
        }
        if (!path.isEmpty())
            path.append(u'/');
        if (useKey) {
            if (item->m_flags & kKeySpan)
                path.append(item->spanText(item->keyPosition(), item->m_slot));
            else if (Rare const* r = item->rareIfAny(); r && r->hasKey)
                path.append(r->key);
        } else {
            path.append(QString::number(index));
        }
        if (!valid) {
            item->m_flags |= kCacheValid;
            if (useKey) {
                item->m_flags |= kCacheIsKey;
            } else if (freeze) {
                Rare& r = const_cast<JsonItem*>(item)->rare();
                // The text up to and including this part is kept, because a key "ab" leaves the
                // slot at 2, its length, with no room for the index.
                r.frozenPath = path;
                r.pathFrozen = true;
            } else {
                item->m_slot = index;
            }
        }
    }
    return path;
}

void JsonItem::addJsonString(QByteArray& bytes, bool pretty, LineEndingType lineEnding) const
{
    Utf8Writer out(bytes);
    writeJson(out, pretty, lineEnding);
}

// Recurses once per level of depth. An item writes its own indentation and key, while the comma
// and line ending after it come from its parent. Comments held by items are not written.
void JsonItem::writeJson(Utf8Writer& out, bool pretty, LineEndingType lineEnding) const
{
    if (pretty)
        out.appendRepeated(' ', qsizetype(indent) * 4);
    if (isKeyValuePair()) {
        out.append('"');
        if (m_flags & kKeySpan)
            out.appendText(spanText(keyPosition(), m_slot));
        else if (Rare const* r = rareIfAny(); r && r->hasKey)
            out.appendText(r->key);
        // The spaces around the colon are written in compact output too, so a member reads "a" :
        // 1.
        out.append("\" : ", 4);
    }
    switch (type) {
    case OBJECT:
    case ARRAY: {
        out.append(type == OBJECT ? '{' : '[');
        if (pretty)
            out.appendLineEnding(lineEnding);
        int const n = children.size();
        for (int i = 0; i < n; ++i) {
            children.at(i)->writeJson(out, pretty, lineEnding);
            if (i + 1 < n)
                out.append(',');
            // The line ending follows the comma, and the last child gets one without a comma,
            // which puts the closing bracket on its own line even in an empty array.
            if (pretty)
                out.appendLineEnding(lineEnding);
        }
        if (pretty)
            out.appendRepeated(' ', qsizetype(indent) * 4);
        out.append(type == OBJECT ? '}' : ']');
        break;
    }
    case STRING:
    case NUMBER: {
        if (type == STRING)
            out.append('"');
        // A span goes straight from the source text to the output, without the temporary string
        // valueText() would make. No escaping is done here: parsed strings are held raw, with
        // their escapes.
        if (m_flags & kValueSpan)
            out.appendText(spanText(m_valuePosition, qint32(m_valueLength)));
        else
            out.appendText(valueText());
        if (type == STRING)
            out.append('"');
        break;
    }
    case BOOL: {
        // An assigned value is converted by QVariant, for which the text "false" is false.
        bool const truth = (m_flags & kValueBool) ? bool(m_flags & kBoolTrue) : value().toBool();
        if (truth)
            out.append("true", 4);
        else
            out.append("false", 5);
        break;
    }
    case NULL_TYPE:
        out.append("null", 4);
        break;
    case COMMENT:
    case UNDEFINED:
        break;
    }
}

QString JsonItem::printLine() const
{
    QString line = QStringLiteral("Indent: %1 | ").arg(indent);
    line += parent ? QStringLiteral("Index: %1 | ").arg(index()) : QStringLiteral("Index:-1 | ");
    switch (type) {
    case OBJECT:
        line += QStringLiteral("Type: OBJECT(%1) | ").arg(childCount());
        break;
    case ARRAY:
        line += QStringLiteral("Type: ARRAY(%1) | ").arg(childCount());
        break;
    case STRING:
        line += QStringLiteral("Type: STRING | ");
        break;
    case NUMBER:
        line += QStringLiteral("Type: NUMBER | ");
        break;
    case BOOL:
        line += QStringLiteral("Type: BOOL | ");
        break;
    case NULL_TYPE:
        line += QStringLiteral("Type: NULL_TYPE | ");
        break;
    case COMMENT:
        line += QStringLiteral("Type: COMMENT | ");
        break;
    case UNDEFINED:
        line += QStringLiteral("Type: UNDEFINED | ");
        break;
    }
    if (isKeyValuePair())
        line += QStringLiteral("Key: %1 | ").arg(key());
    switch (type) {
    case STRING:
        line += QStringLiteral("String: ") + valueText();
        break;
    case NUMBER:
        // Shown with six significant digits, so 1234567 prints as 1.23457e+06; valueText() has the
        // full text.
        line += QStringLiteral("Number: ") + QString::number(valueText().toDouble(), 'g', 6);
        break;
    case BOOL:
        line += QStringLiteral("Bool: ") + valueText();
        break;
    case NULL_TYPE:
        line += QStringLiteral("Null");
        break;
    case COMMENT: {
        line += QStringLiteral("Comments: ");
        QStringList const texts = comments();
        for (qsizetype i = 0; i < texts.size(); ++i)
            line += QStringLiteral("%1: %2 ").arg(i).arg(texts[i]);
        break;
    }
    default:
        break;
    }
    // Asking for the path fills the path caches of this item and its ancestors, so even printing
    // changes that state.
    return line + QStringLiteral(" | Header: ") + header();
}

void JsonItem::print() const
{
    std::fputs(printLine().toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}
