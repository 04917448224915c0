# The analysis grids and panels; the statistics tests load fixture tables
# into a real table model.
gridlark_add_folder_tests(analysis LIBS resources GUI)
