gridlark_add_folder_tests(pivot LIBS resources GUI)
