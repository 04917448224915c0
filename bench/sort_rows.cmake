gridlark_add_bench(sort_rows SOURCES ${CMAKE_CURRENT_LIST_DIR}/sort_rows.cpp LIBS storage)
