gridlark_add_bench(find_replace SOURCES ${CMAKE_CURRENT_LIST_DIR}/find_replace.cpp LIBS panels)
