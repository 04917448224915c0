// Cell reads for jobs that already hold the table lock.
#include "tabledata.h"

#include <algorithm>

#include <QtCore/QReadLocker>

#include "editabledatacontainer.h"

int TableData::numModelRowsLocked() const
{
    Dim const dim = dimOf(Dim::Row, false);
    return rawCount(dim) - int(concealedOf(dim).size());
}

int TableData::numModelColsLocked() const
{
    Dim const dim = dimOf(Dim::Col, false);
    return rawCount(dim) - int(concealedOf(dim).size());
}

std::pair<int, int> TableData::storedPlaceOfModel(int row, int col) const
{
    int rawRow = rawFromModel(dimOf(Dim::Row, false), row);
    int rawCol = rawFromModel(dimOf(Dim::Col, false), col);
    if (m_transposed)
        std::swap(rawRow, rawCol);
    return {rawRow, rawCol};
}

QVariant TableData::getValueModelLocked(int row, int col) const
{
    return valueModelLocked(row, col);
}

std::string_view TableData::getValueModelUtf8Locked(int row, int col, std::string& scratch) const
{
    if (!m_dataContainer || m_loading || row < 0 || col < 0)
        return {};
    auto const [rawRow, rawCol] = storedPlaceOfModel(row, col);
    if (m_encoding == EncodingType::UTF_8) {
        // Editable storage keeps every cell as one run of bytes in its row:
        // no copy is needed to read it.
        if (auto const* editable = dynamic_cast<EditableDataContainer const*>(m_dataContainer)) {
            if (rawRow >= editable->numStoredRows())
                return {};
            return editable->storedRow(rawRow).cellOrEmpty(rawCol);
        }
    }
    std::vector<char> const bytes = m_dataContainer->getValue(rawRow, rawCol, false);
    if (bytes.empty())
        return {};
    if (m_encoding == EncodingType::UTF_8) {
        scratch.assign(bytes.data(), bytes.size());
        return scratch;
    }
    QByteArray const utf8 = decodeCell(bytes).toUtf8();
    scratch.assign(utf8.constData(), std::size_t(utf8.size()));
    return scratch;
}

std::string_view TableData::getBytesModelLocked(int row, int col, std::string& scratch) const
{
    if (!m_dataContainer || m_loading || row < 0 || col < 0)
        return {};
    auto const [rawRow, rawCol] = storedPlaceOfModel(row, col);
    if (m_dataContainerType != DataContainerType::READ_ONLY)
        return static_cast<EditableDataContainer const*>(m_dataContainer)->cellView(rawRow, rawCol);
    std::vector<char> const bytes = m_dataContainer->getValue(rawRow, rawCol, false);
    scratch.assign(bytes.data(), bytes.size());
    return scratch;
}

int TableData::storedColumnsEndLocked(int row, std::vector<int>& reach) const
{
    int const cols = numModelColsLocked();
    if (!m_dataContainer || m_loading || m_dataContainerType == DataContainerType::READ_ONLY || row < 0)
        return cols;
    auto const* editable = static_cast<EditableDataContainer const*>(m_dataContainer);
    Dim const colDim = dimOf(Dim::Col, false);
    // The model columns whose raw index along the columns is below rawEnd.
    auto const modelColsBelow = [&](int rawEnd) {
        std::vector<int> const& concealed = concealedOf(colDim);
        int const hidden = int(std::lower_bound(concealed.begin(), concealed.end(), rawEnd) - concealed.begin());
        return std::clamp(rawEnd - hidden, 0, cols);
    };
    int const raw = rawFromModel(dimOf(Dim::Row, false), row);
    if (!m_transposed)
        return raw >= 0 && raw < editable->numStoredRows() ? modelColsBelow(editable->storedRow(raw).size()) : 0;
    // A model row of a transposed table is a stored column: its cells lie
    // in the stored rows (the model columns) long enough to reach it, the
    // last of which ends them.
    if (reach.empty()) {
        int longest = 0;
        for (int stored = 0; stored < editable->numStoredRows(); ++stored)
            longest = std::max(longest, editable->storedRow(stored).size());
        reach.assign(std::size_t(longest) + 1, 0);
        for (int stored = 0; stored < editable->numStoredRows(); ++stored) {
            int const size = editable->storedRow(stored).size();
            if (size > 0)
                reach[std::size_t(size - 1)] = stored + 1;
        }
        for (int col = longest - 1; col > 0; --col)
            reach[std::size_t(col - 1)] = std::max(reach[std::size_t(col - 1)], reach[std::size_t(col)]);
    }
    return raw >= 0 && std::size_t(raw) + 1 < reach.size() ? modelColsBelow(reach[std::size_t(raw)]) : 0;
}

std::int64_t TableData::storedBytesModel(int row, int col) const
{
    QReadLocker lock(&m_tableLock);
    if (!m_dataContainer || m_loading || m_dataContainerType == DataContainerType::READ_ONLY || row < 0 || col < 0)
        return -1;
    auto const [rawRow, rawCol] = storedPlaceOfModel(row, col);
    return std::int64_t(static_cast<EditableDataContainer const*>(m_dataContainer)->cellView(rawRow, rawCol).size());
}

std::int64_t TableData::modelRowSpanBytesLocked(int row, int first, int last) const
{
    if (!m_dataContainer || m_loading || m_transposed || m_dataContainerType == DataContainerType::READ_ONLY)
        return -1;
    if (row < 0 || first < 0 || last < first)
        return 0;
    auto const* editable = static_cast<EditableDataContainer const*>(m_dataContainer);
    int const rawRow = rawFromModel(Dim::Row, row);
    if (rawRow >= editable->numStoredRows())
        return 0;
    // A row keeps its cells' bytes back to back: the cells of a span take
    // what lies between the end of the cell before it and the end of its
    // last stored cell, less the concealed cells among them.
    CellRow const& cells = editable->storedRow(rawRow);
    int const rawFirst = rawFromModel(Dim::Col, first);
    int const rawLast = std::min(rawFromModel(Dim::Col, last), cells.size() - 1);
    if (rawFirst > rawLast)
        return 0;
    std::int64_t bytes =
        std::int64_t(cells.cellEnd(rawLast)) - (rawFirst > 0 ? std::int64_t(cells.cellEnd(rawFirst - 1)) : 0);
    std::vector<int> const& concealed = concealedOf(Dim::Col);
    for (auto col = std::lower_bound(concealed.begin(), concealed.end(), rawFirst);
         col != concealed.end() && *col <= rawLast; ++col)
        bytes -= std::int64_t(cells.cell(*col).size());
    return bytes;
}
