#pragma once

#include <memory>
#include <vector>

#include <QtWidgets/QHeaderView>

#include "axis.h"
#include "commands.h"
#include "tabletype.h"

class QMenu;

// The row or column header of a grid (the main view or a frozen strip). It
// turns presses on sections into the section signals from which the view
// selects whole rows and columns, reports each new section the mouse enters
// while the button is held, ends a Shift-drag of whole lines on release, and
// opens the row or column context menu. A press within the margins of a
// section border is left to the standard resizing. Owned by its grid. GUI
// thread only.
class HeaderView : public QHeaderView {
    Q_OBJECT

public:
    HeaderView(Qt::Orientation orientation, QWidget* parent = nullptr);

    Axis getAxis() const { return axis; }
    TableType getTableType() const { return table_type; }
    void setTableType(TableType type) { table_type = type; }
    int getSectionLimit() const { return section_limit; }
    // Moves over sections at or past the limit are ignored; -1 for none.
    void setSectionLimit(int limit) { section_limit = limit; }
    int getPressedSection() const { return pressed_section; }
    // While set, a release ends an array drag (arrayDragStopSignal).
    bool isArrayDrag() const { return array_drag; }
    void setArrayDrag(bool drag) { array_drag = drag; }

    virtual void setupContextMenus(Commands const& new_commands);
    // The same with the copy its grid made (shared by the grid's headers).
    void setupContextMenus(std::shared_ptr<const Commands> const& shared_commands);
    // The context menu's commands for a header of this axis, in menu order;
    // a null entry is a separator.
    static std::vector<Command Commands::*> contextMenuEntries(Axis axis);
    // The menu for a right-click at pos (viewport coordinates), built from the
    // copied commands; null over no section.
    std::unique_ptr<QMenu> prepareContextMenu(QPoint const& pos);

public slots:
    void onCustomContextMenu(QPoint const& pos);

signals:
    void sectionCtrlClicked(int index);
    void sectionShiftClicked(int index);
    void sectionRightClicked(int index);
    void mouseReleased(int index);
    void arrayDragStopSignal(Axis axis, int index);
    // Declared for the view's wiring; the header itself never emits them.
    void selectRowSignal(int index);
    void selectColSignal(int index);
    void headerShiftClickSignal(Axis axis, int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

    // The event's position along the header, to the nearest whole pixel.
    int positionAlong(QMouseEvent const* event) const;
    // Whether p lies inside the section, clear of both border margins.
    bool isInsideSection(int index, int p) const;

    TableType table_type = TableType::DEFAULT;
    Axis axis;
    // Section pressed and last entered; -1 when no press is under way.
    int pressed_section = -1;
    // Pixels at each end of a section in which a press is left to resizing.
    int end_margin = 3;
    int start_margin = 3;
    int section_limit = -1;
    bool array_drag = false;
    // Null until the menu is set up.
    std::shared_ptr<const Commands> commands;
};
