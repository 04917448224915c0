gridlark_add_folder_tests(window GUI)
