// The column lookup: values of a source table joined into this one by key
// texts, as one undo step.

#include "tableview.h"

#include <algorithm>
#include <vector>

#include <QtCore/QHash>

#include "columnlookupcommand.h"
#include "tablemodel.h"

namespace {

// Source rows read at a time.
constexpr int kLookupBatch = 65536;

} // namespace

void TableView::columnLookup(TableModel* source, int source_key_col, std::vector<int> source_value_cols, int key_col,
                             int value_col, bool insert_columns, QString mismatch_text)
{
    if (!table_model || !source || read_only || source_value_cols.empty())
        return;
    // A concealed or missing column arrives as -1: it names no cells, and a
    // lookup that silently dropped one value column would write the others
    // into the wrong destination columns.
    bool const any_negative =
        std::any_of(source_value_cols.begin(), source_value_cols.end(), [](int col) { return col < 0; });
    if (source_key_col < 0 || any_negative || key_col < 0 || value_col < 0)
        return;
    if (key_col >= table_model->columnCountModel())
        return;

    int const source_cols = source->columnCountModel();
    if (source_key_col >= source_cols
        || std::any_of(source_value_cols.begin(), source_value_cols.end(),
                       [source_cols](int col) { return col >= source_cols; }))
        return;

    // Key text to the last source row that holds it. Every source row takes
    // part, header rows included. The values are read from the source's
    // stored texts as they are written, so no list of values is kept per
    // key and a long text arrives whole.
    int const source_rows = source->rowCountModel();
    QHash<QString, int> source_row_of;
    source_row_of.reserve(source_rows);
    // Read a batch of rows at a time: a read-only source reads its file in
    // strips rather than a cell at a time.
    std::vector<int> batch;
    for (int first = 0; first < source_rows; first += kLookupBatch) {
        batch.clear();
        for (int row = first; row < std::min(source_rows, first + kLookupBatch); ++row)
            batch.push_back(row);
        std::vector<QString> const keys = source->tableData.getModelColumnTexts(source_key_col, batch);
        for (std::size_t i = 0; i < keys.size(); ++i)
            source_row_of.insert(keys[i], batch[i]);
    }
    if (source_row_of.isEmpty())
        return;

    // For each row of this table: the source row of its key, -1 when it has
    // none, -2 when the row takes the mismatch text.
    int const rows = table_model->rowCountModel();
    int const data_start = std::max(table_model->numVisibleHeaderRows, 0);
    bool const use_mismatch = !mismatch_text.isEmpty();
    std::vector<int> matches(std::size_t(std::max(rows, 0)), -1);
    int first_written = -1;
    int last_written = -1;
    for (int row = 0; row < rows; ++row) {
        QString const key = table_model->tableData.getValueModel(row, key_col).toString();
        auto const found = source_row_of.constFind(key);
        int& match = matches[std::size_t(row)];
        if (found != source_row_of.constEnd()) {
            match = found.value();
        } else if (use_mismatch && row >= data_start && !key.isEmpty()) {
            match = -2;
        } else {
            continue;
        }
        if (first_written < 0)
            first_written = row;
        last_written = row;
    }
    source_row_of = {};
    // Nothing to write: no undo step.
    if (first_written < 0)
        return;

    // One column range per value column over the written rows. A row in
    // between that takes nothing keeps its text: the empty text of a new
    // column, or the text the cell holds.
    int const dest_cols = table_model->columnCountModel();
    RangeVector cells;
    cells.reserve(source_value_cols.size());
    for (std::size_t i = 0; i < source_value_cols.size(); ++i) {
        int const col = value_col + int(i);
        Range column(col, RangeType::COLUMN, RangeIndexType::MODEL);
        column.row = first_written;
        column.end_row = last_written;
        column.values.reserve(std::size_t(last_written - first_written + 1));
        // The source texts of the matched rows, read a batch at a time.
        std::vector<QString> found;
        std::size_t next_found = 0;
        int batch_end = first_written;
        for (int row = first_written; row <= last_written; ++row) {
            if (row == batch_end) {
                batch.clear();
                batch_end = std::min(last_written + 1, row + kLookupBatch);
                for (int r = row; r < batch_end; ++r) {
                    if (matches[std::size_t(r)] >= 0)
                        batch.push_back(matches[std::size_t(r)]);
                }
                found = source->tableData.getModelColumnTexts(source_value_cols[i], batch);
                next_found = 0;
            }
            int const match = matches[std::size_t(row)];
            if (match >= 0)
                column.values.emplace_back(std::move(found[next_found++]));
            else if (match == -2)
                column.values.emplace_back(mismatch_text);
            else if (insert_columns || col >= dest_cols)
                column.values.emplace_back(QString());
            else
                column.values.emplace_back(table_model->tableData.getStoredValueModel(row, col));
        }
        cells.push_back(std::move(column));
    }
    pushUndoCommand(
        new ColumnLookupCommand(table_model, std::move(cells), table_model->selection, insert_columns, false));
}
