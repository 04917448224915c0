gridlark_add_bench(tabledata_edits SOURCES ${CMAKE_CURRENT_LIST_DIR}/tabledata_edits.cpp LIBS storage)
