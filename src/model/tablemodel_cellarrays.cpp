// Ranges and the selection turned into cell arrays, block arrays and ordered
// sets of lines; empty lines, line key strings, line breaks and the field
// types of a column.

#include "tablemodel.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <QtCore/QReadLocker>

#include "celltype.h"

namespace {

bool containsLineBreak(QString const& text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

bool sameCell(Range const& a, Range const& b)
{
    return a == b;
}

// Groups cells that share a line (row or column, by lineOf) into one element
// each, every element ordered along the line without repeated cells.
template <typename LineOf, typename AlongLess>
void groupIntoLines(RangeVector& cells, std::vector<RangeVector>& array, LineOf lineOf, AlongLess alongLess)
{
    // The cells' positions are ordered by line, not the cells themselves: a
    // cell is large, and a whole table's cells are millions. Each cell is then
    // moved once, into its line's element.
    std::vector<std::size_t> order(cells.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    auto const lineLess = [&](std::size_t a, std::size_t b) { return lineOf(cells[a]) < lineOf(cells[b]); };
    if (!std::is_sorted(order.begin(), order.end(), lineLess))
        std::stable_sort(order.begin(), order.end(), lineLess);
    for (std::size_t i = 0; i < order.size();) {
        RangeVector element;
        element.last_row = -1;
        element.last_col = -1;
        int const line = lineOf(cells[order[i]]);
        std::size_t j = i;
        while (j < order.size() && lineOf(cells[order[j]]) == line)
            ++j;
        element.reserve(j - i);
        for (std::size_t k = i; k < j; ++k)
            element.push_back(std::move(cells[order[k]]));
        if (!std::is_sorted(element.begin(), element.end(), alongLess))
            std::stable_sort(element.begin(), element.end(), alongLess);
        element.erase(std::unique(element.begin(), element.end(), sameCell), element.end());
        array.push_back(std::move(element));
        i = j;
    }
}

// A text that Utilities::setDataType can only call a string, known from its
// bytes alone: all ASCII, no digit, and some character that no date shape
// holds. Without a digit a text is no number and no ISO date-time; a month or
// weekday name ("May", "Mon.", "Monday, March") is a date, so a text of
// letters and the date separators alone (space , : / - .) is left to
// setDataType. A text with other characters may hold a digit of another
// script, so it is read as a whole too.
bool isPlainString(std::string_view bytes)
{
    bool other_character = false;
    for (char const c : bytes) {
        if ((c >= '0' && c <= '9') || static_cast<unsigned char>(c) >= 0x80)
            return false;
        bool const in_date_shape = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' ' || c == ',' || c == ':'
            || c == '/' || c == '-' || c == '.';
        other_character = other_character || !in_date_shape;
    }
    return other_character;
}

} // namespace

void TableModel::expandToCellsWithValues(RangeVector& ranges, RangeVector& cells, bool fill_first, bool fill_second)
{
    // Values come from the stored cells, never from the display role: the
    // display cuts long texts and shows replace previews, while these cells
    // are copied, summed and written back (with their bytes where their text
    // would not give them back).
    bool const fill = fill_first || fill_second;
    for (Range& range : ranges) {
        if (range.type == RangeType::CELL) {
            if (fill) {
                const QVariant value = tableData.getStoredValueModel(range.row, range.col);
                if (fill_first)
                    range.value = value;
                if (fill_second)
                    range.prev_value = value;
            }
            cells.push_back(range);
            continue;
        }
        Range bare = range;
        bare.values.clear();
        bare.prev_values.clear();
        bare.values_2d.clear();
        bare.prev_values_2d.clear();
        RangeVector one {std::move(bare)};
        const std::size_t first = cells.size();
        getCellOnlyRangeVector(cells, one);
        if (!fill)
            continue;
        for (std::size_t i = first; i < cells.size(); ++i) {
            Range& cell = cells[i];
            const QVariant value = tableData.getStoredValueModel(cell.row, cell.col);
            if (fill_first)
                cell.value = value;
            if (fill_second)
                cell.prev_value = value;
        }
    }
}

void TableModel::getCellArrayByRows(std::vector<RangeVector>& array, RangeVector& ranges, bool fill_first,
                                    bool fill_second)
{
    std::stable_sort(ranges.begin(), ranges.end(), sortRangeColAscending);
    std::stable_sort(ranges.begin(), ranges.end(), sortRangeRowAscending);
    RangeVector cells;
    expandToCellsWithValues(ranges, cells, fill_first, fill_second);
    groupIntoLines(
        cells, array, [](Range const& r) { return r.row; }, sortRangeColAscending);
}

void TableModel::getCellArrayByRows(std::vector<RangeVector>& array, bool fill_first, bool fill_second)
{
    RangeVector copy = selection;
    getCellArrayByRows(array, copy, fill_first, fill_second);
}

void TableModel::getCellArrayByCols(std::vector<RangeVector>& array, RangeVector& ranges, bool fill_first,
                                    bool fill_second)
{
    std::stable_sort(ranges.begin(), ranges.end(), sortRangeRowAscending);
    std::stable_sort(ranges.begin(), ranges.end(), sortRangeColAscending);
    RangeVector cells;
    expandToCellsWithValues(ranges, cells, fill_first, fill_second);
    groupIntoLines(
        cells, array, [](Range const& r) { return r.col; }, sortRangeRowAscending);
}

void TableModel::getCellArrayByCols(std::vector<RangeVector>& array, bool fill_first, bool fill_second)
{
    RangeVector copy = selection;
    getCellArrayByCols(array, copy, fill_first, fill_second);
}

void TableModel::getCellBlockArrayHorizontal(std::vector<RangeVector>& blocks, RangeVector& ranges, bool fill_first,
                                             bool fill_second)
{
    blocks.clear();
    std::vector<RangeVector> rows;
    getCellArrayByRows(rows, ranges, fill_first, fill_second);
    for (RangeVector& row : rows) {
        std::vector<int> cols;
        cols.reserve(row.size());
        for (Range const& cell : row)
            cols.push_back(cell.col);
        // Each row element holds distinct columns in ascending order, so the
        // runs map onto consecutive stretches of the element.
        std::size_t next = 0;
        for (auto const& [first, last] : Utilities::getBlockPairs(cols)) {
            RangeVector block;
            block.last_row = -1;
            block.last_col = -1;
            while (next < row.size() && row[next].col <= last) {
                if (row[next].col >= first)
                    block.push_back(std::move(row[next]));
                ++next;
            }
            blocks.push_back(std::move(block));
        }
    }
}

void TableModel::getCellBlockArrayHorizontal(std::vector<RangeVector>& blocks, bool fill_first, bool fill_second)
{
    RangeVector copy = selection;
    getCellBlockArrayHorizontal(blocks, copy, fill_first, fill_second);
}

// Vertical runs are asked for nowhere; the array is left as it is.
void TableModel::getCellBlockArrayVertical(std::vector<RangeVector>&, RangeVector&, bool, bool)
{
}

void TableModel::getCellBlockArrayVertical(std::vector<RangeVector>&, bool, bool)
{
}

void TableModel::convertCellArrayToCells(std::vector<RangeVector> const& array, RangeVector& out) const
{
    out.clear();
    std::size_t n = 0;
    for (RangeVector const& element : array)
        n += element.size();
    out.reserve(n);
    for (RangeVector const& element : array)
        out.insert(out.end(), element.begin(), element.end());
}

namespace {

// The stretch of lines a range names: one line for a cell and for a range
// along the axis, every line it spans across it; {0, -1} for none.
std::pair<int, int> namedStretch(TableModel const& model, Range const& range, bool rows)
{
    if (range.type == RangeType::INVALID)
        return {0, -1};
    int const first = rows ? range.row : range.col;
    if (range.type == RangeType::CELL || range.type == (rows ? RangeType::ROW : RangeType::COLUMN))
        return {first, first};
    bool const in_model = range.index_type == RangeIndexType::MODEL;
    int const count = rows ? (in_model ? model.rowCountModel() : model.rowCountRaw())
                           : (in_model ? model.columnCountModel() : model.columnCountRaw());
    return {std::max(first, 0), rows ? lastRowIn(range, count) : lastColIn(range, count)};
}

} // namespace

void TableModel::listNamedLines(std::vector<int>& out, RangeVector const& ranges, bool rows) const
{
    // Sized before it is filled: a list that doubled as it grew would hold
    // up to twice the lines, and both copies while it moves.
    std::size_t lines = 0;
    for (Range const& range : ranges) {
        auto const [first, last] = namedStretch(*this, range, rows);
        if (last >= first)
            lines += std::size_t(last - first) + 1;
    }
    out.clear();
    out.reserve(lines);
    for (Range const& range : ranges) {
        auto const [first, last] = namedStretch(*this, range, rows);
        for (int line = first; line <= last; ++line)
            out.push_back(line);
    }
}

std::vector<std::pair<int, int>> TableModel::namedLineRuns(RangeVector const& ranges, bool rows) const
{
    std::vector<std::pair<int, int>> stretches;
    stretches.reserve(ranges.size());
    for (Range const& range : ranges) {
        auto const stretch = namedStretch(*this, range, rows);
        if (stretch.second >= stretch.first)
            stretches.push_back(stretch);
    }
    std::sort(stretches.begin(), stretches.end());
    std::vector<std::pair<int, int>> runs;
    for (auto const& [first, last] : stretches) {
        // A stretch that overlaps the run so far, or starts on the line
        // after it, lengthens it.
        if (!runs.empty() && std::int64_t(first) <= std::int64_t(runs.back().second) + 1)
            runs.back().second = std::max(runs.back().second, last);
        else
            runs.emplace_back(first, last);
    }
    return runs;
}

void TableModel::getOrderedSetOfRows(std::vector<int>& out, RangeVector const& ranges, RangeIndexType target) const
{
    if (ranges.empty()) {
        out.clear();
        return;
    }
    std::vector<int> rows;
    listNamedLines(rows, ranges, true);
    std::vector<int> converted = convertRowIndexType(rows, target, ranges.front().index_type);
    if (converted.empty()) {
        out.clear();
        return;
    }
    Utilities::getOrderedSet(out, converted);
}

void TableModel::getOrderedSetOfCols(std::vector<int>& out, RangeVector const& ranges, RangeIndexType target) const
{
    if (ranges.empty()) {
        out.clear();
        return;
    }
    std::vector<int> cols;
    listNamedLines(cols, ranges, false);
    std::vector<int> converted = convertColIndexType(cols, target, ranges.front().index_type);
    if (converted.empty()) {
        out.clear();
        return;
    }
    Utilities::getOrderedSet(out, converted);
}

std::vector<int> TableModel::getOrderedSetOfCols(RangeVector const& ranges, RangeIndexType target) const
{
    std::vector<int> out;
    getOrderedSetOfCols(out, ranges, target);
    return out;
}

void TableModel::getOrderedSetOfSelectedRows(std::vector<int>& out, RangeIndexType target, bool) const
{
    getOrderedSetOfRows(out, selection, target);
}

void TableModel::getOrderedSetOfSelectedCols(std::vector<int>& out, RangeIndexType target, bool with_drag) const
{
    if (!with_drag || pendingAnchorCorner.col < 0 || pendingMovingCorner.col < 0) {
        getOrderedSetOfCols(out, selection, target);
        return;
    }
    RangeVector copy = selection;
    auto const [first, last] = std::minmax(pendingAnchorCorner.col, pendingMovingCorner.col);
    for (int col = first; col <= last; ++col)
        copy.emplace_back(col, RangeType::COLUMN, RangeIndexType::MODEL);
    getOrderedSetOfCols(out, copy, target);
}

std::vector<int> TableModel::getOrderedSetOfSelectedCols(RangeIndexType target, bool with_drag) const
{
    std::vector<int> out;
    getOrderedSetOfSelectedCols(out, target, with_drag);
    return out;
}

std::vector<int> TableModel::getEmptyRowsModel(bool skip_header_cols, GetRowColMaskType mask,
                                               std::vector<int> const& cols) const
{
    int const start = skip_header_cols ? numHeaderCols : 0;
    return tableData.getEmptyRows(start, RangeIndexType::MODEL, mask, getRawFromModelCols(cols), false);
}

std::vector<int> TableModel::getEmptyColumnsModel(bool skip_header_rows, GetRowColMaskType mask,
                                                  std::vector<int> const& rows) const
{
    int const start = skip_header_rows ? numVisibleHeaderRows : 0;
    return tableData.getEmptyCols(start, RangeIndexType::MODEL, mask, getRawFromModelRows(rows), false);
}

std::vector<int> TableModel::getEmptyRowsRaw(bool skip_header_cols, GetRowColMaskType mask,
                                             std::vector<int> const& cols) const
{
    int const start = skip_header_cols ? numHeaderCols : 0;
    return tableData.getEmptyRows(start, RangeIndexType::RAW, mask, cols, false);
}

std::vector<int> TableModel::getEmptyColumnsRaw(bool skip_header_rows) const
{
    int const start = skip_header_rows ? numHeaderRows : 0;
    return tableData.getEmptyCols(start, RangeIndexType::RAW, GetRowColMaskType::ALL, {}, false);
}

int TableModel::numEmptyRowsRawAtEnd() const
{
    return tableData.numEmptyRowsRawAtEnd(false);
}

int TableModel::numEmptyColumnsRawAtEnd() const
{
    return tableData.numEmptyColsRawAtEnd(false);
}

void TableModel::getRowString(std::string& out, int row, GetRowColMaskType mask, std::vector<int> const& cols) const
{
    int const raw = tableData.getRawFromModelRow(row, false);
    if (raw >= 0)
        tableData.getRowString(out, raw, mask, getRawFromModelCols(cols), false);
}

void TableModel::getColumnString(std::string& out, int col, GetRowColMaskType mask, std::vector<int> const& rows) const
{
    int const raw = tableData.getRawFromModelCol(col, false);
    if (raw >= 0)
        tableData.getColString(out, raw, mask, getRawFromModelRows(rows), false);
}

void TableModel::getRowKeys(std::vector<std::string>& out, std::vector<int> const& rows, GetRowColMaskType mask,
                            std::vector<int> const& cols) const
{
    tableData.getRowKeys(out, getRawFromModelRows(rows), mask, getRawFromModelCols(cols), false);
}

void TableModel::getColumnKeys(std::vector<std::string>& out, std::vector<int> const& cols, GetRowColMaskType mask,
                               std::vector<int> const& rows) const
{
    tableData.getColKeys(out, getRawFromModelCols(cols), mask, getRawFromModelRows(rows), false);
}

int TableModel::countCellsWithLineBreaks(bool model) const
{
    int const rows = model ? rowCountModel() : rowCountRaw();
    int const cols = model ? columnCountModel() : columnCountRaw();
    int count = 0;
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            const QVariant value = model ? tableData.getValueModel(row, col) : tableData.getValueRaw(row, col);
            if (containsLineBreak(value.toString()))
                ++count;
        }
    }
    return count;
}

TableModel::UnquotableCellCount TableModel::countUnquotableCells(bool model, QString const& delimiter) const
{
    UnquotableCellCount count;
    const QByteArray delimiter_utf8 = delimiter.toUtf8();
    const std::string_view delimiter_bytes(delimiter_utf8.constData(), std::size_t(delimiter_utf8.size()));
    auto const holds = [](std::string_view bytes, char c) {
        return std::memchr(bytes.data(), c, bytes.size()) != nullptr;
    };
    auto const tally = [&](std::string_view bytes) {
        if (bytes.empty())
            return;
        if (holds(bytes, '\n') || holds(bytes, '\r'))
            ++count.line_breaks;
        if (delimiter_bytes.size() == 1
                ? holds(bytes, delimiter_bytes.front())
                : !delimiter_bytes.empty() && bytes.find(delimiter_bytes) != std::string_view::npos)
            ++count.delimiters;
    };

    // With nothing concealed the shown cells are every stored cell: read
    // them as bytes, without a text per cell (a view into storage for an
    // editable UTF-8 table).
    bool const all_shown = rowCountModel() == rowCountRaw() && columnCountModel() == columnCountRaw();
    if (model || all_shown) {
        QReadLocker lock(&tableData.tableLock());
        int const rows = tableData.numModelRowsLocked();
        int const cols = tableData.numModelColsLocked();
        std::string scratch;
        for (int row = 0; row < rows; ++row) {
            for (int col = 0; col < cols; ++col)
                tally(tableData.getValueModelUtf8Locked(row, col, scratch));
        }
        return count;
    }
    int const rows = rowCountRaw();
    int const cols = columnCountRaw();
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            const QByteArray text = tableData.getValueRaw(row, col).toString().toUtf8();
            tally(std::string_view(text.constData(), std::size_t(text.size())));
        }
    }
    return count;
}

RangeVector TableModel::getLineBreakReplacementCells(bool model, QString const& replacement) const
{
    RangeVector cells;
    cells.last_row = -1;
    cells.last_col = -1;
    int const rows = model ? rowCountModel() : rowCountRaw();
    int const cols = model ? columnCountModel() : columnCountRaw();
    const RangeIndexType index_type = model ? RangeIndexType::MODEL : RangeIndexType::RAW;
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            QString text = (model ? tableData.getValueModel(row, col) : tableData.getValueRaw(row, col)).toString();
            if (!containsLineBreak(text))
                continue;
            // CR LF first, so that a pair becomes one replacement, not two.
            text.replace(QStringLiteral("\r\n"), replacement);
            text.replace(QLatin1Char('\r'), replacement);
            text.replace(QLatin1Char('\n'), replacement);
            Range& cell = cells.emplace_back(row, col, index_type);
            cell.value = text;
        }
    }
    return cells;
}

FieldDataType TableModel::evaluateColumnFieldTypes(int col)
{
    const FieldDataType every_kind = FieldDataType::NUMERIC | FieldDataType::DATE | FieldDataType::STRING;
    // Columns repeat their texts (a city, a status, a date): the kind of each
    // distinct text is worked out once, remembered for this many of them. A
    // column that keeps bringing new texts once the memo is full stops
    // asking it.
    constexpr std::size_t kRememberedTexts = std::size_t(1) << 16;
    std::unordered_map<std::string, FieldDataType> kinds;
    std::size_t hits = 0;
    std::size_t misses = 0;
    bool use_memo = true;
    FieldDataType types = FieldDataType(0);

    // The stored cells, read as bytes: no text for an empty cell.
    QReadLocker lock(&tableData.tableLock());
    int const rows = tableData.numModelRowsLocked();
    if (col < 0 || col >= tableData.numModelColsLocked())
        return types;
    std::string scratch;
    std::string key;
    for (int row = std::max(numVisibleHeaderRows, 0); row < rows && types != every_kind; ++row) {
        const std::string_view bytes = tableData.getValueModelUtf8Locked(row, col, scratch);
        if (bytes.empty())
            continue;
        if (isPlainString(bytes)) {
            types |= FieldDataType::STRING;
            continue;
        }
        if (use_memo) {
            key.assign(bytes.data(), bytes.size());
            auto const known = kinds.find(key);
            if (known != kinds.end()) {
                ++hits;
                types |= known->second;
                continue;
            }
            ++misses;
            use_memo = kinds.size() < kRememberedTexts || hits >= misses;
        }
        FieldDataType kind = FieldDataType(0);
        Utilities::setDataType(kind, QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
        if (use_memo && kinds.size() < kRememberedTexts)
            kinds.emplace(key, kind);
        types |= kind;
    }
    return types;
}
