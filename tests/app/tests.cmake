# Applies the application style sheet to the program's own widget classes.
gridlark_add_folder_tests(app LIBS resources view launcher window panels preferences import analysis pivot print GUI)
