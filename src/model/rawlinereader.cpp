#include "rawlinereader.h"

#include <numeric>

#include "cellbytes.h"
#include "tabledata.h"

RawLineReader::RawLineReader(TableData const& table_data, Qt::Orientation orientation, int index)
    : table(table_data)
    , line(index)
    // A cell may begin with U+FEFF; it is part of the text, as when the cell
    // is shown.
    , utf8_decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom)
{
    // Storage reads whole lines in its own orientation; on a transposed table
    // a column of the view is a stored row.
    stored_column = (orientation == Qt::Vertical) != table.isTransposed();
    cell_count = orientation == Qt::Vertical ? table.numRawRows(false) : table.numRawCols(false);
    encoding = table.getEncoding();
    codec = table.getCodec();
}

void RawLineReader::loadBlock(int first)
{
    block_first = first;
    int const last = std::min(cell_count, first + block_size);
    block_indexes.resize(std::size_t(last - first));
    std::iota(block_indexes.begin(), block_indexes.end(), first);
    block_cells.clear();
    // A line before the table has no cells: every one of them reads empty.
    if (line < 0)
        return;
    if (stored_column)
        table.getCol(block_cells, line, false, GetRowColMaskType::ONLY_LISTED, block_indexes);
    else
        table.getRow(block_cells, line, false, GetRowColMaskType::ONLY_LISTED, block_indexes);
}

QString& RawLineReader::text(int i)
{
    if (i < block_first || i >= block_first + int(block_indexes.size()))
        loadBlock(i);
    const std::size_t at = std::size_t(i - block_first);
    if (at >= block_cells.size() || block_cells[at].empty()) {
        current.clear();
        return current;
    }
    std::vector<char> const& bytes = block_cells[at];
    if (encoding == EncodingType::UTF_8) {
        // Decoded into the reused text: no allocation once it is large enough.
        current.resize(qsizetype(bytes.size()));
        utf8_decoder.resetState();
        QChar* const end =
            utf8_decoder.appendToBuffer(current.data(), QByteArrayView(bytes.data(), qsizetype(bytes.size())));
        current.truncate(end - current.constData());
    } else {
        current = Utilities::charVecToQString(bytes, encoding, codec);
    }
    return current;
}
