#pragma once

// Equality of find/replace requests and the ordering of path records.
// Pure; any thread.

struct FindReplaceQuery;
struct FolderFileInfo;

// Same mode, find text, replace text and file filter (case-sensitive) and the
// same first six options. Preview replacements is not compared: it changes
// what the bar shows, not what matches, so a cached search stays valid.
bool operator==(FindReplaceQuery const& a, FindReplaceQuery const& b);
bool operator!=(FindReplaceQuery const& a, FindReplaceQuery const& b);

// Orders entries by their key, the file path of a file and the folder path of
// a folder, comparing UTF-16 code units case-sensitively; files and folders
// mix in one order.
bool operator<(FolderFileInfo const& a, FolderFileInfo const& b);
