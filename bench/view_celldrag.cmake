gridlark_add_bench(view_celldrag SOURCES ${CMAKE_CURRENT_LIST_DIR}/view_celldrag.cpp LIBS view)
