gridlark_add_bench(pivot_worker SOURCES ${CMAKE_CURRENT_LIST_DIR}/pivot_worker.cpp LIBS pivot)
