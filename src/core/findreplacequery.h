#pragma once

#include <cstdint>

#include <QtCore/QMetaType>
#include <QtCore/QString>

// One find/replace request, built by the find/replace bar and passed by value
// to the table view, model and storage. Equality (recordcomparators.h) leaves
// preview_replace out: it changes how cells look, not what matches.
struct FindReplaceQuery {
    enum Mode : std::int32_t {
        FIND_QUERY = 0,
        REPLACE_QUERY = 1,
        ALL_FILES_QUERY = 2,
        NO_QUERY = 3, // the bar is closed
    };

    std::int32_t mode = NO_QUERY;
    QString find_text;
    QString replace_text;
    QString file_filter;
    bool case_sensitive = false;
    bool whole_word = false;
    bool whole_cell = false;
    bool regex = false;
    bool in_selected_cells = false;
    bool highlight_matches = false;
    bool preview_replace = false;
};

// Travels through queued connections as well.
Q_DECLARE_METATYPE(FindReplaceQuery)
