gridlark_add_bench(bench_naturalsort SOURCES ${CMAKE_CURRENT_LIST_DIR}/naturalsort.cpp LIBS core)
