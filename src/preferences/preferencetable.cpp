/*
 * Holds a grid of texts in a cell container that stores bytes, converting to and from UTF-8 on
 * each access. Loading discards the old cells first, and reads outside the grid give an empty
 * text. The header search reads its cells through that same bounds-checked access.
 */
#include "preferencetable.h"

#include <algorithm>

#include "keyvaluetables.h"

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
    // Clears a second time, so that cells left by a failed load cannot pass for the file's
    // contents.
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
    // With 2 rows, an empty text for row 5 reports success and the count stays 2: text() already
    // reads that cell as empty.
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

bool PreferenceTable::removeRows(int row, int count)
{
    if (count < 1)
        return true;
    // Removing 2 rows from row 3 of 4 gives 3 + 2 > 4, so the whole request is refused, not
    // shortened.
    if (row < 0 || row + count > rowCount())
        return false;
    return m_cells.removeRows(row, count);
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
    Utilities::findHeaderRow(header_row, columns, titles, required, std::min(max_rows, rowCount()),
                             std::min(max_columns, columnCount()), cellText());
}

Utilities::CellTextFunction PreferenceTable::cellText() const
{
    // The function captures this table by pointer, so it must not be called once the table is
    // gone.
    return [this](int row, int column) { return text(row, column); };
}
