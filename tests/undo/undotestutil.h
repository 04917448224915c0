#pragma once

#include <memory>
#include <vector>

#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QUndoStack>
#include <QtTest/QTest>

#include "../model/filledmodel.h"
#include "../model/modeltestutil.h"
#include "modeltestaccess.h"
#include "tablemodel.h"
#include "tableundocommand.h"

// Helpers shared by the undo command tests: small tables built in code, the
// push rule of the table view, and a snapshot of everything a command may
// change, so that each test can compare the table after push, undo and redo
// with the state it expects.
namespace UndoTest {

using ModelTest::formatRanges;
using ModelTest::parseRange;
using ModelTest::parseRanges;

// Tables built in code: lines of cells separated by "|", with no buffer
// lines, so that the displayed size is the stored size.
using FilledModel::grid;
using FilledModel::gridLines;
using FilledModel::make;

// A table loaded from a file written at path, so that it can save after each
// edit.
inline std::unique_ptr<TableModel> loadFile(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return nullptr;
    file.close();
    auto model = std::make_unique<TableModel>(true);
    model->loadCSV(path, false, false, QStringLiteral(","), QStringLiteral(","), EncodingType::UTF_8,
                   ParsingStandard::RFC_4180);
    return model;
}

inline QByteArray readFile(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the table view's push does: a command with its push flag set goes on
// the stack (which runs its redo); any other is deleted unrun. Answers
// whether it was pushed.
inline bool push(QUndoStack& stack, TableUndoCommand* command)
{
    if (!command->pushFlag) {
        delete command;
        return false;
    }
    stack.push(command);
    return true;
}

inline QString formatList(std::vector<int> const& list)
{
    QStringList out;
    for (int v : list)
        out << QString::number(v);
    return out.join(QLatin1Char(' '));
}

inline QString formatSort(SortData const& sort)
{
    return QStringLiteral("%1/%2/%3").arg(int(sort.type)).arg(int(sort.axis)).arg(sort.index);
}

inline QString formatFilter(FilterData const& filter)
{
    bool const on_row = filter.range.type == RangeType::ROW;
    return QStringLiteral("%1%2='%3' except[%4]")
        .arg(on_row ? QLatin1Char('r') : QLatin1Char('k'))
        .arg(on_row ? filter.range.row : filter.range.col)
        .arg(filter.filter_string, formatList(filter.violation_list));
}

using FilledModel::rawCells;

// Everything an undo command may change, one labelled line each after the
// stored cells; compare two snapshots with QCOMPARE to see the first line that
// differs.
inline QStringList snapshot(TableModel const& model)
{
    QStringList out = rawCells(model);
    out << QStringLiteral("size raw %1x%2 model %3x%4 shown %5x%6")
               .arg(model.rowCountRaw())
               .arg(model.columnCountRaw())
               .arg(model.rowCountModel())
               .arg(model.columnCountModel())
               .arg(model.rowCount())
               .arg(model.columnCount());
    out << QStringLiteral("selection ") + formatRanges(model.selection);
    out << QStringLiteral("main %1.%2").arg(model.mainCell.row).arg(model.mainCell.col);
    out << QStringLiteral("sort row %1 col %2").arg(formatSort(model.row_sort_data), formatSort(model.col_sort_data));
    QStringList filters;
    for (FilterData const& filter : model.filter_list)
        filters << formatFilter(filter);
    out << QStringLiteral("filters ") + filters.join(QStringLiteral("; "));
    out << QStringLiteral("hidden rows ") + formatList(access(model).hidden_rows());
    out << QStringLiteral("hidden cols ") + formatList(access(model).hidden_cols());
    std::vector<int> concealed;
    model.tableData.getConcealedRowsRaw(concealed, false);
    out << QStringLiteral("concealed rows ") + formatList(concealed);
    concealed.clear();
    model.tableData.getConcealedColsRaw(concealed, false);
    out << QStringLiteral("concealed cols ") + formatList(concealed);
    return out;
}

// Pushes the command on a fresh stack, then checks that undo gives back the
// snapshot from before and redo the one from after the push; answers the
// snapshot after the push.
inline QStringList roundTrip(TableModel& model, TableUndoCommand* command)
{
    const QStringList before = snapshot(model);
    QUndoStack stack;
    push(stack, command);
    const QStringList after = snapshot(model);
    stack.undo();
    [&] { QCOMPARE(snapshot(model), before); }();
    stack.redo();
    [&] { QCOMPARE(snapshot(model), after); }();
    return after;
}

inline FilterData filter(RangeType type, int raw_index, QString const& text)
{
    FilterData f;
    f.range = Range(raw_index, type, RangeIndexType::RAW);
    f.filter_string = text;
    f.convertFilterStrToRegexList();
    return f;
}

inline void select(TableModel& model, QString const& ranges)
{
    RangeVector selection = parseRanges(ranges);
    model.setSelection(selection, true);
}

// Whole numbers written with blanks between them ("3 1 2").
inline std::vector<int> toInts(QString const& text)
{
    std::vector<int> out;
    for (QString const& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out.push_back(word.toInt());
    return out;
}

// Sort marks that tests set before a command, to see what it does to them.
inline const SortData rowMark {SortType::ASCENDING, Axis::VERTICAL, 1};
inline const SortData colMark {SortType::DESCENDING, Axis::HORIZONTAL, 0};
inline const SortData row_sorted {SortType::DESCENDING, Axis::VERTICAL, 2};
inline const SortData col_sorted {SortType::ASCENDING, Axis::HORIZONTAL, 1};

} // namespace UndoTest
