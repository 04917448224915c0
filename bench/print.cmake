gridlark_add_bench(print SOURCES ${CMAKE_CURRENT_LIST_DIR}/print.cpp LIBS print)
