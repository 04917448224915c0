#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>

#include "../model/filledmodel.h"
#include "abstracttableview.h"
#include "tablemodel.h"

// A main grid whose moves go straight to the model's selection, standing in
// for the table view's keyboard navigation, with the grid's state open to
// the tests. It records the moves and refreshes it is asked for.
class TestGrid : public AbstractTableView {
public:
    explicit TestGrid(TableModel* model)
    {
        table_type = TableType::MAIN;
        resize(640, 480);
        setModel(model);
    }

    void moveSelectionRelative(int vertical, int horizontal) override
    {
        moves.emplace_back(vertical, horizontal);
        tableModel()->moveSelectionRelative(vertical, horizontal);
    }
    void moveSelectionAbsolute(int row, int col) override
    {
        Range cell(row, col, RangeIndexType::MODEL);
        tableModel()->setSelection(cell);
    }
    void refreshView() override { ++refreshes; }
    void deleteCells() override { }

    std::vector<std::pair<int, int>> moves;
    int refreshes = 0;

    using AbstractTableView::accept_other_reason_focus;
    using AbstractTableView::cell_editor;
    using AbstractTableView::column_reset_start_column;
    using AbstractTableView::commands;
    using AbstractTableView::context;
    using AbstractTableView::edit_in_progress;
    using AbstractTableView::edit_main_cell;
    using AbstractTableView::edited_cells;
    using AbstractTableView::ime_forwarding;
    using AbstractTableView::ime_preedit;
    using AbstractTableView::let_editor_pane_consume_navigation_keystrokes;
    using AbstractTableView::loading;
    using AbstractTableView::middle_button_key_pressed;
    using AbstractTableView::middle_button_keys;
    using AbstractTableView::table_type;
};

// A grid over a rows x cols table of "r<row>c<col>" cells; the model outlives
// the grid.
struct GridFixture {
    explicit GridFixture(int rows = 20, int cols = 6)
        : model(FilledModel::grid(rows, cols))
        , grid(std::make_unique<TestGrid>(model.get()))
    {
        selectCell(0, 0);
    }

    void selectCell(int row, int col)
    {
        Range cell(row, col, RangeIndexType::MODEL);
        model->setSelection(cell);
    }
    std::pair<int, int> mainCell() const { return {model->mainCell.row, model->mainCell.col}; }

    std::unique_ptr<TableModel> model;
    std::unique_ptr<TestGrid> grid;
};

// Sends a key press (or release) straight to the widget; whether the widget
// accepted it.
inline bool sendKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                    QString const& text = QString(), quint32 native_virtual_key = 0,
                    QEvent::Type type = QEvent::KeyPress, bool auto_repeat = false)
{
    QKeyEvent event(type, key, modifiers, 0, native_virtual_key, 0, text, auto_repeat);
    QCoreApplication::sendEvent(widget, &event);
    return event.isAccepted();
}
