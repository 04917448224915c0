gridlark_add_folder_tests(view GUI)
