#pragma once

#include <climits>
#include <vector>

#include <QtCore/QPointer>
#include <QtCore/QString>

class Launcher;
class TableView;

// What the column lookup wizard has been answered so far, and which of its
// column steps shows live feedback. Columns are user columns (the raw column
// plus the table's first column index in effect); INT_MIN means none.
// Owned by the main window, which resets the four answer texts when a run
// starts; the rest is overwritten by each run before it is read. The table
// pointers own nothing: the window clears them when their table goes, and
// the QPointer clears them in any case. GUI thread only.
struct ColumnLookupState {
    QString lookup_from_filepath;
    QString lookup_to_filepath;
    int lookup_from_key_col = INT_MIN;
    std::vector<int> lookup_from_value_cols;
    int lookup_to_key_col = INT_MIN;
    int lookup_to_value_col = INT_MIN;
    // The texts the column steps last held; the key steps start from them.
    QString lookup_from_key_col_text;
    QString lookup_from_value_cols_text;
    QString lookup_to_key_col_text;
    QString lookup_to_value_col_text;
    QPointer<TableView> lookup_from_table;
    QPointer<TableView> lookup_to_table;
    // The launcher of the step posed last; the run is open while the pane
    // still shows it.
    QPointer<Launcher> lookup_launcher;
    // "Column 3" or "Columns 0, 2-4": the value columns as the answer row
    // shows them.
    QString lookup_from_value_cols_feedback;
    bool lookup_insert_new_cols = false;
    // At most one is set: the column step whose launcher is open.
    bool lookup_from_key_col_active = false;
    bool lookup_from_value_cols_active = false;
    bool lookup_to_key_col_active = false;
    bool lookup_to_value_col_active = false;

    void clearStepFlags()
    {
        lookup_from_key_col_active = false;
        lookup_from_value_cols_active = false;
        lookup_to_key_col_active = false;
        lookup_to_value_col_active = false;
    }
    // The open column step works in `table`: its launcher answers for it.
    bool stepWorksIn(TableView const* table) const
    {
        if (!table)
            return false;
        bool const in_from =
            (lookup_from_key_col_active || lookup_from_value_cols_active) && lookup_from_table.data() == table;
        bool const in_to = (lookup_to_key_col_active || lookup_to_value_col_active) && lookup_to_table.data() == table;
        return in_from || in_to;
    }
    bool anyStepActive() const
    {
        return lookup_from_key_col_active || lookup_from_value_cols_active || lookup_to_key_col_active
            || lookup_to_value_col_active;
    }
};
