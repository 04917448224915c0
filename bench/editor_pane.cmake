gridlark_add_bench(editor_pane SOURCES ${CMAKE_CURRENT_LIST_DIR}/editor_pane.cpp LIBS panels)
