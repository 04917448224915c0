gridlark_add_bench(bench_pastedtables SOURCES ${CMAKE_CURRENT_LIST_DIR}/pastedtables.cpp LIBS core)
