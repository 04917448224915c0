# The analysis grids and panels; the statistics tests load fixture tables
# into a real table model.
# The three panel tests set the locale before their application starts.
gridlark_add_folder_tests(analysis LIBS resources GUI STANDALONE columnanalysiswidget statisticswidget uniquevalueswidget)
