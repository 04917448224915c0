// Parsing the texts of selected cells as tables: each run of consecutive
// selected rows in one column is one table text, and its parsed rows are
// written back over the run's rows, spreading to the right over inserted or
// existing columns. One undo macro: the column insertions, then one
// SetModelDataCommand.

#include "tableview.h"

#include <algorithm>

#include <QtGui/QUndoStack>

#include "insertcolscommand.h"
#include "pastedtables.h"
#include "setmodeldatacommand.h"
#include "storedtextcells.h"
#include "tablemodel.h"
#include "tabletexts.h"

namespace {

// One run of consecutive selected rows of a column, and what its text parsed
// into (relative to the parsed block's top-left cell).
struct BlockInfo {
    int first_row = 0;
    int row_count = 0;
    RangeVector cells;
    int col_count = 1;
};

struct ColumnBlocks {
    int col = 0;
    std::vector<BlockInfo> blocks;
    int width = 1;
};

void parseBlockText(QByteArray const& text, QString const& format, QString const& delimiter, RangeVector& cells)
{
    if (format == QLatin1String("Auto-Detect Format")) {
        if (Utilities::containsMarkdownTable(text))
            Utilities::parseMarkdownTableByteArray(text, cells);
        else if (Utilities::containsHtmlTable(text))
            Utilities::parseHtmlTableByteArray(text, cells);
        else
            Utilities::parseCsvByteArray(text, cells, Utilities::detectDelimiterInByteArray(text), true);
        return;
    }
    TableTexts::parseAs(format, text, delimiter, cells);
}

BlockInfo parseBlock(TableModel const& model, int col, int first_row, int row_count, QString const& format,
                     QString const& delimiter)
{
    BlockInfo block;
    block.first_row = first_row;
    block.row_count = row_count;
    // The stored texts: a long cell is displayed cut short, and the parsed
    // values are written back over the source cells.
    QByteArray text;
    for (int row = first_row; row < first_row + row_count; ++row) {
        if (row > first_row)
            text += '\n';
        text += StoredTextCells::storedText(model, row, col).toUtf8();
    }
    parseBlockText(text, format, delimiter, block.cells);
    if (!block.cells.empty()) {
        TableTexts::makeRelative(block.cells);
        int last_col = 0;
        for (Range const& cell : block.cells)
            last_col = std::max(last_col, cell.col);
        block.col_count = last_col + 1;
    }
    return block;
}

} // namespace

void TableView::parseSelectedCellContentsAsTable(QString const& format, QString const& delimiter,
                                                 bool insert_new_columns)
{
    if (!table_model)
        return;
    runUnlessOutOfMemory(QStringLiteral("parse these cells"), [&] {
        // Each selected cell's place and value, its parsed cells and the
        // step's lists: 980 to 1,260 bytes a cell measured (short cells of
        // a whole table, scattered blocks), weighed at 1,600 so that neither
        // is weighed under its peak nor at more than twice it.
        weighCellStep(selectedDataCells(), 1600);
        parseSelectedCellContentsAsTableOf(format, delimiter, insert_new_columns);
    });
}

void TableView::parseSelectedCellContentsAsTableOf(QString const& format, QString const& delimiter,
                                                   bool insert_new_columns)
{
    std::vector<RangeVector> groups;
    RangeVector selection = table_model->selection;
    table_model->getCellArrayByCols(groups, selection, false, false);

    std::vector<ColumnBlocks> columns;
    for (RangeVector const& group : groups) {
        if (group.empty())
            continue;
        ColumnBlocks& column = columns.emplace_back();
        column.col = group.front().col;
        std::size_t start = 0;
        for (std::size_t i = 1; i <= group.size(); ++i) {
            if (i < group.size() && group[i].row == group[i - 1].row + 1)
                continue;
            column.blocks.push_back(
                parseBlock(*table_model, column.col, group[start].row, int(i - start), format, delimiter));
            column.width = std::max(column.width, column.blocks.back().col_count);
            start = i;
        }
    }
    if (columns.empty())
        return;

    std::vector<int> offsets(columns.size(), 0);
    if (insert_new_columns) {
        for (std::size_t i = 1; i < columns.size(); ++i)
            offsets[i] = offsets[i - 1] + columns[i - 1].width - 1;
    }

    undo_stack->beginMacro(QStringLiteral("Parse Selected Cell Contents as Table"));
    if (insert_new_columns) {
        // Right to left, so that every column is still at its own index when
        // the columns right of it are inserted.
        for (auto column = columns.rbegin(); column != columns.rend(); ++column) {
            if (column->width <= 1)
                continue;
            RangeVector where {Range(column->col, RangeType::COLUMN, RangeIndexType::MODEL)};
            pushUndoCommand(new InsertColsCommand(table_model, std::move(where), column->width - 1, false, false));
        }
    }

    RangeVector writes;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        ColumnBlocks const& column = columns[i];
        int const target = column.col + offsets[i];
        const std::size_t width = std::size_t(column.width);
        for (BlockInfo const& block : column.blocks) {
            // The block's whole rectangle is written: short rows are padded
            // with empty cells, rows beyond the block are dropped.
            std::vector<QVariant> grid(std::size_t(block.row_count) * width);
            for (Range const& cell : block.cells) {
                if (cell.row < block.row_count && cell.col < column.width)
                    grid[std::size_t(cell.row) * width + std::size_t(cell.col)] = cell.value;
            }
            for (int r = 0; r < block.row_count; ++r) {
                for (std::size_t c = 0; c < width; ++c) {
                    Range& cell = writes.emplace_back(block.first_row + r, target + int(c), RangeIndexType::MODEL);
                    QVariant& value = grid[std::size_t(r) * width + c];
                    // Parsers give bytes (UTF-8) or strings; cells hold strings.
                    cell.value = value.typeId() == QMetaType::QByteArray
                        ? QVariant(QString::fromUtf8(value.toByteArray()))
                        : value.isValid() ? std::move(value)
                                          : QVariant(QString());
                }
            }
        }
    }
    if (!writes.empty())
        pushUndoCommand(new SetModelDataCommand(table_model, std::move(writes), false, true));
    undo_stack->endMacro();
}
