#pragma once

#include <vector>

#include <QtCore/QString>

#include "editabledatacontainer.h"
#include "keyvaluetables.h"

// A small table of texts for the preference files and the tutorial example
// file: read and written as comma-delimited UTF-8 with "RFC 4180" quoting and
// LF line endings through the editable cell container, with no model, view or
// worker thread. Made on the stack for one read or write; GUI thread.
class PreferenceTable {
public:
    PreferenceTable();

    // Replaces the contents with the file's. A missing or unreadable file
    // leaves the table empty; the result says whether the file was read.
    bool load(QString const& path);
    // Writes the whole table atomically: a failed save leaves the old file.
    bool save(QString const& path);

    int rowCount() const;
    int columnCount() const;
    // The empty text outside the table.
    QString text(int row, int column) const;
    // Writing a non-empty text past the end grows the table to hold it; an
    // empty text there changes nothing.
    bool setText(int row, int column, QString const& text);
    bool insertRows(int row, int count);
    bool insertColumns(int column, int count);
    bool removeRows(int row, int count);

    // Finds the header row among the first max_rows rows and max_columns
    // columns: the first row holding at least `required` distinct titles
    // (-1: all), each cell compared whole and case-sensitively. columns gets
    // one entry per title: its column in the header row (the rightmost when
    // it stands there twice), -1 when it is missing there; header_row and
    // every column are -1 when no row qualifies.
    void getHeaderRowInformation(int& header_row, std::vector<int>& columns, std::vector<QString> const& titles,
                                 int required, int max_rows, int max_columns) const;
    // text() as a function, for the shared key-value readers.
    Utilities::CellTextFunction cellText() const;

private:
    void empty();

    EditableDataContainer m_cells;
};
