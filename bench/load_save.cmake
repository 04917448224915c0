gridlark_add_bench(load_save SOURCES ${CMAKE_CURRENT_LIST_DIR}/load_save.cpp LIBS storage)
