// The table read as keys and values: the header search, the readers into
// hashes and maps, the writers back into stored cells, and the same writes
// built as cell ranges for an undo command.

#include "tablemodel.h"

#include <algorithm>

#include <QtCore/QSet>

#include "keyvaluetables.h"

namespace {

// The full text a cell shows. Not the display role: that cuts long texts for
// layout, and a cut text read into a map would be written back cut.
Utilities::CellTextFunction shownText(TableModel const& model)
{
    return [&model](int row, int col) { return model.data(model.index(row, col), Qt::EditRole).toString(); };
}

bool anyNonNegative(std::vector<int> const& list)
{
    return std::any_of(list.begin(), list.end(), [](int i) { return i >= 0; });
}

// The raw key-column texts of the rows below header_row.
QSet<QString> rawKeysBelow(TableData const& data, int key_col, int header_row)
{
    QSet<QString> keys;
    int const rows = data.numRawRows(false);
    for (int row = std::max(header_row + 1, 0); row < rows; ++row)
        keys.insert(data.getValueRaw(row, key_col).toString());
    return keys;
}

// Lookup and key order over the hash and the maps alike.
QString const* valueOf(QHash<QString, QString> const& values, QString const& key)
{
    auto const found = values.constFind(key);
    return found == values.cend() ? nullptr : &*found;
}

template <typename Value> Value const* valueOf(std::map<QString, Value> const& values, QString const& key)
{
    auto const found = values.find(key);
    return found == values.cend() ? nullptr : &found->second;
}

QList<QString> keysOf(QHash<QString, QString> const& values)
{
    return values.keys();
}

template <typename Value> QList<QString> keysOf(std::map<QString, Value> const& values)
{
    QList<QString> keys;
    keys.reserve(qsizetype(values.size()));
    for (auto const& entry : values)
        keys.push_back(entry.first);
    return keys;
}

// Each key that no raw row below header_row holds goes into the key column of
// a new row at the end: the hash's keys in its iteration order, a map's in
// key order. Storage makes no row for an empty text, so an empty key adds
// nothing.
template <typename Map> void appendMissingKeys(TableData& data, Map const& values, int key_col, int header_row)
{
    QSet<QString> const present = rawKeysBelow(data, key_col, header_row);
    for (QString const& key : keysOf(values)) {
        if (!present.contains(key))
            data.setValueRaw(data.numRawRows(false), key_col, key, false);
    }
}

template <typename Map>
void writePairs(TableData& data, Map const& values, int key_col, int value_col, int header_row, bool add_missing_keys)
{
    if (key_col < 0 || value_col < 0 || header_row < 0)
        return;
    if (add_missing_keys)
        appendMissingKeys(data, values, key_col, header_row);
    // Every row holding a key gets its value, the rows just added included.
    for (int row = header_row + 1; row < data.numRawRows(false); ++row) {
        if (QString const* value = valueOf(values, data.getValueRaw(row, key_col).toString()))
            data.setValueRaw(row, value_col, *value, false);
    }
}

Range textCell(int row, int col, QString const& text)
{
    Range cell(row, col, RangeIndexType::MODEL);
    cell.value = text;
    return cell;
}

} // namespace

void TableModel::getHeaderRowInformation(int& header_row, std::vector<int>& positions,
                                         std::vector<QString> const& titles, int minimum_found, int maximum_rows,
                                         int maximum_columns) const
{
    Utilities::findHeaderRow(header_row, positions, titles, minimum_found, std::min(maximum_rows, rowCount()),
                             std::min(maximum_columns, columnCount()), shownText(*this));
}

void TableModel::getHeaderRowInformation(int& header_row, std::vector<QString> const& titles, int minimum_found,
                                         int maximum_rows, int maximum_columns) const
{
    std::vector<int> positions;
    getHeaderRowInformation(header_row, positions, titles, minimum_found, maximum_rows, maximum_columns);
}

QHash<QString, QString> TableModel::parseIntoHashStringString(int key_col, int value_col, int header_row,
                                                              bool skip_empty_values) const
{
    return Utilities::readKeyValuePairs<QHash<QString, QString>>(key_col, value_col, header_row, rowCount(),
                                                                 columnCount(), skip_empty_values, shownText(*this));
}

std::map<QString, QString> TableModel::parseIntoMapStringString(int key_col, int value_col, int header_row,
                                                                bool skip_empty_values) const
{
    return Utilities::readKeyValuePairs<std::map<QString, QString>>(key_col, value_col, header_row, rowCount(),
                                                                    columnCount(), skip_empty_values, shownText(*this));
}

std::map<QString, std::vector<QString>>
TableModel::parseIntoMapStringStringVector(int key_col, std::vector<int> const& value_cols, int header_row) const
{
    std::map<QString, std::vector<QString>> result;
    int const rows = rowCountModel();
    int widest = key_col;
    for (int col : value_cols)
        widest = std::max(widest, col);
    if (widest >= columnCountModel() || header_row >= rows)
        return result;

    const Utilities::CellTextFunction text = shownText(*this);
    for (int row = std::max(header_row + 1, 0); row < rows; ++row) {
        std::vector<QString> list;
        list.reserve(value_cols.size());
        for (int col : value_cols)
            list.push_back(text(row, col));
        result[text(row, key_col)] = std::move(list);
    }
    return result;
}

void TableModel::writeFromHashStringString(QHash<QString, QString> values, int key_col, int value_col, int header_row,
                                           bool add_missing_keys)
{
    writePairs(tableData, values, key_col, value_col, header_row, add_missing_keys);
}

void TableModel::writeFromMapStringString(std::map<QString, QString> values, int key_col, int value_col, int header_row,
                                          bool add_missing_keys)
{
    writePairs(tableData, values, key_col, value_col, header_row, add_missing_keys);
}

void TableModel::writeFromMapStringStringVector(std::map<QString, std::vector<QString>> values, int key_col,
                                                std::vector<int> value_cols, int header_row, bool add_missing_keys)
{
    if (!anyNonNegative(value_cols) || key_col < 0 || header_row < -1)
        return;
    if (add_missing_keys)
        appendMissingKeys(tableData, values, key_col, header_row);
    for (int row = header_row + 1; row < tableData.numRawRows(false); ++row) {
        std::vector<QString> const* list = valueOf(values, tableData.getValueRaw(row, key_col).toString());
        if (!list)
            continue;
        const std::size_t count = std::min(list->size(), value_cols.size());
        for (std::size_t i = 0; i < count; ++i) {
            if (value_cols[i] >= 0)
                tableData.setValueRaw(row, value_cols[i], (*list)[i], false);
        }
    }
}

RangeVector TableModel::cellDataVecFromMapStringStringVector(std::map<QString, std::vector<QString>> values,
                                                             int key_col, int first_value_col, int header_row,
                                                             bool add_missing_keys) const
{
    if (key_col < 0 || first_value_col < 0 || header_row < -1)
        return {};
    std::vector<int> value_cols;
    std::size_t longest = 0;
    for (auto const& entry : values)
        longest = std::max(longest, entry.second.size());
    value_cols.reserve(longest);
    for (std::size_t i = 0; i < longest; ++i)
        value_cols.push_back(first_value_col + int(i));
    return cellDataVecFromMapStringStringVector(std::move(values), key_col, std::move(value_cols), header_row,
                                                add_missing_keys);
}

RangeVector TableModel::cellDataVecFromMapStringStringVector(std::map<QString, std::vector<QString>> values,
                                                             int key_col, std::vector<int> value_cols, int header_row,
                                                             bool add_missing_keys) const
{
    RangeVector cells;
    if (!anyNonNegative(value_cols) || key_col < 0 || header_row < -1)
        return cells;

    auto addRow = [&cells, &value_cols](int row, std::vector<QString> const& list) {
        const std::size_t count = std::min(list.size(), value_cols.size());
        for (std::size_t i = 0; i < count; ++i) {
            if (value_cols[i] >= 0)
                cells.push_back(textCell(row, value_cols[i], list[i]));
        }
    };

    int const rows = rowCountModel();
    QSet<QString> present;
    for (int row = header_row + 1; row < rows; ++row) {
        QString key = tableData.getValueModel(row, key_col).toString();
        if (std::vector<QString> const* list = valueOf(values, key))
            addRow(row, *list);
        if (add_missing_keys)
            present.insert(std::move(key));
    }
    if (!add_missing_keys)
        return cells;

    // Each missing key gets a row of its own past the end, in key order, so
    // that applying the cells in order keeps every key and its values. An
    // empty key is left out, as the writers' storage leaves it out.
    int next_row = rows;
    for (auto const& [key, list] : values) {
        if (key.isEmpty() || present.contains(key))
            continue;
        cells.push_back(textCell(next_row, key_col, key));
        addRow(next_row, list);
        ++next_row;
    }
    return cells;
}
