#pragma once

#include <QtWidgets/QHeaderView>

#include "axis.h"
#include "commands.h"
#include "tabletype.h"

// The row or column header of a grid (the main view or a frozen strip). It
// turns presses on sections into the section signals from which the view
// selects whole rows and columns. Owned by its grid. GUI thread only.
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
    TableType table_type = TableType::DEFAULT;
    Axis axis;
    // Section pressed and last entered; -1 when no press is under way.
    int pressed_section = -1;
    // Pixels at each end of a section in which a press is left to resizing.
    int end_margin = 3;
    int start_margin = 3;
    int section_limit = -1;
    bool array_drag = false;
    Commands commands;
};
