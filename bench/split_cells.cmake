gridlark_add_bench(split_cells SOURCES ${CMAKE_CURRENT_LIST_DIR}/split_cells.cpp LIBS undo)
