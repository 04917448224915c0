gridlark_add_bench(column_lookup SOURCES ${CMAKE_CURRENT_LIST_DIR}/column_lookup.cpp LIBS view)
