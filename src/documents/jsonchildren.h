#pragma once

#include <cstddef>

#include <QtCore/QList>
#include <QtCore/QtGlobal>

class JsonItem;

// The children of a JsonItem: a list of item pointers in document order that
// costs one pointer while it is empty. A parsed document holds millions of
// items, most of them leaves, so the list keeps its size and capacity in the
// heap block rather than beside the pointer. The reader places its blocks in
// the container's pool instead of the heap; such a block moves to the heap
// when it has to grow. It does not own the items: the JsonItem that holds it
// does. Not copyable; one thread at a time.
//
// The block also carries one attachment pointer for the item that holds the
// list (its rarely used fields), so that leaves, which have no block, do not
// pay for the pointer. A list with an attachment keeps its block while empty;
// the owner detaches the attachment before the list is destroyed.
class JsonChildren {
public:
    using const_iterator = JsonItem* const*;

    JsonChildren() = default;
    ~JsonChildren();
    JsonChildren(JsonChildren const&) = delete;
    JsonChildren& operator=(JsonChildren const&) = delete;

    int size() const { return m_block ? m_block->size : 0; }
    int count() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    JsonItem* at(int i) const { return m_block->items()[i]; }
    JsonItem* operator[](int i) const { return at(i); }
    JsonItem* first() const { return at(0); }
    JsonItem* last() const { return at(size() - 1); }
    const_iterator begin() const { return m_block ? m_block->items() : nullptr; }
    const_iterator end() const { return m_block ? m_block->items() + m_block->size : nullptr; }

    // The first position of item at or after from; -1 when it is not listed.
    int indexOf(JsonItem const* item, int from = 0) const;
    bool contains(JsonItem const* item) const { return indexOf(item) >= 0; }
    QList<JsonItem*> toList() const;

    void append(JsonItem* item);
    // 0 <= i <= size().
    void insert(int i, JsonItem* item);
    // 0 <= i < size().
    void removeAt(int i);
    void clear();
    void reserve(int capacity);
    // Frees the room beyond the size.
    void squeeze();

    void* attachment() const { return m_block ? m_block->attachment : nullptr; }
    // Sets or, with nullptr, drops the attachment; the list makes an empty
    // block to hold it when it has none.
    void setAttachment(void* attachment);

    // The room adopt() needs for count items.
    static std::size_t blockBytes(int count) { return sizeof(Block) + sizeof(JsonItem*) * std::size_t(count); }
    // Makes the list the count items, held in memory that someone else owns
    // (blockBytes(count) long); a list that held items before is cleared.
    void adopt(void* memory, JsonItem* const* items, int count);

private:
    struct Block {
        qint32 size;
        // Negative for a block in memory the list does not own.
        qint32 capacity;
        void* attachment;
        JsonItem** items() { return reinterpret_cast<JsonItem**>(this + 1); }
        int room() const { return capacity < 0 ? -capacity : capacity; }
        bool owned() const { return capacity >= 0; }
    };

    void resize(int capacity);

    Block* m_block = nullptr;
};
