gridlark_add_bench(hostile_files SOURCES ${CMAKE_CURRENT_LIST_DIR}/hostile_files.cpp LIBS storage)
