#pragma once

#include <cstdint>

#include <QtCore/QString>

// A path taken apart, for the side bar and the file commands. A plain value.
// For a folder only the folder fields are set; for a missing path nothing is.
struct FolderFileInfo {
    std::int32_t index = -1; // assigned by the side bar to the entries it lists
    bool is_file = true;
    QString file_name;   // with its extension, without a path
    QString file_path;   // as given: a relative path stays relative
    QString folder_name; // of the folder, or of a file's folder
    QString folder_path; // absolute
    QString extension;   // the last suffix, without the dot
    QString base_name;   // the name without its last suffix, or the whole name
    std::int64_t size = 0;
};
