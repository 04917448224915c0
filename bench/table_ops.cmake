gridlark_add_bench(table_ops SOURCES ${CMAKE_CURRENT_LIST_DIR}/table_ops.cpp LIBS view)
