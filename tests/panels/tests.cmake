gridlark_add_folder_tests(panels GUI)
