gridlark_add_bench(analysis SOURCES ${CMAKE_CURRENT_LIST_DIR}/analysis.cpp LIBS analysis pivot)
