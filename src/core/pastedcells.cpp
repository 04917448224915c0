#include "pastedcells.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>

#include "memoryguard.h"
#include "rangevector.h"

void PastedCells::clear()
{
    m_runs.clear();
    m_texts.clear();
}

std::int64_t PastedCells::bytesFor(Size const& size)
{
    return std::int64_t(std::max<qsizetype>(size.bytes, 0))
        + std::int64_t(std::max<qsizetype>(size.cells, 0)) * std::int64_t(sizeof(qsizetype))
        + std::int64_t(std::max<qsizetype>(size.runs, 0)) * std::int64_t(sizeof(Run))
        + std::max<std::int64_t>(size.beside, 0);
}

void PastedCells::reserve(qsizetype cells, qsizetype runs, qsizetype bytes)
{
    reserve(Size {cells, runs, bytes, 0});
}

void PastedCells::reserve(Size const& size)
{
    // A pasted text of hundreds of megabytes is weighed before its cells are
    // read: past what the program can be given, reading on would have the
    // process ended by the system (in a memory cgroup, allocations do not
    // fail; the kernel kills). It is refused as a failed allocation, which
    // the paste reports, before it takes any of that memory.
    constexpr std::int64_t weighed_from = std::int64_t(8) * 1024 * 1024;
    std::int64_t const need = bytesFor(size);
    if (need >= weighed_from && !MemoryGuard::fits(need, MemoryGuard::availableBytes()))
        throw std::bad_alloc();
    m_runs.reserve(m_runs.size() + std::size_t(std::max<qsizetype>(size.runs, 0)));
    m_texts.reserve(size.cells, size.bytes);
}

bool PastedCells::continues(Run& last, qsizetype count, int row, int col)
{
    if (!last.down && last.row == row && qint64(last.col) + count == col)
        return true;
    if ((last.down || count == 1) && last.col == col && qint64(last.row) + count == row) {
        last.down = true;
        return true;
    }
    return false;
}

void PastedCells::startCell(int row, int col)
{
    if (!m_runs.empty() && continues(m_runs.back(), size() - m_runs.back().first, row, col))
        return;
    m_runs.push_back(Run {size(), row, col, false});
}

void PastedCells::Tally::add(int row, int col, qsizetype bytes)
{
    if (m_size.cells > 0 && continues(m_last, m_lastCount, row, col)) {
        ++m_lastCount;
    } else {
        m_last = Run {m_size.cells, row, col, false};
        m_lastCount = 1;
        ++m_size.runs;
    }
    ++m_size.cells;
    m_size.bytes += bytes;
}

void PastedCells::Tally::holdBeside(std::int64_t bytes)
{
    m_held = std::max(m_held, bytes);
    m_size.beside = m_held + m_kept;
}

void PastedCells::Tally::keepBeside(std::int64_t bytes)
{
    m_kept = std::max(m_kept, bytes);
    m_size.beside = m_held + m_kept;
}

void PastedCells::Tally::addBound(int row, qsizetype cells, qsizetype bytes)
{
    if (cells <= 0)
        return;
    // Lines of one column, one under the other: one run going down at most.
    // The cells after them are counted as starting a run of their own.
    ++m_size.runs;
    m_size.cells += cells;
    m_size.bytes += bytes;
    // The cells below them start afresh.
    m_last = Run {m_size.cells, row, -2, false};
    m_lastCount = 1;
}

void PastedCells::append(int row, int col, QByteArrayView utf8)
{
    startCell(row, col);
    m_texts.append(utf8);
}

void PastedCells::appendUnquoted(int row, int col, QByteArrayView inner)
{
    startCell(row, col);
    m_texts.appendUnquoted(inner);
}

void PastedCells::append(int row, int col, QString const& text)
{
    startCell(row, col);
    m_texts.append(text);
}

int PastedCells::lastRow() const
{
    qint64 last = -1;
    for (std::size_t i = 0; i < m_runs.size(); ++i)
        last = std::max(last, m_runs[i].row + (m_runs[i].down ? runEnd(i) - m_runs[i].first - 1 : 0));
    return int(std::min<qint64>(last, INT_MAX));
}

int PastedCells::lastCol() const
{
    qint64 last = -1;
    for (std::size_t i = 0; i < m_runs.size(); ++i)
        last = std::max(last, m_runs[i].col + (m_runs[i].down ? 0 : runEnd(i) - m_runs[i].first - 1));
    return int(std::min<qint64>(last, INT_MAX));
}

void PastedCells::makeRelative()
{
    if (m_runs.empty())
        return;
    int top = INT_MAX;
    int left = INT_MAX;
    for (Run const& run : m_runs) {
        top = std::min(top, run.row);
        left = std::min(left, run.col);
    }
    if (top == 0 && left == 0)
        return;
    for (Run& run : m_runs) {
        run.row -= top;
        run.col -= left;
    }
}

void PastedCells::toRanges(RangeVector& out) const
{
    out.clear();
    out.reserve(std::size_t(size()));
    forEachCell([&](qsizetype cell, qint64 row, qint64 col) {
        Range& range = out.emplace_back(int(row), int(col), RangeIndexType::RAW);
        range.value = m_texts.text(cell);
    });
}

PastedCells PastedCells::fromRanges(RangeVector const& cells)
{
    PastedCells out;
    for (Range const& cell : cells) {
        if (cell.type == RangeType::CELL)
            out.append(cell.row, cell.col, cell.value.toString());
    }
    return out;
}
