gridlark_add_folder_tests(widgets LIBS resources GUI)
