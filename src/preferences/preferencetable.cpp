#include "preferencetable.h"

#include <algorithm>

namespace {

std::vector<char> bytesOf(QString const& text)
{
    QByteArray const utf8 = text.toUtf8();
    return std::vector<char>(utf8.cbegin(), utf8.cend());
}

} // namespace

PreferenceTable::PreferenceTable()
{
    m_cells.setDelimiter(QStringLiteral(","), QStringLiteral(","));
    m_cells.setEncoding(EncodingType::UTF_8);
    m_cells.setLineEnding(LineEndingType::UNIX);
    m_cells.setParsingStandard(ParsingStandard::RFC_4180);
}

bool PreferenceTable::load(QString const& path)
{
    empty();
    m_cells.setFilepath(path);
    bool const ok = m_cells.loadCSV();
    if (!ok)
        empty();
    return ok;
}

void PreferenceTable::empty()
{
    m_cells.clear();
    m_cells.resizeRows(0);
    m_cells.resizeCols(0);
}

bool PreferenceTable::save(QString const& path)
{
    return m_cells.saveCSV(path, false, false, {}, {});
}

int PreferenceTable::rowCount() const
{
    return m_cells.numRows();
}

int PreferenceTable::columnCount() const
{
    return m_cells.numCols();
}

QString PreferenceTable::text(int row, int column) const
{
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return QString();
    std::vector<char> const bytes = m_cells.getValue(row, column);
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

bool PreferenceTable::setText(int row, int column, QString const& text)
{
    if (row < 0 || column < 0)
        return false;
    if (text.isEmpty() && (row >= rowCount() || column >= columnCount()))
        return true;
    return m_cells.setValue(row, column, bytesOf(text));
}

bool PreferenceTable::insertRows(int row, int count)
{
    if (count < 1)
        return true;
    return m_cells.insertEmptyRows(row, count);
}

bool PreferenceTable::insertColumns(int column, int count)
{
    if (count < 1)
        return true;
    return m_cells.insertEmptyCols(column, count);
}

void PreferenceTable::getHeaderRowInformation(int& header_row, std::vector<int>& columns,
                                              std::vector<QString> const& titles, int required, int max_rows,
                                              int max_columns) const
{
    header_row = -1;
    columns.assign(titles.size(), -1);
    if (required < 0)
        required = int(titles.size());
    int const rows = std::min(max_rows, rowCount());
    int const cols = std::min(max_columns, columnCount());
    std::vector<bool> seen(titles.size());
    for (int r = 0; r < rows; ++r) {
        std::fill(seen.begin(), seen.end(), false);
        int found = 0;
        for (int c = 0; c < cols; ++c) {
            QString const cell = text(r, c);
            if (cell.isEmpty())
                continue;
            for (std::size_t t = 0; t < titles.size(); ++t) {
                if (cell != titles[t])
                    continue;
                columns[t] = c;
                if (!seen[t]) {
                    seen[t] = true;
                    ++found;
                }
            }
        }
        if (found >= required && found > 0) {
            header_row = r;
            return;
        }
    }
}
