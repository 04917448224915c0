gridlark_add_bench(filter_rows SOURCES ${CMAKE_CURRENT_LIST_DIR}/filter_rows.cpp LIBS view)
