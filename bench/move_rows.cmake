gridlark_add_bench(move_rows SOURCES ${CMAKE_CURRENT_LIST_DIR}/move_rows.cpp LIBS undo)
