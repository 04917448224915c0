/*
 * Turns mouse input on a table header into signals about sections, and opens the context menu for
 * rows or columns. A press stores its section in pressed_section, moves report each new section
 * entered, and the release clears the state and reports the end, with a further signal if the
 * press was made with Shift. Presses that select nothing, such as those at a section's edge, go on
 * to QHeaderView, which handles resizing. The menu is built afresh for each request from the
 * shared commands.
 */
#include "headerview.h"

#include <cmath>
#include <iterator>

#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QMenu>

#include "headerrowsmodel.h"
#include "tablemodel.h"

namespace {

using Entry = Command Commands::*;

// A null entry is a separator.
constexpr Entry row_menu_entries[] = {
    &Commands::cutCells,
    &Commands::copyCells,
    &Commands::pasteCells,
    nullptr,
    &Commands::moveRowsUp,
    &Commands::moveRowsDown,
    &Commands::moveRowsJustAboveRow,
    &Commands::insertRowsBefore,
    &Commands::removeRows,
    &Commands::clearCellContents,
    &Commands::duplicateRows,
    nullptr,
    &Commands::filterSelectedRow,
    &Commands::sortSelectedRowAscending,
    &Commands::sortSelectedRowDescending,
    nullptr,
    &Commands::hideSelectedRows,
    nullptr,
    &Commands::setHeaderRowsToSelectedRow,
};

constexpr Entry col_menu_entries[] = {
    &Commands::cutCells,
    &Commands::copyCells,
    &Commands::pasteCells,
    nullptr,
    &Commands::moveColumnsLeft,
    &Commands::moveColumnsRight,
    &Commands::moveColumnsToTheLeftOfColumn,
    &Commands::insertColumnsBefore,
    &Commands::removeColumns,
    &Commands::clearCellContents,
    &Commands::duplicateColumns,
    nullptr,
    &Commands::filterSelectedColumn,
    &Commands::sortSelectedColumnAscending,
    &Commands::sortSelectedColumnDescending,
    nullptr,
    &Commands::hideSelectedColumns,
    nullptr,
    &Commands::setHeaderColumnsToSelectedColumn,
};

} // namespace

HeaderView::HeaderView(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent)
    , axis(orientation == Qt::Horizontal ? Axis::HORIZONTAL : Axis::VERTICAL)
{
    setSectionResizeMode(QHeaderView::Interactive);
    setResizeContentsPrecision(50);
    setSortIndicatorShown(true);
    // Section -1: no section shows the indicator until a sort is made.
    setSortIndicator(-1, Qt::AscendingOrder);
}

// ---- Mouse ------------------------------------------------------------------------------

int HeaderView::positionAlong(QMouseEvent const* event) const
{
    const QPointF p = event->position();
    // std::lround rounds halves away from zero.
    return static_cast<int>(std::lround(orientation() == Qt::Horizontal ? p.x() : p.y()));
}

// The margins at both ends are left out, so that a press there reaches QHeaderView and can start a
// resize. For a section at 100 that is 50 wide, p must lie strictly between 100 + start_margin and
// 150 - end_margin.
bool HeaderView::isInsideSection(int index, int p) const
{
    if (index < 0)
        return false;
    int const start = sectionViewportPosition(index);
    return start + start_margin < p && p < start + sectionSize(index) - end_margin;
}

// tableBehind finds the table whether the header belongs to a view of the whole table or of its
// header rows alone.
void HeaderView::paintEvent(QPaintEvent* event)
{
    // The section texts would wait for the rows being moved: the sections
    // are painted again once they have.
    if (TableModel const* table = tableBehind(model()); table && table->isReorderingRows())
        return;
    QHeaderView::paintEvent(event);
}

void HeaderView::mousePressEvent(QMouseEvent* event)
{
    int const p = positionAlong(event);
    int const index = logicalIndexAt(p);
    const Qt::KeyboardModifiers modifiers = event->modifiers();

    if (event->button() == Qt::RightButton) {
        // Past the last section there is nothing to select; the view's slots
        // take only real sections.
        if (index >= 0)
            emit sectionRightClicked(index);
        // The base class does not see a right press, so it starts no press of its own.
        return;
    }
    if (event->button() == Qt::LeftButton) {
        if (modifiers == Qt::NoModifier || modifiers == Qt::ControlModifier) {
            if (isInsideSection(index, p)) {
                // Marks a sweep as under way for mouseMoveEvent. The return below keeps the press
                // from QHeaderView, whose own click handling would otherwise run beside these
                // signals.
                pressed_section = index;
                // No resize may start while the press sweeps over sections.
                setSectionResizeMode(QHeaderView::Fixed);
                if (modifiers == Qt::NoModifier)
                    emit sectionClicked(index);
                else
                    emit sectionCtrlClicked(index);
                return;
            }
        } else if (modifiers == Qt::ShiftModifier && index >= 0) {
            // Remembered until the release, which then also sends arrayDragStopSignal. Unlike a
            // plain or Ctrl press, this one goes on to QHeaderView and may fall in a section's
            // margin.
            array_drag = true;
            pressed_section = index;
            emit sectionShiftClicked(index);
        }
    }
    QHeaderView::mousePressEvent(event);
}

void HeaderView::mouseMoveEvent(QMouseEvent* event)
{
    int const index = logicalIndexAt(positionAlong(event));
    // Past the limit the move is dropped altogether, so a sweep stays at the last section it
    // entered. A negative limit means none.
    if (section_limit >= 0 && index >= section_limit)
        return;
    if (pressed_section >= 0 && index >= 0 && index != pressed_section) {
        // Holds the section last entered, not the one first pressed, so each section is reported
        // once on entry and again if the pointer comes back to it.
        pressed_section = index;
        emit sectionEntered(index);
        return;
    }
    QHeaderView::mouseMoveEvent(event);
}

void HeaderView::mouseReleaseEvent(QMouseEvent* event)
{
    int const index = logicalIndexAt(positionAlong(event));
    // Cleared before the signals go out, so that their slots find the sweep over and sections
    // resizable again. The index they receive is -1 when the button is let go past the last
    // section.
    pressed_section = -1;
    setSectionResizeMode(QHeaderView::Interactive);
    emit mouseReleased(index);
    if (array_drag) {
        emit arrayDragStopSignal(axis, index);
        array_drag = false;
    }
    QHeaderView::mouseReleaseEvent(event);
}

void HeaderView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QHeaderView::mouseDoubleClickEvent(event);
}

// ---- Context menu -------------------------------------------------------------------------

void HeaderView::setupContextMenus(Commands const& new_commands)
{
    // Takes a copy, so later changes to the caller's struct do not reach this header; the overload
    // below shares one set among headers instead.
    setupContextMenus(std::make_shared<const Commands>(new_commands));
}

void HeaderView::setupContextMenus(std::shared_ptr<const Commands> const& shared_commands)
{
    setContextMenuPolicy(Qt::CustomContextMenu);
    commands = shared_commands;
    // Connected once: a second setup must not open two menus per click.
    connect(this, SIGNAL(customContextMenuRequested(QPoint const&)), this, SLOT(onCustomContextMenu(QPoint const&)),
            Qt::UniqueConnection);
}

std::vector<Command Commands::*> HeaderView::contextMenuEntries(Axis axis)
{
    if (axis == Axis::VERTICAL)
        return {std::begin(row_menu_entries), std::end(row_menu_entries)};
    return {std::begin(col_menu_entries), std::end(col_menu_entries)};
}

std::unique_ptr<QMenu> HeaderView::prepareContextMenu(QPoint const& pos)
{
    int const p = orientation() == Qt::Horizontal ? pos.x() : pos.y();
    // Past the last section there is no row or column for the commands to act on, hence no menu.
    if (logicalIndexAt(p) < 0)
        return nullptr;
    auto menu = std::make_unique<QMenu>(this);
    // The entries are pointers to members, looked up in commands only now. One whose action is
    // null is left out, and without any commands the menu holds separators alone.
    for (Entry entry : contextMenuEntries(axis)) {
        if (!entry)
            menu->addSeparator();
        else if (QAction* action = commands ? ((*commands).*entry).action : nullptr)
            menu->addAction(action);
    }
    // The menu does not own the actions added to it, so deleting it leaves them for the next one.
    return menu;
}

void HeaderView::onCustomContextMenu(QPoint const& pos)
{
    // A chosen command runs inside exec and may close the table, and the
    // header's menu with it.
    QPointer<QMenu> menu = prepareContextMenu(pos).release();
    if (!menu)
        return;
    menu->exec(viewport()->mapToGlobal(pos));
    // The QPointer has become null if the header was destroyed during exec, and took its child
    // menu along; deleting null does nothing. The header itself may be gone here, so no member may
    // be used after exec.
    delete menu.data();
}
