#include "cellrow.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

#include "rowarena.h"

CellRow::CellRow(CellRow const& other)
{
    if (other.m_block) {
        std::size_t const size = blockSize(other.header(), other.byteCount());
        m_block = static_cast<char*>(std::malloc(size));
        if (!m_block)
            throw std::bad_alloc();
        std::memcpy(m_block, other.m_block, size);
        // The copy owns its block, wherever the original lives.
        std::uint32_t const h = other.header() & ~kArenaFlag;
        std::memcpy(m_block, &h, sizeof h);
    }
}

CellRow& CellRow::operator=(CellRow const& other)
{
    if (this != &other)
        replace(CellRow(other));
    return *this;
}

CellRow& CellRow::operator=(CellRow&& other) noexcept
{
    if (this != &other) {
        release();
        m_block = other.m_block;
        other.m_block = nullptr;
    }
    return *this;
}

void CellRow::release()
{
    if (m_block && !(header() & kArenaFlag))
        std::free(m_block);
    m_block = nullptr;
}

void CellRow::releaseAll(std::vector<CellRow>& rows, RowArena const* arena)
{
    if (arena) {
        std::vector<RowArena::Range> const ranges = arena->blockRanges();
        // Rows read in one go lie in one block after another: the block of
        // the row before is tried first.
        RowArena::Range hit {0, 0};
        for (CellRow& row : rows) {
            if (!row.m_block)
                continue;
            auto const block = reinterpret_cast<std::uintptr_t>(row.m_block);
            if (!(block >= hit.start && block < hit.end)) {
                auto const after =
                    std::upper_bound(ranges.begin(), ranges.end(), block,
                                     [](std::uintptr_t p, RowArena::Range const& r) { return p < r.start; });
                if (after == ranges.begin() || !(block < std::prev(after)->end)) {
                    row.release(); // a row changed since the load owns its block
                    continue;
                }
                hit = *std::prev(after);
            }
            row.m_block = nullptr;
        }
    }
    rows.clear();
}

void CellRow::replace(CellRow&& other)
{
    release();
    m_block = other.m_block;
    other.m_block = nullptr;
}

bool CellRow::pointsIntoBlock(std::string_view bytes) const
{
    if (!m_block || bytes.empty())
        return false;
    auto const at = reinterpret_cast<std::uintptr_t>(bytes.data());
    auto const start = reinterpret_cast<std::uintptr_t>(m_block);
    return at >= start && at < start + blockSize(header(), byteCount());
}

std::size_t CellRow::byteCount() const
{
    int const n = size();
    return n > 0 ? endOffset(n - 1) : 0;
}

std::vector<char> CellRow::cellVector(int i) const
{
    std::string_view const v = cellOrEmpty(i);
    return std::vector<char>(v.begin(), v.end());
}

std::vector<std::vector<char>> CellRow::toVectors() const
{
    std::vector<std::vector<char>> out;
    int const n = size();
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out.push_back(cellVector(i));
    return out;
}

std::vector<std::string_view> CellRow::views() const
{
    std::vector<std::string_view> out;
    int const n = size();
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out.push_back(cell(i));
    return out;
}

int CellRow::lengthWithoutTrailingEmpty() const
{
    // A cell is empty exactly when its end offset equals the previous one, so
    // the answer is one past the first cell that reaches the final offset.
    int const n = size();
    if (n == 0)
        return 0;
    std::uint32_t const total = endOffset(n - 1);
    if (total == 0)
        return 0;
    int i = n - 1;
    while (i > 0 && endOffset(i - 1) == total)
        --i;
    return i + 1;
}

CellRow CellRow::withRoom(CellRow const& row, std::size_t width, std::size_t room, int cells)
{
    CellRow out;
    int const own = row.size();
    int const n = cells >= 0 ? cells : own;
    if (n <= 0)
        return out;
    std::uint32_t const flags = width == 4 ? kWideFlag : (width == 1 ? kByteFlag : 0u);
    std::uint32_t const h = std::uint32_t(n) | flags;
    std::size_t const total = row.byteCount();
    std::size_t const size = blockSize(h, std::max(room, total));
    out.m_block = static_cast<char*>(std::malloc(size));
    if (!out.m_block)
        throw std::bad_alloc();
    std::memset(out.m_block, 0, size);
    std::memcpy(out.m_block, &h, sizeof h);
    char* offsets = out.m_block + sizeof h;
    for (int j = 0; j < n; ++j)
        writeOffset(offsets, h, j, j < own ? row.endOffset(j) : std::uint32_t(total));
    // A row without cells has no block to copy bytes from.
    if (total > 0)
        std::memcpy(offsets + std::size_t(n) * width, row.byteArea(), total);
    return out;
}

CellRow CellRow::fromPacked(char const* bytes, std::uint32_t const* ends, int count, RowArena* arena)
{
    CellRow row;
    if (count <= 0)
        return row;
    std::size_t const total = ends[count - 1];
    std::uint32_t const h = std::uint32_t(count) | widthFlags(total) | (arena ? kArenaFlag : 0u);
    std::size_t const size = blockSize(h, total);
    row.m_block = arena ? arena->allocate(size) : static_cast<char*>(std::malloc(size));
    if (!row.m_block)
        throw std::bad_alloc();
    char* p = row.m_block;
    std::memcpy(p, &h, sizeof h);
    p += sizeof h;
    if (h & kWideFlag) {
        std::memcpy(p, ends, 4 * std::size_t(count));
        p += 4 * std::size_t(count);
    } else if (h & kByteFlag) {
        for (int i = 0; i < count; ++i)
            *p++ = static_cast<char>(static_cast<std::uint8_t>(ends[i]));
    } else {
        for (int i = 0; i < count; ++i) {
            std::uint16_t const v = static_cast<std::uint16_t>(ends[i]);
            std::memcpy(p, &v, sizeof v);
            p += sizeof v;
        }
    }
    if (total)
        std::memcpy(p, bytes, total);
    return row;
}

namespace {

// The cells of a row cut from line at cuts (see fromCuts) copied into bytes,
// and their end offsets, of type Offset, written to offsets. Every cell is
// copied thirty-two bytes at a time, past its end: the next cell's copy
// overwrites what ran over, and most cells take a single step.
template <typename Offset>
void copyCuts(char* offsets, char* bytes, char const* line, std::uint32_t const* cuts, int count)
{
    char* out = bytes;
    char const* in = line;
    for (int i = 0; i < count; ++i) {
        // The cell runs from in to the cut, which lies at line + cuts[i].
        std::size_t const length = std::size_t(line + cuts[i] - in);
        std::memcpy(out, in, 16);
        std::memcpy(out + 16, in + 16, 16);
        for (std::size_t k = 32; k < length; k += 16)
            std::memcpy(out + k, in + k, 16);
        out += length;
        in += length + 1;
        auto const offset = static_cast<Offset>(out - bytes);
        std::memcpy(offsets + sizeof(Offset) * std::size_t(i), &offset, sizeof offset);
    }
}

} // namespace

CellRow CellRow::fromCuts(char const* line, std::uint32_t const* cuts, int count, RowArena& arena)
{
    CellRow row;
    if (count <= 0)
        return row;
    // Every cut before the last drops its separator byte.
    std::size_t const total = cuts[count - 1] - std::uint32_t(count - 1);
    std::uint32_t const h = std::uint32_t(count) | widthFlags(total) | kArenaFlag;
    // The last copy may run up to 31 bytes past the block.
    row.m_block = arena.allocate(blockSize(h, total), 32);
    std::memcpy(row.m_block, &h, sizeof h);
    char* const offsets = row.m_block + sizeof h;
    char* const bytes = offsets + std::size_t(count) * offsetWidth(h);
    if (h & kByteFlag)
        copyCuts<std::uint8_t>(offsets, bytes, line, cuts, count);
    else if (h & kWideFlag)
        copyCuts<std::uint32_t>(offsets, bytes, line, cuts, count);
    else
        copyCuts<std::uint16_t>(offsets, bytes, line, cuts, count);
    return row;
}

CellRow CellRow::fromCells(std::vector<std::string_view> const& cells)
{
    CellRow row;
    int const count = static_cast<int>(cells.size());
    if (count == 0)
        return row;
    std::size_t total = 0;
    for (auto const& c : cells)
        total += c.size();
    std::uint32_t const h = std::uint32_t(count) | widthFlags(total);
    std::size_t const size = blockSize(h, total);
    // The views may point into this row's own block (see the changes below),
    // so the new block is filled completely before the old one is freed.
    row.m_block = static_cast<char*>(std::malloc(size));
    if (!row.m_block)
        throw std::bad_alloc();
    char* p = row.m_block;
    std::memcpy(p, &h, sizeof h);
    p += sizeof h;
    char* bytes = p + std::size_t(count) * offsetWidth(h);
    std::uint32_t end = 0;
    for (int i = 0; i < count; ++i) {
        if (!cells[i].empty())
            std::memcpy(bytes + end, cells[i].data(), cells[i].size());
        end += static_cast<std::uint32_t>(cells[i].size());
        writeOffset(p, h, i, end);
    }
    return row;
}

CellRow CellRow::fromVectors(std::vector<std::vector<char>> const& cells)
{
    std::vector<std::string_view> views;
    views.reserve(cells.size());
    for (auto const& c : cells)
        views.emplace_back(c.data(), c.size());
    return fromCells(views);
}

void CellRow::setCells(std::vector<std::pair<int, std::string_view>> const& cells)
{
    int const n = size();
    int count = n;
    bool changed = false;
    for (auto const& [i, bytes] : cells) {
        if (i < n) {
            changed = changed || cell(i) != bytes;
        } else if (!bytes.empty()) {
            count = std::max(count, i + 1);
            changed = true;
        }
    }
    if (!changed)
        return;
    if (cells.size() == 1 && cells.front().first < n) {
        setCell(cells.front().first, cells.front().second);
        return;
    }
    std::vector<std::string_view> views;
    views.reserve(std::size_t(count));
    for (int j = 0; j < n; ++j)
        views.push_back(cell(j));
    views.resize(std::size_t(count));
    for (auto const& [i, bytes] : cells) {
        if (i < count)
            views[std::size_t(i)] = bytes;
    }
    // The views may point into this row's block: fromCells fills the new
    // block before the old one goes.
    *this = fromCells(views);
}

void CellRow::setCell(int i, std::string_view bytes)
{
    int const n = size();
    std::uint32_t const begin = i == 0 ? 0u : (i <= n ? endOffset(i - 1) : static_cast<std::uint32_t>(byteCount()));
    std::uint32_t const end = i < n ? endOffset(i) : begin;
    // A value of the old length is written in place: no offset moves. The
    // block belongs to this row alone, in an arena or not.
    if (i < n && end - begin == bytes.size()) {
        if (!bytes.empty())
            std::memmove(const_cast<char*>(byteArea()) + begin, bytes.data(), bytes.size());
        return;
    }
    std::size_t const old_total = byteCount();
    std::size_t const total = old_total - (end - begin) + bytes.size();
    std::uint32_t const width = widthFlags(total);
    // A shorter value that keeps the offset width fits in the block as it is:
    // the later cells move down and their offsets with them. Not when the
    // value lies in this block, which the move would overwrite.
    if (i < n && bytes.size() < end - begin && width == (header() & kWidthFlags) && !pointsIntoBlock(bytes)) {
        std::uint32_t const h = header();
        char* area = const_cast<char*>(byteArea(h));
        std::uint32_t const shrink = (end - begin) - static_cast<std::uint32_t>(bytes.size());
        if (!bytes.empty())
            std::memcpy(area + begin, bytes.data(), bytes.size());
        if (old_total > end)
            std::memmove(area + end - shrink, area + end, old_total - end);
        char* offsets = m_block + sizeof h;
        for (int j = i; j < n; ++j)
            writeOffset(offsets, h, j, endOffset(h, j) - shrink);
        return;
    }

    // Otherwise one new block: the cells before i, the new bytes, the cells
    // after i with their end offsets shifted. Filled completely before the
    // old block (which bytes may point into) is freed.
    int const count = std::max(n, i + 1);
    std::uint32_t const h = std::uint32_t(count) | width;
    CellRow row;
    row.m_block = static_cast<char*>(std::malloc(blockSize(h, total)));
    if (!row.m_block)
        throw std::bad_alloc();
    std::memcpy(row.m_block, &h, sizeof h);
    char* offsets = row.m_block + sizeof h;
    char* area = offsets + std::size_t(count) * offsetWidth(h);
    char const* old_area = m_block ? byteArea() : nullptr;
    if (begin > 0)
        std::memcpy(area, old_area, begin);
    if (!bytes.empty())
        std::memcpy(area + begin, bytes.data(), bytes.size());
    if (old_total > end)
        std::memcpy(area + begin + bytes.size(), old_area + end, old_total - end);
    std::int64_t const delta = std::int64_t(bytes.size()) - std::int64_t(end - begin);
    for (int j = 0; j < count; ++j) {
        std::uint32_t e = 0;
        if (j < i)
            e = j < n ? endOffset(j) : begin;
        else if (j < n)
            e = std::uint32_t(std::int64_t(endOffset(j)) + delta);
        else
            e = std::uint32_t(begin + bytes.size());
        writeOffset(offsets, h, j, e);
    }
    replace(std::move(row));
}

void CellRow::resize(int n)
{
    if (n == size())
        return;
    std::vector<std::string_view> cells = views();
    cells.resize(n < 0 ? 0 : n);
    replace(fromCells(cells));
}

void CellRow::insertCells(int at, std::vector<std::string_view> const& inserted)
{
    if (inserted.empty())
        return;
    std::vector<std::string_view> cells = views();
    if (at > static_cast<int>(cells.size()))
        cells.resize(at);
    cells.insert(cells.begin() + at, inserted.begin(), inserted.end());
    replace(fromCells(cells));
}

void CellRow::eraseCells(int at, int count)
{
    int const n = size();
    if (at >= n || count <= 0)
        return;
    int const last = std::min(n, at + count);
    std::vector<std::string_view> cells = views();
    cells.erase(cells.begin() + at, cells.begin() + last);
    replace(fromCells(cells));
}
