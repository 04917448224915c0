gridlark_add_bench(undo_remove SOURCES ${CMAKE_CURRENT_LIST_DIR}/undo_remove.cpp LIBS undo)
