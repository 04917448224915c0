/*
 * Hands out memory for the items of one parse by moving a pointer through large mapped blocks, and
 * leads from an item back to its pool. Nothing is mapped until the first allocation, and the
 * destructor unmaps the blocks without running the destructors of what lies in them. The two
 * static lookups only mask an address, so they hold for pooled items alone; a heap item would lead
 * to unrelated memory.
 */
#include "jsonitempool.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>

#include "jsonitem.h"

static_assert(sizeof(JsonItem) == sizeof(void*) * 5);

qint32 JsonSource::lineOf(qint32 position) const
{
    auto const after = std::upper_bound(lineStarts.begin(), lineStarts.end(), position);
    return after == lineStarts.begin() ? 0 : qint32(after - lineStarts.begin() - 1);
}

JsonItemPool::JsonItemPool(JsonSource const* source, bool hugePages)
    : m_source(source)
    , m_hugePages(hugePages)
{
}

JsonItemPool::~JsonItemPool()
{
    for (void* block : m_blocks)
        munmap(block, kBlockSize);
}

void* JsonItemPool::allocateBytes(std::size_t bytes)
{
    bytes = (bytes + alignof(void*) - 1) & ~(alignof(void*) - 1);
    if (bytes > kBlockSize / 32)
        return nullptr;
    // A request that does not fit gives up the rest of the current block.
    if (m_end - m_next < std::ptrdiff_t(bytes)) {
        // Map twice the size and unmap what lies outside the aligned block.
        void* mapped = mmap(nullptr, 2 * kBlockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        auto const start = reinterpret_cast<std::uintptr_t>(mapped);
        // Wherever the mapping starts, twice the size contains one whole aligned block.
        std::uintptr_t const aligned = (start + kBlockSize - 1) & ~(kBlockSize - 1);
        if (aligned > start)
            munmap(mapped, aligned - start);
        if (std::uintptr_t const tail = start + 2 * kBlockSize - (aligned + kBlockSize); tail > 0)
            munmap(reinterpret_cast<void*>(aligned + kBlockSize), tail);
#ifdef MADV_HUGEPAGE
        if (m_hugePages)
            madvise(reinterpret_cast<void*>(aligned), kBlockSize, MADV_HUGEPAGE);
#endif
        auto* header = reinterpret_cast<BlockHeader*>(aligned);
        header->source = m_source;
        header->pool = this;
        m_blocks.push_back(header);
        m_next = reinterpret_cast<char*>(header + 1);
        m_end = reinterpret_cast<char*>(aligned + kBlockSize);
    }
    void* memory = m_next;
    m_next += bytes;
    return memory;
}

JsonSource const* JsonItemPool::sourceOf(JsonItem const* item)
{
    auto const block = reinterpret_cast<std::uintptr_t>(item) & ~(kBlockSize - 1);
    return reinterpret_cast<BlockHeader const*>(block)->source;
}

JsonItemPool* JsonItemPool::poolOf(JsonItem const* item)
{
    auto const block = reinterpret_cast<std::uintptr_t>(item) & ~(kBlockSize - 1);
    return reinterpret_cast<BlockHeader const*>(block)->pool;
}
