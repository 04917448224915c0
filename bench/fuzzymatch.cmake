gridlark_add_bench(bench_fuzzymatch SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzzymatch.cpp LIBS core)
