gridlark_add_bench(bench_preference_files SOURCES ${CMAKE_CURRENT_LIST_DIR}/preference_files.cpp LIBS preferences)
