#include "pastedcells.h"

#include <algorithm>
#include <climits>

#include "rangevector.h"

void PastedCells::clear()
{
    m_runs.clear();
    m_texts.clear();
}

void PastedCells::reserve(qsizetype cells, qsizetype runs, qsizetype bytes)
{
    m_runs.reserve(m_runs.size() + std::size_t(std::max<qsizetype>(runs, 0)));
    m_texts.reserve(cells, bytes);
}

void PastedCells::startCell(int row, int col)
{
    if (!m_runs.empty()) {
        const Run& last = m_runs.back();
        if (last.row == row && qint64(last.col) + (size() - last.first) == col)
            return;
    }
    m_runs.push_back(Run {row, col, size()});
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

void PastedCells::append(int row, int col, const QString& text)
{
    startCell(row, col);
    m_texts.append(text);
}

int PastedCells::lastRow() const
{
    int last = -1;
    for (const Run& run : m_runs)
        last = std::max(last, run.row);
    return last;
}

int PastedCells::lastCol() const
{
    qint64 last = -1;
    for (std::size_t i = 0; i < m_runs.size(); ++i)
        last = std::max(last, qint64(m_runs[i].col) + (runEnd(i) - m_runs[i].first) - 1);
    return int(std::min<qint64>(last, INT_MAX));
}

void PastedCells::makeRelative()
{
    if (m_runs.empty())
        return;
    int top = INT_MAX;
    int left = INT_MAX;
    for (const Run& run : m_runs) {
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
    for (std::size_t i = 0; i < m_runs.size(); ++i) {
        const Run& run = m_runs[i];
        for (qsizetype cell = run.first; cell < runEnd(i); ++cell) {
            Range& range = out.emplace_back(run.row, run.col + int(cell - run.first), RangeIndexType::RAW);
            range.value = m_texts.text(cell);
        }
    }
}

PastedCells PastedCells::fromRanges(const RangeVector& cells)
{
    PastedCells out;
    for (const Range& cell : cells) {
        if (cell.type == RangeType::CELL)
            out.append(cell.row, cell.col, cell.value.toString());
    }
    return out;
}
