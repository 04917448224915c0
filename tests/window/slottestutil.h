#pragma once

#include <QtCore/QMetaObject>
#include <QtCore/QStringList>
#include <QtGui/QUndoStack>

#include "../model/filledmodel.h"
#include "../model/modeltestutil.h"
#include "tabledelegate.h"
#include "windowtestaccess.h"
#include "windowtestutil.h"

// Helpers of the command-slot family tests: a window whose current table is
// a small table of given cells, the table's state in one comparable text, and
// a slot called by name the way the command table reaches it.
namespace SlotTest {

// A table of the lines (cells separated by "|") put into the window as the
// active table of its pane, the way the window's own assembly does.
inline TableView* addTableOf(MainWindow& window, QStringList const& lines)
{
    auto* view = new TableView;
    view->resize(640, 480);
    view->setModel(FilledModel::make(lines).release());
    view->setItemDelegate(new TableDelegate);
    view->setupContextMenus(window.commands);
    access(window).current_pane_view()->addTable(view);
    access(window).current_tab_bar()->addTable(view);
    window.setActiveTable(view);
    return view;
}

// The shown cells of the model rows and columns (buffer lines left out),
// row by row, cells separated by "|", rows by "/".
inline QString cells(TableView* view)
{
    TableModel* model = view->getModel();
    QStringList rows;
    for (int row = 0; row < model->rowCountModel(); ++row) {
        QStringList texts;
        for (int col = 0; col < model->columnCountModel(); ++col)
            texts << model->data(model->index(row, col), Qt::DisplayRole).toString();
        rows << texts.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char('/'));
}

// Cells, selection and main cell.
inline QString snapshot(TableView* view)
{
    TableModel* model = view->getModel();
    return cells(view) + QStringLiteral(" [") + ModelTest::formatRanges(model->selection) + QStringLiteral("] main ")
        + QStringLiteral("%1.%2").arg(model->mainCell.row).arg(model->mainCell.col);
}

inline QString selection(TableView* view)
{
    return ModelTest::formatRanges(view->getModel()->selection);
}

inline void select(TableView* view, QString const& notation)
{
    RangeVector ranges = ModelTest::parseRanges(notation);
    view->getModel()->setSelection(ranges, true);
}

// The slot's result; false also when the slot cannot be called.
inline bool callSlot(MainWindow& window, QByteArray const& slot, QString const& filepath = QString())
{
    bool result = false;
    bool const called = QMetaObject::invokeMethod(&window, slot.constData(), Qt::DirectConnection,
                                                  Q_RETURN_ARG(bool, result), Q_ARG(QString, filepath));
    return called && result;
}

// Calls the slot on the table's selection and checks that it gives the
// cells in one undo step, which undo takes back and redo brings again
// (cells, selection and main cell).
inline void verifyOneUndoStep(MainWindow& window, TableView* table, QByteArray const& slot, QString const& cells_after)
{
    const QString before = snapshot(table);
    QVERIFY(callSlot(window, slot));
    QCOMPARE(cells(table), cells_after);
    QCOMPARE(table->getUndoStack()->count(), 1);
    const QString after = snapshot(table);
    table->undo();
    QCOMPARE(snapshot(table), before);
    table->redo();
    QCOMPARE(snapshot(table), after);
}

} // namespace SlotTest
