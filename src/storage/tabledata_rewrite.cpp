// Whole-table rewrites: every data cell of the model rewritten at once, built
// row by row beside the table and swapped in, so that the edit's undo step
// keeps rows rather than a value per cell.

#include "tabledata.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include <QtCore/QByteArrayView>
#include <QtCore/QReadLocker>

#include "cellbytes.h"
#include "editabledatacontainer.h"
#include "heldrows.h"
#include "memoryguard.h"
#include "rowarena.h"

namespace {

// Appends the bytes of a span after those of the spans before it.
void appendSpan(HeldRows& held, char const* bytes, std::size_t size)
{
    // Blocks double from a few kilobytes, so that a small edit keeps a small
    // block, up to the largest the arena packs into its own blocks.
    constexpr std::size_t first_block = 4 * 1024;
    constexpr std::size_t largest_block = 2 * 1024 * 1024;
    std::vector<HeldRows::SpanBlock>& blocks = held.spanBlocks;
    if (blocks.empty() || blocks.back().size + size > blocks.back().capacity) {
        if (!held.spanArena)
            held.spanArena = std::make_shared<RowArena>();
        std::size_t const last = blocks.empty() ? first_block / 2 : blocks.back().capacity;
        std::size_t const capacity = std::max(size, std::min(2 * last, largest_block));
        blocks.push_back({held.spanArena->allocate(capacity), 0, capacity});
    }
    HeldRows::SpanBlock& block = blocks.back();
    std::memcpy(block.data + block.size, bytes, size);
    block.size += size;
}

// Gives back the room reserved for a change of every row when most rows kept
// their texts; a list mostly used stays as it is (a copy would touch it all
// again).
template <typename List> void shrinkIfMostlyEmpty(List& list)
{
    if (list.size() < list.capacity() / 2)
        list.shrink_to_fit();
}

// Whether a row of the cell ends given holds its cells where old holds
// them: then only bytes differ.
bool sameLayout(CellRow const& old, std::vector<std::uint32_t> const& ends)
{
    if (old.size() != int(ends.size()))
        return false;
    for (int i = 0; i < old.size(); ++i) {
        if (old.cellEnd(i) != ends[std::size_t(i)])
            return false;
    }
    return true;
}

} // namespace

RewriteOutcome TableData::rewriteModelCells(CellRewrite const& rewrite, CellBands const* bands, HeldRows& held) const
{
    held.clear();
    QReadLocker lock(&m_tableLock);
    auto const* editable = dynamic_cast<EditableDataContainer const*>(m_dataContainer);
    if (!editable || m_loading || m_transposed || isReadOnly())
        return RewriteOutcome::Unsupported;
    held.loadGeneration = m_loadGeneration;
    if (editable->rowArena())
        held.arenas.push_back(editable->rowArena());
    int const modelRows = m_numRawRows - int(m_concealedRawRows.size());
    int const modelCols = m_numRawCols - int(m_concealedRawCols.size());
    // Without bands, every data cell of the model.
    CellBands const whole {CellBand {0, modelRows - 1, {{0, modelCols - 1}}}};
    if (!bands)
        bands = &whole;

    std::int64_t rowCount = 0;
    std::int64_t cellCount = 0;
    for (CellBand const& band : *bands) {
        std::int64_t width = 0;
        for (auto const& [from, to] : band.runs)
            width += std::int64_t(to) - from + 1;
        std::int64_t const height = std::max<std::int64_t>(std::int64_t(band.lastRow) - band.firstRow + 1, 0);
        rowCount += height;
        cellCount += height * width;
    }
    if (rewrite.limit >= 0)
        cellCount = std::min(cellCount, rewrite.limit);
    // What the new rows may take: an edit that can tell its texts' size is
    // weighed before a row is built, and every edit as its rows grow.
    std::int64_t const budget = MemoryGuard::editBudget();
    constexpr std::int64_t row_overhead = 48;
    if (rewrite.bytesPerCell >= 0
        && cellCount * (rewrite.bytesPerCell + 1) + std::min(rowCount, cellCount) * row_overhead > budget)
        return RewriteOutcome::OutOfMemory;
    std::int64_t used = 0;

    // Room for a change of every row: growing the lists by doubling would
    // touch twice the memory.
    std::size_t const reserved = std::size_t(std::min<std::int64_t>(rowCount, modelRows + 1024));
    held.places.reserve(reserved);
    held.rows.reserve(reserved);
    held.spans.reserve(reserved);
    CellRow const none;
    // As encodeText writes texts, and whether the cells are read as UTF-8.
    bool const writesUtf8 = m_encoding == EncodingType::UTF_8 || !m_codec;
    bool const readsUtf8 = m_encoding == EncodingType::UTF_8;

    // The new bytes of the row's changed cells back to back, where each
    // starts, and the row they make up.
    std::string fresh;
    std::vector<std::pair<int, std::size_t>> changes;
    std::string packed;
    std::vector<std::uint32_t> ends;
    std::vector<int> columns;

    std::int64_t k = 0;
    bool reached = false;
    for (CellBand const& band : *bands) {
        if (reached)
            break;
        // The band's storage columns, in the model's order (which keeps
        // theirs).
        columns.clear();
        for (auto const& [from, to] : band.runs) {
            for (int c = std::max(from, 0); c <= to; ++c)
                columns.push_back(rawFromModel(Dim::Col, c));
        }
        if (columns.empty())
            continue;
        std::int64_t const width = std::int64_t(columns.size());
        for (int modelRow = std::max(band.firstRow, 0); modelRow <= band.lastRow; ++modelRow) {
            if (rewrite.limit >= 0 && k >= rewrite.limit) {
                reached = true;
                break;
            }
            int const r = rawFromModel(Dim::Row, modelRow);
            bool const inTable = r < m_numRawRows;
            CellRow const& old = r < editable->numStoredRows() ? editable->storedRow(r) : none;
            fresh.clear();
            changes.clear();
            int count = old.size();
            int visited = 0;
            int lastTableColumn = -1;
            for (std::int64_t j = 0; j < width; ++j, ++visited) {
                if (rewrite.limit >= 0 && k + j >= rewrite.limit)
                    break;
                int const c = columns[std::size_t(j)];
                if (c < m_numRawCols)
                    lastTableColumn = c;
                std::string_view const before = old.cellOrEmpty(c);
                std::size_t const start = fresh.size();
                bool const byBytes =
                    rewrite.makeBytes && readsUtf8 && writesUtf8 && !before.empty() && rewrite.makeBytes(before, fresh);
                if (!byBytes && rewrite.make) {
                    // Whether text is what the cell holds, rather than a stand-in.
                    bool const read = rewrite.readsOldText || before.empty();
                    QString const text = rewrite.readsOldText && !before.empty()
                        ? Utilities::cellBytesToQString(before, m_encoding, m_codec)
                        : QString();
                    QString const after = rewrite.make(k + j, text);
                    // Most cells of most edits keep their text, and a cell whose
                    // text stays keeps its bytes: those its encoding cannot
                    // decode too. It need not be encoded again to be compared.
                    if (read && after == text)
                        continue;
                    if (writesUtf8) {
                        QByteArray const bytes = after.toUtf8();
                        fresh.append(bytes.constData(), std::size_t(bytes.size()));
                    } else {
                        std::vector<char> const bytes = encodeText(after, m_encoding, m_codec);
                        fresh.append(bytes.data(), bytes.size());
                    }
                }
                if (std::string_view(fresh).substr(start) == before) {
                    fresh.resize(start);
                    continue;
                }
                changes.emplace_back(c, start);
                count = std::max(count, c + 1);
            }
            k += visited;
            // A row of the table counts as reached, as a write of each of its
            // cells leaves the container; an empty line after the table only
            // where a text goes into it, as a write of an empty text there
            // grows nothing.
            if (inTable) {
                held.rowsNeeded = std::max(held.rowsNeeded, r + 1);
                held.columnsNeeded = std::max(held.columnsNeeded, lastTableColumn + 1);
            }
            if (changes.empty())
                continue;
            held.rowsNeeded = std::max(held.rowsNeeded, r + 1);
            held.columnsNeeded = std::max(held.columnsNeeded, count);
            if (!inTable)
                held.tableRowsNeeded = std::max(held.tableRowsNeeded, r + 1);
            if (count > m_numRawCols)
                held.tableColumnsNeeded = std::max(held.tableColumnsNeeded, count);

            // The row anew: its old cells where nothing changed.
            packed.clear();
            ends.clear();
            std::size_t next = 0;
            for (int c = 0; c < count; ++c) {
                if (next < changes.size() && changes[next].first == c) {
                    std::size_t const from = changes[next].second;
                    std::size_t const to = next + 1 < changes.size() ? changes[next + 1].second : fresh.size();
                    packed.append(fresh, from, to - from);
                    ++next;
                } else {
                    std::string_view const kept = old.cellOrEmpty(c);
                    packed.append(kept.data(), kept.size());
                }
                if (packed.size() > std::numeric_limits<std::uint32_t>::max()) {
                    held.clear();
                    return RewriteOutcome::Unsupported;
                }
                ends.push_back(std::uint32_t(packed.size()));
            }
            if (sameLayout(old, ends)) {
                // Only the bytes that differ, swapped in place.
                std::string_view const now = old.bytes();
                std::size_t first = 0;
                while (packed[first] == now[first])
                    ++first;
                std::size_t last = packed.size();
                while (packed[last - 1] == now[last - 1])
                    --last;
                held.spans.push_back({r, std::uint32_t(first), std::uint32_t(last - first)});
                appendSpan(held, packed.data() + first, last - first);
                used += std::int64_t(last - first) + std::int64_t(sizeof(HeldRows::Span));
            } else {
                held.places.push_back(r);
                held.rows.push_back(CellRow::fromPacked(packed.data(), ends.data(), count));
                used += std::int64_t(packed.size() + ends.size()) + row_overhead;
            }
            if (used > budget) {
                held.clear();
                return RewriteOutcome::OutOfMemory;
            }
        }
    }
    shrinkIfMostlyEmpty(held.places);
    shrinkIfMostlyEmpty(held.rows);
    shrinkIfMostlyEmpty(held.spans);
    return RewriteOutcome::Built;
}

bool TableData::exchangeHeldRows(HeldRows& held)
{
    bool grew = false;
    if (!exchangeHeldRowsLocked(held, grew))
        return false;
    if (grew)
        emitTableSize();
    return true;
}

bool TableData::exchangeHeldRowsLocked(HeldRows& held, bool& grew)
{
    TableLock::Writer lock(m_tableLock);
    auto* editable = dynamic_cast<EditableDataContainer*>(m_dataContainer);
    if (!editable || m_loading || held.loadGeneration != m_loadGeneration)
        return false;
    // Texts written into the empty lines after the table make them its own,
    // as a write of each cell would.
    if (held.tableRowsNeeded > m_numRawRows || held.tableColumnsNeeded > m_numRawCols) {
        m_numRawRows = std::max(m_numRawRows, held.tableRowsNeeded);
        m_numRawCols = std::max(m_numRawCols, held.tableColumnsNeeded);
        grew = true;
    }
    if (held.rowsNeeded > editable->numRows())
        editable->resizeRows(held.rowsNeeded);
    if (held.columnsNeeded > editable->numCols())
        editable->resizeCols(held.columnsNeeded);
    std::vector<CellRow>& rows = editable->storedRows();
    if (!held.places.empty() && held.places.back() >= int(rows.size()))
        rows.resize(std::size_t(held.places.back()) + 1);
    for (std::size_t i = 0; i < held.places.size(); ++i)
        std::swap(rows[std::size_t(held.places[i])], held.rows[i]);
    // The block of a row belongs to that row alone, in an arena or not: its
    // bytes may change in place while the cell ends stay.
    std::size_t block = 0;
    std::size_t offset = 0;
    std::vector<char> swap;
    for (HeldRows::Span const& span : held.spans) {
        if (offset == held.spanBlocks[block].size) {
            ++block;
            offset = 0;
        }
        char* const kept = held.spanBlocks[block].data + offset;
        offset += span.length;
        std::string_view const now = rows[std::size_t(span.place)].bytes();
        if (std::size_t(span.start) + span.length > now.size())
            continue;
        char* const at = const_cast<char*>(now.data()) + span.start;
        swap.assign(at, at + span.length);
        std::memcpy(at, kept, span.length);
        std::memcpy(kept, swap.data(), span.length);
    }
    // The rows taken out may lie in the table's arena.
    std::shared_ptr<RowArena> const& arena = editable->rowArena();
    if (arena && std::find(held.arenas.begin(), held.arenas.end(), arena) == held.arenas.end())
        held.arenas.push_back(arena);
    return true;
}
