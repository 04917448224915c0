// Texts written into whole model columns, built as the stored rows they make
// without changing the table: new columns among concealed ones, and the
// columns of a turned table, each of which is a stored row.

#include "tabledata.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QtCore/QReadLocker>

#include "columnrows.h"
#include "editabledatacontainer.h"
#include "heldrows.h"

namespace {

constexpr int kRowsPerCheck = 16384;

bool stopped(std::atomic<bool> const* stop)
{
    return stop && stop->load(std::memory_order_relaxed);
}

} // namespace

void TableData::appendEncoded(QString const& text, std::string& out) const
{
    if (m_encoding == EncodingType::UTF_8 || !m_codec) {
        QByteArray const bytes = text.toUtf8();
        out.append(bytes.constData(), std::size_t(bytes.size()));
    } else {
        std::vector<char> const bytes = encodeText(text, m_encoding, m_codec);
        out.append(bytes.data(), bytes.size());
    }
}

RewriteOutcome TableData::buildInsertedColumnRows(int point, int count, int firstRow, int lastRow,
                                                  WrittenText const& text, HeldRows& held,
                                                  std::atomic<bool> const* stop) const
try {
    held.clear();
    QReadLocker lock(&m_tableLock);
    auto const* editable = dynamic_cast<EditableDataContainer const*>(m_dataContainer);
    if (!editable || m_loading || m_transposed || isReadOnly() || !storesAsRows(true) || count < 1 || point < 0
        || point > m_numRawCols)
        return RewriteOutcome::Unsupported;
    held.loadGeneration = m_loadGeneration;
    if (editable->rowArena())
        held.arenas.push_back(editable->rowArena());
    ColumnRowPlan const plan = ColumnRowPlan::insertBlocks({point}, count, {});
    std::vector<CellRow> const& stored = editable->storedRows();
    int const modelRows = m_numRawRows - int(m_concealedRawRows.size());
    int const last = std::min(lastRow, modelRows - 1);
    // The written rows' stored places ascend with them: walked beside the
    // stored rows.
    int modelRow = std::max(firstRow, 0);
    int nextRaw = modelRow <= last ? rawFromModel(Dim::Row, modelRow) : -1;
    std::vector<std::string_view> cells;
    std::string fresh;
    std::vector<std::size_t> starts;
    QString value;
    std::size_t const end = std::max(stored.size(), std::size_t(std::max(nextRaw, 0)));
    for (std::size_t r = 0; r < end || nextRaw >= 0; ++r) {
        if (r % kRowsPerCheck == 0 && stopped(stop)) {
            held.clear();
            return RewriteOutcome::Stopped;
        }
        CellRow const none;
        CellRow const& row = r < stored.size() ? stored[r] : none;
        bool const rebuilt = plan.rebuild(row, cells);
        // The texts of the new cells: the row's values where it is a written
        // model row.
        fresh.clear();
        starts.assign(std::size_t(count), std::string::npos);
        bool writes = false;
        if (nextRaw == int(r)) {
            for (int i = 0; i < count; ++i) {
                value.clear();
                if (!text(modelRow, i, value) || value.isEmpty())
                    continue;
                starts[std::size_t(i)] = fresh.size();
                appendEncoded(value, fresh);
                writes = true;
            }
            ++modelRow;
            nextRaw = modelRow <= last ? rawFromModel(Dim::Row, modelRow) : -1;
        }
        if (!rebuilt && !writes)
            continue;
        if (!rebuilt) {
            cells.clear();
            for (int c = 0; c < row.size(); ++c)
                cells.push_back(row.cell(c));
        }
        if (writes) {
            if (cells.size() < std::size_t(point + count))
                cells.resize(std::size_t(point + count));
            // The starts ascend with i: each text ends where the next
            // written one starts.
            for (int i = 0; i < count; ++i) {
                std::size_t const from = starts[std::size_t(i)];
                if (from == std::string::npos)
                    continue;
                std::size_t to = fresh.size();
                for (int j = i + 1; j < count; ++j) {
                    if (starts[std::size_t(j)] != std::string::npos) {
                        to = starts[std::size_t(j)];
                        break;
                    }
                }
                cells[std::size_t(point + i)] = std::string_view(fresh).substr(from, to - from);
            }
            held.rowsNeeded = std::max(held.rowsNeeded, int(r) + 1);
        }
        held.columnsNeeded = std::max(held.columnsNeeded, int(cells.size()));
        held.addWholeRow(int(r), CellRow::fromCells(cells));
    }
    return RewriteOutcome::Built;
} catch (...) {
    return heldRowsRefused(held);
}

RewriteOutcome TableData::buildTurnedColumnRows(int firstCol, int count, int firstRow, int lastRow, bool inserted,
                                                WrittenText const& text, HeldRows& held,
                                                std::atomic<bool> const* stop) const
try {
    held.clear();
    QReadLocker lock(&m_tableLock);
    auto const* editable = dynamic_cast<EditableDataContainer const*>(m_dataContainer);
    if (!editable || m_loading || !m_transposed || isReadOnly() || count < 1 || firstCol < 0)
        return RewriteOutcome::Unsupported;
    held.loadGeneration = m_loadGeneration;
    if (editable->rowArena())
        held.arenas.push_back(editable->rowArena());
    // A model column of a turned table is a stored row and its model rows
    // the stored columns: each written column makes one stored row anew.
    // New columns go in before the stored row of firstCol, as empty rows.
    int const modelRows = m_numRawCols - int(m_concealedRawCols.size());
    int const last = std::min(lastRow, modelRows - 1);
    int const first = std::max(firstRow, 0);
    int const firstPlace = rawFromModel(Dim::Row, firstCol);
    CellRow const none;
    std::vector<std::string_view> cells;
    std::string fresh;
    std::vector<std::pair<int, std::size_t>> changes;
    std::vector<std::uint32_t> ends;
    std::string packed;
    QString value;
    for (int i = 0; i < count; ++i) {
        // An inserted row's place counts the rows put in before it; an
        // overwritten column's place is its own.
        int const place = inserted ? firstPlace + i : rawFromModel(Dim::Row, firstCol + i);
        CellRow const& old = !inserted && place < editable->numStoredRows() ? editable->storedRow(place) : none;
        fresh.clear();
        changes.clear();
        int size = old.size();
        for (int modelRow = first; modelRow <= last; ++modelRow) {
            if ((modelRow - first) % kRowsPerCheck == 0 && stopped(stop)) {
                held.clear();
                return RewriteOutcome::Stopped;
            }
            value.clear();
            if (!text(modelRow, i, value))
                continue;
            int const c = rawFromModel(Dim::Col, modelRow);
            std::string_view const before = old.cellOrEmpty(c);
            // A cell whose bytes read as the text keeps them, as a write of
            // the text keeps them.
            if (value.isEmpty() ? before.empty() : (!before.empty() && bytesReadAs(before, value)))
                continue;
            std::size_t const start = fresh.size();
            appendEncoded(value, fresh);
            if (std::string_view(fresh).substr(start) == before) {
                fresh.resize(start);
                continue;
            }
            changes.emplace_back(c, start);
            size = std::max(size, c + 1);
        }
        if (changes.empty() && !inserted)
            continue;
        if (!packChangedRow(old, changes, fresh, size, packed, ends)) {
            held.clear();
            return RewriteOutcome::Unsupported;
        }
        if (!changes.empty()) {
            held.rowsNeeded = std::max(held.rowsNeeded, place + 1);
            held.columnsNeeded = std::max(held.columnsNeeded, size);
            if (!inserted && place >= m_numRawRows)
                held.tableRowsNeeded = std::max(held.tableRowsNeeded, place + 1);
        }
        held.addWholeRow(place, size > 0 ? CellRow::fromPacked(packed.data(), ends.data(), size) : CellRow());
    }
    return RewriteOutcome::Built;
} catch (...) {
    return heldRowsRefused(held);
}
