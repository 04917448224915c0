#include "rowarena.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace {

constexpr std::size_t kHugePage = 2 * 1024 * 1024;
constexpr std::size_t kPage = 4096;

} // namespace

RowArena::~RowArena()
{
    for (Block const& block : m_blocks)
        ::munmap(block.start, block.size);
}

RowArena::Block RowArena::mapBlock(std::size_t size)
{
    size = (size + kPage - 1) & ~(kPage - 1);
    // Huge pages need a start on a huge-page boundary: map a little more and
    // give back the ends.
    std::size_t const padded = size >= kHugePage ? size + kHugePage : size;
    void* const mapped = ::mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    char* start = static_cast<char*>(mapped);
    if (padded != size) {
        auto const address = reinterpret_cast<std::uintptr_t>(start);
        std::size_t const head = ((address + kHugePage - 1) & ~(kHugePage - 1)) - address;
        if (head)
            ::munmap(start, head);
        std::size_t const tail = padded - head - size;
        if (tail)
            ::munmap(start + head + size, tail);
        start += head;
#ifdef MADV_HUGEPAGE
        // Only advice: without huge pages the block works the same, slower.
        ::madvise(start, size, MADV_HUGEPAGE);
#endif
    }
    return {start, size};
}

char* RowArena::allocate(std::size_t size)
{
    // Row blocks are read with memcpy, so they need no alignment; rounding to
    // 4 keeps the headers aligned all the same.
    size = (size + 3) & ~std::size_t(3);
    if (size > m_left) {
        bool const oversized = size > kBlockSize / 4;
        std::size_t const wanted = oversized ? size : std::max(size, m_nextBlockSize);
        m_blocks.reserve(m_blocks.size() + 1);
        Block const block = mapBlock(wanted);
        m_blocks.push_back(block);
        if (oversized)
            return block.start; // an oversized row gets a block of its own
        m_nextBlockSize = std::min(2 * m_nextBlockSize, kBlockSize);
        m_next = block.start;
        m_left = block.size;
    }
    char* const result = m_next;
    m_next += size;
    m_left -= size;
    return result;
}
