#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include "documentlocation.h"

class JsonItem;
class JsonItemPool;
struct JsonSource;
enum class LineEndingType : std::int32_t;

// One JSON document: its text and, after parse(), the tree of items read
// from it, listed flat in creation order in `items`. The reader is lenient:
// it keeps "//" and "/* */" comments on the items, keeps strings and numbers
// as the raw text that stands in the document, treats the end of the text as
// success and stops at the first character it cannot place.
//
// Where the grammar leaves a choice, the reader decides so:
// - After a complete top-level value, what follows is read as further
//   top-level values (a document of one value per line reads whole); a
//   character that cannot start a value fails.
// - Where a value is expected, "]" or "}" right after "[" closes the empty
//   array, and "]" after a trailing comma closes its array; any other
//   closing bracket there fails.
// - An object or array that would open at depth kMaxDepth fails.
// - A string ends at the first quote that no backslash escapes; a number
//   that ends the text keeps its text.
//
// The container owns its items: clearItems() and the destructor delete every
// item of `items` that has no parent, and with it that item's tree. So
// `items` may hold only the roots or every item of the trees. Parsed items
// live in the container's pool (see JsonItem). Not thread-safe.
class JsonContainer {
public:
    // Deeper objects and arrays make parse() fail: the tree operations
    // recurse along the depth.
    static constexpr int kMaxDepth = 1000;

    JsonContainer();
    explicit JsonContainer(QString const& text);
    ~JsonContainer();
    JsonContainer(JsonContainer const&) = delete;
    JsonContainer& operator=(JsonContainer const&) = delete;

    QString text;
    QList<JsonItem*> items;

    // Reads `text` into a new tree (the items of an earlier parse go first).
    // A limit of -1 reads the whole text; a positive limit stops as soon as
    // `items` holds that many items, and the result is then whether it does;
    // 0 or below -1 stops at once. Reaching the end of the text is success;
    // a character that cannot be placed is failure, with the tree made so far
    // kept and failureLocation() telling where.
    bool parse(int limit);
    // The line, column and position of the character parse() could not
    // place; all -1 after a parse that did not fail.
    DocumentLocation failureLocation() const { return m_failure; }
    // Whether the last parse() failed at an object or array nested deeper
    // than kMaxDepth (the failure location is where it opens).
    bool failedTooDeep() const { return m_tooDeep; }

    // Asked now and then while parse() reads a whole document: with the
    // characters read so far and about the bytes that the tree, its list and
    // its line table hold then, whether the parse may go on. A parse it
    // stops fails, with the tree made so far kept and stoppedToFit() set (no
    // failure location). Empty: never asked.
    std::function<bool(qsizetype read, std::int64_t held)> mayGrow;
    bool stoppedToFit() const { return m_stoppedToFit; }
    // About the bytes the items and the line table of the last parse hold.
    std::int64_t heldBytes() const;

    JsonItem* operator[](unsigned long i) const;
    static bool isNumber(QString const& text);
    // Fills the length of every item's location and closing location.
    void computeItemLengths();
    void clearItems();

    // Appends the first item of `items` and its tree as JSON text.
    void write(QByteArray& out, bool pretty, LineEndingType lineEnding) const;
    QString write(bool pretty, LineEndingType lineEnding) const;
    // One debug line per item on standard output.
    void print() const;

private:
    friend class JsonParser;

    bool computeLengthsInOrder();
    // Stores a span length: ref is an item, with bit 0 set for its closing.
    static void assignLength(std::uintptr_t ref, qint32 length);

    std::unique_ptr<JsonSource> m_source;
    std::unique_ptr<JsonItemPool> m_pool;
    DocumentLocation m_failure;
    bool m_tooDeep = false;
    bool m_stoppedToFit = false;
};
