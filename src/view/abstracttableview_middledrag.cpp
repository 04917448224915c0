#include "abstracttableview.h"

#include <QtGui/QKeyEvent>

#include "numbertext.h"
#include "tablemodel.h"
#include "uuids.h"

// Dragging with the middle button from a cell fills the cells passed over,
// in a straight line from it, with copies of its text, with its first number
// counted up or down, or with new UUIDs. The cells change in the model while
// the pointer moves; the release makes the whole fill one undo step (the
// main grid's onDataChanged). Keys held meanwhile choose the step.

namespace {

bool isSignKey(QChar ch)
{
    return ch == QLatin1Char('+') || ch == QLatin1Char('=') || ch == QLatin1Char('-');
}

// A digit key's step: its value, with 0 standing for 10.
int digitStep(QChar digit)
{
    int const value = digit.digitValue();
    return value == 0 ? 10 : value;
}

// The step the held keys choose: a sign alone, a digit alone, or a sign
// followed by a digit. Any other single key or pair copies; no keys, or more
// than two, leave the step as it is.
int stepFromKeys(QString const& keys, int current)
{
    if (keys.size() == 1) {
        const QChar key = keys.at(0);
        if (key == QLatin1Char('+') || key == QLatin1Char('='))
            return 1;
        if (key == QLatin1Char('-'))
            return -1;
        return key.isDigit() ? digitStep(key) : 0;
    }
    if (keys.size() == 2) {
        const QChar sign = keys.at(0);
        const QChar digit = keys.at(1);
        if (!isSignKey(sign) || !digit.isDigit())
            return 0;
        return sign == QLatin1Char('-') ? -digitStep(digit) : digitStep(digit);
    }
    return current;
}

// The stored text of a model cell, in full: neither cut for display nor
// replaced by a find-and-replace preview.
QString storedText(TableModel const& model, int row, int col)
{
    return model.tableData.getValueModel(row, col).toString();
}

Range noDragCell()
{
    Range cell(-2, -2, RangeIndexType::MODEL);
    cell.type = RangeType::INVALID;
    return cell;
}

} // namespace

void AbstractTableView::startMiddleButtonDrag(QPoint pos)
{
    TableModel* m = tableModel();
    // No fill starts where no cell lies or in a table that takes no edits.
    if (!m || isTableReadOnly() || !indexAt(pos).isValid())
        return;
    const Range cell = cellAtPos(pos);
    if (cell.row < 0 || cell.col < 0)
        return;

    middle_button_start_cell = Range(cell.row, cell.col, RangeIndexType::MODEL);
    middle_button_start_cell.value = storedText(*m, cell.row, cell.col);
    middle_button_start_cell.has_main_cell = true;
    middle_button_current_cell = middle_button_start_cell;
    middle_button_raw_rows = m->rowCountRaw();
    middle_button_raw_cols = m->columnCountRaw();

    Range selection(cell.row, cell.col, RangeIndexType::MODEL);
    m->setSelection(selection);
    clearMiddleButtonToggleState();
    refreshView();
}

void AbstractTableView::moveMiddleButtonDrag(QPoint pos)
{
    if (!isMiddleButtonDragActive())
        return;
    const Range cell = cellAtPos(pos);
    // Past the last line of an empty table there is no cell to fill.
    if (cell.row < 0 || cell.col < 0)
        return;
    middle_button_current_cell = cell;
    handleMiddleButtonDrag();
}

void AbstractTableView::handleMiddleButtonDrag()
{
    TableModel* m = tableModel();
    Range const& start = middle_button_start_cell;
    Range const& current = middle_button_current_cell;
    if (!m || start.type == RangeType::INVALID)
        return;
    bool const at_start = current.row == start.row && current.col == start.col;
    if (at_start && middle_button_axis == Axis::NONE)
        return;
    if (middle_button_axis == Axis::NONE) {
        if (current.row == start.row)
            middle_button_axis = Axis::HORIZONTAL;
        else if (current.col == start.col)
            middle_button_axis = Axis::VERTICAL;
        else
            return; // a diagonal first step: wait until the pointer is on the start row or column
    }

    bool const vertical = middle_button_axis == Axis::VERTICAL;
    int const from = vertical ? start.row : start.col;
    int const to = vertical ? current.row : current.col;
    int const direction = to > from ? 1 : (to < from ? -1 : 0);
    auto place = [vertical](Range const& cell) { return vertical ? cell.row : cell.col; };
    auto write = [m](Range const& cell, QVariant const& value) {
        m->setData(m->index(cell.row, cell.col), value, Qt::EditRole);
    };

    // Cells no longer between the start cell and the pointer get their text
    // back and leave the fill.
    RangeVector kept;
    kept.reserve(middle_button_range.size());
    for (Range& cell : middle_button_range) {
        int const at = place(cell);
        bool const stays = direction > 0 ? (from <= at && at <= to) : direction < 0 && (to <= at && at <= from);
        if (stays) {
            kept.push_back(std::move(cell));
        } else {
            write(cell, cell.prev_value);
        }
    }
    middle_button_range = std::move(kept);

    const QString start_text = start.value.toString();
    if (direction != 0) {
        int at = middle_button_range.empty() ? from : place(middle_button_range.back());
        while (at != to) {
            at += direction;
            int const row = vertical ? at : start.row;
            int const col = vertical ? start.col : at;
            Range& cell = middle_button_range.emplace_back(row, col, RangeIndexType::MODEL);
            cell.value = start_text;
            // With its bytes where its text would not give them back.
            cell.prev_value = m->tableData.getStoredValueModel(row, col);
        }
    }

    bool const uuids = middle_button_step != 0 && Utilities::containsUuid(start_text);
    for (std::size_t i = 0; i < middle_button_range.size(); ++i) {
        Range& cell = middle_button_range[i];
        if (uuids) {
            // A cell keeps the UUID it was given; only copies get new ones.
            if (cell.value.toString() == start_text)
                cell.value = Utilities::replaceUuidInString(start_text, uuid_type);
        } else {
            cell.value = Utilities::modifyNumberInString(start_text, int(i + 1) * middle_button_step);
        }
        write(cell, cell.value);
    }

    Range main_cell(start.row, start.col, RangeIndexType::MODEL);
    main_cell.has_main_cell = true;
    RangeVector selection;
    selection.reserve(middle_button_range.size() + 1);
    selection.push_back(main_cell);
    for (Range const& cell : middle_button_range)
        selection.emplace_back(cell.row, cell.col, RangeIndexType::MODEL);
    m->setSelection(main_cell, selection);
    refreshView();
}

void AbstractTableView::undoMiddleButtonIncrement()
{
    TableModel* m = tableModel();
    if (!m || middle_button_range.empty())
        return;
    const QString start_text = middle_button_start_cell.value.toString();
    for (Range& cell : middle_button_range) {
        cell.value = start_text;
        m->setData(m->index(cell.row, cell.col), start_text, Qt::EditRole);
    }
    Range main_cell(middle_button_start_cell.row, middle_button_start_cell.col, RangeIndexType::MODEL);
    main_cell.has_main_cell = true;
    RangeVector selection {main_cell};
    for (Range const& cell : middle_button_range)
        selection.emplace_back(cell.row, cell.col, RangeIndexType::MODEL);
    m->setSelection(main_cell, selection);
    middle_button_step = 0;
    middle_button_toggle_on = false;
    refreshView();
}

void AbstractTableView::clearMiddleButtonToggleState()
{
    middle_button_toggle_text.clear();
    middle_button_toggle_on = false;
}

void AbstractTableView::updateMiddleButtonToggleState(bool eligible, QString const& text)
{
    if (!eligible || text.isEmpty()) {
        clearMiddleButtonToggleState();
        return;
    }
    middle_button_toggle_text = text;
    middle_button_toggle_on = middle_button_step != 0 && !middle_button_range.empty();
}

void AbstractTableView::endMiddleButtonDrag()
{
    if (!middle_button_range.empty())
        emit dataChangedSignal(middle_button_range);
    middle_button_start_cell = noDragCell();
    middle_button_current_cell = noDragCell();
    middle_button_range.clear();
    middle_button_axis = Axis::NONE;
    middle_button_step = 0;
    middle_button_raw_rows = -1;
    middle_button_raw_cols = -1;
    clearMiddleButtonToggleState();
}

void AbstractTableView::middleButtonKeyPress(QKeyEvent* e)
{
    e->accept();
    middle_button_key_pressed = true;
    if (e->key() == Qt::Key_Escape) {
        middle_button_step = 0;
        handleMiddleButtonDrag();
        clearMiddleButtonToggleState();
        return;
    }

    const QString text = e->text();
    QString toggle_text;
    if (text.size() == 1 && (text.at(0).isDigit() || isSignKey(text.at(0))))
        toggle_text = text == QLatin1String("=") ? QStringLiteral("+") : text;
    bool const eligible = !toggle_text.isEmpty();
    // The key that turned counting on turns it off again.
    if (eligible && !e->isAutoRepeat() && middle_button_toggle_on && !middle_button_range.empty()
        && toggle_text == middle_button_toggle_text) {
        undoMiddleButtonIncrement();
        return;
    }

    if (text.size() == 1 && isSignKey(text.at(0)))
        middle_button_keys.prepend(text);
    else
        middle_button_keys.append(text);
    middle_button_step = stepFromKeys(middle_button_keys, middle_button_step);
    handleMiddleButtonDrag();
    updateMiddleButtonToggleState(eligible, toggle_text);
}

bool AbstractTableView::middleButtonKeyRelease(QKeyEvent* e)
{
    const QString text = e->text();
    if (!text.isEmpty())
        middle_button_keys.remove(text.at(0), Qt::CaseSensitive);
    if (middle_button_keys.isEmpty())
        return false;
    // Other step keys are still held.
    e->ignore();
    return true;
}
