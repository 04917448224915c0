#include "rowarena.h"

#include <algorithm>
#include <cstdlib>
#include <new>

RowArena::~RowArena()
{
    for (char* block : m_blocks)
        std::free(block);
}

char* RowArena::allocate(std::size_t size)
{
    // Row blocks are read with memcpy, so they need no alignment; rounding to
    // 4 keeps the headers aligned all the same.
    size = (size + 3) & ~std::size_t(3);
    if (size > m_left) {
        bool const oversized = size > kBlockSize / 4;
        std::size_t const blockSize = oversized ? size : std::max(size, m_nextBlockSize);
        char* block = static_cast<char*>(std::malloc(blockSize));
        if (!block)
            throw std::bad_alloc();
        m_blocks.push_back(block);
        if (oversized)
            return block; // an oversized row gets a block of its own
        m_nextBlockSize = std::min(2 * m_nextBlockSize, kBlockSize);
        m_next = block;
        m_left = blockSize;
    }
    char* const result = m_next;
    m_next += size;
    m_left -= size;
    return result;
}
