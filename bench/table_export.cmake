gridlark_add_bench(table_export SOURCES ${CMAKE_CURRENT_LIST_DIR}/table_export.cpp LIBS import)
