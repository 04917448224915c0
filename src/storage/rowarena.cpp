#include "rowarena.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <new>
#include <system_error>

namespace {

constexpr std::size_t kHugePage = 2 * 1024 * 1024;
constexpr std::size_t kPage = 4096;

std::atomic<std::size_t> mappedOfAll {0};

void unmapBlock(void* start, std::size_t size)
{
    ::munmap(start, size);
    mappedOfAll.fetch_sub(size, std::memory_order_relaxed);
}

} // namespace

std::size_t RowArena::mappedBytesOfAll()
{
    return mappedOfAll.load(std::memory_order_relaxed);
}

RowArena::~RowArena()
{
    dropPrepared();
    for (Block const& block : m_blocks)
        unmapBlock(block.start, block.size);
}

void RowArena::dropPrepared()
{
    for (std::future<Block>& ahead : m_ahead) {
        try {
            Block const block = ahead.get();
            unmapBlock(block.start, block.size);
        } catch (std::bad_alloc const&) {
            // Nothing was mapped.
        }
    }
    m_ahead.clear();
    // No more are prepared for this arena: rows added later are edits.
    m_expected = 0;
}

RowArena::Block RowArena::mapTouchedBlock(std::size_t size)
{
    Block const block = mapBlock(size);
    // One write per page makes the kernel supply (and clear) it here, on the
    // helper's processor; a huge page comes whole with its first byte.
    for (std::size_t at = 0; at < block.size; at += kPage)
        static_cast<char volatile*>(block.start)[at] = 0;
    return block;
}

RowArena::Block RowArena::takeFullBlock()
{
    // A block being prepared is waited for a while: clearing one here
    // instead would cost the loader as long as the wait and leave the
    // prepared one to be cleared for nothing. On a machine so busy that the
    // helper has not run by then, the loader clears a block of its own
    // rather than stand idle, and the prepared one is taken later.
    Block block {nullptr, 0};
    if (!m_ahead.empty() && m_ahead.front().wait_for(std::chrono::milliseconds(20)) == std::future_status::ready) {
        std::future<Block> ahead = std::move(m_ahead.front());
        m_ahead.pop_front();
        try {
            block = ahead.get();
        } catch (std::bad_alloc const&) {
            block = mapBlock(kBlockSize);
        }
    } else {
        block = mapBlock(kBlockSize);
    }
    prepareAhead(block.size);
    return block;
}

void RowArena::prepareAhead(std::size_t taking)
{
    try {
        while (m_ahead.size() < kBlocksAhead && m_mapped + taking + (m_ahead.size() + 1) * kBlockSize <= m_expected)
            m_ahead.push_back(std::async(std::launch::async, [] { return mapTouchedBlock(kBlockSize); }));
    } catch (std::system_error const&) {
        // No thread to spare: the blocks are then cleared where they are used.
    }
}

void RowArena::setExpectedBytes(std::size_t bytes)
{
    m_expected = bytes;
    if (m_expected >= kBlockSize) {
        m_nextBlockSize = kBlockSize;
        prepareAhead(0);
    }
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
    mappedOfAll.fetch_add(size, std::memory_order_relaxed);
    return {start, size};
}

std::vector<RowArena::Range> RowArena::blockRanges() const
{
    std::vector<Range> ranges;
    ranges.reserve(m_blocks.size());
    for (Block const& block : m_blocks) {
        auto const start = reinterpret_cast<std::uintptr_t>(block.start);
        ranges.push_back({start, start + block.size});
    }
    std::sort(ranges.begin(), ranges.end(), [](Range const& a, Range const& b) { return a.start < b.start; });
    return ranges;
}

char* RowArena::allocateInNewBlock(std::size_t size, std::size_t slack)
{
    bool const oversized = size > kBlockSize / 4;
    std::size_t const wanted = oversized ? size + slack : std::max(size + slack, m_nextBlockSize);
    m_blocks.reserve(m_blocks.size() + 1);
    Block const block = !oversized && wanted == kBlockSize ? takeFullBlock() : mapBlock(wanted);
    m_blocks.push_back(block);
    m_mapped += block.size;
    if (oversized) {
        m_used += size;
        return block.start; // an oversized row gets a block of its own
    }
    m_nextBlockSize = std::min(2 * m_nextBlockSize, kBlockSize);
    m_next = block.start + size;
    m_left = block.size - size;
    m_used += size;
    return block.start;
}
