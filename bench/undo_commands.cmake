gridlark_add_bench(undo_commands SOURCES ${CMAKE_CURRENT_LIST_DIR}/undo_commands.cpp LIBS undo)
