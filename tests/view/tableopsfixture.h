#pragma once

#include <functional>
#include <memory>

#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtGui/QUndoStack>
#include <QtTest/QTest>

#include "../model/modeltestutil.h"
#include "filterdata.h"
#include "modeltestaccess.h"
#include "tabledelegate.h"
#include "tablemodel.h"
#include "tableview.h"
#include "testutil.h"
#include "viewtestutil.h"

// rows x cols cells of 13 to 16 bytes each, as the benchmark files hold, for
// the tests that measure a step on a table of some size.
inline QByteArray generatedTable(int rows, int cols)
{
    QByteArray bytes;
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            if (col > 0)
                bytes += ',';
            bytes += "cell-" + QByteArray::number(row) + '-' + QByteArray::number(col);
        }
        bytes += '\n';
    }
    return bytes;
}

// The table-operation tests' table: an offscreen TableView over a small CSV
// file written from the test's own text and loaded the way the program loads
// files, with no header rows or columns and no buffer lines unless a test
// asks for them. Selections are written in the model tests' notation (see
// modeltestutil.h). oneStep runs an operation and checks that it is one undo
// step (or none) and that undo and redo move exactly between the states
// before and after it.
class TableOpsFixture {
public:
    // Comma-delimited, UTF-8 unless told; false when the file cannot be
    // written.
    bool load(QByteArray const& csv, EncodingType encoding = EncodingType::UTF_8)
    {
        dir = std::make_unique<QTemporaryDir>();
        if (!dir->isValid())
            return false;
        const QString path = dir->filePath(QStringLiteral("table.csv"));
        if (!TestUtil::writeFile(path, csv))
            return false;
        table = std::make_unique<TableView>();
        table->resize(640, 480);
        table->setModel(new TableModel(true));
        table->setItemDelegate(new TableDelegate);
        table->setNumBufferRows(0);
        table->setNumBufferCols(0);
        if (encoding != EncodingType::UTF_8)
            table->setEncoding(encoding, false);
        table->loadCSV(path, false);
        table->setNumberOfHeaderRows(0, false);
        table->setNumberOfHeaderColumns(0, false);
        select(QStringLiteral("c0.0*"));
        return table->getModel()->rowCountRaw() > 0;
    }

    TableView& view() const { return *table; }
    TableModel& model() const { return *table->getModel(); }
    QUndoStack& stack() const { return *table->getUndoStack(); }

    void select(QString const& ranges)
    {
        RangeVector selection = ModelTest::parseRanges(ranges);
        model().setSelection(selection, true);
    }
    QString selection() const { return ModelTest::formatRanges(model().selection); }

    // The command sweep's scattered selection over a table of rows lines:
    // three blocks in different columns, the main cell at the table's start.
    void selectScatteredBlocks(int rows)
    {
        auto block = [](int row, int col, int end_row, int end_col) {
            Range range(row, col, RangeIndexType::MODEL);
            range.type = RangeType::TABLE;
            range.end_row = end_row;
            range.end_col = end_col;
            return range;
        };
        RangeVector ranges {block(1, 0, rows / 3, 2), block(rows / 3 + 2, 4, rows - 2, 5), block(2, 7, rows / 4, 8)};
        ranges.front().has_main_cell = true;
        ranges.front().main_cell_row = 0;
        ranges.front().main_cell_col = 0;
        model().setSelection(ranges, true);
    }

    // The stored cells, raw row by raw row, cells joined by "|".
    QStringList cells() const { return FilledModel::rawCells(model()); }
    // The stored text of a model cell.
    QString cell(int row, int col) const { return model().tableData.getValueModel(row, col).toString(); }

    // Everything an operation may change, one labelled line each after the
    // stored cells.
    QStringList snapshot() const
    {
        TableModel const& m = model();
        QStringList out = cells();
        out << QStringLiteral("stored %1x%2").arg(m.rowCountRaw()).arg(m.columnCountRaw());
        out << QStringLiteral("selection ") + selection();
        out << QStringLiteral("main %1.%2").arg(m.mainCell.row).arg(m.mainCell.col);
        out << QStringLiteral("sort rows %1 cols %2").arg(formatSort(m.row_sort_data), formatSort(m.col_sort_data));
        QStringList filters;
        for (FilterData const& filter : m.filter_list)
            filters << QStringLiteral("%1%2:%3")
                           .arg(filter.range.type == RangeType::ROW ? QLatin1Char('r') : QLatin1Char('k'))
                           .arg(filter.range.type == RangeType::ROW ? filter.range.row : filter.range.col)
                           .arg(filter.filter_string);
        out << QStringLiteral("filters ") + filters.join(QLatin1Char(' '));
        out << QStringLiteral("hidden rows ") + formatList(access(m).hidden_rows());
        out << QStringLiteral("hidden cols ") + formatList(access(m).hidden_cols());
        return out;
    }

    // Runs op and checks: the undo stack grew by `steps` (0 or 1); with a
    // step, undo gives back the snapshot from before and redo the one from
    // after; without, nothing changed. Reports the first difference at the
    // caller's file and line.
    bool oneStep(std::function<void()> const& op, int steps, char const* file, int line)
    {
        const QStringList before = snapshot();
        int const count = stack().count();
        op();
        if (!QTest::qCompare(stack().count(), count + steps, "undo steps after", "expected", file, line))
            return false;
        const QStringList after = snapshot();
        if (steps == 0)
            return QTest::qCompare(after, before, "state after", "state before", file, line);
        table->undo();
        if (!QTest::qCompare(snapshot(), before, "state after undo", "state before", file, line))
            return false;
        table->redo();
        return QTest::qCompare(snapshot(), after, "state after redo", "state after the operation", file, line);
    }

    // Filters rows by a column's text straight in the model, with no undo
    // step, so that a checked operation starts from a filtered table.
    void filterColumn(int raw_col, QString const& text)
    {
        FilterData filter;
        filter.range = Range(raw_col, RangeType::COLUMN, RangeIndexType::RAW);
        filter.filter_string = text;
        filter.convertFilterStrToRegexList();
        model().setAndApplyFilterList({filter});
    }

private:
    static QString formatSort(SortData const& sort)
    {
        return QStringLiteral("%1/%2/%3").arg(int(sort.type)).arg(int(sort.axis)).arg(sort.index);
    }
    static QString formatList(std::vector<int> const& list)
    {
        QStringList out;
        for (int v : list)
            out << QString::number(v);
        return out.join(QLatin1Char(' '));
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TableView> table;
};

// Selects the first cell of every other line (rows, or columns) from the
// second on, a range each, as cells clicked one by one: a selection of many
// ranges over a table of `lines` lines.
inline void selectEveryOtherLine(TableOpsFixture& fx, int lines, bool rows)
{
    RangeVector cells;
    for (int line = 1; line < lines; line += 2)
        cells.push_back(rows ? Range(line, 0, RangeIndexType::MODEL) : Range(0, line, RangeIndexType::MODEL));
    cells.front().has_main_cell = true;
    fx.model().setSelection(std::move(cells), true);
}

// Checks one operation with the fixture's oneStep at the test's own line, and
// ends the test function when the check failed (oneStep has reported why).
#define CHECK_ONE_STEP(fixture, steps, ...)                                                                            \
    do {                                                                                                               \
        if (!(fixture).oneStep([&] { __VA_ARGS__; }, (steps), __FILE__, __LINE__))                                     \
            return;                                                                                                    \
    } while (false)
