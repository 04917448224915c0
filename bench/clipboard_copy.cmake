gridlark_add_bench(bench_clipboard_copy SOURCES ${CMAKE_CURRENT_LIST_DIR}/clipboard_copy.cpp LIBS view)
