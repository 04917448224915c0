#pragma once

#include <vector>

#include <QtCore/QString>
#include <QtCore/QStringDecoder>

#include "encodings.h"

class QTextCodec;
class TableData;

// Reads the cells of one raw row or column of a table, as the view sees the
// table (transposition applied), one block of cells at a time, and decodes
// each into a text that is reused from cell to cell. Whole-line scans (the
// filters) use it so that a million-row column costs neither a million
// allocations held at once nor one lock per cell.
//
// Lives on the stack of one call on the thread that owns the table; the table
// must not change while it is in use.
class RawLineReader {
public:
    // orientation Qt::Vertical reads a column (one cell per raw row),
    // Qt::Horizontal a row (one cell per raw column).
    RawLineReader(TableData const& table, Qt::Orientation orientation, int index);

    // The cells across the line: the raw row count for a column.
    int count() const { return cell_count; }
    // The text of cell i (0 <= i < count()), valid until the next call.
    // Cheap when i ascends. The caller may use it as scratch space.
    QString& text(int i);

private:
    void loadBlock(int first);

    static constexpr int block_size = 8192;

    TableData const& table;
    bool stored_column = true;
    int line = 0;
    int cell_count = 0;
    EncodingType encoding = EncodingType::UTF_8;
    QTextCodec* codec = nullptr;
    QStringDecoder utf8_decoder;
    int block_first = 0;
    std::vector<int> block_indexes;
    std::vector<std::vector<char>> block_cells;
    QString current;
};
