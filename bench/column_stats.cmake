gridlark_add_bench(column_stats SOURCES ${CMAKE_CURRENT_LIST_DIR}/column_stats.cpp LIBS model)
