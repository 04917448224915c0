gridlark_add_folder_tests(settings LIBS resources)
# Applies the style sheet to widgets.
set_tests_properties(tst_settings_stylesheet PROPERTIES LABELS gui)
