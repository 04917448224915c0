gridlark_add_bench(json SOURCES ${CMAKE_CURRENT_LIST_DIR}/json.cpp LIBS documents)
