/*
 * Turns JSON text into a tree of JsonItems, tolerating comments, trailing commas and several
 * top-level values, and writes a tree back as text. JsonContainer::parse drops the old tree, sets
 * up a new source and pool, and lets JsonParser walk the text as a state machine: run deals with
 * blanks and comments, handle with the rest. Keys and values stay spans of the source where they
 * fit, so source and pool must outlive the items. At the end, finish links the containers still
 * open and computeItemLengths measures the spans.
 */
#include "jsoncontainer.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "fileformats.h"
#include "jsonitem.h"
#include "jsonitempool.h"
#include "spanlengths.h"

// The reader of JsonContainer::parse: one pass over the text, one position at
// a time, with the state of the lenient grammar described in the container.
// It holds no recursion; the depth of objects and arrays is bounded so that
// the tree operations, which recurse, stay within the stack.
// Items made between two questions to the container's mayGrow.
constexpr qsizetype kItemsBetweenWeighings = 4096;

class JsonParser {
public:
    JsonParser(JsonContainer& container, int limit)
        : m_c(container)
        , m_limit(limit)
        , m_text(reinterpret_cast<char16_t const*>(container.m_source->text.constData()))
        , m_n(container.m_source->text.size())
    {
    }

    bool run();

private:
    enum class Mode { Normal, LineComment, BlockComment };

    bool handle(char16_t c);
    bool handleValueStart(char16_t c);
    bool closeContainer();
    JsonItem* newItem(JsonItem* parent);
    void countLine()
    {
        ++m_line;
        m_lineStart = m_pos + 1;
        m_c.m_source->lineStarts.push_back(qint32(m_pos + 1));
    }
    void commentEnded(qsizetype end, bool line);
    void movePendingTo(JsonItem* item);
    void setValueSpan(JsonItem* item, qsizetype start, qsizetype end);
    bool finish(bool endOfText);
    // Gives a container the children gathered for it, in one block of the
    // pool: a list grown child by child would leave a trail of heap blocks.
    void placeChildren(JsonItem* container);
    void placeOpenChildren();
    bool fail(qsizetype position);

    JsonContainer& m_c;
    int const m_limit;
    char16_t const* const m_text;
    qsizetype const m_n;
    qsizetype m_pos = 0;
    Mode m_mode = Mode::Normal;
    // What is expected next: 0 a value, 1 a key or the object's end, 2 a colon, 3 whatever follows
    // a value. From 4 on a token is being read: 4 a key, 5 a string, 6 to 8 true, false and null,
    // 9 a number. run tests for 4 and above, so the order matters.
    int m_state = 0;
    // The item last started or closed, which takes trailing comments. Right after an opening
    // bracket it equals m_container; that is how an empty array is told from a trailing comma.
    JsonItem* m_current = nullptr;
    JsonItem* m_container = nullptr;
    int m_depth = 0;
    qint32 m_line = 0;
    qsizetype m_lineStart = 0;
    QStringList m_pending;
    qsizetype m_pendingStart = -1;
    qsizetype m_commentStart = 0;
    // The first character of the string, number or literal being read.
    qsizetype m_tokenStart = 0;
    // True where a comment belongs to the item that follows: at the start of the text, and after a
    // newline met while neither a finished value nor an open member precedes it.
    bool m_leading = true;
    // True from a member's key to the next comma, closing bracket or array element. Newlines in
    // between leave m_leading alone, so a comment between a key and its value stays with the
    // member.
    bool m_memberOpen = false;
    qsizetype m_nextWeighing = kItemsBetweenWeighings;
    // The children of each open container so far, by the container's indent.
    std::vector<std::vector<JsonItem*>> m_children = std::vector<std::vector<JsonItem*>>(JsonContainer::kMaxDepth);
};

void JsonParser::placeChildren(JsonItem* container)
{
    // Only one container per indent is open at a time, so its list can serve the next one once
    // cleared. The early return also keeps a count of 0 away from adopt, which cannot take it.
    std::vector<JsonItem*>& children = m_children[std::size_t(container->indent)];
    if (children.empty())
        return;
    int const count = int(children.size());
    if (void* memory = m_c.m_pool->allocateBytes(JsonChildren::blockBytes(count))) {
        container->children.adopt(memory, children.data(), count);
    } else {
        container->children.reserve(count);
        for (JsonItem* child : children)
            container->children.append(child);
    }
    children.clear();
}

void JsonParser::placeOpenChildren()
{
    for (JsonItem* container = m_container; container; container = container->parent)
        placeChildren(container);
}

bool JsonParser::run()
{
    for (;;) {
        // Tested before the next character is read, so the item that reaches the limit has only
        // its first character taken: a string made last has a type but no value.
        if (m_limit != -1 && m_c.items.size() >= m_limit)
            return finish(false);
        if (m_c.items.size() >= m_nextWeighing) {
            m_nextWeighing = m_c.items.size() + kItemsBetweenWeighings;
            // Only a parse without a limit asks this, about every 4096 items. A refusal sets no
            // failure location, so m_stoppedToFit is what tells it from a syntax error.
            if (m_c.mayGrow && m_limit == -1 && !m_c.mayGrow(m_pos, m_c.heldBytes())) {
                m_c.m_stoppedToFit = true;
                return false;
            }
        }
        if (m_pos >= m_n)
            return finish(true);
        char16_t const c = m_text[m_pos];
        if (m_mode == Mode::LineComment) {
            if (c == u'\n') {
                qsizetype end = m_pos;
                if (end - m_commentStart > 2 && m_text[end - 1] == u'\r')
                    --end;
                // Unlike a newline in Normal mode, this one does not set m_leading. With "1, // a"
                // and "// b" on the line below, both comments go to the 1.
                countLine();
                m_mode = Mode::Normal;
                commentEnded(end, true);
            }
            ++m_pos;
            continue;
        }
        if (m_mode == Mode::BlockComment) {
            if (m_n - m_pos < 2)
                return finish(true);
            if (c == u'*' && m_text[m_pos + 1] == u'/') {
                m_pos += 2;
                m_mode = Mode::Normal;
                commentEnded(m_pos, false);
            } else {
                ++m_pos;
            }
            continue;
        }
        // A string, number or literal takes its characters as they stand.
        if (m_state >= 4) {
            // handle takes the whole token in one call, blanks included, so a failure is reported
            // at the token's first character, such as the opening quote of an unclosed string.
            if (!handle(c))
                return fail(m_tokenStart);
            continue;
        }
        if (c == u' ' || c == u'\t' || c == u'\r') {
            // No item is made within a run of blanks, so the limit cannot be
            // reached inside it.
            do
                ++m_pos;
            while (m_pos < m_n && (m_text[m_pos] == u' ' || m_text[m_pos] == u'\t' || m_text[m_pos] == u'\r'));
            continue;
        }
        if (c == u'\n') {
            countLine();
            if (m_state != 3 && !m_memberOpen)
                m_leading = true;
            ++m_pos;
            continue;
        }
        if (c == u'/' && m_pos + 1 < m_n && (m_text[m_pos + 1] == u'/' || m_text[m_pos + 1] == u'*')) {
            m_mode = m_text[m_pos + 1] == u'/' ? Mode::LineComment : Mode::BlockComment;
            m_commentStart = m_pos;
            if (m_leading && m_pending.isEmpty())
                m_pendingStart = m_pos;
            m_pos += 2;
            continue;
        }
        if (!handle(c))
            return fail(m_pos);
    }
}

void JsonParser::commentEnded(qsizetype end, bool line)
{
    QString comment(reinterpret_cast<QChar const*>(m_text + m_commentStart), end - m_commentStart);
    // In "1, // one" the comma has left m_leading false, so the comment joins the 1. After "1,"
    // and a plain newline, a comment on its own line waits in m_pending and joins the next item.
    bool const toCurrent = line ? (m_state == 3 || !m_leading) : !m_leading;
    if (toCurrent && m_current) {
        m_current->addComment(comment);
    } else {
        if (m_pending.isEmpty())
            m_pendingStart = m_commentStart;
        m_pending.append(comment);
    }
}

void JsonParser::movePendingTo(JsonItem* item)
{
    if (m_pending.isEmpty())
        return;
    if (item) {
        for (QString const& comment : std::as_const(m_pending))
            item->addComment(comment);
    }
    m_pending.clear();
    m_pendingStart = -1;
}

JsonItem* JsonParser::newItem(JsonItem* parent)
{
    auto* item = new (m_c.m_pool->allocate()) JsonItem(JsonItem::PoolTag {});
    if (parent) {
        item->parent = parent;
        // Children gather here; parent->children stays empty until placeChildren runs.
        std::vector<JsonItem*>& siblings = m_children[std::size_t(parent->indent)];
        // The index hint: the item is appended last.
        item->m_slot = qint32(siblings.size());
        siblings.push_back(item);
    }
    m_c.items.append(item);
    if (m_pending.isEmpty()) {
        item->m_position = qint32(m_pos);
    } else {
        // The item's span starts at its first leading comment. For "// a", a newline and 7,
        // m_position is 0 while takeParsedComments gets 5, the place of the 7.
        item->m_position = qint32(m_pendingStart);
        item->takeParsedComments(m_pending, qint32(m_pos));
        m_pending.clear();
        m_pendingStart = -1;
    }
    item->indent = m_depth;
    return item;
}

void JsonParser::setValueSpan(JsonItem* item, qsizetype start, qsizetype end)
{
    qsizetype const length = end - start;
    // A span holds at most 16,777,215 characters; a longer value is copied into the item. For
    // "abc" with its quote at 0, the string state passes 1 and 4, so the length is 3 and the
    // quotes stay out.
    if (length > (1 << 24) - 1) {
        item->setValue(QString(reinterpret_cast<QChar const*>(m_text + start), length), false);
        return;
    }
    item->m_flags |= JsonItem::kValueSpan;
    item->m_valuePosition = qint32(start);
    item->m_valueLength = quint32(length);
}

bool JsonParser::closeContainer()
{
    JsonItem* closed = m_container;
    m_current = closed;
    closed->extra().back = DocumentLocation {m_line, qint32(m_pos - m_lineStart), qint32(m_pos), 1};
    placeChildren(closed);
    --m_depth;
    m_container = closed->parent;
    m_state = 3;
    m_leading = false;
    m_memberOpen = false;
    ++m_pos;
    return true;
}

bool JsonParser::handleValueStart(char16_t c)
{
    if (c == u']' || c == u'}') {
        // Right after "[" either bracket closes the empty array; after a
        // trailing comma "]" closes the array as it would after a value.
        if (m_container && m_container->type == JsonItem::ARRAY && (m_current == m_container || c == u']'))
            return closeContainer();
        return false;
    }
    JsonItem* item;
    if (m_container && m_container->type == JsonItem::OBJECT) {
        // State 1 already made the member's item when it met the key, so the value only completes
        // it.
        item = m_current;
    } else {
        item = newItem(m_container);
        m_leading = false;
        m_memberOpen = false;
    }
    m_current = item;
    switch (c) {
    case u'{':
    case u'[':
        // Keeps the indent of every open container below kMaxDepth, the number of lists in
        // m_children.
        if (m_depth >= JsonContainer::kMaxDepth) {
            m_c.m_tooDeep = true;
            return false;
        }
        item->type = c == u'{' ? JsonItem::OBJECT : JsonItem::ARRAY;
        ++m_depth;
        m_container = item;
        m_state = c == u'{' ? 1 : 0;
        break;
    case u'"':
        item->type = JsonItem::STRING;
        m_state = 5;
        break;
    case u't':
    case u'f':
        item->type = JsonItem::BOOL;
        item->m_flags |= JsonItem::kValueBool | (c == u't' ? quint32(JsonItem::kBoolTrue) : 0u);
        m_state = c == u't' ? 6 : 7;
        break;
    case u'n':
        item->type = JsonItem::NULL_TYPE;
        m_state = 8;
        break;
    default:
        if (c == u'-' || c == u'+' || c == u'.' || (c >= u'0' && c <= u'9') || (c >= 0x80 && QChar(c).isDigit())) {
            item->type = JsonItem::NUMBER;
            m_state = 9;
            break;
        }
        return false;
    }
    m_tokenStart = m_pos;
    ++m_pos;
    return true;
}

bool JsonParser::handle(char16_t c)
{
    switch (m_state) {
    case 0:
        return handleValueStart(c);
    case 1:
        if (c == u'}') {
            // No later item in this object can take the waiting comments. They go to the object
            // itself if it is empty, or to its last member after a trailing comma. This must
            // precede closeContainer, which changes m_current.
            movePendingTo(m_current);
            return closeContainer();
        }
        if (c == u'"') {
            m_current = newItem(m_container);
            m_leading = false;
            m_memberOpen = true;
            m_state = 4;
            m_tokenStart = m_pos;
            ++m_pos;
            return true;
        }
        return false;
    case 2:
        if (c != u':')
            return false;
        m_state = 0;
        ++m_pos;
        return true;
    case 3: {
        if (!m_container) {
            // Another top-level value.
            m_state = 0;
            return handleValueStart(c);
        }
        bool const object = m_container->type == JsonItem::OBJECT;
        if (c == u',') {
            m_state = object ? 1 : 0;
            m_leading = false;
            m_memberOpen = false;
            ++m_pos;
            return true;
        }
        if (c == (object ? u'}' : u']'))
            return closeContainer();
        return false;
    }
    case 4:
    case 5: {
        // The string ends at the first quote that no backslash escapes; a
        // backslash escapes whatever follows it.
        qsizetype i = m_pos;
        while (i < m_n) {
            char16_t const d = m_text[i];
            if (d == u'"')
                break;
            i += d == u'\\' ? 2 : 1;
        }
        if (i >= m_n)
            return false;
        if (m_state == 4) {
            m_current->m_flags |= JsonItem::kKeySpan;
            // The key stays in the source and its length is stored, 4 for "name". This overwrites
            // the index hint from newItem, so with kKeySpan set m_slot is a length and not an
            // index.
            m_current->m_slot = qint32(i - m_pos);
            m_current->invalidateHeaderCache();
            m_state = 2;
        } else {
            setValueSpan(m_current, m_pos, i);
            m_state = 3;
        }
        m_pos = i + 1;
        return true;
    }
    case 6:
    case 7:
    case 8: {
        QStringView const literal = m_state == 6 ? u"true" : m_state == 7 ? u"false" : u"null";
        if (m_n - m_tokenStart < literal.size() || QStringView(m_text + m_tokenStart, literal.size()) != literal)
            return false;
        // The first letter was consumed in handleValueStart, so the end is counted from
        // m_tokenStart and not from m_pos.
        m_pos = m_tokenStart + literal.size();
        m_state = 3;
        return true;
    }
    case 9: {
        // A number is whatever stands before a blank, comma or closing bracket. Its form is not
        // checked here: 1e5x is kept as written.
        qsizetype i = m_pos;
        while (i < m_n) {
            char16_t const d = m_text[i];
            if (d == u' ' || d == u'\t' || d == u'\r' || d == u'\n' || d == u',' || d == u']' || d == u'}')
                break;
            ++i;
        }
        setValueSpan(m_current, m_tokenStart, i);
        m_state = 3;
        m_pos = i;
        return true;
    }
    }
    return false;
}

// In "[1, 2" the text ends right after the 2 is met, before state 9 has run, so its span is set
// here; the open array then gets its two children. With a limit, a text holding fewer items gives
// false although m_failure stays unset.
bool JsonParser::finish(bool endOfText)
{
    // A number that is the text's last character is complete too.
    if (endOfText && m_state == 9)
        setValueSpan(m_current, m_tokenStart, m_n);
    placeOpenChildren();
    m_c.items.squeeze();
    m_c.computeItemLengths();
    return m_limit == -1 || m_c.items.size() >= m_limit;
}

bool JsonParser::fail(qsizetype position)
{
    // Links the items read so far into their parents, since clearItems deletes a tree through its
    // roots.
    placeOpenChildren();
    std::vector<qint32> const& starts = m_c.m_source->lineStarts;
    qint32 const line = m_c.m_source->lineOf(qint32(position));
    m_c.m_failure = DocumentLocation {line, qint32(position) - starts[std::size_t(line)], qint32(position), -1};
    return false;
}

JsonContainer::JsonContainer() = default;

JsonContainer::JsonContainer(QString const& text)
    : text(text)
{
}

JsonContainer::~JsonContainer()
{
    clearItems();
}

bool JsonContainer::parse(int limit)
{
    // The order matters: the items lie in the pool and refer to the source, so they go first, then
    // the pool, then the source.
    clearItems();
    m_pool.reset();
    m_failure = DocumentLocation();
    m_tooDeep = false;
    m_stoppedToFit = false;
    m_source = std::make_unique<JsonSource>();
    m_source->text = text;
    m_source->lineStarts.push_back(0);
    // A document of a few MB makes more items than one block holds.
    m_pool = std::make_unique<JsonItemPool>(m_source.get(), text.size() >= (1 << 22));
    // Positions are 32-bit.
    if (text.size() >= INT_MAX) {
        m_failure = DocumentLocation {0, 0, 0, -1};
        return false;
    }
    return JsonParser(*this, limit).run();
}

std::int64_t JsonContainer::heldBytes() const
{
    // An item in the pool, its place in `items` and in its parent's list of
    // children, the lists' room to grow, and its two entries in the spans
    // that computeItemLengths measures; a line its start, with room to grow.
    constexpr std::int64_t item_bytes = std::int64_t(sizeof(JsonItem)) + 3 * std::int64_t(sizeof(void*));
    constexpr std::int64_t line_bytes = 2 * std::int64_t(sizeof(qint32));
    std::int64_t const lines = m_source ? std::int64_t(m_source->lineStarts.size()) : 0;
    // An estimate that leaves out the text. With 8-byte pointers, 4096 items on 1000 lines count
    // as 4096 * (sizeof(JsonItem) + 24) + 8000 bytes.
    return std::int64_t(items.size()) * item_bytes + lines * line_bytes;
}

JsonItem* JsonContainer::operator[](unsigned long i) const
{
    // A negative int passed as the index becomes a huge unsigned number and gives nullptr as well.
    return i < static_cast<unsigned long>(items.size()) ? items[qsizetype(i)] : nullptr;
}

bool JsonContainer::isNumber(QString const&)
{
    return true;
}

void JsonContainer::clearItems()
{
    // Roots first: deleting one deletes items listed after it.
    QList<JsonItem*> roots;
    for (JsonItem* item : std::as_const(items)) {
        if (!item->parent)
            roots.append(item);
    }
    // Emptied before the deletions, so that the list never names a deleted item.
    items.clear();
    for (JsonItem* root : std::as_const(roots))
        delete root;
}

namespace {

// Marks a reference to an item's closing bracket instead of its opening. The lowest bit is free
// because a JsonItem holds pointers and so has an even address.
constexpr std::uintptr_t kBackBit = 1;

} // namespace

void JsonContainer::assignLength(std::uintptr_t ref, qint32 length)
{
    auto* item = reinterpret_cast<JsonItem*>(ref & ~kBackBit);
    if (ref & kBackBit)
        item->extra().back.length = length;
    else
        item->m_length = length;
}

// What the reader leaves: openings in ascending position in `items`, and
// closings at positions of their own. Then the two sequences merge without a
// sorted copy of every span. False when the items are in another order.
bool JsonContainer::computeLengthsInOrder()
{
    qint32 last = INT_MIN;
    for (JsonItem const* item : std::as_const(items)) {
        // Equal positions count as out of order too, such as two items still at -1.
        if (item->m_position <= last)
            return false;
        last = item->m_position;
    }
    struct Back {
        qint32 position;
        qsizetype order;
        JsonItem* item;
    };
    std::vector<Back> backs;
    for (qsizetype i = 0; i < items.size(); ++i) {
        JsonItem* item = items[i];
        if (JsonItem::Extra const* e = item->extraIfAny(); e && e->back.position != -1)
            backs.push_back({e->back.position, i, item});
    }
    // Closings were collected in the order of their openings. For [[1],2] that gives 6 and 3;
    // sorted to 3 and 6, they merge with the openings 0, 1, 2 and 5.
    std::sort(backs.begin(), backs.end(), [](Back const& a, Back const& b) { return a.position < b.position; });
    for (std::size_t k = 1; k < backs.size(); ++k) {
        if (backs[k].position == backs[k - 1].position)
            return false;
    }
    SpanLengths::Walker walker(QStringView(text), assignLength);
    qsizetype i = 0;
    std::size_t k = 0;
    while (i < items.size() || k < backs.size()) {
        bool takeOpening;
        if (k == backs.size()) {
            takeOpening = true;
        } else if (i == items.size()) {
            takeOpening = false;
        } else if (items[i]->m_position != backs[k].position) {
            takeOpening = items[i]->m_position < backs[k].position;
        } else {
            // Equal positions: the span entered later (the item listed
            // later; an item's closing after its opening) replaces the other.
            bool const openingLater = i > backs[k].order;
            if (openingLater)
                ++k;
            else
                ++i;
            continue;
        }
        if (takeOpening) {
            walker.add(items[i]->m_position, reinterpret_cast<std::uintptr_t>(items[i]));
            ++i;
        } else {
            walker.add(backs[k].position, reinterpret_cast<std::uintptr_t>(backs[k].item) | kBackBit);
            ++k;
        }
    }
    walker.finish();
    return true;
}

void JsonContainer::computeItemLengths()
{
    // A false result comes before any length is assigned, so the general path below starts from a
    // clean state.
    if (computeLengthsInOrder())
        return;
    std::vector<SpanLengths::Entry> entries;
    entries.reserve(std::size_t(items.size()));
    quint32 order = 0;
    for (JsonItem* item : std::as_const(items)) {
        entries.push_back({item->m_position, order++, reinterpret_cast<std::uintptr_t>(item)});
        DocumentLocation const back = item->locationBack();
        // Item k has order 2k for its opening and 2k + 1 for its closing, the same ranking the
        // merge uses at equal positions.
        if (back.position != -1)
            entries.push_back({back.position, order, reinterpret_cast<std::uintptr_t>(item) | kBackBit});
        ++order;
    }
    SpanLengths::assignAll(QStringView(text), entries, assignLength);
}

void JsonContainer::write(QByteArray& out, bool pretty, LineEndingType lineEnding) const
{
    // Only the first item's tree is written; with no items, out is left as it was.
    if (!items.isEmpty())
        items.first()->addJsonString(out, pretty, lineEnding);
}

QString JsonContainer::write(bool pretty, LineEndingType lineEnding) const
{
    QByteArray out;
    write(out, pretty, lineEnding);
    return QString::fromUtf8(out);
}

void JsonContainer::print() const
{
    // The width is that of the highest index. With 11 items it is 2, so index 3 is padded to three
    // places and the bars line up.
    int const width = int(QString::number(qMax<qsizetype>(items.size() - 1, 0)).size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        QString const line = QStringLiteral("%1| ").arg(i, -(width + 1)) + items[i]->printLine();
        std::fputs(line.toUtf8().constData(), stdout);
        std::fputc('\n', stdout);
    }
}
