/*
 * Compares search requests field by field and orders path records by a single text key. Inequality
 * is derived from equality, so a field added to the one comparison counts in both.
 */
#include "recordcomparators.h"

#include <string_view>

#include "findreplacequery.h"
#include "folderfileinfo.h"

bool operator==(FindReplaceQuery const& a, FindReplaceQuery const& b)
{
    return a.mode == b.mode && a.find_text == b.find_text && a.replace_text == b.replace_text
        && a.file_filter == b.file_filter && a.case_sensitive == b.case_sensitive && a.whole_word == b.whole_word
        && a.whole_cell == b.whole_cell && a.regex == b.regex && a.in_selected_cells == b.in_selected_cells
        && a.highlight_matches == b.highlight_matches;
}

bool operator!=(FindReplaceQuery const& a, FindReplaceQuery const& b)
{
    return !(a == b);
}

bool operator<(FolderFileInfo const& a, FolderFileInfo const& b)
{
    const QStringView key_a = a.is_file ? a.file_path : a.folder_path;
    const QStringView key_b = b.is_file ? b.file_path : b.folder_path;
    // Plain code unit order with no locale or case folding: "B" (0x42) sorts before "a" (0x61).
    return std::u16string_view(key_a.utf16(), key_a.size()) < std::u16string_view(key_b.utf16(), key_b.size());
}
