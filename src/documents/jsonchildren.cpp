/*
 * Keeps a list of item pointers in one block that lies either on the heap or in memory owned by
 * someone else. Growth goes through resize, which reallocates an owned block and copies a foreign
 * one to the heap. A block with an attachment outlives clear, so the attachment has to be dropped
 * before the block can go.
 */
#include "jsonchildren.h"

#include <cstdlib>
#include <cstring>
#include <new>

JsonChildren::~JsonChildren()
{
    if (m_block && m_block->owned())
        std::free(m_block);
}

int JsonChildren::indexOf(JsonItem const* item, int from) const
{
    int const n = size();
    for (int i = qMax(from, 0); i < n; ++i) {
        if (at(i) == item)
            return i;
    }
    return -1;
}

QList<JsonItem*> JsonChildren::toList() const
{
    return QList<JsonItem*>(begin(), end());
}

// The capacity must not be below the current size. m_block changes last, so the list is intact
// when bad_alloc is thrown.
void JsonChildren::resize(int capacity)
{
    Block* block;
    if (m_block && !m_block->owned()) {
        block = static_cast<Block*>(std::malloc(blockBytes(capacity)));
        if (!block)
            throw std::bad_alloc();
        block->size = m_block->size;
        block->attachment = m_block->attachment;
        std::memcpy(block->items(), m_block->items(), sizeof(JsonItem*) * std::size_t(m_block->size));
    } else {
        block = static_cast<Block*>(std::realloc(m_block, blockBytes(capacity)));
        if (!block)
            throw std::bad_alloc();
        if (!m_block) {
            block->size = 0;
            block->attachment = nullptr;
        }
    }
    block->capacity = capacity;
    m_block = block;
}

void JsonChildren::adopt(void* memory, JsonItem* const* items, int count)
{
    // The attachment comes off first, because clear would otherwise only empty the old block and
    // not free it.
    void* const kept = attachment();
    setAttachment(nullptr);
    clear();
    auto* block = static_cast<Block*>(memory);
    block->size = count;
    // The count must be above 0: a capacity of 0 reads as owned, and the list would then free
    // foreign memory.
    block->capacity = -count;
    block->attachment = kept;
    std::memcpy(block->items(), items, sizeof(JsonItem*) * std::size_t(count));
    m_block = block;
}

void JsonChildren::reserve(int capacity)
{
    if (capacity > (m_block ? m_block->room() : 0))
        resize(capacity);
}

void JsonChildren::append(JsonItem* item)
{
    insert(size(), item);
}

void JsonChildren::insert(int i, JsonItem* item)
{
    int const n = size();
    if (!m_block || n == m_block->room())
        resize(n < 4 ? 4 : n + n / 2);
    JsonItem** items = m_block->items();
    std::memmove(items + i + 1, items + i, sizeof(JsonItem*) * std::size_t(n - i));
    items[i] = item;
    ++m_block->size;
}

void JsonChildren::removeAt(int i)
{
    JsonItem** items = m_block->items();
    std::memmove(items + i, items + i + 1, sizeof(JsonItem*) * std::size_t(m_block->size - i - 1));
    --m_block->size;
}

void JsonChildren::clear()
{
    if (!m_block)
        return;
    if (m_block->attachment) {
        m_block->size = 0;
        return;
    }
    if (m_block->owned())
        std::free(m_block);
    m_block = nullptr;
}

void JsonChildren::squeeze()
{
    if (!m_block || !m_block->owned() || m_block->size == m_block->capacity)
        return;
    if (m_block->size == 0 && !m_block->attachment)
        clear();
    else
        resize(m_block->size);
}

void JsonChildren::setAttachment(void* attachment)
{
    if (!m_block) {
        if (!attachment)
            return;
        resize(0);
    }
    m_block->attachment = attachment;
    if (!attachment && m_block->size == 0)
        clear();
}
