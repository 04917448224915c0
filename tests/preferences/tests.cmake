# The preference files, pages and window; the main window applies them.
gridlark_add_folder_tests(preferences LIBS window GUI)
