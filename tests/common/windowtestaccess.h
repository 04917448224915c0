#pragma once

#include "mainwindow.h"
#include "testaccess.h"

// Reaches the private state of a MainWindow from tests and benchmarks:
// access(window).current_table_view() is a reference to the member of that
// name (const for a const window).
// clang-format off
#define GRIDLARK_MAIN_WINDOW_PRIVATE_MEMBERS(X) \
    X(file_watch_timings) X(tab_bar_animation) X(side_bar_animation) X(metadata_animation) X(central_widget) \
    X(central_layout) X(editor_area_widget) X(editor_area_layout) X(horizontal_splitter) X(vertical_splitter) \
    X(find_replace_widget) X(find_results_widget) X(side_bar) X(pane_views) X(current_pane_view) \
    X(current_tab_bar) X(current_table_container) X(current_table_stack) X(current_table_view) \
    X(current_table_model) X(current_table_delegate) X(metadata_scroll_area) X(file_metadata_widget) \
    X(file_analysis_stack) X(launcher) X(pending_save_type) X(pending_save_table) X(pending_save_flag) \
    X(pending_save_filepath) X(pending_save_restore) X(window_context) X(default_side_bar_width) \
    X(tab_bar_height) X(metadata_width) X(file_watcher) X(preference_watcher) X(themes_watcher) \
    X(saving_filepaths) X(save_in_progress) X(reloading_filepaths) X(changes_during_reload) \
    X(deferred_change_generations) X(internal_change_cooldown_until) X(watched_file_mtimes) \
    X(watched_file_sizes) X(preference_filepaths) X(last_directory) X(rename_filepath) X(rename_folderpath) \
    X(duplicate_filepath) X(move_filepath) X(delete_filepath) X(preferences_window) X(use_thousands_separators) \
    X(hide_cols_with_no_data) X(exclude_empty_cells) X(import_window) X(import_extension_data) \
    X(import_save_local_in_originating_dir) X(import_open_files_after_import) X(import_preserve_structure) \
    X(tutorial_window) X(window_title) X(recent_filepaths) X(user_extensions) X(prompt_num_selected_cells) \
    X(analysis_tab_index) X(prompt_date_time) X(filter_with_regex) X(column_lookup) X(analysis_window_hooks) \
    X(move_rest_of_row) X(parse_table_format) X(parse_table_delimiter) X(export_tables) X(export_targets) \
    X(export_file_type) X(export_to_originating_folders) X(export_num_with_file) X(export_num_without_file) \
    X(export_outcomes) X(date_time_convert_options) X(custom_date_time_formats) X(number_convert_options) \
    X(last_find_text) X(last_find_replace_query) X(edit_filter_range) X(status_bar) X(mode_label) \
    X(encoding_label) X(line_ending_label) X(delimiter_label) X(filters_label) X(table_size_label) \
    X(selection_size_label) X(cell_length_label) X(stats_label) X(left_bar_button) X(right_bar_button) \
    X(file_menu) X(edit_menu) X(data_menu) X(selection_menu) X(find_menu) X(view_menu) X(tools_menu) \
    X(go_to_menu) X(preferences_menu) X(contact_us_menu) X(help_menu) X(recent_files_menu) X(reload_menu) \
    X(save_options_menu) X(file_location_menu) X(case_menu) X(format_menu) X(numbers_menu) X(delete_menu) \
    X(duplicate_menu) X(multi_cell_menu) X(string_menu) X(insert_menu) X(transpose_menu) X(move_menu) \
    X(sort_menu) X(filter_menu) X(hide_show_menu) X(headers_menu) X(grid_size_menu) X(table_size_menu)
// clang-format on

GRIDLARK_DEFINE_TEST_ACCESS(MainWindowTestAccess, MainWindow, GRIDLARK_MAIN_WINDOW_PRIVATE_MEMBERS)
