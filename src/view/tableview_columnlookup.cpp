// The column lookup: values of a source table joined into this one by key
// texts, as one undo step.

#include "tableview.h"

#include <algorithm>

#include "columnlookupcommand.h"
#include "tablemodel.h"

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

    // Every source row takes part, header rows included (-1: no header row).
    std::map<QString, std::vector<QString>> const values =
        source->parseIntoMapStringStringVector(source_key_col, source_value_cols, -1);
    if (values.empty())
        return;
    RangeVector cells = table_model->cellDataVecFromMapStringStringVector(values, key_col, value_col, -1, false);

    if (!mismatch_text.isEmpty()) {
        int const width = int(source_value_cols.size());
        int const rows = table_model->rowCountModel();
        for (int row = std::max(table_model->numVisibleHeaderRows, 0); row < rows; ++row) {
            QString const key = table_model->tableData.getValueModel(row, key_col).toString();
            if (key.isEmpty() || values.count(key) != 0)
                continue;
            for (int i = 0; i < width; ++i) {
                Range cell(row, value_col + i, RangeIndexType::MODEL);
                cell.value = mismatch_text;
                cells.push_back(cell);
            }
        }
    }
    if (cells.empty())
        return;
    pushUndoCommand(
        new ColumnLookupCommand(table_model, std::move(cells), table_model->selection, insert_columns, false));
}
