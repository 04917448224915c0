gridlark_add_bench(bench_numbertext SOURCES ${CMAKE_CURRENT_LIST_DIR}/numbertext.cpp LIBS core)
