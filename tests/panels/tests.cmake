gridlark_add_folder_tests(panels LIBS resources GUI)
