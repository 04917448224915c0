#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <QtCore/QString>

class JsonItem;

// The text a JsonContainer parsed, shared by its pooled items: their keys and
// values are spans of it, and lineStarts (the position after each line feed
// the reader counted, 0 first) gives their lines and columns.
struct JsonSource {
    QString text;
    std::vector<qint32> lineStarts;

    // The line of a position that the reader reached.
    qint32 lineOf(qint32 position) const;
};

// The memory of the items that one parse makes: blocks of 2 MiB aligned to
// their size, so that an item finds the block's header, and through it the
// source, from its own address. For a large document the blocks ask for huge
// pages: a page fault per 4 KiB would cost more than the items' own
// construction. Items are never freed one by one; the pool
// returns every block to the system when it goes. Owned by a JsonContainer;
// one thread at a time.
class JsonItemPool {
public:
    // hugePages: the blocks ask for huge pages, for a large document; a
    // small one touches only the first pages of one block.
    JsonItemPool(JsonSource const* source, bool hugePages);
    ~JsonItemPool();
    JsonItemPool(JsonItemPool const&) = delete;
    JsonItemPool& operator=(JsonItemPool const&) = delete;

    // Room for one JsonItem.
    void* allocate() { return allocateBytes(sizeof(JsonItem*) * 5); }
    // Room for bytes bytes, aligned for pointers; null for more than a
    // small share of a block (the caller takes heap memory then).
    void* allocateBytes(std::size_t bytes);

    static JsonSource const* sourceOf(JsonItem const* item);
    static JsonItemPool* poolOf(JsonItem const* item);

private:
    static constexpr std::size_t kBlockSize = std::size_t(1) << 21;
    struct BlockHeader {
        JsonSource const* source;
        JsonItemPool* pool;
    };

    JsonSource const* m_source;
    bool m_hugePages;
    std::vector<void*> m_blocks;
    char* m_next = nullptr;
    char* m_end = nullptr;
};
