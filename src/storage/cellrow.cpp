#include "cellrow.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "rowarena.h"

namespace {

constexpr std::size_t kNarrowLimit = 0xFFFF;

} // namespace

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

CellRow::~CellRow()
{
    release();
}

void CellRow::release()
{
    if (m_block && !(header() & kArenaFlag))
        std::free(m_block);
    m_block = nullptr;
}

void CellRow::replace(CellRow&& other)
{
    release();
    m_block = other.m_block;
    other.m_block = nullptr;
}

std::size_t CellRow::blockSize(std::uint32_t header, std::size_t bytes)
{
    std::size_t const count = header & kCountMask;
    std::size_t const width = (header & kWideFlag) ? 4 : 2;
    return sizeof(std::uint32_t) + count * width + bytes;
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

CellRow CellRow::fromPacked(char const* bytes, std::uint32_t const* ends, int count, RowArena* arena)
{
    CellRow row;
    if (count <= 0)
        return row;
    std::size_t const total = ends[count - 1];
    bool const wide = total > kNarrowLimit;
    std::uint32_t const h = std::uint32_t(count) | (wide ? kWideFlag : 0u) | (arena ? kArenaFlag : 0u);
    std::size_t const size = blockSize(h, total);
    row.m_block = arena ? arena->allocate(size) : static_cast<char*>(std::malloc(size));
    if (!row.m_block)
        throw std::bad_alloc();
    char* p = row.m_block;
    std::memcpy(p, &h, sizeof h);
    p += sizeof h;
    if (wide) {
        std::memcpy(p, ends, 4 * std::size_t(count));
        p += 4 * std::size_t(count);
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

CellRow CellRow::fromCells(std::vector<std::string_view> const& cells)
{
    CellRow row;
    int const count = static_cast<int>(cells.size());
    if (count == 0)
        return row;
    std::size_t total = 0;
    for (auto const& c : cells)
        total += c.size();
    bool const wide = total > kNarrowLimit;
    std::uint32_t const h = std::uint32_t(count) | (wide ? kWideFlag : 0u);
    std::size_t const size = blockSize(h, total);
    // The views may point into this row's own block (see the changes below),
    // so the new block is filled completely before the old one is freed.
    row.m_block = static_cast<char*>(std::malloc(size));
    if (!row.m_block)
        throw std::bad_alloc();
    char* p = row.m_block;
    std::memcpy(p, &h, sizeof h);
    p += sizeof h;
    char* bytes = p + std::size_t(count) * (wide ? 4 : 2);
    std::uint32_t end = 0;
    for (int i = 0; i < count; ++i) {
        if (!cells[i].empty())
            std::memcpy(bytes + end, cells[i].data(), cells[i].size());
        end += static_cast<std::uint32_t>(cells[i].size());
        if (wide) {
            std::memcpy(p, &end, 4);
            p += 4;
        } else {
            std::uint16_t const v = static_cast<std::uint16_t>(end);
            std::memcpy(p, &v, 2);
            p += 2;
        }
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

void CellRow::setCell(int i, std::string_view bytes)
{
    if (i >= 0 && i < size() && setCellInPlace(i, bytes))
        return;
    std::vector<std::string_view> cells = views();
    if (i >= static_cast<int>(cells.size()))
        cells.resize(i + 1);
    cells[i] = bytes;
    replace(fromCells(cells));
}

// Writing a column of many rows (one edit of a whole column) would otherwise
// allocate a new block for every row. The part of the block that the row no
// longer uses stays with it until the block is freed.
bool CellRow::setCellInPlace(int i, std::string_view bytes)
{
    std::uint32_t const h = header();
    int const n = static_cast<int>(h & kCountMask);
    std::uint32_t const begin = i > 0 ? endOffset(h, i - 1) : 0;
    std::uint32_t const end = endOffset(h, i);
    std::uint32_t const total = endOffset(h, n - 1);
    if (bytes.size() > end - begin)
        return false;
    std::uint32_t const shrink = end - begin - static_cast<std::uint32_t>(bytes.size());
    bool const wide = (h & kWideFlag) != 0;
    // The offset width follows the row's size: a row that drops below the
    // limit is rebuilt with narrow offsets.
    if (wide && total - shrink <= kNarrowLimit)
        return false;
    char* const area = m_block + sizeof h + std::size_t(n) * (wide ? 4 : 2);
    // The new bytes may be another cell of this very row: memmove copes with
    // the overlap, and they are in place before the rest of the row moves.
    if (!bytes.empty())
        std::memmove(area + begin, bytes.data(), bytes.size());
    if (shrink == 0)
        return true;
    std::memmove(area + begin + bytes.size(), area + end, total - end);
    char* const offsets = m_block + sizeof h;
    for (int k = i; k < n; ++k) {
        if (wide) {
            std::uint32_t const v = endOffset(h, k) - shrink;
            std::memcpy(offsets + 4 * std::size_t(k), &v, sizeof v);
        } else {
            std::uint16_t const v = static_cast<std::uint16_t>(endOffset(h, k) - shrink);
            std::memcpy(offsets + 2 * std::size_t(k), &v, sizeof v);
        }
    }
    return true;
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
