gridlark_add_bench(code_editor SOURCES ${CMAKE_CURRENT_LIST_DIR}/code_editor.cpp LIBS import)
