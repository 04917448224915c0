gridlark_add_bench(convert SOURCES ${CMAKE_CURRENT_LIST_DIR}/convert.cpp LIBS documents)
