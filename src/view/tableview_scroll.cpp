// Scrolling of the main grid: bringing cells into view, stepping by pixels or
// by whole rows and columns, the wheel and the touchpad, and snapping the
// scroll position to a row or column boundary after the user scrolled.

#include "tableview.h"

#include <algorithm>
#include <optional>

#include <QtCore/QTimer>
#include <QtGui/QInputDevice>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>

#include "frozentableview.h"
#include "sectionsteps.h"
#include "tablemodel.h"

namespace {

bool scrollsRows(Axis axis)
{
    return axis == Axis::VERTICAL || axis == Axis::BOTH;
}
bool scrollsCols(Axis axis)
{
    return axis == Axis::HORIZONTAL || axis == Axis::BOTH;
}

// The scroll value that brings the section [start, end) into a viewport of
// `extent` pixels whose first `covered` pixels lie under a frozen strip, or
// nothing when the section is in view already. A `pos` of -1 skips the
// in-view test.
std::optional<int> scrollTarget(int start, int end, int last_end, int extent, int covered, int pos, bool keep_on_edge)
{
    // The result lies between two bounds: min_pos is the smallest scroll value that shows the
    // section's end, upper the largest that keeps its start clear of the strip without passing the
    // end of the table. For a section [600, 630) in a table of 3000 pixels, an extent of 300 and a
    // strip of 30, they are 330 and 570.
    int const max_pos = last_end - extent;
    int const min_pos = std::max(0, end - extent);
    // A section too large for the uncovered area would put start - covered below min_pos, so
    // min_pos wins and its end is shown. In a table shorter than the viewport max_pos is negative
    // and so is the result, which moveSlider raises to 0.
    int const upper = std::min(std::max(start - covered, min_pos), max_pos);
    if (pos >= min_pos && pos <= upper)
        return std::nullopt;
    // Moves the shortest way: with the bounds 330 and 570, a pos of 100 gives 330 and a pos of 900
    // gives 570. A pos of -1 is below every min_pos, so it ends at the lower bound.
    if (keep_on_edge)
        return pos < min_pos ? std::min(upper, min_pos) : upper;
    // Centres on the uncovered part of the viewport: (600 + 630) / 2 - 150 - 15 = 450 puts the
    // section at 150 to 180, the middle of 30 to 300. The bounds then correct it near the ends of
    // the table.
    int const centred = (start + end) / 2 - extent / 2 - covered / 2;
    return std::min(upper, std::max(centred, min_pos));
}

void moveSlider(QScrollBar* bar, std::optional<int> wanted)
{
    if (!wanted)
        return;
    int const target = std::max(0, *wanted);
    // Qt clamps a slider position to the bar's range, so a target beyond the current maximum would
    // be cut short unless the range grows first.
    if (bar->maximum() < target)
        bar->setMaximum(target);
    bar->setSliderPosition(target);
}

} // namespace

// Height in pixels that the frozen rows hide at the top of the viewport, or 0 when freezing is off
// or the strip does not exist. Callers subtract it from section positions, so that a target ends
// up below the strip and not under it.
int TableView::frozenRowsHeight() const
{
    return freeze_header_rows && frozen_rows_table ? frozen_rows_table->height() : 0;
}

int TableView::frozenColsWidth() const
{
    return freeze_header_cols && frozen_cols_table ? frozen_cols_table->width() : 0;
}

// Handles each axis on its own through scrollTarget and moveSlider; an index outside the header
// leaves that axis where it is. Section positions are used directly as bar values, so the bars
// have to count in pixels, not in rows or columns.
void TableView::scrollToCell(int row, int col, bool only_if_outside_view, bool keep_cell_on_edge, Axis axis)
{
    QHeaderView* const rows = verticalHeader();
    QHeaderView* const cols = horizontalHeader();
    const QRect viewport_rect = viewport()->geometry();

    // Every caller asks only for cells outside the view; without that request
    // the cell is brought near the middle whether it is shown or not.
    auto const target = [&](QHeaderView* header, int index, int extent, int covered, QScrollBar* bar) {
        const int count = header->count();
        if (index < 0 || index >= count)
            return std::optional<int>();
        const int start = header->sectionPosition(index);
        const int end = start + header->sectionSize(index);
        const int last_end = header->sectionPosition(count - 1) + header->sectionSize(count - 1);
        // The lower bound in scrollTarget is at least 0, so -1 can never pass as in view and a
        // target is always computed.
        const int pos = only_if_outside_view ? bar->sliderPosition() : -1;
        return scrollTarget(start, end, last_end, extent, covered, pos, keep_cell_on_edge);
    };

    if (scrollsRows(axis)) {
        moveSlider(verticalScrollBar(),
                   target(rows, row, viewport_rect.height(), frozenRowsHeight(), verticalScrollBar()));
    }
    if (scrollsCols(axis)) {
        moveSlider(horizontalScrollBar(),
                   target(cols, col, viewport_rect.width(), frozenColsWidth(), horizontalScrollBar()));
    }
    refreshView();
}

void TableView::scrollToRow(int row, bool only_if_outside_view, bool keep_cell_on_edge)
{
    // The column 0 is only a filler: with a vertical axis it is never looked at.
    scrollToCell(row, 0, only_if_outside_view, keep_cell_on_edge, Axis::VERTICAL);
}

void TableView::scrollToCol(int col, bool only_if_outside_view, bool keep_cell_on_edge)
{
    scrollToCell(0, col, only_if_outside_view, keep_cell_on_edge, Axis::HORIZONTAL);
}

void TableView::scrollToMainCell(bool only_if_outside_view, bool keep_cell_on_edge)
{
    if (!table_model)
        return;
    Range const& main_cell = table_model->mainCell;
    scrollToCell(main_cell.row, main_cell.col, only_if_outside_view, keep_cell_on_edge, Axis::BOTH);
}

void TableView::scrollToTopLeft()
{
    horizontalScrollBar()->setSliderPosition(0);
    verticalScrollBar()->setSliderPosition(0);
}

// Moves by plain pixels when snapping is off for the axis, otherwise by whole rows or columns. A
// full-screen step goes by whole sections even with snapping off.
void TableView::scroll(Direction direction, bool full_screen, int num_ver_pixels, int num_hor_pixels)
{
    bool const vertical = direction == Direction::UP || direction == Direction::DOWN;
    bool const forward = direction == Direction::DOWN || direction == Direction::RIGHT;
    const QRect viewport_rect = viewport()->geometry();
    QScrollBar* const bar = vertical ? verticalScrollBar() : horizontalScrollBar();
    int amount = 0;
    // A tenth of the old view stays visible as an overlap: a viewport 600 pixels high moves by
    // about 540.
    if (full_screen)
        amount = int((vertical ? viewport_rect.height() : viewport_rect.width()) * 0.9);
    else
        amount = vertical ? num_ver_pixels : num_hor_pixels;

    if (!full_screen && !(vertical ? snap_to_row : snap_to_col)) {
        bar->setSliderPosition(bar->value() + (forward ? amount : -amount));
        return;
    }

    // Whole rows or columns: the one under the strip's lower edge (or the
    // viewport's top) is where the walk starts, and the target becomes the
    // first one shown below the strip.
    QHeaderView* const header = vertical ? verticalHeader() : horizontalHeader();
    int const covered = vertical ? frozenRowsHeight() : frozenColsWidth();
    bool const frozen = vertical ? freeze_header_rows : freeze_header_cols;
    int const line = frozen ? covered + 1 : 0;
    int const first = vertical ? rowAt(line) : columnAt(line);
    int const last = header->count() - 1;
    // rowAt and columnAt give -1 where there is no section, as in an empty table, and there is
    // then nothing to walk from.
    if (first < 0 || last < 0)
        return;
    auto const size_of = [header](int index) { return header->sectionSize(index); };
    int target = 0;
    if (forward) {
        target = SectionSteps::stepForward(first, last, amount, size_of);
    } else {
        if (bar->value() == 0)
            return;
        target = SectionSteps::stepBackward(first, amount, size_of);
    }
    // The bar value that places the target directly below the strip: a row at 600 with a strip of
    // 60 needs 540. Qt limits the value to the bar's maximum, so close to the end of the table the
    // target may stop short of that place.
    int value = header->sectionPosition(target);
    if (frozen)
        value = std::max(0, value - covered);
    bar->setSliderPosition(value);
}

// Positive amounts move towards the end of the table. Axis::BOTH selects no bar and does nothing.
void TableView::wheelScroll(Axis axis, int num_pixels)
{
    QScrollBar* bar = nullptr;
    if (axis == Axis::VERTICAL)
        bar = verticalScrollBar();
    else if (axis == Axis::HORIZONTAL)
        bar = horizontalScrollBar();
    if (bar)
        bar->setSliderPosition(std::max(0, bar->value() + num_pixels));
}

void TableView::wheelEvent(QWheelEvent* event)
{
    int const dy = event->angleDelta().y();
    int const dx = event->angleDelta().x();
    // The larger delta is used where a sideways step must work whichever axis the wheel reports it
    // on; on a tie dx is taken.
    int const dominant = std::abs(dy) > std::abs(dx) ? dy : dx;
    QInputDevice const* device = event->device();
    bool const touchpad = device && device->type() == QInputDevice::DeviceType::TouchPad;
    const Qt::KeyboardModifiers modifiers = event->modifiers();

    // A mouse wheel steps once per event, whatever the delta: a high-resolution
    // wheel sends many small deltas and would otherwise crawl.
    auto const step = [this](int sign, Direction positive, Direction negative, bool full_screen) {
        if (sign > 0)
            scroll(positive, full_screen);
        else if (sign < 0)
            scroll(negative, full_screen);
    };

    if (modifiers == Qt::NoModifier) {
        if (touchpad) {
            // Deltas are positive for up and left while bar values grow down and right, hence the
            // negation: a dy of -40 moves the bar 40 pixels down. Only the stronger axis moves,
            // which keeps a slightly slanted swipe straight.
            if (std::abs(dy) > std::abs(dx))
                wheelScroll(Axis::VERTICAL, -dy);
            else
                wheelScroll(Axis::HORIZONTAL, -dx);
            // Starting a running timer restarts it, so the snap waits until the swipe's events
            // have paused for a full interval instead of pulling against the fingers.
            wheel_snap_timer->start();
        } else if (dy != 0) {
            step(dy, Direction::UP, Direction::DOWN, false);
        } else {
            step(dx, Direction::LEFT, Direction::RIGHT, false);
        }
    } else if (modifiers == Qt::ShiftModifier) {
        if (touchpad) {
            wheelScroll(Axis::HORIZONTAL, -dy);
            wheel_snap_timer->start();
        } else {
            step(dominant, Direction::LEFT, Direction::RIGHT, false);
        }
    } else if (modifiers == Qt::ControlModifier) {
        step(dy, Direction::UP, Direction::DOWN, true);
    } else {
        // Any other modifier or combination, Ctrl+Shift included, pages sideways.
        step(dominant, Direction::LEFT, Direction::RIGHT, true);
    }
    event->accept();
}

// Moves the bar back to the start of the first section showing below the strip. With rows of 30
// pixels, no strip and a value of 70, the probe at 1 hits content pixel 71, which is row 2, and
// the bar goes to 60. Repeating it changes nothing, as 61 is still row 2.
void TableView::snapScrollBarPosition(Axis axis)
{
    if ((getContext() & Context::CELL_EDITING) != Context::NONE)
        return;
    // A bar at its maximum stays there, so that the end of the table can be
    // shown even when it does not fall on a boundary.
    auto const snap = [](QScrollBar* bar, QHeaderView* header, int index, int covered) {
        if (index < 0)
            return;
        const int target = header->sectionPosition(index) - covered;
        if (target != bar->value())
            bar->setSliderPosition(target);
    };
    QScrollBar* const vbar = verticalScrollBar();
    if (scrollsRows(axis) && snap_to_row && vbar->value() != vbar->maximum()) {
        int const covered = frozenRowsHeight();
        snap(vbar, verticalHeader(), rowAt(freeze_header_rows ? covered + 1 : 1), covered);
    }
    QScrollBar* const hbar = horizontalScrollBar();
    if (scrollsCols(axis) && snap_to_col && hbar->value() != hbar->maximum()) {
        int const covered = frozenColsWidth();
        snap(hbar, horizontalHeader(), columnAt(freeze_header_cols ? covered + 1 : 1), covered);
    }
}

// Depends on sender(), so it has to run as a slot of the scroll bar's signal; called directly it
// matches neither bar and nothing snaps.
void TableView::onScrollBarReleased()
{
    QObject* const bar = sender();
    if (bar == verticalScrollBar())
        snapScrollBarPosition(Axis::VERTICAL);
    else if (bar == horizontalScrollBar())
        snapScrollBarPosition(Axis::HORIZONTAL);
}

void TableView::onWheelSnapTimerStopped()
{
    // Stopped first so that a repeating timer would still snap only once per swipe. The next
    // touchpad event starts it again.
    wheel_snap_timer->stop();
    snapScrollBarPosition(Axis::VERTICAL);
    snapScrollBarPosition(Axis::HORIZONTAL);
}

void TableView::onScrollBarValueChanged()
{
    postFitShownColumns();
    if ((getContext() & Context::FIND_REPLACE) != Context::NONE)
        updateFindReplaceMatches();
}

// Remembers both positions for one later call of returnToInitialScrollBarLocations; calling it
// again overwrites them.
void TableView::setInitialScrollBarLocations()
{
    remembered_vertical_scroll = verticalScrollBar()->value();
    remembered_horizontal_scroll = horizontalScrollBar()->value();
}

void TableView::returnToInitialScrollBarLocations()
{
    // A value of -1 means nothing is remembered. Both are reset below, so a second call without a
    // new setInitialScrollBarLocations leaves the bars alone.
    if (remembered_vertical_scroll != -1)
        verticalScrollBar()->setValue(remembered_vertical_scroll);
    if (remembered_horizontal_scroll != -1)
        horizontalScrollBar()->setValue(remembered_horizontal_scroll);
    remembered_vertical_scroll = -1;
    remembered_horizontal_scroll = -1;
}

// Also decides whether scroll() steps vertically by rows or by pixels. The bar does not move until
// the next scroll or snap.
void TableView::setSnapToRowAfterScrolling(bool snap)
{
    snap_to_row = snap;
}

void TableView::setSnapToColumnAfterScrolling(bool snap)
{
    snap_to_col = snap;
}
