/*
 * Hands out raw storage for JsonItem objects from blocks aligned to their own size, and finds an
 * item's JsonSource from its address alone. Each block opens with a header holding the source
 * pointer, which allocate() writes and sourceOf() reads back. No constructors run here, and the
 * destructor unmaps blocks without running item destructors.
 */
#include "jsonitempool.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>

#include "jsonitem.h"

qint32 JsonSource::lineOf(qint32 position) const
{
    // Finds the first start past the position; the line is the one before it. With starts 0, 10,
    // 20, position 10 gives 2 - 1 = 1.
    auto const after = std::upper_bound(lineStarts.begin(), lineStarts.end(), position);
    return after == lineStarts.begin() ? 0 : qint32(after - lineStarts.begin() - 1);
}

JsonItemPool::JsonItemPool(JsonSource const* source)
    : m_source(source)
{
}

JsonItemPool::~JsonItemPool()
{
    for (void* block : m_blocks)
        munmap(block, kBlockSize);
}

void* JsonItemPool::allocate()
{
    if (m_end - m_next < std::ptrdiff_t(sizeof(JsonItem))) {
        // Map twice the size and unmap what lies outside the aligned block.
        void* mapped = mmap(nullptr, 2 * kBlockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        auto const start = reinterpret_cast<std::uintptr_t>(mapped);
        std::uintptr_t const aligned = (start + kBlockSize - 1) & ~(kBlockSize - 1);
        if (aligned > start)
            munmap(mapped, aligned - start);
        if (std::uintptr_t const tail = start + 2 * kBlockSize - (aligned + kBlockSize); tail > 0)
            munmap(reinterpret_cast<void*>(aligned + kBlockSize), tail);
        auto* header = reinterpret_cast<BlockHeader*>(aligned);
        header->source = m_source;
        m_blocks.push_back(header);
        m_next = reinterpret_cast<char*>(header + 1);
        m_end = reinterpret_cast<char*>(aligned + kBlockSize);
    }
    void* item = m_next;
    m_next += sizeof(JsonItem);
    return item;
}

JsonSource const* JsonItemPool::sourceOf(JsonItem const* item)
{
    // Clearing the low bits gives the header's address, so the item must come from allocate().
    auto const block = reinterpret_cast<std::uintptr_t>(item) & ~(kBlockSize - 1);
    return reinterpret_cast<BlockHeader const*>(block)->source;
}
