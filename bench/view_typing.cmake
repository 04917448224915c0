gridlark_add_bench(view_typing SOURCES ${CMAKE_CURRENT_LIST_DIR}/view_typing.cpp LIBS view)
