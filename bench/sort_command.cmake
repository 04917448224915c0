gridlark_add_bench(sort_command SOURCES ${CMAKE_CURRENT_LIST_DIR}/sort_command.cpp LIBS undo)
